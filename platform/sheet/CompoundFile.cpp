/*
 * Reads named streams out of a compound document held whole in memory. fat() gathers the sector
 * allocation table from the header and its extension sectors, stream() walks the directory for the
 * entry with the name, and chain() follows a stream's sectors through the table. Small streams are
 * read the same way, but from the mini stream with the mini table. Every read goes through bounds
 * checks, so a damaged container gives nothing rather than reading past the data.
 */
#include "platform/sheet/CompoundFile.h"

#include <QList>
#include <QtEndian>

namespace qwn {

static constexpr quint32 EndOfChain = 0xFFFFFFFE;
static constexpr quint32 FreeSector = 0xFFFFFFFF;

CompoundFile::CompoundFile(QByteArray data)
    : m_data(std::move(data))
{
}

// Nothing when the four bytes at offset would run past the data.
std::optional<quint32> CompoundFile::u32(qint64 offset) const
{
    if (offset < 0 || offset + 4 > m_data.size())
        return std::nullopt;
    return qFromLittleEndian<quint32>(m_data.constData() + offset);
}

// The sector allocation table, gathered from the header's list and the chained extension sectors.
QList<quint32> CompoundFile::fat() const
{
    QList<quint32> table;
    // A header shorter than 512 bytes, or a wrong signature, gives an empty table, which stream()
    // takes as a damaged file.
    if (m_data.size() < 512 || !m_data.startsWith(QByteArrayLiteral("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1")))
        return table;
    // The sector size as a power of two: only 512-byte or 4096-byte sectors are taken.
    const int shift = qFromLittleEndian<quint16>(m_data.constData() + 0x1E);
    if (shift != 9 && shift != 12)
        return table;
    const qint64 sectorSize = qint64(1) << shift;
    // Sectors after the header, counted up to a short last one: 512 + 1000 bytes with 512-byte
    // sectors give (1000 + 511) / 512 = 2.
    const qint64 sectorCount = (m_data.size() - 512 + sectorSize - 1) / sectorSize;

    QList<quint32> fatSectors;
    // The header lists up to 109 table sectors; the list ends at the first free or end-of-chain
    // mark.
    for (int i = 0; i < 109; ++i) {
        // Safe to take unchecked, since the data holds at least 512 bytes and the last entry ends
        // at byte 508.
        const quint32 s = *u32(0x4C + 4 * i);
        if (s == FreeSector || s == EndOfChain)
            break;
        fatSectors.append(s);
    }
    quint32 difat = *u32(0x44);
    // Each extension sector holds sectorSize / 4 - 1 table sector numbers plus the number of the
    // next extension sector in its last four bytes. The guard stops a looping chain after
    // sectorCount steps.
    for (qint64 guard = 0; difat != EndOfChain && difat != FreeSector && guard < sectorCount; ++guard) {
        // Sector n starts after the header sector, at (n + 1) * sectorSize: sector 0 of a 512-byte
        // file lies at offset 512.
        const qint64 base = (qint64(difat) + 1) * sectorSize;
        for (qint64 i = 0; i < sectorSize / 4 - 1; ++i) {
            const auto s = u32(base + 4 * i);
            if (!s)
                return {};
            if (*s != FreeSector)
                fatSectors.append(*s);
        }
        const auto next = u32(base + sectorSize - 4);
        if (!next)
            return {};
        difat = *next;
    }
    // Each sector holds at most one part of the table; a longer list is a damaged or hostile file.
    if (fatSectors.size() > sectorCount)
        return {};
    for (const quint32 s : fatSectors) {
        if (s >= sectorCount)
            return {};
        const qint64 base = (qint64(s) + 1) * sectorSize;
        for (qint64 i = 0; i < sectorSize / 4; ++i)
            table.append(*u32(base + 4 * i));
    }
    return table;
}

// The bytes of a chain of sectors of 2^shift bytes, read from source after sourceBase bytes.
// A loop or a sector beyond the source means a damaged file.
std::optional<QByteArray> CompoundFile::chain(quint32 start, qint64 size, const QList<quint32> &table, int shift,
                                              const QByteArray &source, qint64 sourceBase) const
{
    const qint64 sectorSize = qint64(1) << shift;
    QByteArray out;
    quint32 sector = start;
    // A negative size reads until the chain ends, as for the directory and the mini table.
    while (sector != EndOfChain && (size < 0 || out.size() < size)) {
        // The output can only outgrow the source when sectors repeat, so that check ends a looping
        // chain.
        if (sector >= static_cast<quint32>(table.size()) || out.size() > source.size())
            return std::nullopt;
        const qint64 offset = sourceBase + qint64(sector) * sectorSize;
        if (offset + sectorSize > source.size()) {
            if (offset >= source.size())
                return std::nullopt;
            out.append(source.constData() + offset, source.size() - offset); // a short last sector
        } else {
            out.append(source.constData() + offset, sectorSize);
        }
        sector = table.at(sector);
    }
    if (size >= 0) {
        if (out.size() < size)
            return std::nullopt;
        // The last sector is usually only partly used, so the bytes are cut to the stream's size.
        out.truncate(size);
    }
    return out;
}

std::optional<QByteArray> CompoundFile::stream(const QString &name) const
{
    const QList<quint32> table = fat();
    if (table.isEmpty())
        return std::nullopt;
    const int shift = qFromLittleEndian<quint16>(m_data.constData() + 0x1E);
    const int miniShift = qFromLittleEndian<quint16>(m_data.constData() + 0x20);
    // Mini sectors must hold at least 64 bytes and be smaller than normal sectors.
    if (miniShift < 6 || miniShift >= shift)
        return std::nullopt;
    // Streams at least this large live in normal sectors; smaller ones live in the mini stream.
    const quint32 cutoff = *u32(0x38);

    const auto directory = chain(*u32(0x30), -1, table, shift, m_data, qint64(1) << shift);
    if (!directory)
        return std::nullopt;
    quint32 rootStart = EndOfChain;
    qint64 rootSize = 0;
    // Each directory entry takes 128 bytes. The root entry is remembered for the mini stream, and
    // only entries of type 2 are matched by name.
    for (qint64 e = 0; e + 128 <= directory->size(); e += 128) {
        const char *entry = directory->constData() + e;
        const int nameBytes = qFromLittleEndian<quint16>(entry + 0x40);
        const int type = static_cast<unsigned char>(entry[0x42]);
        const quint32 start = qFromLittleEndian<quint32>(entry + 0x74);
        const qint64 size = qFromLittleEndian<quint32>(entry + 0x78);
        if (type == 5) {
            rootStart = start;
            rootSize = size;
            continue;
        }
        if (type != 2 || nameBytes < 2 || nameBytes > 64)
            continue;
        // The name length counts its closing null character: 18 bytes hold the 8 characters of
        // "Workbook".
        const QString entryName = QString::fromUtf16(reinterpret_cast<const char16_t *>(entry), nameBytes / 2 - 1);
        if (entryName.compare(name, Qt::CaseInsensitive) != 0)
            continue;
        if (size >= cutoff)
            return chain(start, size, table, shift, m_data, qint64(1) << shift);
        // Small streams live in the mini stream, which the root entry holds.
        const auto miniStream = chain(rootStart, rootSize, table, shift, m_data, qint64(1) << shift);
        const auto miniTableBytes = chain(*u32(0x3C), -1, table, shift, m_data, qint64(1) << shift);
        if (!miniStream || !miniTableBytes)
            return std::nullopt;
        QList<quint32> miniTable;
        for (qint64 i = 0; i + 4 <= miniTableBytes->size(); i += 4)
            miniTable.append(qFromLittleEndian<quint32>(miniTableBytes->constData() + i));
        return chain(start, size, miniTable, miniShift, *miniStream, 0);
    }
    return std::nullopt;
}

} // namespace qwn
