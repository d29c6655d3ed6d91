#include "data/DataError.h"
#include "wire/Frame.h"
#include "wire/Message.h"
#include "data/TcpTransport.h"

#include <QTcpServer>
#include <QTcpSocket>
#include <QtEndian>
#include <QTest>

#include <future>
#include <thread>

using namespace qwn;

// What the client does with an answer that is not a proper frame: it fails the call clearly and
// never allocates what a broken header announces.
class TestTcpTransport : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void badAnswers_data();
    void badAnswers();
};

namespace {

QByteArray header(const char *magic, quint16 version, quint32 length)
{
    QByteArray h(magic, 2);
    char rest[6];
    qToBigEndian<quint16>(version, rest);
    qToBigEndian<quint32>(length, rest + 2);
    return h + QByteArray(rest, 6);
}

} // namespace

void TestTcpTransport::badAnswers_data()
{
    QTest::addColumn<QByteArray>("answer");
    QTest::addColumn<QString>("error");
    Response ok;
    QTest::newRow("a good answer") << frameBody(encodeResponse(ok)) << QString();
    QTest::newRow("not a frame") << header("XY", kProtocolVersion, 0) << "malformed";
    QTest::newRow("another protocol version") << header("QW", kProtocolVersion + 1, 0) << "malformed";
    QTest::newRow("a length beyond the limit") << header("QW", kProtocolVersion, kMaxResponseBody + 1) << "malformed";
    QTest::newRow("a body that is no answer") << frameBody(QByteArray("\x01\x02", 2)) << "malformed";
    QTest::newRow("cut short") << header("QW", kProtocolVersion, 100) + QByteArray(10, 'x') << "lost";
}

void TestTcpTransport::badAnswers()
{
    QFETCH(QByteArray, answer);
    QFETCH(QString, error);
    std::promise<quint16> port;
    std::thread server([&answer, &port] {
        QTcpServer listener;
        listener.listen(QHostAddress::LocalHost, 0);
        port.set_value(listener.serverPort());
        if (!listener.waitForNewConnection(5000))
            return;
        QTcpSocket *socket = listener.nextPendingConnection();
        FrameReader reader(kMaxRequestBody);
        while (!reader.takeFrame() && socket->waitForReadyRead(5000))
            reader.append(socket->readAll());
        socket->write(answer);
        socket->waitForBytesWritten(5000);
        socket->disconnectFromHost();
        if (socket->state() != QAbstractSocket::UnconnectedState)
            socket->waitForDisconnected(5000);
    });
    try {
        TcpTransport transport(QStringLiteral("127.0.0.1"), port.get_future().get());
        const Response response = transport.send(Request::hello(QLatin1String(kServerName), QLatin1String(kServerClassId)));
        QVERIFY2(error.isEmpty(), "a bad answer was taken");
        QVERIFY(response.ok);
    } catch (const DataError &e) {
        QVERIFY2(!error.isEmpty() && e.message().contains(error), qPrintable(e.message()));
    }
    server.join();
}

QTEST_GUILESS_MAIN(TestTcpTransport)
#include "tst_tcptransport.moc"
