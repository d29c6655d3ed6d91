#include "data/DataError.h"
#include "wire/Frame.h"
#include "wire/Message.h"
#include "data/TcpTransport.h"
#include "tests/support/GuardedTest.h"
#include "tests/support/Leeway.h"

#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#include <QtEndian>
#include <QTest>

#include <functional>
#include <future>
#include <thread>

using namespace qwn;
using qwn::test::kLeewayMs;

// What the client does with an answer that is not a proper frame: it fails the call clearly and
// never allocates what a broken header announces.
class TestTcpTransport : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void badAnswers_data();
    void badAnswers();
    void largeAnswersInARow_data();
    void largeAnswersInARow();
    void answersInPieces_data();
    void answersInPieces();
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

// An answer of `rows` texts that name their answer, so that one answer's values read where
// another's were written show.
Response textAnswer(int rows, QChar tag)
{
    Response r;
    r.hasRows = true;
    r.rows.columns.append({QStringLiteral("Line"), QString()});
    for (int i = 0; i < rows; ++i)
        r.rows << QStringLiteral("%1 line %2").arg(tag).arg(i, 6, 10, QLatin1Char('0'));
    return r;
}

bool holdsAnswer(const ResultSet &rows, int count, QChar tag)
{
    if (rows.rowCount() != count)
        return false;
    for (int i = 0; i < count; ++i) {
        if (rows.value(i, 0).toString() != QStringLiteral("%1 line %2").arg(tag).arg(i, 6, 10, QLatin1Char('0')))
            return false;
    }
    return true;
}

// Reads the client's next request; false when none came.
bool readRequest(QTcpSocket &socket, FrameReader &reader)
{
    while (!reader.takeFrame()) {
        if (!socket.waitForReadyRead(kLeewayMs))
            return false;
        reader.append(socket.readAll());
    }
    return true;
}

