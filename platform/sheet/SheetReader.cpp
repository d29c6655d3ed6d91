/*
 * Picks a reader for a spreadsheet file and brings its cells into the compact form the import
 * uses. read() wraps readFile() so that running out of memory becomes a SheetError. readFile()
 * checks the path and reads the first bytes to tell a zip package from a compound document; .xlsx
 * and .xls content then goes to the matching reader, whose ReadCells pass through normalised(). A
 * .csv goes straight to its reader, which builds SheetRows itself.
 */
#include "platform/sheet/SheetReader.h"

#include "platform/sheet/CellText.h"
#include "platform/sheet/CsvReader.h"
#include "platform/sheet/SheetError.h"
#include "platform/sheet/XlsReader.h"
#include "platform/sheet/XlsxReader.h"

#include <QFileInfo>

#include <algorithm>
#include <new>

#include <unistd.h>

namespace qwn {

SheetRows SheetReader::read(const QString &path, SheetChoice choice, SheetProgress *progress)
{
    // The readers keep to their limits; should memory still run short, the import is refused
    // like any other file it cannot take.
    try {
        // SheetRows also throws std::bad_alloc when its 32-bit ends would overflow, so that case
        // ends here as well.
        return readFile(path, choice, progress);
    } catch (const std::bad_alloc &) {
        throw SheetError(QStringLiteral("表格数据过多，无法读取: %1").arg(CellText::fileName(path)),
                         QStringLiteral("out of memory"));
    }
}

SheetRows SheetReader::readFile(const QString &path, SheetChoice choice, SheetProgress *progress)
{
    const QFileInfo info(path);
    if (!info.exists())
        throw SheetError(QStringLiteral("文件不存在: %1").arg(CellText::fileName(path)));
    if (info.isDir())
        throw SheetError(QStringLiteral("文件无法读取: %1").arg(CellText::fileName(path)), QStringLiteral("a folder"));
    QByteArray head(8, '\0');
    const int fd = CellText::openFile(path);
    // A failed pread returns -1, which qMax turns into 0. The head is then empty and the file is
    // refused below as neither kind. A file shorter than eight bytes keeps only the bytes that
    // were read.
    head.truncate(qMax<qsizetype>(::pread(fd, head.data(), size_t(head.size()), 0), 0));
    ::close(fd);

    const QString suffix = info.suffix().toLower();
    // The extension only says the file is a workbook. The leading bytes choose the reader, so a
    // file with either extension can reach either reader.
    if (suffix == QLatin1String("xlsx") || suffix == QLatin1String("xls")) {
        if (head.startsWith(QByteArrayLiteral("PK\x03\x04")))
            return normalised(XlsxReader::read(path, choice, progress), path);
        if (head.startsWith(QByteArrayLiteral("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1")))
            return normalised(XlsReader::read(path, choice, progress), path);
        throw SheetError(QStringLiteral("文件已损坏或不是 Excel 文件: %1").arg(CellText::fileName(path)),
                         QStringLiteral("neither a zip package nor a compound document"));
    }
    if (suffix == QLatin1String("csv"))
        return CsvReader::read(path, progress); // already in shape as it is parsed
    throw SheetError(QStringLiteral("不支持的文件类型: %1（可读取 .xlsx、.xls、.csv 文件）")
                         .arg(CellText::fileName(path)));
}

SheetRows SheetReader::normalised(ReadCells cells, const QString &path)
{
    QList<QStringList> &rows = cells.rows;
    qsizetype height = 0;
    qsizetype width = 0;
    qint64 textBytes = 0;
    // First pass: height is one past the last row that has a non-empty cell, and width is the
    // rightmost non-empty column of any row. For rows [["a",""],["","b",""],["",""]] both come out
    // as 2. textBytes counts every cell, trailing empty ones included.
    for (qsizetype r = 0; r < rows.size(); ++r) {
        const QStringList &row = rows.at(r);
        for (const QString &cell : row)
            textBytes += CellText::textBytes(cell.size());
        for (qsizetype c = row.size(); c > 0; --c) {
            if (!row.at(c - 1).isEmpty()) {
                width = std::max(width, c);
                height = r + 1;
                break;
            }
        }
    }
    // The size check runs before anything is built, so an oversized sheet is refused without a
    // second copy in memory.
    CellText::checkHeld(height, width, textBytes, path);
    SheetRows sheet;
    sheet.widen(width);
    qsizetype nextNumber = 0;
    for (qsizetype r = 0; r < height; ++r) {
        // A text file of ours that a spreadsheet program saved again in its own format keeps the
        // text mark before its codes.
        const QStringList &row = rows.at(r);
        for (qsizetype c = 0; c < std::min(row.size(), width); ++c) {
            const QStringView cell = row.at(c);
            const qint64 key = ReadCells::key(int(r), int(c));
            // The number keys are walked once, alongside the cells. This only works when
            // cells.numbers is ascending in the order key() gives as the loops advance.
            while (nextNumber < cells.numbers.size() && cells.numbers.at(nextNumber) < key)
                ++nextNumber;
            const bool number = nextNumber < cells.numbers.size() && cells.numbers.at(nextNumber) == key;
            sheet.appendCell(cell.startsWith(QChar(CellText::TextMark)) ? cell.sliced(1) : cell, number);
        }
        sheet.endRow();
        rows[r] = QStringList(); // held once, not twice
    }
    sheet.squeeze();
    return sheet;
}

} // namespace qwn
