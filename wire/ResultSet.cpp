/*
 * Stores a result set column by column. Each ValueColumn has three buffers: a type byte per row,
 * an 8-byte little-endian slot per row, and a byte store for texts and blobs. A slot holds an
 * integer, a double's bits, or a text's offset and length. Values appended to a ResultSet go to
 * its columns in turn, one row at a time. Columns received whole are checked by fromBuffers before
 * use.
 */
#include "wire/ResultSet.h"
#include "wire/Frame.h"

#include <QtEndian>

#include <cstring>

namespace qwn {

namespace {

// A text's slot: where its bytes start in the column's store (high 32 bits) and how many there are.
constexpr int kOffsetShift = 32;
// Offset and length each fit 32 bits. Example: a 5-byte text at offset 12 has the slot 12 << 32 |
// 5.
constexpr quint64 kLengthMask = 0xFFFFFFFFull;

quint64 doubleBits(double v)
{
    quint64 bits;
    std::memcpy(&bits, &v, sizeof bits);
    return bits;
}

bool isBytes(CellType t)
{
    return t == CellType::Text || t == CellType::Blob;
}

// Whether the type of any row passes `test`. A long list has millions of values, and their check
// stands between its last byte arriving and the list being shown: the rows are taken in blocks of
// a fixed length without a branch on each, which the compiler turns into vector code.
template <typename Test>
bool anyType(const QByteArray &typeBuffer, Test test)
{
    // The inner loop has a fixed length; the up to 63 rows left over are checked one by one below.
    constexpr qsizetype kBlock = 64;
    const auto *types = reinterpret_cast<const quint8 *>(typeBuffer.constData());
    const qsizetype rows = typeBuffer.size();
    quint8 any = 0;
    qsizetype r = 0;
    for (; r + kBlock <= rows; r += kBlock) {
        for (qsizetype k = 0; k < kBlock; ++k)
            any |= quint8(test(types[r + k]));
    }
    for (; r < rows; ++r)
        any |= quint8(test(types[r]));
    return any != 0;
}

} // namespace

quint64 ValueColumn::slot(qsizetype row) const
{
    // The row must be in range, since nothing here checks it.
    return qFromLittleEndian<quint64>(m_slots.constData() + row * 8);
}

double ValueColumn::real(qsizetype row) const
{
    const quint64 bits = slot(row);
    double v;
    std::memcpy(&v, &bits, sizeof v);
    return v;
}

QByteArrayView ValueColumn::bytes(qsizetype row) const
{
    // Numbers and nulls have no bytes, so their slot is never read as an offset.
    if (!isBytes(type(row)))
        return {};
    const quint64 s = slot(row);
    return QByteArrayView(m_bytes.constData() + (s >> kOffsetShift), qsizetype(s & kLengthMask));
}

QVariant ValueColumn::value(qsizetype row) const
{
    switch (type(row)) {
    case CellType::Integer: return QVariant(integer(row));
    case CellType::Float: return QVariant(real(row));
    case CellType::Text: return QVariant(text(row));
    case CellType::Blob: return QVariant(bytes(row).toByteArray());
    case CellType::Null: break;
    }
    return QVariant();
}

void ValueColumn::reserve(qsizetype rows, qsizetype textBytes)
{
    m_types.reserve(rows);
    m_slots.reserve(rows * 8);
    m_bytes.reserve(textBytes);
}

void ValueColumn::appendSlot(CellType type, quint64 bits)
{
    // Every row takes exactly one type byte and eight slot bytes, whatever its type, which keeps
    // row r's slot at r × 8.
    m_types.append(char(type));
    char le[8];
    qToLittleEndian(bits, le);
    m_slots.append(le, 8);
}

quint64 ValueColumn::storeBytes(QByteArrayView b)
{
    const quint64 offset = quint64(m_bytes.size());
    // Both the end offset and the length must fit 32 bits. Example: a store 10 bytes short of 4
    // GiB plus a 20-byte text throws.
    if (offset + quint64(b.size()) > kLengthMask || quint64(b.size()) > kLengthMask)
        throw WireError(QStringLiteral("a column's texts exceed 4 GiB"));
    m_bytes.append(b);
    return offset << kOffsetShift | quint64(b.size());
}

void ValueColumn::appendBytes(CellType type, QByteArrayView b)
{
    appendSlot(type, storeBytes(b));
}

void ValueColumn::appendNull()
{
    appendSlot(CellType::Null, 0);
}

void ValueColumn::appendInteger(qint64 v)
{
    appendSlot(CellType::Integer, quint64(v));
}

void ValueColumn::appendFloat(double v)
{
    appendSlot(CellType::Float, doubleBits(v));
}

void ValueColumn::append(const QVariant &v)
{
    switch (v.typeId()) {
    case QMetaType::UnknownType:
        appendNull();
        break;
    // A bool is stored as the integer 0 or 1, so it reads back as an integer.
    case QMetaType::Bool:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        appendInteger(v.toLongLong());
        break;
    case QMetaType::Double:
    case QMetaType::Float:
        appendFloat(v.toDouble());
        break;
    case QMetaType::QByteArray:
        appendBlob(*static_cast<const QByteArray *>(v.constData()));
        break;
    case QMetaType::QString: {
        const QString &text = *static_cast<const QString *>(v.constData());
        // A null text and an empty text are distinct: the empty one stores a Text slot of length
        // 0.
        if (text.isNull())
            appendNull(); // a null text stays null
        else
            appendText(text.toUtf8());
        break;
    }
    default:
        // Any other type is stored as its UTF-8 text.
        if (v.isNull())
            appendNull();
        else
            appendText(v.toString().toUtf8());
    }
}

void ValueColumn::set(qsizetype row, const QVariant &v)
{
    // The value is encoded in a scratch column to reuse append's choice of type. A text's bytes
    // are then appended to this store, and the slot points at them. The row must already exist.
    ValueColumn one;
    one.append(v);
    const CellType t = one.type(0);
    quint64 s = one.slot(0);
    if (isBytes(t))
        s = storeBytes(one.bytes(0));
    m_types[row] = char(t);
    qToLittleEndian(s, m_slots.data() + row * 8);
}

void ValueColumn::remove(qsizetype row)
{
    // Later rows shift down. The byte store is untouched, so every remaining slot's offset still
    // holds.
    m_types.remove(row, 1);
    m_slots.remove(row * 8, 8);
}

ValueColumn ValueColumn::fromEngineBuffers(QByteArray types, QByteArray slots, QByteArray bytes)
{
    ValueColumn c;
    c.m_types = std::move(types);
    c.m_slots = std::move(slots);
    c.m_bytes = std::move(bytes);
    // Only the sizes are checked here: type values and text offsets are left to fromBuffers.
    if (c.m_slots.size() != c.m_types.size() * 8)
        throw WireError(QStringLiteral("a column's values do not match its rows"));
    return c;
}

ValueColumn ValueColumn::fromBuffers(QByteArray types, QByteArray slots, QByteArray bytes)
{
    ValueColumn c = fromEngineBuffers(std::move(types), std::move(slots), std::move(bytes));
    // The two branch-free scans run first, and the slow per-row scan runs only to name a fault
    // they found.
    if (!c.hasUnknownType() && !c.hasTextBeyondStore())
        return c;
    // Found wrong: the first wrong row names what is wrong with it.
    const quint64 store = quint64(c.m_bytes.size());
    for (qsizetype r = 0; r < c.size(); ++r) {
        const quint8 t = quint8(c.m_types.at(r));
        if (t < quint8(CellType::Integer) || t > quint8(CellType::Null))
            throw WireError(QStringLiteral("unknown value type %1").arg(t));
        if (!isBytes(CellType(t)))
            continue;
        const quint64 s = c.slot(r);
        // A text past the store stops the scan and falls through to the throw below.
        if ((s >> kOffsetShift) + (s & kLengthMask) > store)
            break;
    }
    throw WireError(QStringLiteral("a text lies beyond its column"));
}

bool ValueColumn::hasUnknownType() const
{
    // The subtraction wraps in unsigned bytes, so a type below Integer becomes large and one
    // comparison tests both ends of the range Integer..Null.
    return anyType(m_types, [](quint8 t) { return quint8(t - quint8(CellType::Integer)) > quint8(CellType::Null) - 1; });
}

// Only where the column holds texts or blobs are their slots read: a column of numbers is
// passed over in one look at its types.
bool ValueColumn::hasTextBeyondStore() const
{
    const auto isText = [](quint8 t) { return isBytes(CellType(t)); };
    if (!anyType(m_types, isText))
        return false;
    const auto *types = reinterpret_cast<const quint8 *>(m_types.constData());
    const quint64 store = quint64(m_bytes.size());
    bool beyond = false;
    for (qsizetype r = 0; r < size(); ++r) {
        const quint64 s = slot(r);
        // A bitwise & avoids a branch per row; any text whose end lies past the store sets beyond.
        beyond |= isText(types[r]) & ((s >> kOffsetShift) + (s & kLengthMask) > store);
    }
    return beyond;
}

// ---- ResultSet

int ResultSet::rowCount() const
{
    // With no named columns or no column data, there are no rows.
    if (columns.isEmpty() || m_cells.empty())
        return 0;
    return int(m_cells.back().size()); // the last column holds only whole rows
}

int ResultSet::columnIndex(const QString &name) const
{
    for (int i = 0; i < columns.size(); ++i) {
        // The first match wins, case-insensitively. -1 means none, which value(row, name) turns
        // into a null QVariant.
        if (columns.at(i).name.compare(name, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

QVariant ResultSet::value(int row, const QString &columnName) const
{
    const int c = columnIndex(columnName);
    return c < 0 ? QVariant() : value(row, c);
}

QList<QVariant> ResultSet::row(int row) const
{
    QList<QVariant> values;
    values.reserve(columnCount());
    for (const ValueColumn &c : m_cells)
        values.append(c.value(row));
    return values;
}

void ResultSet::ensureColumns()
{
    // When the number of columns changed, the cells are resized to match and appending restarts at
    // the first column; the columns that remain keep their data.
    if (m_cells.size() != size_t(columns.size())) {
        m_cells.resize(size_t(columns.size()));
        m_next = 0;
    }
}

void ResultSet::append(const QVariant &v)
{
    ensureColumns();
    // With no columns, values are dropped.
    if (m_cells.empty())
        return;
    m_cells[size_t(m_next)].append(v);
    // Values rotate through the columns. With 3 columns, v0..v5 go to columns 0, 1, 2, 0, 1, 2, so
    // the last column holds only whole rows.
    m_next = (m_next + 1) % int(m_cells.size());
}

void ResultSet::appendValues(const QList<QVariant> &values)
{
    for (const QVariant &v : values)
        append(v);
}

void ResultSet::removeRow(int row)
{
    for (ValueColumn &c : m_cells)
        c.remove(row);
}

void ResultSet::setColumnData(std::vector<ValueColumn> cells)
{
    m_cells = std::move(cells);
    // Whole columns replace any partial row, so the next append starts at column 0.
    m_next = 0;
}

} // namespace qwn
