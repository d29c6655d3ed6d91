#pragma once

#include "platform/sheet/SheetRows.h"

#include <QByteArray>
#include <QString>

namespace qwn {

class SheetProgress;

// Comma-separated files: UTF-8 (with or without a byte-order mark), or GB18030 when the bytes
// are not UTF-8, as a Chinese spreadsheet application saves them.
class CsvReader
{
public:
    // Throws SheetError when the file cannot be read, is larger than CellText::MaxBytes or a
    // quote is never closed.
    static SheetRows read(const QString &path, SheetProgress *progress = nullptr);

    // The rows of the bytes; path only names the file in messages. Throws SheetError as read()
    // does, and when the rows would hold more than CellText::MaxCells cells. A text written with
    // a leading "'" before "=", "+", "-" or "@" (so that a spreadsheet program shows it as text)
    // reads without the quote, one written after CellText::TextMark without the mark. The rows
    // are as SheetReader::read() hands them out.
    static SheetRows parse(const QByteArray &bytes, const QString &path, SheetProgress *progress = nullptr);
};

} // namespace qwn