// A stand-in server on a free loopback port, in a thread of its own: it takes the one connection
// the transport under test opens, hands it to serve with a reader of the client's requests, and
// hangs up once serve is done (serve returns false when the client stopped asking early).
std::thread standIn(std::promise<quint16> &port, std::function<bool(QTcpSocket &, FrameReader &)> serve)
{
    return std::thread([&port, serve = std::move(serve)] {
        QTcpServer listener;
        listener.listen(QHostAddress::LocalHost, 0);
        port.set_value(listener.serverPort());
        if (!listener.waitForNewConnection(kLeewayMs))
            return;
        QTcpSocket &socket = *listener.nextPendingConnection();
        FrameReader reader(kMaxRequestBody);
        if (!serve(socket, reader))
            return;
        socket.disconnectFromHost();
        if (socket.state() != QAbstractSocket::UnconnectedState)
            socket.waitForDisconnected(kLeewayMs);
    });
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
    std::thread server = standIn(port, [&answer](QTcpSocket &socket, FrameReader &reader) {
        readRequest(socket, reader);
        socket.write(answer);
        socket.waitForBytesWritten(kLeewayMs);
        return true;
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

// Answers of megabytes one after another, the earlier results kept or dropped: each result reads
// its own values, also while a later answer is read into memory an earlier one used.
void TestTcpTransport::largeAnswersInARow_data()
{
    QTest::addColumn<QList<int>>("rows"); // of each answer in turn
    QTest::addColumn<bool>("keepEarlier"); // every result is still held when the next answer comes
    QTest::newRow("the same size, each dropped before the next") << QList<int>{100000, 100000, 100000} << false;
    QTest::newRow("the same size, each still held") << QList<int>{100000, 100000, 100000} << true;
    QTest::newRow("larger, then smaller, dropped") << QList<int>{150000, 100000, 120000, 40000} << false;
    QTest::newRow("larger, then smaller, held") << QList<int>{150000, 100000, 120000, 40000} << true;
    QTest::newRow("a small answer between") << QList<int>{100000, 3, 100000} << false;
    QTest::newRow("a small answer between, held") << QList<int>{100000, 3, 100000, 3, 90000} << true;
}

void TestTcpTransport::largeAnswersInARow()
{
    QFETCH(QList<int>, rows);
    QFETCH(bool, keepEarlier);
    const QString tags = QStringLiteral("ABCDEFGH");
    std::promise<quint16> port;
    std::thread server = standIn(port, [&](QTcpSocket &socket, FrameReader &reader) {
        for (int i = 0; i < rows.size(); ++i) {
            if (!readRequest(socket, reader))
                return false;
            socket.write(frameBody(encodeResponse(textAnswer(rows.at(i), tags.at(i)))));
            socket.waitForBytesWritten(kLeewayMs);
        }
        return true;
    });
    {
        TcpTransport transport(QStringLiteral("127.0.0.1"), port.get_future().get());
        std::vector<ResultSet> held;
        for (int i = 0; i < rows.size(); ++i) {
            ResultSet result = transport.send(Request::open(QStringLiteral("UsersQuery"), QStringLiteral("select"))).rows;
            QVERIFY2(holdsAnswer(result, rows.at(i), tags.at(i)), qPrintable(QStringLiteral("answer %1").arg(i)));
            if (keepEarlier)
                held.push_back(std::move(result));
        }
        for (size_t i = 0; i < held.size(); ++i)
            QVERIFY2(holdsAnswer(held[i], rows.at(int(i)), tags.at(int(i))), qPrintable(QStringLiteral("kept answer %1").arg(i)));
    }
    server.join();
}

// An answer's header is read together with what has come of its body: answers that arrive in
// pieces, cut in the header, past the first read or in the next answer's header, and a next
// answer that came with the last one, each read whole and in turn.
void TestTcpTransport::answersInPieces_data()
{
    QTest::addColumn<QList<int>>("cuts"); // where the two answers' bytes are cut into writes
    const int first = int(frameBody(encodeResponse(textAnswer(3, QLatin1Char('A')))).size());
    QTest::newRow("both in one write") << QList<int>{};
    QTest::newRow("the header alone first") << QList<int>{kFrameHeaderSize};
    QTest::newRow("the header cut") << QList<int>{3};
    QTest::newRow("the next header cut") << QList<int>{first + 5};
    QTest::newRow("the next answer alone") << QList<int>{first};
    QTest::newRow("the next body past the first read") << QList<int>{first + 20000, first + 40000};
}

void TestTcpTransport::answersInPieces()
{
    QFETCH(QList<int>, cuts);
    std::promise<quint16> port;
    std::thread server = standIn(port, [&cuts](QTcpSocket &socket, FrameReader &reader) {
        socket.setSocketOption(QAbstractSocket::LowDelayOption, 1);
        readRequest(socket, reader);
        const QByteArray both = frameBody(encodeResponse(textAnswer(3, QLatin1Char('A'))))
            + frameBody(encodeResponse(textAnswer(2000, QLatin1Char('B'))));
        int from = 0;
        for (const int cut : cuts + QList<int>{int(both.size())}) {
            socket.write(both.mid(from, cut - from));
            socket.waitForBytesWritten(kLeewayMs);
            QThread::msleep(30); // each piece arrives on its own
            from = cut;
        }
        readRequest(socket, reader); // the second request
        return true;
    });
    bool first = false;
    bool second = false;
    QString error;
    try {
        TcpTransport transport(QStringLiteral("127.0.0.1"), port.get_future().get());
        const Request request = Request::open(QStringLiteral("UsersQuery"), QStringLiteral("select"));
        first = holdsAnswer(transport.send(request).rows, 3, QLatin1Char('A'));
        second = holdsAnswer(transport.send(request).rows, 2000, QLatin1Char('B'));
    } catch (const DataError &e) {
        error = e.message();
    }
    server.join();
    QVERIFY2(error.isEmpty(), qPrintable(error));
    QVERIFY(first);
    QVERIFY(second);
}

QWN_TEST_GUILESS_MAIN(TestTcpTransport)
#include "tst_tcptransport.moc"
