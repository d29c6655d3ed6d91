#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>
#include <QVariant>

#include <vector>

namespace qwn {

struct ResultColumn
{
    QString name;
    QString declaredType; // as the table declares it ("datetime", "varchar(20)"); empty for expressions
};

// The type of one stored value. The numbers are SQLite's, so that a result read from the database
// needs no translation.
enum class CellType : quint8 { Integer = 1, Float = 2, Text = 3, Blob = 4, Null = 5 };

// The values of one column, compact: one type byte and one 8-byte slot per row (the integer, the
// float's bits, or where a text or blob lies in the byte store), and the texts as UTF-8 bytes one
// after another. A text becomes a QString only when it is read. Every buffer is little-endian and
// travels on the wire as it is, so encoding and decoding copy no value one by one.
class ValueColumn
{
public:
    qsizetype size() const { return m_types.size(); }
    CellType type(qsizetype row) const { return CellType(quint8(m_types.at(row))); }
    bool isNull(qsizetype row) const { return type(row) == CellType::Null; }
    qint64 integer(qsizetype row) const { return qint64(slot(row)); }
    double real(qsizetype row) const;
    // The UTF-8 bytes of a text (or a blob's bytes); empty for other types.
    QByteArrayView bytes(qsizetype row) const;
    QString text(qsizetype row) const { return QString::fromUtf8(bytes(row)); }
    // Null is an invalid QVariant; integers are qint64, floats double, texts QString, blobs QByteArray.
    QVariant value(qsizetype row) const;

    void reserve(qsizetype rows, qsizetype textBytes);
    void appendNull();
    void appendInteger(qint64 v);
    void appendFloat(double v);
    void appendText(QByteArrayView utf8) { appendBytes(CellType::Text, utf8); }
    void appendBlob(QByteArrayView b) { appendBytes(CellType::Blob, b); }
    // Booleans become the integers 1/0, date-times their stored text; other types their text.
    void append(const QVariant &v);
    // Editing in memory: a replaced text's bytes stay unused in the store until the column goes.
    void set(qsizetype row, const QVariant &v);
    void remove(qsizetype row);

    // The buffers as they travel; fromBuffers() checks them and throws WireError when they
    // do not describe a column of that many rows.
    const QByteArray &typeBuffer() const { return m_types; }
    const QByteArray &slotBuffer() const { return m_slots; }
    const QByteArray &byteBuffer() const { return m_bytes; }
    static ValueColumn fromBuffers(QByteArray types, QByteArray slots, QByteArray bytes);
    // Buffers the engine wrote itself, taken without reading every value again.
    static ValueColumn fromEngineBuffers(QByteArray types, QByteArray slots, QByteArray bytes);

private:
    quint64 slot(qsizetype row) const;
    bool hasUnknownType() const;
    bool hasTextBeyondStore() const;
    void appendSlot(CellType type, quint64 bits);
    void appendBytes(CellType type, QByteArrayView b);
    quint64 storeBytes(QByteArrayView b);

    QByteArray m_types;
    QByteArray m_slots;
    QByteArray m_bytes;
};

// The rows of one query, fetched whole, stored column by column.
class ResultSet
{
public:
    QList<ResultColumn> columns;

    int columnCount() const { return int(columns.size()); }
    int rowCount() const;
    int columnIndex(const QString &name) const; // -1 when absent; names compare without regard to case

    const ValueColumn &column(int c) const { return m_cells.at(size_t(c)); }
    CellType type(int row, int column) const { return m_cells[size_t(column)].type(row); }
    bool isNull(int row, int column) const { return m_cells[size_t(column)].isNull(row); }
    QVariant value(int row, int column) const { return m_cells[size_t(column)].value(row); }
    QVariant value(int row, const QString &columnName) const;
    QList<QVariant> row(int row) const;

    // Building row by row: each value goes to the next column, wrapping to a new row.
    void append(const QVariant &v);
    ResultSet &operator<<(const QVariant &v)
    {
        append(v);
        return *this;
    }
    void appendValues(const QList<QVariant> &values);
    // Editing in memory.
    void setValue(int row, int column, const QVariant &v) { m_cells[size_t(column)].set(row, v); }
    void removeRow(int row);

    // The columns' storage, for the wire and for the server that builds it.
    void setColumnData(std::vector<ValueColumn> cells);
    const std::vector<ValueColumn> &columnData() const { return m_cells; }
    // Keeps a buffer alive whose bytes the columns read without a copy (a message body).
    void keepAlive(const QByteArray &backing) { m_backing = backing; }

private:
    void ensureColumns();

    std::vector<ValueColumn> m_cells;
    int m_next = 0; // the column the next appended value goes to
    QByteArray m_backing;
};

} // namespace qwn
