/*
 * Turns requests and responses into flat byte bodies and back. Writer appends big-endian integers,
 * length-prefixed UTF-8 texts and tagged values. Reader consumes the same fields in the same order
 * and throws WireError instead of reading short. Each encode function writes its fields in exactly
 * the order its decode function reads them, so a field added to one must be added to the other at
 * the same place. Decoding ends with finish(), so a body with bytes left over is refused.
 */
#include "Message.h"
#include "Frame.h"

#include <QtEndian>

#include <cstring>

namespace qwn {

namespace {

// The byte in front of each value. Null has nothing after it, Bool one byte, Int and Float eight
// bytes, and Text and Blob a four-byte length and then their bytes.
enum ValueTag : quint8 { TagNull = 0, TagInt = 1, TagFloat = 2, TagText = 3, TagBlob = 4, TagBool = 5 };

class Writer
{
public:
    QByteArray bytes;

    void u8(quint8 v) { bytes.append(char(v)); }
    void u32(quint32 v)
    {
        char b[4];
        qToBigEndian(v, b);
        bytes.append(b, 4);
    }
    void i64(qint64 v)
    {
        char b[8];
        qToBigEndian(v, b);
        bytes.append(b, 8);
    }
    void f64(double v)
    {
        // The double's bit pattern goes out as an eight-byte big-endian integer, so the reader
        // gets back the same bits.
        quint64 bits;
        std::memcpy(&bits, &v, 8);
        i64(qint64(bits));
    }
    // Four-byte big-endian length, then the bytes themselves.
    void raw(const QByteArray &b)
    {
        u32(quint32(b.size()));
        bytes.append(b);
    }
    void text(const QString &s) { raw(s.toUtf8()); }
    void value(const QVariant &v)
    {
        // Every integer width goes out as eight bytes, so the reader returns an Int, UInt or
        // LongLong as a qint64.
        switch (v.typeId()) {
        case QMetaType::UnknownType:
            u8(TagNull);
            break;
        case QMetaType::Bool:
            u8(TagBool);
            u8(v.toBool() ? 1 : 0);
            break;
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::LongLong:
        case QMetaType::ULongLong:
            u8(TagInt);
            i64(v.toLongLong());
            break;
        case QMetaType::Double:
        case QMetaType::Float:
            u8(TagFloat);
            f64(v.toDouble());
            break;
        case QMetaType::QByteArray:
            u8(TagBlob);
            raw(v.toByteArray());
            break;
        default:
            // A value of any other type becomes Null if QVariant reports it null. Otherwise it is
            // sent as its toString() text, and it decodes as a QString.
            if (v.isNull()) {
                u8(TagNull);
            } else {
                u8(TagText);
                text(v.toString());
            }
        }
    }
};

// Every read checks what is left, so a malformed body can only fail, never read or allocate past it.
class Reader
{
public:
    explicit Reader(const QByteArray &b) : m_data(b.constData()), m_left(quint64(b.size())) {}

