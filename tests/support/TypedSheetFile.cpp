/*
 * Writes test rows as a one-sheet workbook, handing .xls paths to the hand-built writer and typing
 * each cell itself for XlsxWriter.
 */
#include "tests/support/TypedSheetFile.h"

#include "platform/sheet/SheetError.h"
#include "platform/sheet/XlsxWriter.h"
#include "tests/support/XlsTestFile.h"

#include <QTest>

namespace qwn::test {

void writeTypedSheet(const QString &path, const QList<QStringList> &rows)
{
    if (path.endsWith(QLatin1String(".xls"))) {
        writeXlsFile(path, rows);
        return;
    }
    XlsxWriter sheet;
    for (int r = 0; r < rows.size(); ++r) {
        for (int c = 0; c < rows.at(r).size(); ++c) {
            const QString text = rows.at(r).at(c);
            bool number = false;
            const double value = text.toDouble(&number);
            // The apostrophe test comes first, so "'0012" becomes the text "0012"; " 12" stays
            // text because of its space; empty cells are left out.
            if (text.startsWith(QLatin1Char('\'')))
                sheet.setText(r, c, text.mid(1));
            else if (number && text == text.trimmed())
                sheet.setNumber(r, c, value);
            else if (!text.isEmpty())
                sheet.setText(r, c, text);
        }
    }
    try {
        sheet.save(path);
    } catch (const SheetError &e) {
        QFAIL(qPrintable(e.message()));
    }
}

} // namespace qwn::test
