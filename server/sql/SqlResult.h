#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QtEndian>
#include <QString>
#include <QVariant>

#include <cstring>
#include <functional>
#include <vector>

namespace qwn {

// The rows of one statement as the engine gathers them while it steps: column by column, each
// value one type byte (SQLite's type codes: 1 integer, 2 float, 3 text, 4 blob, 5 null) and one
// little-endian 8-byte slot (the integer, the float's bits, or a text's offset in the column's
// byte store in the high 32 bits and its length in the low 32), texts as UTF-8 bytes one after
// another. The buffers grow a reserved capacity at a time, never value by value, and whoever
// takes the result can hand them on as they are.
class SqlResult
{
public:
    enum Type : quint8 { Integer = 1, Float = 2, Text = 3, Blob = 4, Null = 5 };

    struct Column
    {
        QString name;
        QString declaredType; // as the table declares it; empty for expressions
        QByteArray types;
        QByteArray slots;
        QByteArray bytes;
    };

    SqlResult() = default;
    SqlResult(SqlResult &&other) noexcept = default;
    SqlResult &operator=(SqlResult &&other) noexcept;
    ~SqlResult();

    void addColumn(const QString &name, const QString &declaredType);
    void reserveColumns(int count);
    int columnCount() const { return int(m_columns.size()); }
    qsizetype rowCount() const { return m_rows; }
    const Column &column(int c) const { return m_columns.at(size_t(c)); }
    // The buffers, trimmed to the rows; the result is empty afterwards.
    std::vector<Column> takeColumns();
    // What the values take, in bytes: the result's own size.
    qsizetype byteSize() const { return m_textBytes + m_rows * 9 * qsizetype(m_columns.size()); }
    // What its buffers hold of the process's memory: the room they were given and the pages taken
    // for it ahead of the values, or those an earlier answer left in a buffer taken from the kept
    // ones. It changes only when a buffer grows.
    qsizetype residentBytes() const { return m_resident; }
    // Told, before a buffer grows, what the result will hold once it has; throws to stop the
    // growth (and the result) when that is more than may be held.
    void setGrowthCheck(std::function<void(qsizetype residentAfter)> check) { m_growthCheck = std::move(check); }

    // Building: every column of a row, then endRow().
    void setInteger(int column, qint64 v) { put(column, Integer, quint64(v)); }
    void setFloat(int column, double v)
    {
        quint64 bits;
        std::memcpy(&bits, &v, sizeof bits);
        put(column, Float, bits);
    }
    void setText(int column, QByteArrayView utf8) { setBytes(column, Text, utf8); }
    void setBlob(int column, QByteArrayView b) { setBytes(column, Blob, b); }
    void setNull(int column) { put(column, Null, 0); }
    void setValue(int column, const QVariant &v);
    void endRow() { ++m_rows; }

    // Reading, for the server's own uses and tests.
    Type type(qsizetype row, int column) const { return Type(quint8(m_columns[size_t(column)].types.constData()[row])); }
    QVariant value(qsizetype row, int column) const;
    int columnIndex(const QString &name) const; // -1 when absent; without regard to case

private:
    // Where a column is written: raw pointers into its buffers, renewed whenever one grows.
    struct Cursor
    {
        char *types = nullptr;
        char *slots = nullptr;
        char *bytes = nullptr;
        qsizetype bytesUsed = 0;
        qsizetype bytesRoom = 0;
        qsizetype rowsResident = 0;  // of the type and slot buffers
        qsizetype bytesResident = 0; // of the byte store
    };

    void put(int column, Type type, quint64 slot)
    {
        if (m_rows >= m_capacity)
            grow();
        Cursor &c = m_cursors[size_t(column)];
        c.types[m_rows] = char(type);
        writeSlot(c.slots + m_rows * 8, slot);
        // A long answer's buffers are far larger than the caches, and each row writes into two
        // of them per column: asked for ahead, a line is there when its values come, instead of
        // every first write to a line holding the writes behind it until memory answers.
        fetchAhead(c.slots, (m_rows + kAheadRows) * 8);
        fetchAhead(c.types, m_rows + kAheadRows);
    }
    static void writeSlot(char *at, quint64 slot) { qToLittleEndian(slot, at); }
    // Asks for the cache line at `offset` in a buffer that is about to be written. Past the
    // buffer's end it asks for nothing that matters: the hint never faults.
    static void fetchAhead(const char *buffer, qsizetype offset)
    {
#if defined(__GNUC__)
        __builtin_prefetch(reinterpret_cast<const void *>(reinterpret_cast<quintptr>(buffer) + quintptr(offset)), 1);
#else
        Q_UNUSED(buffer);
        Q_UNUSED(offset);
#endif
    }
    static constexpr qsizetype kAheadRows = 16;
    void setBytes(int column, Type type, QByteArrayView b);
    void growBytes(int column, qsizetype needed);
    void grow();
    quint64 slot(qsizetype row, int column) const;
    void forgetBuffers() const;

    std::vector<Column> m_columns;
    std::vector<Cursor> m_cursors;
    qsizetype m_rows = 0;
    qsizetype m_capacity = 0; // rows the type and slot buffers have room for
    qsizetype m_textBytes = 0; // of every column's byte store
    qsizetype m_resident = 0;
    std::function<void(qsizetype)> m_growthCheck;
};

} // namespace qwn
