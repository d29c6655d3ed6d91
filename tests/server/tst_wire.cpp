#include "Frame.h"
#include "Message.h"

#include <QtTest>

using namespace qwn;

class TestWire : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void responseRoundTrip();
    void frameArrivesInPieces();
    void badFrames_data();
    void badFrames();
    void everyTruncatedBodyFailsCleanly();
    void countsBeyondTheBodyAreRefused();
};

void TestWire::responseRoundTrip()
{
    Response r;
    r.hasRows = true;
    r.rows.columns = {{QStringLiteral("Drug_ID"), QStringLiteral("int")},
                      {QStringLiteral("DrugName"), QStringLiteral("varchar(60)")},
                      {QStringLiteral("Price"), QString()},
                      {QStringLiteral("Pic"), QString()}};
    r.rows.values = {QVariant(qint64(7)), QVariant(QStringLiteral("阿莫西林胶囊")), QVariant(12.35), QVariant(QByteArray("\0\1", 2)),
                     QVariant(qint64(-1)), QVariant(), QVariant(0.1 + 0.2), QVariant()};
    r.outputs = {QVariant(true), QVariant(false)};
    r.rowsAffected = 3;
    const Response back = decodeResponse(encodeResponse(r));
    QCOMPARE(back.rows.rowCount(), 2);
    QCOMPARE(back.rows.columns.at(1).declaredType, QStringLiteral("varchar(60)"));
    QCOMPARE(back.rows.values, r.rows.values);
    QCOMPARE(back.rows.value(1, 2).toDouble(), 0.1 + 0.2); // floats travel bit for bit
    QVERIFY(!back.rows.value(1, 1).isValid());
    QCOMPARE(back.outputs, r.outputs);
    QCOMPARE(back.rowsAffected, 3);

    const Request q = Request::call(QStringLiteral("AddUserLogin"), {QStringLiteral("张三"), QStringLiteral("PC1")});
    const Request qBack = decodeRequest(encodeRequest(q));
    QCOMPARE(qBack.provider, q.provider);
    QCOMPARE(qBack.args, q.args);
}

void TestWire::frameArrivesInPieces()
{
    const QByteArray frames = frameBody("first") + frameBody(QByteArray()) + frameBody("third");
    FrameReader reader(kMaxRequestBody);
    QList<QByteArray> bodies;
    for (char c : frames) {
        reader.append(QByteArray(1, c));
        while (auto body = reader.takeFrame())
            bodies.append(*body);
    }
    QCOMPARE(bodies, (QList<QByteArray>{"first", QByteArray(), "third"}));
    QVERIFY(!reader.hasPartialFrame());
}

void TestWire::badFrames_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("not our magic") << QByteArray("GET / HTTP/1.1\r\n\r\n");
    QByteArray version = frameBody("x");
    version[3] = 9;
    QTest::newRow("other version") << version;
    QByteArray huge("QW\0\1\xff\xff\xff\xff", 8);
    QTest::newRow("oversized length") << huge;
}

void TestWire::badFrames()
{
    QFETCH(QByteArray, bytes);
    FrameReader reader(kMaxRequestBody);
    reader.append(bytes);
    QVERIFY_THROWS_EXCEPTION(WireError, reader.takeFrame());
}

void TestWire::everyTruncatedBodyFailsCleanly()
{
    Response r;
    r.hasRows = true;
    r.rows.columns = {{QStringLiteral("a"), QString()}, {QStringLiteral("b"), QString()}};
    r.rows.values = {QVariant(qint64(1)), QVariant(QStringLiteral("x")), QVariant(2.5), QVariant()};
    const QByteArray body = encodeResponse(r);
    for (int n = 0; n < body.size(); ++n)
        QVERIFY_THROWS_EXCEPTION(WireError, decodeResponse(body.left(n)));
    const QByteArray request = encodeRequest(Request::open(QStringLiteral("UserQry"), QStringLiteral("select 1")));
    for (int n = 0; n < request.size(); ++n)
        QVERIFY_THROWS_EXCEPTION(WireError, decodeRequest(request.left(n)));
}

void TestWire::countsBeyondTheBodyAreRefused()
{
    // A request claiming four billion arguments must fail before anything is reserved for them.
    QByteArray body = encodeRequest(Request::call(QStringLiteral("AddUserLogin"), {}));
    body.chop(4);
    body.append("\xff\xff\xff\xff", 4);
    QVERIFY_THROWS_EXCEPTION(WireError, decodeRequest(body));
}

QTEST_GUILESS_MAIN(TestWire)
#include "tst_wire.moc"
