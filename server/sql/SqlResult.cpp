#include "server/sql/SqlResult.h"
#include "server/sql/AnswerBuffers.h"
#include "server/sql/SqlError.h"
#include "os/LargePages.h"

#include <QtEndian>

#include <algorithm>
#include <cstring>
#include <utility>

namespace qwn {

namespace {

// Most answers are a row or a few (a till's look-ups): small first buffers keep them from
// allocating, touching and copying kilobytes per column.
constexpr qsizetype kFirstCapacity = 8;
// A buffer that outgrows its first megabyte is given room of this size at once: the C library
// maps a block this large on its own (never from the heap), so it later grows and shrinks in
// place without copying, and its pages are taken only where values are written.
const qsizetype kLargeRoom = largePageRoom(38 * 1024 * 1024); // 40 MiB of mapping
constexpr qsizetype kLargeFrom = 1024 * 1024;
// Past this many rows the type and slot buffers grow by this many rows at a time instead of
// by kGrowth: their room by then (a megabyte, later the large room) holds many steps without
// moving, and a buffer that outgrows its large room is mapped a step larger, not eight times.
constexpr qsizetype kStepRows = 64 * 1024;
// Below that, a buffer grows eightfold, not twofold: every column grows at once, so each one's
// old buffer is freed where none of the new, larger ones fits. Doubling leaves as much behind as
// the answer holds, eightfold about a seventh, and the larger room costs nothing until it is
// written. A list of 10,000 rows of 43 columns held about three times its size with doubling.
constexpr qsizetype kGrowth = 8;

// A buffer past its first 64 KiB is given its whole first megabyte at once: doubling it would
// copy it again and again, each time into pages never touched before.
constexpr qsizetype kMediumFrom = 64 * 1024;

// The room a buffer is given when it must hold `needed` bytes.
qsizetype roomFor(qsizetype needed)
{
    if (needed <= kMediumFrom)
        return needed;
    if (needed <= kLargeFrom)
        return kLargeFrom;
    return needed > kLargeRoom ? largePageRoom(needed) : kLargeRoom;
}

// A buffer's pages from byte `from` up to `to`, which it is about to write, are taken from the kernel
// in one call instead of page by page as values reach them: a fresh page faulted in alone costs
// several times its share of that call, and the first open of a long list takes tens of thousands.
// A buffer taken from the kept ones is left alone: its pages reach as far as its earlier answer
// wrote, so a list opened again takes none, and those its rows reach past that few; taken ahead
// they would be pages the answers' budget does not count. Past the whole rows or texts of the answer
// a fresh buffer holds at most a step's pages, given back with the buffer.
// The buffers are not advised to be huge pages: on the virtual machine this was measured on, the
// server took 7-33 % longer to write and send an answer into huge pages on every open, and their
// first open was no faster than with pages taken in one call.
void takePages(QByteArray &buffer, qsizetype from, qsizetype to)
{
    if (to > kMediumFrom && !AnswerBuffers::lent(buffer))
        populatePages(buffer.data(), from, to);
}

// Gives a buffer room for `size` bytes, keeping its first `used` bytes. Until it has its large
// room, a buffer that must grow is given a new block of exactly its room, and only the used
// bytes are copied: the C library's realloc copies the old block's whole capacity, values or
// not, and so writes pages of the new block that no value has reached yet. A large buffer that
// grows further is mapped on its own and moved by the kernel. The buffer that held this place in
// an earlier answer is taken first, when it has the room.
// The buffer's size stays at its used bytes and values are written into its room: sized to its
// room, it would write its terminating zero there, past the values, into a page that a kept
// buffer has given back, and every open of the same list would take such a page fresh from the
// kernel again for each of its buffers.
void growTo(int column, AnswerBuffers::Kind kind, QByteArray &buffer, qsizetype used, qsizetype size)
{
    if (size <= buffer.capacity()) {
        takePages(buffer, used, size);
        return;
    }
    if (buffer.capacity() < kLargeRoom) {
        QByteArray fresh = AnswerBuffers::take(column, kind, size);
        if (fresh.isNull())
            fresh.reserve(roomFor(size));
        takePages(fresh, 0, size);
        if (used > 0)
            std::memcpy(fresh.data(), buffer.constData(), size_t(used));
        fresh.resize(used);
        buffer.swap(fresh);
    } else {
        buffer.resize(used);
        buffer.reserve(size);
        takePages(buffer, used, size);
    }
}
constexpr quint64 kLengthMask = 0xFFFFFFFFull;
// How far ahead of its texts a column's byte store is asked for: a line or two of short texts.
constexpr qsizetype kAheadBytes = 128;

// A buffer cut to its values gives its spare room back once that room is worth a call to the
// allocator: a small answer (a till's lookup) would pay a reallocation per buffer for a few bytes.
constexpr qsizetype kSpareKept = 4096;

// What a buffer holds of memory once it has room for `room` bytes: that room (its pages are taken
// ahead as far as it reaches), or more where an earlier answer wrote further into a kept buffer.
qsizetype residentOf(const QByteArray &buffer, qsizetype room)
{
    return std::max<qsizetype>(room, AnswerBuffers::lentExtent(buffer));
}

void trimTo(QByteArray &buffer, qsizetype size)
{
    buffer.resize(size);
    // A buffer that comes back once its answer is sent keeps its room for the next answer.
    if (buffer.capacity() - size >= kSpareKept && !AnswerBuffers::keeping())
        buffer.squeeze();
}

} // namespace

// A result dropped before its columns were taken (its statement failed, or a later statement's
// rows replaced it) never gives its buffers back: a block the allocator hands out again at the
// place of one taken from the kept buffers would otherwise pass for that buffer when it comes back,
// and keep the pages of this result uncounted.
SqlResult::~SqlResult()
{
    forgetBuffers();
}

SqlResult &SqlResult::operator=(SqlResult &&other) noexcept
{
    if (this == &other)
        return *this;
    forgetBuffers();
    m_columns = std::move(other.m_columns);
    m_cursors = std::move(other.m_cursors);
    m_rows = std::exchange(other.m_rows, 0);
    m_capacity = std::exchange(other.m_capacity, 0);
    m_textBytes = std::exchange(other.m_textBytes, 0);
    m_resident = std::exchange(other.m_resident, 0);
    m_growthCheck = std::move(other.m_growthCheck);
    return *this;
}

void SqlResult::forgetBuffers() const
{
    for (const Column &c : m_columns) {
        AnswerBuffers::forget(c.types);
        AnswerBuffers::forget(c.slots);
        AnswerBuffers::forget(c.bytes);
    }
}

void SqlResult::addColumn(const QString &name, const QString &declaredType)
{
    Column c;
    c.name = name;
    c.declaredType = declaredType;
    m_columns.push_back(std::move(c));
    m_cursors.emplace_back();
}

void SqlResult::reserveColumns(int count)
{
    m_columns.reserve(size_t(count));
    m_cursors.reserve(size_t(count));
}

// Type and slot buffers are given room for the capacity and written in place; the row count
// says how much of them holds values.
void SqlResult::grow()
{
    const qsizetype capacity =
        m_capacity == 0 ? kFirstCapacity : m_capacity < kStepRows ? std::min(kGrowth * m_capacity, kStepRows) : m_capacity + kStepRows;
    if (m_growthCheck)
        m_growthCheck(m_resident + (capacity - m_capacity) * 9 * qsizetype(m_columns.size()));
    m_capacity = capacity;
    for (size_t i = 0; i < m_columns.size(); ++i) {
        Column &c = m_columns[i];
        growTo(int(i), AnswerBuffers::Types, c.types, m_rows, m_capacity);
        growTo(int(i), AnswerBuffers::Slots, c.slots, m_rows * 8, m_capacity * 8);
        Cursor &cursor = m_cursors[i];
        cursor.types = c.types.data();
        cursor.slots = c.slots.data();
        const qsizetype resident = residentOf(c.types, m_capacity) + residentOf(c.slots, m_capacity * 8);
        m_resident += resident - cursor.rowsResident;
        cursor.rowsResident = resident;
    }
}

// The byte store, like the type and slot buffers, is given room ahead and written in place.
void SqlResult::growBytes(int column, qsizetype needed)
{
    QByteArray &store = m_columns[size_t(column)].bytes;
    Cursor &c = m_cursors[size_t(column)];
    const qsizetype room = std::max({needed, std::min(kGrowth * c.bytesRoom, c.bytesRoom + 8 * kStepRows), qsizetype(128)});
    if (m_growthCheck)
        m_growthCheck(m_resident + room - c.bytesRoom);
    growTo(column, AnswerBuffers::Bytes, store, c.bytesUsed, room);
    c.bytes = store.data();
    c.bytesRoom = room;
    const qsizetype resident = residentOf(store, room);
    m_resident += resident - c.bytesResident;
    c.bytesResident = resident;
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
    fetchAhead(c.bytes, c.bytesUsed + kAheadBytes);
    m_textBytes += b.size();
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
        trimTo(c.types, m_rows);
        trimTo(c.slots, m_rows * 8);
        trimTo(c.bytes, m_cursors[i].bytesUsed);
    }
    m_rows = m_capacity = m_textBytes = m_resident = 0;
    m_cursors.clear();
    return std::move(m_columns);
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
