/*
 * Reads one worksheet of a BIFF5 or BIFF8 workbook. parse() takes the Workbook stream, or the Book
 * stream when that is absent, out of the compound document. readGlobals walks the records from the
 * stream's start for the version, code page, date mode, number formats, cell formats, sheet list,
 * active tab and shared strings, and stops early at encryption. readSheet then walks the chosen
 * sheet's records from its offset and turns text, number, RK, boolean, error and formula results
 * into texts in a CellRows. Faults of structure are thrown internally as Damaged, which parse
 * turns into a SheetError naming the file.
 */
#include "platform/sheet/XlsReader.h"

#include "platform/sheet/CellText.h"
#include "platform/sheet/CompoundFile.h"
#include "platform/sheet/SheetError.h"
#include "platform/sheet/SheetProgress.h"

#include <QFile>
#include <QHash>
#include <QStringDecoder>
#include <QtEndian>

#include <cstring>

namespace qwn {

namespace {

// The records this reader takes; every other one is passed over.
enum Record : quint16 {
    // BOF and EOF also bracket substreams nested inside a sheet; readSheet counts them by depth.
    Bof = 0x0809,
    Eof = 0x000A,
    // Data longer than one record goes on in CONTINUE records, which Records::continued gathers
    // into one RecordData.
    Continue = 0x003C,
    CodePage = 0x0042,
    DateMode = 0x0022,
    FilePass = 0x002F,
    Format = 0x041E,
    Xf = 0x00E0,
    BoundSheet = 0x0085,
    Window1 = 0x003D,
    Sst = 0x00FC,
    LabelSst = 0x00FD,
    Label = 0x0204,
    RString = 0x00D6,
    Number = 0x0203,
    Rk = 0x027E,
    MulRk = 0x00BD,
    BoolErr = 0x0205,
    Formula = 0x0006,
    String = 0x0207,
};

// Only thrown inside this reader; parse turns the detail into the second part of a SheetError.
struct Damaged
{
    QString detail;
};

// The bytes of one record, or of a record and the CONTINUE records after it, read front to back.
// Every read checks that the bytes are there; a short record throws Damaged.
class RecordData
{
public:
    explicit RecordData(QList<QByteArrayView> parts) : m_parts(std::move(parts)) {}

    // Exhausted parts are passed first, so a reader at the exact end of a part that has a later
    // non-empty part is not at the end.
    bool atEnd()
    {
        skipEmptyParts();
        return m_part >= m_parts.size();
    }

    quint8 u8()
    {
        skipEmptyParts();
        if (m_part >= m_parts.size())
            throw Damaged{QStringLiteral("record too short")};
        // skipEmptyParts has just made sure m_pos lies within the current part.
        return static_cast<quint8>(m_parts.at(m_part).at(m_pos++));
    }
    // Little-endian fields, their bytes read one statement after the other: the operands of one
    // expression may be evaluated in either order.
    quint16 u16()
    {
        const quint16 low = u8();
        return quint16(low | (quint16(u8()) << 8));
    }
    quint32 u32()
    {
        const quint32 low = u16();
        return low | (quint32(u16()) << 16);
    }
    // The value is assembled byte by byte through u8(), so a double split across parts still
    // reads; memcpy then reinterprets the bits.
    double f64()
    {
        quint64 bits = 0;
        for (int i = 0; i < 8; ++i)
            bits |= quint64(u8()) << (8 * i);
        double value = 0;
        std::memcpy(&value, &bits, sizeof value);
        return value;
    }
    // A skip may cross part boundaries; running out of parts before count reaches zero throws.
    void skip(qint64 count)
    {
        while (count > 0) {
            skipEmptyParts();
            if (m_part >= m_parts.size())
                throw Damaged{QStringLiteral("record too short")};
            const qint64 step = std::min<qint64>(count, m_parts.at(m_part).size() - m_pos);
            m_pos += step;
            count -= step;
        }
    }

