#pragma once

#include "platform/sheet/CellText.h"
#include "platform/sheet/SheetReader.h"

#include <QByteArray>

namespace qwn {

// Reads a sheet of an old binary workbook (.xls: BIFF5 or BIFF8 records in a compound file).
// The records are visited as the file stores them: a sheet that declares more cells than it
// holds costs only the cells it holds, and every length and index is checked against the bytes
// there are, so a damaged or hostile file is refused with a message.
class XlsReader
{
public:
    // Rows as the sheet holds them (not yet padded). Throws SheetError.
    static ReadCells read(const QString &path, SheetChoice choice, SheetProgress *progress = nullptr);

    // The same for the bytes of a file; path only names the file in messages.
    static ReadCells parse(const QByteArray &file, const QString &path, SheetChoice choice,
                                    SheetProgress *progress = nullptr);
};

} // namespace qwn
