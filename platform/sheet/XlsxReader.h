#pragma once

#include "platform/sheet/CellText.h"
#include "platform/sheet/SheetReader.h"

namespace qwn {

// Reads a sheet of an .xlsx package: the workbook part names the sheets and the active one,
// its relationships give each sheet's part; texts come from the shared strings or the cells.
class XlsxReader
{
public:
    // Rows as the sheet holds them (not yet padded). Throws SheetError.
    static ReadCells read(const QString &path, SheetChoice choice, SheetProgress *progress = nullptr);
};

} // namespace qwn
