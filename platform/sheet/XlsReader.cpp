#include "platform/sheet/XlsReader.h"

#include "platform/sheet/CellText.h"
#include "platform/sheet/CompoundFile.h"
#include "platform/sheet/SheetError.h"

#include <QFile>
#include <QtEndian>

#include <freexl.h>

namespace qwn {

namespace {

// The sheet names (in the order of their records) and the active tab of the workbook globals.
struct WorkbookGlobals
{
    QStringList sheets;
    int activeTab = 0;
};

WorkbookGlobals readGlobals(const QByteArray &stream)
{
    WorkbookGlobals globals;
    bool biff8 = true;
    qint64 pos = 0;
    while (pos + 4 <= stream.size()) {
        const quint16 type = qFromLittleEndian<quint16>(stream.constData() + pos);
        const quint16 length = qFromLittleEndian<quint16>(stream.constData() + pos + 2);
        const char *data = stream.constData() + pos + 4;
        if (pos + 4 + length > stream.size())
            break;
        if (type == 0x0809 && length >= 2) { // BOF: which BIFF version
            biff8 = qFromLittleEndian<quint16>(data) >= 0x0600;
        } else if (type == 0x003D && length >= 12) { // WINDOW1
            globals.activeTab = qFromLittleEndian<quint16>(data + 10);
        } else if (type == 0x0085 && length >= 7) { // BOUNDSHEET
            const int count = static_cast<unsigned char>(data[6]);
            if (biff8 && length >= 8) {
                const bool wide = data[7] & 1;
                const qint64 bytes = wide ? 2 * count : count;
                if (8 + bytes <= length) {
                    globals.sheets.append(wide ? QString::fromUtf16(reinterpret_cast<const char16_t *>(data + 8), count)
                                               : QString::fromLatin1(data + 8, count));
                }
            } else if (7 + count <= length) {
                globals.sheets.append(QString::fromLocal8Bit(data + 7, count));
            }
        } else if (type == 0x000A) { // EOF of the globals
            break;
        }
        pos += 4 + length;
    }
    return globals;
}

QString freexlError(int code)
{
    return QStringLiteral("FreeXL error %1").arg(code);
}

} // namespace

QString XlsReader::activeSheetName(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    const CompoundFile container(file.readAll());
    std::optional<QByteArray> stream = container.stream(QStringLiteral("Workbook"));
    if (!stream)
        stream = container.stream(QStringLiteral("Book"));
    if (!stream)
        return QString();
    const WorkbookGlobals globals = readGlobals(*stream);
    if (globals.activeTab < 0 || globals.activeTab >= globals.sheets.size())
        return QString();
    return globals.sheets.at(globals.activeTab);
}

QList<QStringList> XlsReader::read(const QString &path, SheetChoice choice)
{
    const auto damaged = [&](const QString &detail) {
        return SheetError(QStringLiteral("文件已损坏或不是 Excel 文件: %1").arg(CellText::fileName(path)), detail);
    };

    const void *handle = nullptr;
    const QByteArray name = QFile::encodeName(path);
    const int opened = freexl_open(name.constData(), &handle);
    // FreeXL wants its handle closed even after a failed open.
    const std::unique_ptr<const void, void (*)(const void *)> guard(handle, [](const void *h) {
        if (h)
            freexl_close(h);
    });
    if (opened != FREEXL_OK)
        throw damaged(freexlError(opened));

    unsigned int password = 0;
    if (freexl_get_info(handle, FREEXL_BIFF_PASSWORD, &password) == FREEXL_OK && password == FREEXL_BIFF_OBFUSCATED)
        throw SheetError(QStringLiteral("文件设有密码，无法读取: %1").arg(CellText::fileName(path)));

    unsigned int sheetCount = 0;
    if (freexl_get_info(handle, FREEXL_BIFF_SHEET_COUNT, &sheetCount) != FREEXL_OK || sheetCount == 0)
        throw damaged(QStringLiteral("no worksheet"));

    unsigned short index = 0;
    if (choice == SheetChoice::Active) {
        const QString active = activeSheetName(path);
        for (unsigned short i = 0; i < sheetCount && !active.isEmpty(); ++i) {
            const char *sheetName = nullptr;
            if (freexl_get_worksheet_name(handle, i, &sheetName) == FREEXL_OK && sheetName
                && QString::fromUtf8(sheetName) == active) {
                index = i;
                break;
            }
        }
    }
    int rc = freexl_select_active_worksheet(handle, index);
    if (rc != FREEXL_OK)
        throw damaged(freexlError(rc));
    unsigned int lastRow = 0;
    unsigned short lastColumn = 0;
    rc = freexl_worksheet_dimensions(handle, &lastRow, &lastColumn);
    if (rc != FREEXL_OK)
        throw damaged(freexlError(rc));

    // FreeXL gives the count of rows and columns, not the last index, whatever its header says.
    // Each row keeps only up to its last non-empty cell: the recorded dimensions may be far
    // larger than the data.
    QList<QStringList> rows;
    for (unsigned int r = 0; r < lastRow; ++r) {
        QStringList cells;
        for (unsigned short c = 0; c < lastColumn; ++c) {
            FreeXL_CellValue cell;
            rc = freexl_get_cell_value(handle, r, c, &cell);
            if (rc != FREEXL_OK)
                throw damaged(freexlError(rc));
            switch (cell.type) {
            case FREEXL_CELL_INT:
                cells.append(QString::number(cell.value.int_value));
                break;
            case FREEXL_CELL_DOUBLE:
                cells.append(CellText::number(cell.value.double_value));
                break;
            case FREEXL_CELL_TEXT:
            case FREEXL_CELL_SST_TEXT:
            case FREEXL_CELL_DATE:
            case FREEXL_CELL_DATETIME:
            case FREEXL_CELL_TIME:
                cells.append(QString::fromUtf8(cell.value.text_value));
                break;
            default:
                cells.append(QString());
            }
        }
        while (!cells.isEmpty() && cells.constLast().isEmpty())
            cells.removeLast();
        rows.append(cells);
    }
    return rows;
}

} // namespace qwn
