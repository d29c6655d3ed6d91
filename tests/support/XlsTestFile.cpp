/*
 * Builds an old binary .xls workbook by hand: workbookStream turns the rows into one stream of
 * type-length-body records, and writeXlsFile wraps it in a compound file of a header, one
 * allocation-table sector, one directory sector and then the stream's sectors. Bytes collects the
 * little-endian fields both write.
 */
#include "tests/support/XlsTestFile.h"

#include "tests/support/TestFiles.h"

#include <QtEndian>

#include <cstring>

namespace qwn::test {

namespace {

constexpr quint32 kFree = 0xFFFFFFFF;
constexpr quint32 kEndOfChain = 0xFFFFFFFE;
constexpr int kSector = 512;

class Bytes
{
public:
    void u8(quint8 v) { m_data.append(char(v)); }
    void u16(quint16 v)
    {
        char b[2];
        qToLittleEndian(v, b);
        m_data.append(b, 2);
    }
    void u32(quint32 v)
    {
        char b[4];
        qToLittleEndian(v, b);
        m_data.append(b, 4);
    }
    void f64(double v)
    {
        char b[8];
        std::memcpy(b, &v, 8);
        m_data.append(b, 8);
    }
    void utf16(const QString &text) { m_data.append(reinterpret_cast<const char *>(text.utf16()), text.size() * 2); }
    // Each record is a two-byte type, a two-byte body length and the body, so a body's first field
    // starts four bytes after the record's start.
    void record(quint16 type, const QByteArray &body)
    {
        Q_ASSERT(body.size() <= 8224);
        u16(type);
        u16(quint16(body.size()));
        m_data.append(body);
    }
    QByteArray &data() { return m_data; }

private:
    QByteArray m_data;
};

QByteArray bof(quint16 kind)
{
    Bytes b;
    b.u16(0x0600);
    b.u16(kind);
    b.u16(0x0DBB);
    b.u16(0x07CC);
    b.u32(0);
    b.u32(6);
    return b.data();
}

// The workbook stream: globals (code page, window with the first sheet active, cell formats,
// the sheet's entry, shared strings) and one worksheet.
QByteArray workbookStream(const QList<QStringList> &rows)
{
    // A first pass writes the cell records and keeps each text once in the shared-string list, at
    // the index of its first appearance: rows {{"a","1"},{"a"}} give "a" at 0, used twice, and one
    // number cell.
    QStringList strings;
    Bytes cells;
    int columns = 0;
    for (int r = 0; r < rows.size(); ++r) {
        columns = qMax(columns, int(rows.at(r).size()));
        for (int c = 0; c < rows.at(r).size(); ++c) {
            QString text = rows.at(r).at(c);
            if (text.isEmpty())
                continue;
            bool isNumber = false;
            const double value = text.toDouble(&isNumber);
            // The number test has already run, so the apostrophe forces text even when the rest,
            // as in "'0012", reads as a number.
            if (text.startsWith(QLatin1Char('\''))) {
                text.remove(0, 1);
                isNumber = false;
            }
            Bytes body;
            body.u16(quint16(r));
            body.u16(quint16(c));
            body.u16(15); // the first cell format after the fifteen style formats
            if (isNumber && text == text.trimmed()) {
                body.f64(value);
                cells.record(0x0203, body.data()); // NUMBER
            } else {
                if (!strings.contains(text))
                    strings << text;
                body.u32(quint32(strings.indexOf(text)));
                cells.record(0x00FD, body.data()); // LABELSST
            }
        }
    }

    Bytes globals;
    globals.record(0x0809, bof(0x0005));
    Bytes codePage;
    codePage.u16(1200);
    globals.record(0x0042, codePage.data());
    Bytes window;
    for (int k = 0; k < 9; ++k)
        window.u16(k == 2 ? 0x4000 : k == 3 ? 0x2000 : k == 7 ? 1 : k == 8 ? 600 : 0);
    globals.record(0x003D, window.data());
    for (int k = 0; k < 16; ++k) {
        Bytes xf;
        xf.u16(0);
        xf.u16(0);
        xf.u16(k < 15 ? 0xFFF5 : 0x0001);
        xf.u16(0x0020);
        for (int z = 0; z < 12; ++z)
            xf.u8(0);
        globals.record(0x00E0, xf.data());
    }
    // Where the sheet's entry record begins; its body's first four bytes hold the sheet's offset,
    // known only once the globals are complete.
    const qsizetype sheetEntry = globals.data().size();
    Bytes sheetName;
    sheetName.u32(0); // the sheet's offset, set below
    sheetName.u8(0);
    sheetName.u8(0);
    sheetName.u8(6);
    sheetName.u8(0);
    sheetName.data().append("Sheet1");
    globals.record(0x0085, sheetName.data());
    Bytes sst;
    sst.u32(quint32(strings.size()));
    sst.u32(quint32(strings.size()));
    for (const QString &text : strings) {
        sst.u16(quint16(text.size()));
        sst.u8(1);
        sst.utf16(text);
    }
    globals.record(0x00FC, sst.data());
    // Filler, so that the stream is large enough to lie in ordinary sectors.
    while (globals.data().size() + cells.data().size() < 4200)
        globals.record(0x005C, QByteArray(112, ' '));
    globals.record(0x000A, QByteArray());

    QByteArray stream = globals.data();
    // The record header takes four bytes, so the offset field lies at sheetEntry + 4; it is set to
    // the globals' length, where the worksheet's first record starts.
    qToLittleEndian(quint32(stream.size()), stream.data() + sheetEntry + 4);
    Bytes sheet;
    sheet.record(0x0809, bof(0x0010));
    Bytes dimensions;
    dimensions.u32(0);
    dimensions.u32(quint32(rows.size()));
    dimensions.u16(0);
    dimensions.u16(quint16(columns));
    dimensions.u16(0);
    sheet.record(0x0200, dimensions.data());
    sheet.data().append(cells.data());
    sheet.record(0x000A, QByteArray());
    return stream + sheet.data();
}

QByteArray directoryEntry(const QString &name, quint8 type, quint32 child, quint32 start, quint32 size)
{
    Bytes e;
    e.utf16(name);
    // The name is padded with zeros to 64 bytes; its length counts a terminator, so "Workbook"
    // gives (8 + 1) × 2 = 18 and an empty name 0.
    e.data().append(QByteArray(64 - name.size() * 2, '\0'));
    e.u16(quint16(name.isEmpty() ? 0 : (name.size() + 1) * 2));
    e.u8(type);
    e.u8(1); // black
    e.u32(kFree);
    e.u32(kFree);
    e.u32(child);
    e.data().append(QByteArray(16 + 4 + 16, '\0'));
    e.u32(start);
    e.u32(size);
    e.u32(0);
    return e.data();
}

} // namespace

void writeXlsFile(const QString &path, const QList<QStringList> &rows)
{
    QByteArray stream = workbookStream(rows);
    const quint32 streamSize = quint32(stream.size());
    // Rounded up to whole sectors, so 4300 bytes take 9; one allocation-table sector holds 512 / 4
    // = 128 entries, two of them for itself and the directory, hence the assertion.
    const int streamSectors = int((stream.size() + kSector - 1) / kSector);
    Q_ASSERT(streamSectors + 2 <= kSector / 4);
    stream.append(QByteArray(streamSectors * kSector - stream.size(), '\0'));

    Bytes header;
    header.data().append("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8);
    header.data().append(QByteArray(16, '\0'));
    header.u16(0x003E);
    header.u16(0x0003);
    header.u16(0xFFFE);
    header.u16(9);
    header.u16(6);
    header.data().append(QByteArray(6, '\0'));
    header.u32(0);
    header.u32(1);          // one allocation-table sector: sector 0
    header.u32(1);          // the directory: sector 1
    header.u32(0);
    header.u32(4096);       // smaller streams would go to the mini stream
    header.u32(kEndOfChain);
    header.u32(0);
    header.u32(kEndOfChain);
    header.u32(0);
    header.u32(0);
    // With the zero written just before, which names sector 0, the loop makes 109 words and brings
    // the header to exactly 512 bytes.
    for (int k = 1; k < 109; ++k)
        header.u32(kFree);

    Bytes fat;
    fat.u32(0xFFFFFFFD);
    fat.u32(kEndOfChain);
    // Stream sectors start at 2, after the allocation table and directory, so the entry at index s
    // + 2 points to sector s + 3; with 9 sectors, sector 2 links to 3 and sector 10 ends the
    // chain.
    for (int s = 0; s < streamSectors; ++s)
        fat.u32(s + 1 == streamSectors ? kEndOfChain : quint32(s + 3));
    while (fat.data().size() < kSector)
        fat.u32(kFree);

    // The root's child 1 is the Workbook entry, whose size is the unpadded stream length; two
    // empty entries fill the directory sector, four entries of 128 bytes making 512.
    QByteArray directory = directoryEntry(QStringLiteral("Root Entry"), 5, 1, kEndOfChain, 0)
                           + directoryEntry(QStringLiteral("Workbook"), 2, kFree, 2, streamSize)
                           + directoryEntry(QString(), 0, kFree, 0, 0) + directoryEntry(QString(), 0, kFree, 0, 0);
    writeFile(path, header.data() + fat.data() + directory + stream);
}

} // namespace qwn::test
