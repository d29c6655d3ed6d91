/*
 * Encodes and decodes the bodies of requests and answers. Writer appends big-endian fields to one
 * growing buffer, and Reader reads them back, checking every length against what is left. A
 * request is its kind, provider, text, text arguments, byte arguments and firstRowsAhead. An
 * answer is a head, holding the kind byte, error, rows affected, outputs, columns and store sizes,
 * followed by each column's type, slot and byte buffers. Decoding an answer wraps those buffers in
 * place instead of copying them, and the result set keeps the body alive.
 */
#include "wire/Message.h"
#include "wire/Frame.h"

#include <QtEndian>

#include <algorithm>
#include <cstring>

namespace qwn {

namespace {

// The first byte of an answer.
enum AnswerKind : quint8 { kFailed = 0, kAnswered = 1, kAhead = 2 };

// These tag one value on the wire; Reader::value refuses any tag outside them.
enum ValueTag : quint8 { TagNull = 0, TagInt = 1, TagFloat = 2, TagText = 3, TagBlob = 4, TagBool = 5 };

// Writes straight into one buffer that grows geometrically; take() hands it over without a copy.
class Writer
{
public:
    void u8(quint8 v)
    {
        *room(1) = char(v);
        m_size += 1;
    }
    void u32(quint32 v)
    {
        // The bytes go into reserved room first; m_size advances only afterwards, so room() always
        // measures from the first unwritten byte.
        qToBigEndian(v, room(4));
        m_size += 4;
    }
    void i64(qint64 v)
    {
        qToBigEndian(v, room(8));
        m_size += 8;
    }
    void f64(double v)
    {
        // The double's bit pattern travels as a 64-bit integer, so it round-trips exactly, NaN and
        // infinities included.
        quint64 bits;
        std::memcpy(&bits, &v, 8);
        i64(qint64(bits));
    }
    void raw(const QByteArray &b)
    {
        // A 4-byte length comes first, then the bytes; an empty array writes only a zero length.
        char *out = room(4 + b.size());
        qToBigEndian(quint32(b.size()), out);
        if (!b.isEmpty())
            std::memcpy(out + 4, b.constData(), size_t(b.size()));
        m_size += 4 + b.size();
    }
    // The same bytes as raw(s.toUtf8()), without a temporary per text.
    void text(const QString &s)
    {
        // The worst case is reserved and the real length is written once known. Example: "a"
        // reserves 3 bytes and writes 1, so m_size grows by 5 and the spare room serves later
        // writes. A surrogate pair reserves 6 and writes 4.
        char *out = room(4 + 3 * s.size()); // a UTF-16 unit never takes more than 3 bytes
        const qsizetype length = appendUtf8(out + 4, s) - (out + 4);
        qToBigEndian(quint32(length), out);
        m_size += 4 + length;
    }
    void value(const QVariant &v)
    {
        // Every integer type is widened to 64 bits and both float types to double, so they decode
        // as qint64 and double.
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
            raw(*static_cast<const QByteArray *>(v.constData()));
            break;
        case QMetaType::QString: {
            // Read in place: toString() would copy, and a null text travels as null.
            const QString &s = *static_cast<const QString *>(v.constData());
            if (s.isNull()) {
                u8(TagNull);
            } else {
                u8(TagText);
                text(s);
            }
            break;
        }
        default:
            // Any other type travels as its text and decodes as text; a null one travels as null.
            if (v.isNull()) {
                u8(TagNull);
            } else {
                u8(TagText);
                text(v.toString());
            }
        }
    }
    qsizetype size() const { return m_size; }
    // Room for a total of `total` bytes, so that a long run of values grows the buffer once.
    void reserve(qsizetype total)
    {
        // The buffer only grows. Resizing to the total lets room() use that space without another
        // reallocation.
        if (total > m_bytes.size()) {
            m_bytes.reserve(total); // exactly this much; resize() alone would round up to a power of two
            m_bytes.resize(total);
        }
    }
    QByteArray take()
    {
        // The buffer's size is its room, so it is cut to what was written before being moved out,
        // and the writer is left empty.
        m_bytes.truncate(m_size);
        m_size = 0;
        return std::move(m_bytes);
    }

private:
    char *room(qsizetype n)
    {
        // Growth at least doubles, so many small writes cost amortised constant time. Example:
        // from size 0, u8 grows to 1, then u32 grows to max(5, 2) = 5, then i64 grows to max(13,
        // 10) = 13.
        if (m_bytes.size() - m_size < n)
            m_bytes.resize(std::max(m_size + n, 2 * m_bytes.size()));
        return m_bytes.data() + m_size;
    }
    // UTF-8 of a text, as QString::toUtf8() writes it: a lone surrogate becomes '?'.
    static char *appendUtf8(char *out, const QString &s)
    {
        // QString holds UTF-16, so each unit, or each pair of surrogates, is encoded by hand
        // straight into the reserved room.
        const char16_t *p = reinterpret_cast<const char16_t *>(s.constData());
        const char16_t *const end = p + s.size();
        while (p < end) {
            const char16_t u = *p++;
            if (u < 0x80) {
                *out++ = char(u);
            } else if (u < 0x800) {
                *out++ = char(0xc0 | (u >> 6));
                *out++ = char(0x80 | (u & 0x3f));
            } else if (!QChar::isSurrogate(u)) {
                *out++ = char(0xe0 | (u >> 12));
                *out++ = char(0x80 | ((u >> 6) & 0x3f));
                *out++ = char(0x80 | (u & 0x3f));
            } else if (QChar::isHighSurrogate(u) && p < end && QChar::isLowSurrogate(*p)) {
                // A high surrogate followed by a low one is a code point above U+FFFF and takes
                // four bytes; the low unit is consumed here.
                const char32_t c = QChar::surrogateToUcs4(u, *p++);
                *out++ = char(0xf0 | (c >> 18));
                *out++ = char(0x80 | ((c >> 12) & 0x3f));
                *out++ = char(0x80 | ((c >> 6) & 0x3f));
                *out++ = char(0x80 | (c & 0x3f));
            } else {
                *out++ = '?';
            }
        }
        return out;
    }

