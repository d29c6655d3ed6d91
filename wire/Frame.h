#pragma once

#include <QByteArray>
#include <QString>

#include <optional>
#include <stdexcept>

class QIODevice;

namespace qwn {

class WireError : public std::runtime_error
{
public:
    explicit WireError(const QString &message) : std::runtime_error(message.toStdString()) {}
    QString message() const { return QString::fromStdString(what()); }
};

// A frame: "QW", protocol version (2 bytes), body length (4 bytes, big-endian), body.
inline constexpr quint16 kProtocolVersion = 2; // 2: results travel column by column
inline constexpr int kFrameHeaderSize = 8;
// What the server accepts from a client: SQL texts and imports stay far below this.
inline constexpr quint32 kMaxRequestBody = 16u * 1024 * 1024;
// What a client accepts from the server: whole result sets.
inline constexpr quint32 kMaxResponseBody = 1024u * 1024 * 1024;

QByteArray frameBody(const QByteArray &body);
// The header alone, for a large body sent after it without copying it into one frame.
QByteArray frameHeader(quint32 bodySize);
// The body length a frame header announces; throws WireError on a header that is not ours or a
// length beyond maxBody, before anything of that size is allocated.
quint32 checkedBodyLength(const char *header, quint32 maxBody);

// Reads frames from a buffer as bytes arrive. takeFrame() returns a complete body, nothing while
// the frame is incomplete, and throws WireError on a bad header or a body beyond the limit,
// before anything of that size is allocated.
class FrameReader
{
public:
    explicit FrameReader(quint32 maxBody) : m_maxBody(maxBody) {}
    void append(const QByteArray &bytes) { m_buffer.append(bytes); }
    std::optional<QByteArray> takeFrame();
    bool hasPartialFrame() const { return !m_buffer.isEmpty(); }

private:
    quint32 m_maxBody;
    QByteArray m_buffer;
};

} // namespace qwn