    // A string of BIFF8 (a length, option flags, then the characters, rich-text runs and phonetic
    // data as the flags say). Characters split over a CONTINUE record go on after a new option
    // byte that says whether they are one or two bytes wide.
    QString unicodeString(bool shortLength = false)
    {
        // The length counts characters, not bytes; byte width depends on the flags.
        const int length = shortLength ? u8() : u16();
        const quint8 flags = u8();
        bool wide = flags & 0x01;
        // Each rich-text run takes four bytes and the phonetic block is a byte count. Both come
        // after the characters and are skipped at the end.
        const int runs = (flags & 0x08) ? u16() : 0;
        const qint64 phonetic = (flags & 0x04) ? u32() : 0;
        QString text;
        int remaining = length;
        while (remaining > 0) {
            // A CONTINUE part in the middle of a string starts with its own option byte, so the
            // width may change from part to part.
            if (m_part < m_parts.size() && m_pos == m_parts.at(m_part).size()) {
                ++m_part;
                m_pos = 0;
                wide = u8() & 0x01;
            }
            if (m_part >= m_parts.size())
                throw Damaged{QStringLiteral("string beyond its record")};
            const QByteArrayView part = m_parts.at(m_part);
            // The characters this part can still give. With 5 bytes left, wide characters and 10
            // remaining, that is 2. With 1 byte left and wide characters it is 0, which means the
            // part ends in half a character.
            const int available = int(std::min<qint64>(remaining, (part.size() - m_pos) / (wide ? 2 : 1)));
            if (available == 0)
                throw Damaged{QStringLiteral("string character split")};
            const char *at = part.constData() + m_pos;
            if (wide) {
                for (int i = 0; i < available; ++i)
                    text += QChar(qFromLittleEndian<quint16>(at + 2 * i));
            } else {
                text += QString::fromLatin1(at, available); // the high bytes of the characters are 0
            }
            m_pos += available * (wide ? 2 : 1);
            remaining -= available;
        }
        // Runs and phonetic data may themselves lie in later parts, and skip() crosses into them.
        skip(qint64(runs) * 4 + phonetic);
        return text;
    }

    // A string of BIFF5: a length and bytes in the workbook's code page.
    QByteArray byteString(bool shortLength = false)
    {
        // Each byte is read through u8(), so a string crossing into a CONTINUE part is read on
        // without an option byte.
        const int length = shortLength ? u8() : u16();
        QByteArray bytes;
        bytes.reserve(length);
        for (int i = 0; i < length; ++i)
            bytes.append(char(u8()));
        return bytes;
    }

private:
    void skipEmptyParts()
    {
        // Moves past parts whose bytes are used up, including zero-length ones.
        while (m_part < m_parts.size() && m_pos >= m_parts.at(m_part).size()) {
            ++m_part;
            m_pos = 0;
        }
    }

    QList<QByteArrayView> m_parts;
    qsizetype m_part = 0;
    qsizetype m_pos = 0;
};

// The records of the workbook stream from an offset on, one at a time.
class Records
{
public:
    Records(const QByteArray &stream, qint64 offset) : m_stream(stream), m_pos(offset) {}

    struct Item
    {
        quint16 type = 0;
        QByteArrayView data;
    };

    // The next record; nothing at the end of the stream. A record longer than the stream left
    // means a damaged file.
    std::optional<Item> next()
    {
        // Fewer than four bytes left cannot hold a record header, so the walk ends quietly.
        if (m_pos + 4 > m_stream.size())
            return std::nullopt;
        const quint16 type = qFromLittleEndian<quint16>(m_stream.constData() + m_pos);
        const quint16 length = qFromLittleEndian<quint16>(m_stream.constData() + m_pos + 2);
        // The length is a 16-bit field, so one record carries at most 65535 bytes.
        if (m_pos + 4 + length > m_stream.size())
            throw Damaged{QStringLiteral("record 0x%1 beyond the stream").arg(type, 4, 16, QLatin1Char('0'))};
        // The view points into m_stream, so items are valid only while that stream lives.
        Item item{type, QByteArrayView(m_stream.constData() + m_pos + 4, length)};
        m_pos += 4 + length;
        return item;
    }

    // The record and the CONTINUE records that follow it.
    RecordData continued(const Item &item)
    {
        QList<QByteArrayView> parts{item.data};
        // The next header's type is looked at without moving on. next() cannot return nothing
        // here, because four header bytes were just seen to be present.
        while (m_pos + 4 <= m_stream.size() && qFromLittleEndian<quint16>(m_stream.constData() + m_pos) == Continue)
            parts.append(next()->data);
        return RecordData(parts);
    }

private:
    // A reference only: a Records must not outlive the stream it was given.
    const QByteArray &m_stream;
    qint64 m_pos;
};

struct SheetEntry
{
    QString name;
    qint64 offset = 0;
    // Set from the type byte of the BOUNDSHEET record; only 0 counts as a worksheet.
    bool worksheet = true;
};

// What the workbook's globals say that the cells need.
struct Globals
{
    // Set from the BOF version: 0x0600 gives true and 0x0500 false.
    bool biff8 = true;
    bool from1904 = false;
    // Latin-1 until a CODEPAGE record names another.
    QStringDecoder codePage{QStringDecoder::Latin1};
    QHash<int, QString> formats;
    // Appended in XF record order, so a position here is the cell-format index that cell records
    // carry.
    QList<int> xfFormats; // the number format of each cell format, by index
    QList<SheetEntry> sheets;
    int activeTab = 0;
    // The shared string table, in SST order, indexed by LABELSST records.
    QStringList strings;
    bool encrypted = false;

