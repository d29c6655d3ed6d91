#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace qwn::test {

// Writes the rows as the one sheet of an old binary .xls workbook (BIFF8 in a compound file),
// as older spreadsheet programs save them: texts in the shared string table, cells that read as
// numbers as numbers, empty cells left out. A cell typed after an apostrophe ("'0012") is the
// text after it, as a spreadsheet program keeps digits typed so. Small sheets only (a few hundred cells); a file that
// cannot be written fails the test.
void writeXlsFile(const QString &path, const QList<QStringList> &rows);

} // namespace qwn::test
