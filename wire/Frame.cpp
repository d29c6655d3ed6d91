/*
 * Builds and checks the 8-byte frame header, and splits a stream of incoming bytes into frame
 * bodies. frameHeader and frameBody write the marker, the version and the big-endian length.
 * checkedBodyLength validates a received header before any body is allocated.
 * FrameReader::takeFrame applies it to its buffer and returns a body once all of its bytes have
 * arrived. Bodies longer than the kept limit are discarded as they stream in.
 */
#include "wire/Frame.h"

#include <QtEndian>

namespace qwn {

ProtocolVersionError::ProtocolVersionError(quint16 peerVersion)
    : WireError(QStringLiteral("the peer speaks protocol version %1 and this program version %2: install the same release of "
                               "the client and the server")
                    .arg(peerVersion)
                    .arg(kProtocolVersion)),
      m_peerVersion(peerVersion)
{
}

QByteArray frameHeader(quint32 bodySize, quint16 version)
{
    // Leaving the bytes uninitialized is fine because all eight are written below.
    QByteArray header(kFrameHeaderSize, Qt::Uninitialized);
    header[0] = 'Q';
    header[1] = 'W';
    qToBigEndian<quint16>(version, header.data() + 2);
    qToBigEndian<quint32>(bodySize, header.data() + 4);
    return header;
}

QByteArray frameBody(const QByteArray &body)
{
    return frameHeader(quint32(body.size())) + body;
}

quint32 checkedBodyLength(const char *header, quint32 maxBody)
{
    const auto *p = reinterpret_cast<const uchar *>(header);
    if (p[0] != 'Q' || p[1] != 'W')
        throw WireError(QStringLiteral("not a QWN6100 frame"));
    const quint16 version = qFromBigEndian<quint16>(p + 2);
    // Any other version, older or newer, throws the subclass, so a caller can read peerVersion and
    // answer in the peer's words.
    if (version != kProtocolVersion)
        throw ProtocolVersionError(version);
    const quint32 length = qFromBigEndian<quint32>(p + 4);
    if (length > maxBody)
        throw WireError(QStringLiteral("frame of %1 bytes exceeds the limit of %2").arg(length).arg(maxBody));
    return length;
}

std::optional<QByteArray> FrameReader::takeFrame()
{
    // While a dropped body is still arriving, only its remaining bytes are discarded; anything
    // past them is the next frame and stays. The empty body returned once it has passed is the
    // caller's cue to read droppedBody().
    if (m_dropping > 0) {
        const qsizetype dropped = qMin<qsizetype>(m_buffer.size(), m_dropping);
        m_buffer.remove(0, dropped);
        m_dropping -= quint32(dropped);
        if (m_dropping > 0)
            return std::nullopt;
        return QByteArray();
    }
    // This is cleared only when the next frame starts, so droppedBody() stays readable until then.
    m_dropped = 0;
    if (m_buffer.size() < kFrameHeaderSize)
        return std::nullopt;
    const quint32 length = checkedBodyLength(m_buffer.constData(), m_maxBody);
    // The header is consumed now, and the body's bytes are then counted off by the dropping
    // branch; the recursive call runs that branch on what is already buffered.
    if (length > m_keptBody) {
        m_buffer.remove(0, kFrameHeaderSize);
        m_dropped = length;
        m_dropping = length;
        return takeFrame();
    }
    // The sum is taken in 64 bits so that the header plus a length near the limit cannot wrap.
    if (quint64(m_buffer.size()) < quint64(kFrameHeaderSize) + length)
        return std::nullopt;
    QByteArray body = m_buffer.mid(kFrameHeaderSize, length);
    m_buffer.remove(0, kFrameHeaderSize + length);
    return body;
}

} // namespace qwn