    QString decode(const QByteArray &bytes)
    {
        // One decoder serves every string, so its state is reset to keep one string's leftover
        // bytes out of the next.
        codePage.resetState();
        // A decoder built from a name the Qt build does not support is invalid, and the bytes are
        // then read as Latin-1.
        return codePage.isValid() ? QString(codePage.decode(bytes)) : QString::fromLatin1(bytes);
    }
    QString string(RecordData &data, bool shortLength = false)
    {
        // BIFF8 strings carry their own encoding; BIFF5 strings are bytes in the workbook's code
        // page.
        return biff8 ? data.unicodeString(shortLength) : decode(data.byteString(shortLength));
    }
};

QStringDecoder decoderOf(int codePage)
{
    static const QHash<int, const char *> names{{936, "GB18030"},     {950, "Big5"},          {932, "Shift_JIS"},
                                                {949, "windows-949"}, {1250, "windows-1250"}, {1251, "windows-1251"},
                                                {1252, "windows-1252"}, {1253, "windows-1253"}, {1254, "windows-1254"},
                                                {10000, "macintosh"}};
    // Any code page missing from the table falls back to Latin-1.
    if (const char *name = names.value(codePage))
        return QStringDecoder(name);
    return QStringDecoder(QStringDecoder::Latin1);
}

Globals readGlobals(const QByteArray &stream)
{
    Globals globals;
    Records records(stream, 0);
    const std::optional<Records::Item> bof = records.next();
    // Four bytes are needed for the version that follows.
    if (!bof || bof->type != Bof || bof->data.size() < 4)
        throw Damaged{QStringLiteral("no workbook header")};
    const quint16 version = qFromLittleEndian<quint16>(bof->data.constData());
    if (version != 0x0600 && version != 0x0500)
        throw Damaged{QStringLiteral("BIFF version 0x%1").arg(version, 4, 16, QLatin1Char('0'))};
    globals.biff8 = version == 0x0600;

    // The globals end at their EOF, or at the stream's end when that comes first.
    while (const std::optional<Records::Item> record = records.next()) {
        if (record->type == Eof)
            break;
        RecordData data({record->data});
        switch (record->type) {
        case FilePass:
            // The records after FILEPASS are encrypted, so nothing past it is read; parse refuses
            // the file.
            globals.encrypted = true;
            return globals;
        case CodePage:
            globals.codePage = decoderOf(data.u16());
            break;
        case DateMode:
            globals.from1904 = data.u16() == 1;
            break;
        case Format: {
            const int id = data.u16();
            // In BIFF5 the format string has a one-byte length.
            globals.formats.insert(id, globals.string(data, !globals.biff8));
            break;
        }
        case Xf:
            // The first two bytes are passed over; the format index follows.
            data.skip(2);
            globals.xfFormats.append(data.u16());
            break;
        case BoundSheet: {
            SheetEntry sheet;
            sheet.offset = data.u32();
            data.skip(1);
            sheet.worksheet = data.u8() == 0;
            sheet.name = globals.string(data, true);
            globals.sheets.append(sheet);
            break;
        }
        case Window1:
            data.skip(10);
            globals.activeTab = data.u16();
            break;
        case Sst: {
            // The table may run over CONTINUE records. The first four bytes are passed over, then
            // the unique-string count is read. The loop also stops when the data runs out before
            // that count.
            RecordData all = records.continued(*record);
            all.skip(4);
            const quint32 unique = all.u32();
            for (quint32 i = 0; i < unique && !all.atEnd(); ++i)
                globals.strings.append(all.unicodeString());
            break;
        }
        default:
            break;
        }
    }
    return globals;
}

// A number cell: a date when its cell format shows one, else its digits.
QString numberText(double value, int xf, const Globals &globals, const QString &path)
{
    // An XF index outside the table reads as format 0.
    const int format = globals.xfFormats.value(xf, 0);
    const auto custom = globals.formats.constFind(format);
    const std::optional<CellText::DateKind> kind =
        CellText::dateKindOf(format, custom != globals.formats.cend() ? *custom : QString());
    if (!kind)
        return CellText::number(value);
    if (const std::optional<QString> date = CellText::date(value, *kind, globals.from1904))
        return *date;
    // Thrown as a SheetError directly rather than Damaged, so it passes parse's catch unchanged.
    throw SheetError(QStringLiteral("表格中的日期超出范围: %1").arg(CellText::fileName(path)),
                     QStringLiteral("date serial %1").arg(value));
}

double rkValue(quint32 rk)
{
    double value = 0;
    if (rk & 0x02) {
        // Bit 1 set: the upper 30 bits are a signed integer. For rk 502 that is 125, and for rk
        // 503, with bit 0 also set, 125 / 100 = 1.25.
        value = static_cast<qint32>(rk) >> 2;
    } else {
        // Otherwise the upper 30 bits become the top of a double whose low 34 bits are zero.
        const quint64 bits = quint64(rk & 0xFFFFFFFCu) << 32;
        std::memcpy(&value, &bits, sizeof value);
    }
    return (rk & 0x01) ? value / 100 : value;
}

QString errorText(quint8 code)
{
    switch (code) {
    case 0x00:
        return QStringLiteral("#NULL!");
    case 0x07:
        return QStringLiteral("#DIV/0!");
    case 0x0F:
        return QStringLiteral("#VALUE!");
    case 0x17:
        return QStringLiteral("#REF!");
    case 0x1D:
        return QStringLiteral("#NAME?");
    case 0x24:
        return QStringLiteral("#NUM!");
    default:
        // Every code not listed, 0x2A among them, reads as #N/A.
        return QStringLiteral("#N/A");
    }
}

QString booleanText(quint8 value)
{
    return value ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
}

// Long: one loop over the record stream with a case per record kind; split, the kinds would lose their one switch.
// The cells of the worksheet whose records begin at offset, as they are stored. Records of
// substreams inside the sheet (an embedded chart) are passed over.
ReadCells readSheet(const QByteArray &stream, qint64 offset, Globals &globals, const QString &path,
                             SheetProgress *progress)
{
    Records records(stream, offset);
    const std::optional<Records::Item> bof = records.next();
    if (!bof || bof->type != Bof)
        throw Damaged{QStringLiteral("no sheet header at %1").arg(offset)};
    CellRows rows(path);
    // depth counts open BOFs: 1 is the sheet itself, and more means a nested substream.
    int depth = 1;
    int formulaRow = -1; // the cell whose text the next STRING record holds
    int formulaColumn = -1;
    qint64 seen = 0;
    while (const std::optional<Records::Item> record = records.next()) {
        // Every 4096th record reports its byte position within the stream. advance() throws
        // SheetCancelled after the user asks to stop, which leaves through every caller.
        if (++seen % 4096 == 0)
            advance(progress, record->data.constData() - stream.constData(), stream.size());
        if (record->type == Bof) {
            ++depth;
            continue;
        }
        if (record->type == Eof) {
            if (--depth == 0)
                break;
            continue;
        }
        // Records inside a nested substream never become cells.
        if (depth > 1)
            continue;
        RecordData data({record->data});
        // Empty texts are not stored, so a cell holding an empty string is the same as no cell.
        const auto cell = [&](int row, int column, const QString &text, bool number = false) {
            if (!text.isEmpty())
                rows.set(row, column, text, number);
        };
        switch (record->type) {
        case LabelSst: {
            const int row = data.u16();
            const int column = data.u16();
            data.skip(2);
            const quint32 index = data.u32();
            if (index >= quint32(globals.strings.size()))
                throw Damaged{QStringLiteral("shared string %1 out of range").arg(index)};
            cell(row, column, globals.strings.at(int(index)));
            break;
        }
        case Label:
        case RString: {
            // A LABEL or RSTRING string may continue into CONTINUE records, so all of them are
            // gathered.
            RecordData all = records.continued(*record);
            const int row = all.u16();
            const int column = all.u16();
            all.skip(2);
            cell(row, column, globals.string(all));
            break;
        }
        case Number: {
            const int row = data.u16();
            const int column = data.u16();
            const int xf = data.u16();
            cell(row, column, numberText(data.f64(), xf, globals, path), true);
            break;
        }
        case Rk: {
            const int row = data.u16();
            const int column = data.u16();
            const int xf = data.u16();
            cell(row, column, numberText(rkValue(data.u32()), xf, globals, path), true);
            break;
        }
        case MulRk: {
            const int row = data.u16();
            const int first = data.u16();
            // The record has four bytes of row and first column, six bytes per cell and a two-byte
            // last column at the end: 24 bytes give (24 - 6) / 6 = 3 cells.
            const qsizetype count = (record->data.size() - 6) / 6;
            for (qsizetype i = 0; i < count; ++i) {
                const int xf = data.u16();
                cell(row, first + int(i), numberText(rkValue(data.u32()), xf, globals, path), true);
            }
            break;
        }
        case BoolErr: {
            const int row = data.u16();
            const int column = data.u16();
            data.skip(2);
            const quint8 value = data.u8();
            // A non-zero second byte marks an error code rather than a boolean.
            cell(row, column, data.u8() ? errorText(value) : booleanText(value));
            break;
        }
        case Formula: {
            const int row = data.u16();
            const int column = data.u16();
            const int xf = data.u16();
            // Six bytes of row, column and XF come before eight bytes of result, hence 14.
            if (record->data.size() < 14)
                throw Damaged{QStringLiteral("formula record too short")};
            const char *result = record->data.constData() + 6;
            // Reset on every formula, so a STRING record after a formula without a text result is
            // ignored.
            formulaRow = -1;
            // Unless bytes 6 and 7 of the result are 0xFFFF, all eight bytes are a double, and
            // data.f64() reads them from offset 6. Otherwise result[0] gives the kind: 0 means the
            // text follows in a STRING record, 1 a boolean and 2 an error; any other kind leaves
            // the cell empty.
            if (qFromLittleEndian<quint16>(result + 6) != 0xFFFF) {
                cell(row, column, numberText(data.f64(), xf, globals, path), true);
            } else if (result[0] == 0) {
                formulaRow = row;
                formulaColumn = column;
            } else if (result[0] == 1) {
                cell(row, column, booleanText(quint8(result[2])));
            } else if (result[0] == 2) {
                cell(row, column, errorText(quint8(result[2])));
            }
            break;
        }
        case String:
            if (formulaRow >= 0) {
                RecordData all = records.continued(*record);
                cell(formulaRow, formulaColumn, globals.string(all));
                formulaRow = -1;
            }
            break;
        default:
            break;
        }
    }
    // Hands over what CellRows gathered as the ReadCells that SheetReader::normalised expects.
    return rows.take();
}

} // namespace

ReadCells XlsReader::read(const QString &path, SheetChoice choice, SheetProgress *progress)
{
    return parse(CellText::readFile(path), path, choice, progress);
}

ReadCells XlsReader::parse(const QByteArray &file, const QString &path, SheetChoice choice, SheetProgress *progress)
{
    const auto damaged = [&](const QString &detail) {
        return SheetError(QStringLiteral("文件已损坏或不是 Excel 文件: %1").arg(CellText::fileName(path)), detail);
    };
    const CompoundFile container(file);
    // A BIFF5 file keeps its records in a stream named Book.
    std::optional<QByteArray> stream = container.stream(QStringLiteral("Workbook"));
    if (!stream)
        stream = container.stream(QStringLiteral("Book"));
    if (!stream)
        throw damaged(QStringLiteral("no workbook stream"));
    try {
        Globals globals = readGlobals(*stream);
        if (globals.encrypted)
            throw SheetError(QStringLiteral("文件设有密码，无法读取: %1").arg(CellText::fileName(path)));
        qsizetype index = -1;
        // The active tab is taken only when it is in range and is a worksheet; otherwise the first
        // worksheet in the list is read.
        if (choice == SheetChoice::Active && globals.activeTab >= 0 && globals.activeTab < globals.sheets.size()
            && globals.sheets.at(globals.activeTab).worksheet) {
            index = globals.activeTab;
        }
        for (qsizetype i = 0; i < globals.sheets.size() && index < 0; ++i) {
            if (globals.sheets.at(i).worksheet)
                index = i;
        }
        if (index < 0)
            throw damaged(QStringLiteral("no worksheet"));
        return readSheet(*stream, globals.sheets.at(index).offset, globals, path, progress);
    } catch (const Damaged &e) {
        // Any structural fault, including a short record met while reading a sheet, becomes the
        // same damaged-file message with its detail.
        throw damaged(e.detail);
    }
}

} // namespace qwn
