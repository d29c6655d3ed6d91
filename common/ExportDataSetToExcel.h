#pragma once

#include <QString>
#include <QStringList>

namespace qwn {

class ClientDataSet;

// Writes the dataset's visible records to a new workbook: the title in row 1, column 2; the field
// names as headings in row 3 from column 1; each record's fields from row 4 on, numbers and dates
// as such and texts as texts (whatever digits they hold), the amounts of the money fields named
// in the sheet's "0.00" format; every cell in font size 10, the columns fitted to the headings and
// records. Then says "数据成功导出" with
// the file name. A file that cannot be written is reported in an error box, the previous file
// at the path stays as it was, and the result is false.
bool exportDataSetToExcel(ClientDataSet *dataSet, const QString &fileName, const QString &title,
                          const QStringList &moneyFields = {});

} // namespace qwn
