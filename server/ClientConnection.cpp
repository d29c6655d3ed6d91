#include "server/ClientConnection.h"
#include "server/AppServer.h"
#include "wire/Frame.h"
#include "wire/Message.h"
#include "server/Session.h"

#include <QTcpSocket>

namespace qwn {

namespace {

// The header and the parts of the body go out as they are: writing a whole QByteArray lets the
// socket keep it instead of copying a result of many megabytes into its buffer.
bool writeFrame(QTcpSocket &socket, const QList<QByteArray> &parts)
{
    qsizetype size = 0;
    for (const QByteArray &part : parts)
        size += part.size();
    if (size > qsizetype(kMaxResponseBody))
        return writeFrame(socket, encodeResponseParts(Response::failure(QStringLiteral("the result is too large to send"))));
    if (socket.write(frameHeader(quint32(size))) != kFrameHeaderSize)
        return false;
    for (const QByteArray &part : parts) {
        if (!part.isEmpty() && socket.write(part) != part.size())
            return false;
    }
    while (socket.bytesToWrite() > 0) {
        if (!socket.waitForBytesWritten(30000))
            return false;
    }
    return true;
}

} // namespace

void serveClient(AppServer &server, qintptr descriptor, const std::shared_ptr<std::atomic<bool>> &stopping)
{
    QTcpSocket socket;
    if (!socket.setSocketDescriptor(descriptor))
        return;
    socket.setSocketOption(QAbstractSocket::LowDelayOption, 1);
    std::shared_ptr<Session> session = server.createSession();
    FrameReader reader(kMaxRequestBody);
    while (!stopping->load() && socket.state() == QAbstractSocket::ConnectedState) {
        if (!socket.waitForReadyRead(250)) {
            if (socket.state() != QAbstractSocket::ConnectedState)
                break;
            continue;
        }
        reader.append(socket.readAll());
        try {
            while (std::optional<QByteArray> body = reader.takeFrame()) {
                const Request request = decodeRequest(*body);
                const Response response = session->handle(request);
                if (!writeFrame(socket, encodeResponseParts(response)))
                    return;
                // A client that names the wrong server gets its answer, then the door.
                if (request.kind == Request::Kind::Hello && !session->greeted()) {
                    socket.disconnectFromHost();
                    return;
                }
            }
        } catch (const WireError &) {
            // A broken frame ends this client's session only.
            socket.abort();
            return;
        }
    }
}

} // namespace qwn