    quint8 u8()
    {
        need(1);
        const quint8 v = quint8(*m_data);
        advance(1);
        return v;
    }
    quint32 u32()
    {
        need(4);
        const quint32 v = qFromBigEndian<quint32>(m_data);
        advance(4);
        return v;
    }
    qint64 i64()
    {
        need(8);
        const qint64 v = qFromBigEndian<qint64>(m_data);
        advance(8);
        return v;
    }
    double f64()
    {
        const quint64 bits = quint64(i64());
        double v;
        std::memcpy(&v, &bits, 8);
        return v;
    }
    QByteArray raw()
    {
        // The length is checked against what is left before the array is built, so a huge length
        // fails instead of allocating.
        const quint32 n = u32();
        need(n);
        QByteArray b(m_data, qsizetype(n));
        advance(n);
        return b;
    }
    QString text()
    {
        const quint32 n = u32();
        need(n);
        QString s = QString::fromUtf8(m_data, qsizetype(n));
        advance(n);
        return s;
    }
    QVariant value()
    {
        switch (u8()) {
        case TagNull: return QVariant();
        // Any non-zero byte reads as true.
        case TagBool: return QVariant(u8() != 0);
        case TagInt: return QVariant(i64());
        case TagFloat: return QVariant(f64());
        case TagText: return QVariant(text());
        case TagBlob: return QVariant(raw());
        default: throw WireError(QStringLiteral("unknown value tag"));
        }
    }
    // A count of items that each take at least minBytes: refuse counts the body cannot hold.
    quint32 count(quint32 minBytes)
    {
        const quint32 n = u32();
        // The product is taken in 64 bits, so it cannot wrap. For example, a count of 1000 with
        // minBytes 4 needs 4000 bytes left; with only 100 bytes left it throws.
        if (quint64(n) * minBytes > m_left)
            throw WireError(QStringLiteral("count beyond the message"));
        return n;
    }
    // Checks only; nothing is consumed.
    void requireAtLeast(quint64 n) const { need(n); }
    void finish() const
    {
        if (m_left != 0)
            throw WireError(QStringLiteral("trailing bytes in message"));
    }

private:
    void need(quint64 n) const
    {
        if (n > m_left)
            throw WireError(QStringLiteral("truncated message"));
    }
    void advance(quint64 n)
    {
        // Only ever called after need() has passed for the same n, so m_left cannot wrap below
        // zero.
        m_data += n;
        m_left -= n;
    }
    const char *m_data;
    quint64 m_left;
};

void writeStrings(Writer &w, const QStringList &list)
{
    w.u32(quint32(list.size()));
    for (const QString &s : list)
        w.text(s);
}

QStringList readStrings(Reader &r)
{
    QStringList list;
    // Each text takes at least its four-byte length.
    const quint32 n = r.count(4);
    list.reserve(n);
    for (quint32 i = 0; i < n; ++i)
        list.append(r.text());
    return list;
}

} // namespace

Request Request::hello(const QString &serverName, const QString &classId)
{
    return Request{Kind::Hello, serverName, classId, {}};
}

Request Request::open(const QString &provider, const QString &sql)
{
    return Request{Kind::Open, provider, sql, {}};
}

Request Request::execute(const QString &provider, const QString &sql)
{
    return Request{Kind::Execute, provider, sql, {}};
}

Request Request::call(const QString &method, const QStringList &args)
{
    return Request{Kind::Call, method, QString(), args};
}

Response Response::failure(const QString &message)
{
    Response r;
    r.ok = false;
    r.error = message;
    return r;
}

QByteArray encodeRequest(const Request &request)
{
    Writer w;
    w.u8(quint8(request.kind));
    w.text(request.provider);
    w.text(request.text);
    writeStrings(w, request.args);
    return w.bytes;
}

Request decodeRequest(const QByteArray &body)
{
    Reader r(body);
    Request request;
    const quint8 kind = r.u8();
    // Refuses any byte outside the range Hello through Call before it is cast to the enum.
    if (kind < quint8(Request::Kind::Hello) || kind > quint8(Request::Kind::Call))
        throw WireError(QStringLiteral("unknown request kind %1").arg(kind));
    request.kind = Request::Kind(kind);
    request.provider = r.text();
    request.text = r.text();
    request.args = readStrings(r);
    r.finish();
    return request;
}

QByteArray encodeResponse(const Response &response)
{
    Writer w;
    w.u8(response.ok ? 1 : 0);
    w.text(response.error);
    w.i64(response.rowsAffected);
    // Outputs are written as a count and then tagged values; the row block follows only when
    // hasRows is set.
    w.u32(quint32(response.outputs.size()));
    for (const QVariant &v : response.outputs)
        w.value(v);
    w.u8(response.hasRows ? 1 : 0);
    if (response.hasRows) {
        const ResultSet &rs = response.rows;
        w.u32(quint32(rs.columns.size()));
        for (const ResultColumn &c : rs.columns) {
            w.text(c.name);
            w.text(c.declaredType);
        }
        w.u32(quint32(rs.rowCount()));
        // Reserves about eight bytes per value, which is a guess at the size, not a limit.
        w.bytes.reserve(w.bytes.size() + rs.values.size() * 8);
        for (const QVariant &v : rs.values)
            w.value(v);
    }
    return w.bytes;
}

Response decodeResponse(const QByteArray &body)
{
    Reader r(body);
    Response response;
    response.ok = r.u8() != 0;
    response.error = r.text();
    response.rowsAffected = r.i64();
    // Each output is at least its tag byte.
    const quint32 outputs = r.count(1);
    for (quint32 i = 0; i < outputs; ++i)
        response.outputs.append(r.value());
    response.hasRows = r.u8() != 0;
    if (response.hasRows) {
        ResultSet &rs = response.rows;
        // Each column is at least two four-byte text lengths.
        const quint32 columns = r.count(8);
        rs.columns.reserve(columns);
        for (quint32 i = 0; i < columns; ++i) {
            ResultColumn c;
            c.name = r.text();
            c.declaredType = r.text();
            rs.columns.append(c);
        }
        const quint32 rows = r.u32();
        // With zero columns the cell count is zero for any row count, so the size check below
        // could not catch a bogus row count. It is refused here instead.
        if (columns == 0 && rows != 0)
            throw WireError(QStringLiteral("rows without columns"));
        // Every value takes at least its tag byte: refuse a row count the body cannot hold.
        const quint64 cells = quint64(rows) * columns;
        r.requireAtLeast(cells);
        rs.values.reserve(qsizetype(cells));
        for (quint64 i = 0; i < cells; ++i)
            rs.values.append(r.value());
    }
    r.finish();
    return response;
}

} // namespace qwn
