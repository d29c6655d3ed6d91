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
// 2: results travel column by column; 3: requests carry byte arguments; 4: an open may ask for
// its first rows ahead of its whole answer.
inline constexpr quint16 kProtocolVersion = 4;
// The oldest version whose answers have today's form: a peer of it can read our refusal.
inline constexpr quint16 kOldestAnswerVersion = 2;
inline constexpr int kFrameHeaderSize = 8;
// What the server accepts from a client: SQL texts and imports stay far below this.
inline constexpr quint32 kMaxRequestBody = 16u * 1024 * 1024;
// What a client accepts from the server: whole result sets.
inline constexpr quint32 kMaxResponseBody = 1024u * 1024 * 1024;

// A frame's header names a protocol version other than ours.
class ProtocolVersionError : public WireError
{
public:
    explicit ProtocolVersionError(quint16 peerVersion);
    quint16 peerVersion() const { return m_peerVersion; }

private:
    quint16 m_peerVersion;
};

QByteArray frameBody(const QByteArray &body);
// The header alone, for a large body sent after it without copying it into one frame; version:
// only to answer a peer of another version in words it reads.
QByteArray frameHeader(quint32 bodySize, quint16 version = kProtocolVersion);
// The body length a frame header announces; throws WireError on a header that is not ours or a
// length beyond maxBody, before anything of that size is allocated.
quint32 checkedBodyLength(const char *header, quint32 maxBody);

// Reads frames from a buffer as bytes arrive. takeFrame() returns a complete body, nothing while
// the frame is incomplete, and throws WireError on a bad header or a body beyond the limit,
// before anything of that size is allocated.
class FrameReader
{
public:
    explicit FrameReader(quint32 maxBody) : m_maxBody(maxBody), m_keptBody(maxBody) {}
    void append(const QByteArray &bytes) { m_buffer.append(bytes); }
    std::optional<QByteArray> takeFrame();
    bool hasPartialFrame() const { return !m_buffer.isEmpty() || m_dropping > 0; }

    // A frame longer than keptBody (and within the limit) is not kept: its bytes are dropped as
    // they arrive, and once it has passed takeFrame() returns an empty body and droppedBody() its
    // length, until the next frame is taken.
    void setKeptBody(quint32 keptBody) { m_keptBody = qMin(keptBody, m_maxBody); }
    quint32 droppedBody() const { return m_dropped; }

private:
    quint32 m_maxBody;
    quint32 m_keptBody;
    quint32 m_dropping = 0; // bytes of a dropped frame still to come
    quint32 m_dropped = 0;
    QByteArray m_buffer;
};

} // namespace qwn
