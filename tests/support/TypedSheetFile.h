#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace qwn::test {

// Writes the rows as the one sheet of an .xlsx or, by the extension, an old .xls workbook, as a
// spreadsheet program saves what a user typed: a cell that reads as a number is a number cell
// (a 16-digit card number among them), a cell typed after an apostrophe ("'0012") the text after
// it, every other cell a text. A file that cannot be written fails the test.
void writeTypedSheet(const QString &path, const QList<QStringList> &rows);

} // namespace qwn::test