    QByteArray m_bytes; // its size is the room; m_size is what is written
    qsizetype m_size = 0;
};

// Every read checks what is left, so a malformed body can only fail, never read or allocate past it.
class Reader
{
public:
    // The reader points into the body without owning it, so the body must outlive the reader and
    // anything taken from it.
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
        // The length comes from the body itself, and need(n) refuses it before anything is
        // allocated. A length of 4 GiB in a 10-byte body therefore throws.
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
        // The product is taken in 64 bits so it cannot wrap. Example: a million strings of at
        // least 4 bytes each, with 100 bytes left, are refused before any reserve.
        if (quint64(n) * minBytes > m_left)
            throw WireError(QStringLiteral("count beyond the message"));
        return n;
    }
    void requireAtLeast(quint64 n) const { need(n); }
    // The next n bytes where they lie in the body.
    const char *take(quint64 n)
    {
        // The pointer lies inside the body and stays valid only as long as the body does.
        need(n);
        const char *at = m_data;
        advance(n);
        return at;
    }
    void finish() const
    {
        // Every decode ends here, so a body must be consumed exactly, with no spare bytes after
        // its last field.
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
        // This is only ever called after need(n), so m_left cannot underflow.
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
    // Each text takes at least its 4-byte length, which also bounds the reserve below.
    const quint32 n = r.count(4);
    list.reserve(n);
    for (quint32 i = 0; i < n; ++i)
        list.append(r.text());
    return list;
}

} // namespace

Request Request::hello(const QString &serverName, const QString &classId)
{
    // The fields go in order kind, provider, text, args and bytes; firstRowsAhead keeps its
    // default of 0.
    return Request{Kind::Hello, serverName, classId, {}, {}};
}

Request Request::open(const QString &provider, const QString &sql)
{
    return Request{Kind::Open, provider, sql, {}, {}};
}

Request Request::execute(const QString &provider, const QString &sql)
{
    return Request{Kind::Execute, provider, sql, {}, {}};
}

Request Request::call(const QString &method, const QStringList &args, const QList<QByteArray> &bytes)
{
    // A call carries no SQL text; the method name rides in provider.
    return Request{Kind::Call, method, QString(), args, bytes};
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
    // This field order must match decodeRequest's exactly: kind, provider, text, args, byte
    // arguments, firstRowsAhead.
    w.u8(quint8(request.kind));
    w.text(request.provider);
    w.text(request.text);
    writeStrings(w, request.args);
    w.u32(quint32(request.bytes.size()));
    for (const QByteArray &b : request.bytes)
        w.raw(b);
    w.u32(request.firstRowsAhead);
    return w.take();
}

Request decodeRequest(const QByteArray &body)
{
    Reader r(body);
    Request request;
    const quint8 kind = r.u8();
    // Kinds run from Hello (1) to Call (4); 0 or anything above is refused.
    if (kind < quint8(Request::Kind::Hello) || kind > quint8(Request::Kind::Call))
        throw WireError(QStringLiteral("unknown request kind %1").arg(kind));
    request.kind = Request::Kind(kind);
    request.provider = r.text();
    request.text = r.text();
    request.args = readStrings(r);
    const quint32 byteArguments = r.count(4);
    for (quint32 i = 0; i < byteArguments; ++i)
        request.bytes.append(r.raw());
    // This is read last, as encodeRequest writes it, and finish() then refuses anything after it.
    request.firstRowsAhead = r.u32();
    r.finish();
    return request;
}

