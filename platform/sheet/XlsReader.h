#pragma once

#include "platform/sheet/SheetReader.h"

namespace qwn {

// Reads a sheet of an old binary workbook (.xls) through FreeXL. FreeXL does not say which sheet
// was active, so that is taken from the workbook's own window record.
class XlsReader
{
public:
    // Rows as the sheet holds them (not yet padded). Throws SheetError.
    static QList<QStringList> read(const QString &path, SheetChoice choice);

    // The name of the active sheet as the workbook stream records it; empty when the file does
    // not say or cannot be read that far.
    static QString activeSheetName(const QString &path);
};

} // namespace qwn
