#include "server/sql/SqlResult.h"
#include "server/sql/SqlError.h"
#include "platform/os/LargePages.h"

#include <QtEndian>

#include <algorithm>
#include <cstring>

namespace qwn {

namespace {

// Most answers are a row or a few (a till's look-ups): small first buffers keep them from
// allocating, touching and copying kilobytes per column.
constexpr qsizetype kFirstCapacity = 8;
// A buffer that outgrows its first steps is given room of this size at once: the C library maps
// a block this large on its own (never from the heap), so it later grows and shrinks in place
// without copying, and pages are faulted in only where values are written.
constexpr qsizetype kLargeRoom = 40 * 1024 * 1024;
constexpr qsizetype kLargeFrom = 256 * 1024;

void reserveLarge(QByteArray &buffer, qsizetype needed)
{
    if (needed > kLargeFrom && buffer.capacity() < kLargeRoom) {
        buffer.reserve(std::max(needed, kLargeRoom));
        adviseLargePages(buffer.data(), buffer.capacity());
    }
}
constexpr quint64 kLengthMask = 0xFFFFFFFFull;

} // namespace

void SqlResult::addColumn(const QString &name, const QString &declaredType)
{
    Column c;
    c.name = name;
    c.declaredType = declaredType;
    m_columns.push_back(std::move(c));
    m_cursors.emplace_back();
}

// Type and slot buffers are sized to the capacity and written in place; the row count says
// how much of them holds values.
void SqlResult::grow()
{
    m_capacity = m_capacity == 0 ? kFirstCapacity : 2 * m_capacity;
    for (size_t i = 0; i < m_columns.size(); ++i) {
        Column &c = m_columns[i];
        reserveLarge(c.types, m_capacity);
        reserveLarge(c.slots, m_capacity * 8);
        c.types.resize(m_capacity);
        c.slots.resize(m_capacity * 8);
        m_cursors[i].types = c.types.data();
        m_cursors[i].slots = c.slots.data();
    }
}

void SqlResult::writeSlot(char *at, quint64 slot)
{
    qToLittleEndian(slot, at);
}

// The byte store, like the type and slot buffers, is sized ahead and written in place.
void SqlResult::growBytes(int column, qsizetype needed)
{
    QByteArray &store = m_columns[size_t(column)].bytes;
    Cursor &c = m_cursors[size_t(column)];
    const qsizetype room = std::max({needed, 2 * c.bytesRoom, qsizetype(128)});
    reserveLarge(store, room);
    store.resize(room);
    c.bytes = store.data();
    c.bytesRoom = room;
}

void SqlResult::setFloat(int column, double v)
{
    quint64 bits;
    std::memcpy(&bits, &v, sizeof bits);
    put(column, Float, bits);
}

void SqlResult::setBytes(int column, Type type, QByteArrayView b)
{
    Cursor &c = m_cursors[size_t(column)];
    const quint64 offset = quint64(c.bytesUsed);
    if (offset + quint64(b.size()) > kLengthMask)
        throw SqlError(QStringLiteral("the texts of column %1 exceed 4 GiB").arg(m_columns[size_t(column)].name), QString());
    if (c.bytesUsed + b.size() > c.bytesRoom)
        growBytes(column, c.bytesUsed + b.size());
    if (!b.isEmpty())
        std::memcpy(c.bytes + c.bytesUsed, b.data(), size_t(b.size()));
    c.bytesUsed += b.size();
    put(column, type, offset << 32 | quint64(b.size()));
}

void SqlResult::setValue(int column, const QVariant &v)
{
    switch (v.typeId()) {
    case QMetaType::UnknownType: setNull(column); break;
    case QMetaType::Bool:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong: setInteger(column, v.toLongLong()); break;
    case QMetaType::Double:
    case QMetaType::Float: setFloat(column, v.toDouble()); break;
    case QMetaType::QByteArray: setBlob(column, v.toByteArray()); break;
    default:
        if (v.isNull() || (v.typeId() == QMetaType::QString && v.toString().isNull()))
            setNull(column);
        else
            setText(column, v.toString().toUtf8());
    }
}

std::vector<SqlResult::Column> SqlResult::takeColumns()
{
    for (size_t i = 0; i < m_columns.size(); ++i) {
        Column &c = m_columns[i];
        c.types.resize(m_rows);
        c.slots.resize(m_rows * 8);
        c.bytes.resize(m_cursors[i].bytesUsed);
        c.types.squeeze();
        c.slots.squeeze();
        c.bytes.squeeze();
    }
    m_rows = m_capacity = 0;
    m_cursors.clear();
    return std::move(m_columns);
}

qsizetype SqlResult::byteSize() const
{
    qsizetype size = 0;
    for (const Cursor &c : m_cursors)
        size += c.bytesUsed;
    return size + m_rows * 9 * qsizetype(m_columns.size());
}

quint64 SqlResult::slot(qsizetype row, int column) const
{
    return qFromLittleEndian<quint64>(m_columns[size_t(column)].slots.constData() + row * 8);
}

QVariant SqlResult::value(qsizetype row, int column) const
{
    const quint64 s = slot(row, column);
    switch (type(row, column)) {
    case Integer: return QVariant(qint64(s));
    case Float: {
        double v;
        std::memcpy(&v, &s, sizeof v);
        return QVariant(v);
    }
    case Text:
    case Blob: {
        const char *at = m_columns[size_t(column)].bytes.constData() + (s >> 32);
        const qsizetype length = qsizetype(s & kLengthMask);
        return type(row, column) == Text ? QVariant(QString::fromUtf8(at, length)) : QVariant(QByteArray(at, length));
    }
    case Null: break;
    }
    return QVariant();
}

int SqlResult::columnIndex(const QString &name) const
{
    for (int i = 0; i < columnCount(); ++i) {
        if (m_columns[size_t(i)].name.compare(name, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

} // namespace qwn
