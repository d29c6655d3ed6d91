#pragma once

#include "wire/Frame.h"
#include "data/Transport.h"

#include <QTcpSocket>

namespace qwn {

// A connection to the application server program over TCP.
class TcpTransport : public Transport
{
public:
    static constexpr int kConnectTimeoutMs = 3000;

    // Throws DataError when the server does not answer within the timeout.
    TcpTransport(const QString &host, quint16 port);
    ~TcpTransport() override;

    using Transport::send;
    Response send(const Request &request, const RowsAhead &rowsAhead) override;
    bool isOpen() const override;
    void close() override;

private:
    QByteArray readFrame();
    char *largeBody(QByteArray &body, quint32 length);
    qint64 readSome(char *target, qint64 least, qint64 most, bool waitFirst);
    void writeExactly(const QByteArray &bytes);
    void waitFor(short events);
    [[noreturn]] void fail(const QString &reason);

    QTcpSocket m_socket;
    bool m_broken = false;
    // The body of the last large answer, also while a result reads its values from it: once no
    // result holds it any more, the next large answer is read into the same memory instead of
    // memory taken from the system again, which the kernel would first have to clear page by page.
    // It is kept until a large answer needs another size or the connection closes.
    QByteArray m_largeBody;
    // Bytes read past the end of the last frame.
    QByteArray m_ahead;
};

} // namespace qwn