namespace {

// Everything of an answer before its column buffers, with the sizes of those buffers.
QByteArray responseHead(const Response &response)
{
    Writer w;
    // Rows sent ahead say so in the first byte, which a refusal keeps as older peers read it.
    w.u8(!response.ok ? kFailed : response.ahead ? kAhead : kAnswered);
    w.text(response.error);
    w.i64(response.rowsAffected);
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
        // The row count goes once for the whole set. Each column then sends only its store's size,
        // because its type and slot buffers are always rows and 8 × rows bytes long.
        w.u32(quint32(rs.rowCount()));
        for (const ValueColumn &c : rs.columnData())
            w.u32(quint32(c.byteBuffer().size()));
    }
    return w.take();
}

QByteArray slice(const char *data, quint64 size)
{
    // fromRawData does not copy, so the slice is valid only while the buffer it points into lives.
    return QByteArray::fromRawData(data, qsizetype(size));
}

} // namespace

QList<QByteArray> encodeResponseParts(const Response &response)
{
    QList<QByteArray> parts{responseHead(response)};
    if (!response.hasRows)
        return parts;
    const ResultSet &rs = response.rows;
    // The names and buffers must agree in number, and each column in length, or the receiver would
    // misread the buffers; a mismatch throws instead of being sent.
    if (rs.columnData().size() != size_t(rs.columnCount()))
        throw WireError(QStringLiteral("a result's columns and values differ"));
    const qsizetype rows = rs.rowCount();
    // A column is its three buffers as they are: the socket keeps them without a copy.
    for (const ValueColumn &c : rs.columnData()) {
        if (c.size() != rows)
            throw WireError(QStringLiteral("a result's columns differ in length"));
        // Each column sends three parts in this order: types (one byte a row), slots (eight a
        // row), then its byte store.
        parts << c.typeBuffer() << c.slotBuffer() << c.byteBuffer();
    }
    return parts;
}

QByteArray encodeResponse(const Response &response)
{
    QByteArray body;
    const QList<QByteArray> parts = encodeResponseParts(response);
    qsizetype size = 0;
    for (const QByteArray &part : parts)
        size += part.size();
    // One allocation covers all parts. Example: a 40-byte head and one column of 10 rows holding
    // 30 text bytes give 40 + 10 + 80 + 30 = 160 bytes.
    body.reserve(size);
    for (const QByteArray &part : parts)
        body.append(part);
    return body;
}

Response decodeResponse(const QByteArray &body)
{
    Reader r(body);
    Response response;
    const quint8 outcome = r.u8();
    // Only kinds 0, 1 and 2 are known; anything higher is refused.
    if (outcome > kAhead)
        throw WireError(QStringLiteral("unknown answer kind %1").arg(outcome));
    response.ok = outcome != kFailed;
    response.ahead = outcome == kAhead;
    response.error = r.text();
    response.rowsAffected = r.i64();
    // Each output takes at least its tag byte, hence a minimum of 1 byte.
    const quint32 outputs = r.count(1);
    for (quint32 i = 0; i < outputs; ++i)
        response.outputs.append(r.value());
    response.hasRows = r.u8() != 0;
    if (response.hasRows) {
        ResultSet &rs = response.rows;
        // Each column takes at least 12 bytes: two 4-byte text lengths plus its 4-byte store size.
        const quint32 columns = r.count(12);
        rs.columns.reserve(columns);
        for (quint32 i = 0; i < columns; ++i) {
            ResultColumn c;
            c.name = r.text();
            c.declaredType = r.text();
            rs.columns.append(c);
        }
        const quint32 rows = r.u32();
        // With no columns no row data follows, so any row count there could not be read.
        if (columns == 0 && rows != 0)
            throw WireError(QStringLiteral("rows without columns"));
        std::vector<quint32> stores(columns);
        for (quint32 &size : stores)
            size = r.u32();
        // Each column takes nine bytes a row: refuse a row count the body cannot hold.
        r.requireAtLeast(quint64(rows) * 9 * columns);
        // The columns read their values where they lie in the body, which the result keeps.
        std::vector<ValueColumn> cells;
        cells.reserve(columns);
        for (quint32 i = 0; i < columns; ++i) {
            // Each column's buffers are slices of the body. take() bounds the store size, and
            // fromBuffers checks the types and text offsets before the column is used.
            QByteArray types = slice(r.take(rows), rows);
            QByteArray slots = slice(r.take(quint64(rows) * 8), quint64(rows) * 8);
            QByteArray bytes = slice(r.take(stores[i]), stores[i]);
            cells.push_back(ValueColumn::fromBuffers(std::move(types), std::move(slots), std::move(bytes)));
        }
        rs.setColumnData(std::move(cells));
        // The slices own no bytes, so keeping the body in the result holds them valid after this
        // function returns.
        rs.keepAlive(body);
    }
    // finish() runs after the column buffers, so bytes beyond the last store are refused.
    r.finish();
    return response;
}

} // namespace qwn
