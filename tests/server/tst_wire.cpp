/*
 * Checks the wire layer of the server. Requests and responses are encoded and decoded back, and
 * their values, texts and large results must survive the trip. Frames are cut out of a byte
 * stream, and bad headers are refused. Cut-short bodies, lying counts and malformed value columns
 * must each throw WireError. Backup names typed by users must either resolve inside a backup root
 * or be refused, and set names must be recovered from backup file names.
 */
#include "wire/BackupName.h"
#include "wire/Frame.h"
#include "wire/Message.h"
#include "tests/support/GuardedTest.h"

#include <QTest>
#include <QtEndian>

using namespace qwn;

// Each slot pair X_data and X is a Qt Test data-driven test: the data function declares columns
// and adds rows, and X runs once per row, reading them with QFETCH.
class TestWire : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void responseRoundTrip();
    void textsRoundTrip_data();
    void textsRoundTrip();
    void largeResultRoundTrip_data();
    void largeResultRoundTrip();
    void decodedResultCanBeEdited();
    void frameArrivesInPieces();
    void badFrames_data();
    void badFrames();
    void everyTruncatedBodyFailsCleanly();
    void countsBeyondTheBodyAreRefused();
    void wrongColumnsAreRefused_data();
    void wrongColumnsAreRefused();
    void backupNames_data();
    void backupNames();
    void setOfBackupName_data();
    void setOfBackupName();
};

void TestWire::responseRoundTrip()
{
    Response r;
    r.hasRows = true;
    r.rows.columns = {{QStringLiteral("Drug_ID"), QStringLiteral("int")},
                      {QStringLiteral("DrugName"), QStringLiteral("varchar(60)")},
                      {QStringLiteral("Price"), QString()},
                      {QStringLiteral("Pic"), QString()}};
    // Eight values over four columns make two rows, filled in row order; the second row holds -1,
    // a null, 0.1 + 0.2 and a null, which the checks below read back.
    r.rows.appendValues({QVariant(qint64(7)), QVariant(QStringLiteral("阿莫西林胶囊")), QVariant(12.35), QVariant(QByteArray("\0\1", 2)),
                     QVariant(qint64(-1)), QVariant(), QVariant(0.1 + 0.2), QVariant()});
    r.outputs = {QVariant(true), QVariant(false)};
    r.rowsAffected = 3;
    const Response back = decodeResponse(encodeResponse(r));
    QCOMPARE(back.rows.rowCount(), 2);
    QCOMPARE(back.rows.columns.at(1).declaredType, QStringLiteral("varchar(60)"));
    for (int row = 0; row < r.rows.rowCount(); ++row)
        QCOMPARE(back.rows.row(row), r.rows.row(row));
    QCOMPARE(back.rows.value(1, 2).toDouble(), 0.1 + 0.2); // floats travel bit for bit
    QVERIFY(!back.rows.value(1, 1).isValid());
    QCOMPARE(back.outputs, r.outputs);
    QCOMPARE(back.rowsAffected, 3);

    // A call request never sets firstRowsAhead, so it must decode as zero.
    const Request q = Request::call(QStringLiteral("AddUserLogin"), {QStringLiteral("张三"), QStringLiteral("PC1")});
    const Request qBack = decodeRequest(encodeRequest(q));
    QCOMPARE(qBack.provider, q.provider);
    QCOMPARE(qBack.args, q.args);
    QCOMPARE(qBack.firstRowsAhead, quint32(0));

    // An open that asks for its first rows ahead, and those rows; a refusal begins as it always has,
    // so a client of an older version reads it.
    Request open = Request::open(QStringLiteral("UserQry"), QStringLiteral("select 1"));
    open.firstRowsAhead = 100;
    QCOMPARE(decodeRequest(encodeRequest(open)).firstRowsAhead, quint32(100));
    // A copy of the same result with the ahead flag set; the decoded copy must keep the flag and
    // still report success.
    Response ahead = r;
    ahead.ahead = true;
    const Response aheadBack = decodeResponse(encodeResponse(ahead));
    QVERIFY(aheadBack.ok && aheadBack.ahead);
    QCOMPARE(aheadBack.rows.row(1), r.rows.row(1));
    // The earlier response never set the flag, so decoding must not invent it.
    QVERIFY(!back.ahead);
    const QByteArray refusal = encodeResponse(Response::failure(QStringLiteral("no")));
    // The encoded refusal must have a zero first byte, and it must decode to a failed response.
    QCOMPARE(refusal.at(0), '\0');
    QVERIFY(!decodeResponse(refusal).ok);
}

void TestWire::textsRoundTrip_data()
{
    // The rows cover null against empty, UTF-8 of one to four bytes, an embedded NUL, lone
    // surrogates of each kind and position, and a long text.
    QTest::addColumn<QString>("text");
    QTest::newRow("null") << QString();
    QTest::newRow("empty") << QStringLiteral("");
    QTest::newRow("ascii") << QStringLiteral("A10023 25mg*24s");
    QTest::newRow("two-byte") << QStringLiteral("µ ü ß ©");
    QTest::newRow("three-byte") << QStringLiteral("阿莫西林胶囊");
    QTest::newRow("surrogate pair") << QString::fromUcs4(U"药𠀀𩸽品");
    QTest::newRow("nul inside") << QString(QStringLiteral("a") + QChar(0) + QStringLiteral("b"));
    QTest::newRow("lone high surrogate at the end") << QString(QStringLiteral("药") + QChar(0xD800));
    QTest::newRow("lone high surrogate before text") << QString(QChar(0xDBFF) + QStringLiteral("x"));
    QTest::newRow("lone low surrogate") << QString(QChar(0xDC00) + QStringLiteral("药"));
    // 100000 copies of U+836F, each three bytes in UTF-8, giving a 300000-byte text.
    QTest::newRow("long") << QString(100000, QChar(0x836F));
}

// A text arrives as the UTF-8 of QString::toUtf8() would bring it: unchanged when it is valid,
// a lone surrogate as '?'.
void TestWire::textsRoundTrip()
{
    QFETCH(QString, text);
    // The same text goes into a cell, an output, the error and both texts of a request, so every
    // text path of the codec is checked.
    Response r;
    r.hasRows = true;
    r.rows.columns = {{QStringLiteral("t"), QString()}};
    r.rows.appendValues({QVariant(text)});
    r.outputs = {QVariant(text)};
    r.error = text;
    const Response back = decodeResponse(encodeResponse(r));
    // A null text must stay null; any other text is passed once through UTF-8, so the expectation
    // matches what a decode can yield.
    const QString expected = text.isNull() ? QString() : QString::fromUtf8(text.toUtf8());
    // A null text must come back as a null cell and an empty text as a non-null one; the two must
    // not merge.
    QCOMPARE(back.rows.value(0, 0).isNull(), text.isNull());
    QCOMPARE(back.rows.value(0, 0).toString(), expected);
    QCOMPARE(back.outputs.at(0).toString(), expected);
    QCOMPARE(back.error, expected);

    const Request q = Request::open(text, text);
    const Request qBack = decodeRequest(encodeRequest(q));
    QCOMPARE(qBack.provider, expected);
    QCOMPARE(qBack.text, expected);
}

void TestWire::largeResultRoundTrip_data()
{
    // The first rows set how much room the rest is given; texts then grow or shrink past them.
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("shortRows");
    // With 20000 rows and shortRows 100, rows 0 to 99 hold "x" and later rows hold long texts.
    QTest::newRow("texts grow after the first rows") << 20000 << 100;
    // With shortRows 0, rows 0 to 63 hold long texts and every later row holds "x".
    QTest::newRow("texts shrink after the first rows") << 20000 << 0;
    QTest::newRow("fewer rows than the sample") << 10 << 5;
}

void TestWire::largeResultRoundTrip()
{
    QFETCH(int, rows);
    QFETCH(int, shortRows);
    Response r;
    r.hasRows = true;
    r.rows.columns = {{QStringLiteral("Stock_ID"), QStringLiteral("integer")},
                      {QStringLiteral("DrugName"), QStringLiteral("varchar(60)")},
                      {QStringLiteral("InPrice"), QStringLiteral("float")},
                      {QStringLiteral("Remark"), QStringLiteral("varchar(40)")},
                      {QStringLiteral("isTj"), QStringLiteral("bit")},
                      {QStringLiteral("Pic"), QString()}};
    for (int i = 0; i < rows; ++i) {
        // longRow picks which rows get long texts; the other rows hold the one-letter text "x".
        const bool longRow = shortRows == 0 ? i < 64 : i >= shortRows;
        r.rows.append(QVariant(qint64(i) - 3));
        // Length i % 700 of one repeated character, so rows 700, 1400 and so on get an empty but
        // non-null text.
        r.rows.append(QVariant(longRow ? QString(i % 700, QChar(0x677F + i % 50)) : QStringLiteral("x")));
        r.rows.append(QVariant(i / 7.0));
        // Every third row, from row 0, gets a null remark.
        r.rows.append(i % 3 == 0 ? QVariant() : QVariant(QStringLiteral("正常%1").arg(i)));
        r.rows.append(QVariant(i % 2 == 0));
        // Every fifth row gets a blob of i % 300 bytes, each equal to char(i); row 0 gets an empty
        // blob, and the other rows get nulls.
        r.rows.append(i % 5 == 0 ? QVariant(QByteArray(i % 300, char(i))) : QVariant());
    }
    const Response back = decodeResponse(encodeResponse(r));
    QCOMPARE(back.rows.rowCount(), rows);
    QCOMPARE(back.rows.columns.size(), r.rows.columns.size());
    for (int row = 0; row < rows; ++row)
        QCOMPARE(back.rows.row(row), r.rows.row(row));
}

// A decoded result reads its values where they lie in the body; editing it must not touch the body.
void TestWire::decodedResultCanBeEdited()
{
    Response r;
    r.hasRows = true;
    r.rows.columns = {{QStringLiteral("id"), QStringLiteral("int")}, {QStringLiteral("name"), QStringLiteral("text")}};
    // Six values over two columns make three rows; the middle name is null and the last is an
    // empty text.
    r.rows << qint64(1) << QStringLiteral("甘草片") << qint64(2) << QVariant() << qint64(3) << QStringLiteral("");
    const QByteArray body = encodeResponse(r);
    // A deep copy of the bytes, so the final compare shows that the edits left the body unchanged.
    const QByteArray copy(body.constData(), body.size());
    Response back = decodeResponse(body);
    back.rows.setValue(0, 1, QStringLiteral("板蓝根颗粒"));
    // Replaces an integer with a double, so a cell may change its type after decoding.
    back.rows.setValue(1, 0, 2.5);
    // Drops the third row, leaving two rows before the append below.
    back.rows.removeRow(2);
    back.rows << qint64(4) << QStringLiteral("新");
    QCOMPARE(back.rows.rowCount(), 3);
    QCOMPARE(back.rows.row(0), (QVariantList{qint64(1), QStringLiteral("板蓝根颗粒")}));
    QCOMPARE(back.rows.row(1), (QVariantList{2.5, QVariant()}));
    QCOMPARE(back.rows.row(2), (QVariantList{qint64(4), QStringLiteral("新")}));
    QCOMPARE(body, copy);
    // A fresh decode of the same body must still give the original name.
    QCOMPARE(decodeResponse(body).rows.row(0), (QVariantList{qint64(1), QStringLiteral("甘草片")}));
}

void TestWire::frameArrivesInPieces()
{
    // Three frames back to back; the middle one has an empty body, which must come out as a frame
    // of its own.
    const QByteArray frames = frameBody("first") + frameBody(QByteArray()) + frameBody("third");
    FrameReader reader(kMaxRequestBody);
    QList<QByteArray> bodies;
    // Feeds one byte at a time; takeFrame yields nothing until a whole frame is buffered, and the
    // inner loop drains every complete frame.
    for (char c : frames) {
        reader.append(QByteArray(1, c));
        while (auto body = reader.takeFrame())
            bodies.append(*body);
    }
    QCOMPARE(bodies, (QList<QByteArray>{"first", QByteArray(), "third"}));
    // Once all bytes are taken, no part of a frame may remain buffered.
    QVERIFY(!reader.hasPartialFrame());
}

void TestWire::badFrames_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("not our magic") << QByteArray("GET / HTTP/1.1\r\n\r\n");
    QByteArray version = frameBody("x");
    // Byte 3 of the header is overwritten to give an unknown version.
    version[3] = 9;
    QTest::newRow("other version") << version;
    // A bare eight-byte header with the largest four-byte length; the reader must throw on the
    // header alone, without waiting for a body.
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
    r.rows.appendValues({QVariant(qint64(1)), QVariant(QStringLiteral("x")), QVariant(2.5), QVariant()});
    const QByteArray body = encodeResponse(r);
    // Every strict prefix of the body, from zero bytes up to one short of the whole, must throw
    // WireError rather than decode.
    for (int n = 0; n < body.size(); ++n)
        QVERIFY_THROWS_EXCEPTION(WireError, decodeResponse(body.left(n)));
    // The same holds for each prefix of an open request.
    const QByteArray request = encodeRequest(Request::open(QStringLiteral("UserQry"), QStringLiteral("select 1")));
    for (int n = 0; n < request.size(); ++n)
        QVERIFY_THROWS_EXCEPTION(WireError, decodeRequest(request.left(n)));
}

void TestWire::countsBeyondTheBodyAreRefused()
{
    // A request claiming four billion arguments must fail before anything is reserved for them.
    QByteArray body = encodeRequest(Request::call(QStringLiteral("AddUserLogin"), {}));
    body.chop(8); // the count of byte arguments and the rows asked ahead
    // Writes a count of 0xFFFFFFFF, followed by four zero bytes for the rows asked ahead, so no
    // argument bytes follow the count.
    body.append("\xff\xff\xff\xff", 4);
    body.append(4, '\0');
    QVERIFY_THROWS_EXCEPTION(WireError, decodeRequest(body));
}

// A column of 131 rows, integers, texts of 3 bytes and nulls in turn, with one row made wrong: at
// the start, at both sides of the 64th row and in the last rows, which are looked at apart.
constexpr int kWrongColumnRows = 131;

void TestWire::wrongColumnsAreRefused_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("type");     // the row's type byte; -1: as it was
    // Each row has an eight-byte little-endian slot; for a text, its high 32 bits give the offset
    // into the byte store and its low 32 bits the length.
    QTest::addColumn<quint64>("slot"); // the row's slot; 0: as it was
    QTest::addColumn<QString>("message"); // empty: the column is sound
    const QString unknown = QStringLiteral("unknown value type %1");
    const QString beyond = QStringLiteral("a text lies beyond its column");
    // Rows 1, 4 and so on up to 130 are texts of "abc": 44 texts of 3 bytes, so the store holds
    // 132 bytes.
    const quint64 store = 44 * 3;
    QTest::newRow("sound") << 0 << -1 << quint64(0) << QString();
    // Offset 129 with length 3 ends at exactly 132, so the column must still be taken.
    QTest::newRow("a text ending at the store's end") << 1 << -1 << ((store - 3) << 32 | 3) << QString();
    // Row 3 holds an integer, so its slot is not read as a place in the store, and a value that
    // would point past the store is accepted.
    QTest::newRow("an integer whose bits would lie past the end") << 3 << -1 << ((store + 9) << 32 | 9) << QString();
    for (const int row : {0, 63, 64, 130}) {
        for (const int type : {0, 6, 255})
            QTest::addRow("type %d at row %d", type, row) << row << type << quint64(0) << unknown.arg(type);
    }
    // Rows 1, 61, 64 and 130 are all text rows, since each leaves remainder 1 when divided by 3.
    for (const int row : {1, 61, 64, 130}) {
        // Offset 130 with length 3 ends at 133, one byte past the store.
        QTest::addRow("text past the end at row %d", row) << row << -1 << ((store - 2) << 32 | 3) << beyond;
        // Offset 133 with length 0 begins past the store, so the text must be refused even though
        // it is empty.
        QTest::addRow("text beginning past the end at row %d", row) << row << -1 << ((store + 1) << 32) << beyond;
        QTest::addRow("text of 4 GiB at row %d", row) << row << -1 << quint64(0xFFFFFFFF) << beyond;
    }
    // Row 5 is a null, retyped as a blob at offset 131 with length 2, which ends at 133.
    QTest::newRow("blob past the end") << 5 << int(CellType::Blob) << ((store - 1) << 32 | 2) << beyond;
}

void TestWire::wrongColumnsAreRefused()
{
    QFETCH(int, row);
    QFETCH(int, type);
    QFETCH(quint64, slot);
    QFETCH(QString, message);
    ValueColumn column;
    for (int r = 0; r < kWrongColumnRows; ++r) {
        if (r % 3 == 0)
            column.appendInteger(r);
        else if (r % 3 == 1)
            column.appendText("abc");
        else
            column.appendNull();
    }
    QByteArray types = column.typeBuffer();
    QByteArray slots = column.slotBuffer();
    if (type >= 0)
        types[row] = char(type);
    // A zero slot in the data means the row is left as built; any other value overwrites that
    // row's eight bytes.
    if (slot)
        qToLittleEndian(slot, slots.data() + row * 8);
    if (message.isEmpty()) {
        // The sound cases rebuild the column and read the last row, so every row up to 130 must be
        // accepted.
        const ValueColumn back = ValueColumn::fromBuffers(types, slots, column.byteBuffer());
        QCOMPARE(back.size(), kWrongColumnRows);
        QCOMPARE(back.text(130), QStringLiteral("abc"));
        return;
    }
    try {
        ValueColumn::fromBuffers(types, slots, column.byteBuffer());
        QFAIL("the column was taken");
    } catch (const WireError &e) {
        QCOMPARE(e.message(), message);
    }
}

void TestWire::backupNames_data()
{
    QTest::addColumn<QString>("written");
    QTest::addColumn<QString>("relative"); // empty: refused
    const QString root = QStringLiteral("/srv/qwn/Backup");
    // Relative names come back with '/' separators, and a leading "Backup\" folder is dropped.
    QTest::newRow("plain name") << "AutoBackup.bak" << "AutoBackup.bak";
    QTest::newRow("the program folder's Backup") << "Backup\\AutoBackup.bak" << "AutoBackup.bak";
    // Surrounding spaces are trimmed before the name is read.
    QTest::newRow("subfolder") << " 2026\\20261212备份.bak " << "2026/20261212备份.bak";
    QTest::newRow("dot parts dropped") << "./x/./y.bak" << "x/y.bak";
    QTest::newRow("absolute inside") << QString(root + QStringLiteral("/x.bak")) << "x.bak";
    QTest::newRow("absolute inside, Windows separators") << "\\srv\\qwn\\Backup\\y\\x.bak" << "y/x.bak";
    QTest::newRow("absolute outside") << "/srv/qwn/Data/master.db" << "";
    // This path shares the root's text as a prefix but lies in another folder, so it must be
    // refused.
    QTest::newRow("absolute beside the root") << "/srv/qwn/Backup2/x.bak" << "";
    QTest::newRow("the root itself") << root << "";
    // Any ".." part is refused, even one that would stay inside the root.
    QTest::newRow("parent part") << "Backup\\..\\Data\\master.db" << "";
    QTest::newRow("parent part inside") << "a/../b.bak" << "";
    QTest::newRow("drive letter") << "C:\\Backup\\x.bak" << "";
    QTest::newRow("network share") << "\\\\host\\share\\x.bak" << "";
    // Names with no file part, including a blank one, are refused.
    QTest::newRow("folder only") << "Backup\\" << "";
    QTest::newRow("empty") << "  " << "";
}

void TestWire::backupNames()
{
    QFETCH(QString, written);
    QFETCH(QString, relative);
    const BackupName name = BackupName::parse(written, QStringLiteral("/srv/qwn/Backup"));
    QCOMPARE(name.relative, relative);
    // The name is ok exactly when it yields a relative path, and a refusal text is present exactly
    // when it is not ok.
    QCOMPARE(name.ok(), !relative.isEmpty());
    QCOMPARE(name.refusal.isEmpty(), name.ok());
}

void TestWire::setOfBackupName_data()
{
    QTest::addColumn<QString>("relative");
    QTest::addColumn<QString>("set"); // empty: a name the program gives no set
    // Names built by the program's own helpers must map back to the set they were made for.
    QTest::newRow("exit backup") << exitBackupName(QStringLiteral("ShopA")) << "ShopA";
    QTest::newRow("dated, as offered") << datedBackupName(QStringLiteral("ShopA"), QDate(2026, 12, 13)) << "ShopA";
    QTest::newRow("dated, as saved") << "ShopA20261213备份.bak" << "ShopA";
    // The set keeps the letters' case as written, while the ".BAK" ending and the folder do not
    // stop the match.
    QTest::newRow("other letters, in a folder") << "2026/autobackup_SHOPA.BAK" << "SHOPA";
    // The date's eight digits come off the end, leaving "Shop2" with its own digit.
    QTest::newRow("a set whose name ends in digits") << "Shop220261213备份.bak" << "Shop2";
    QTest::newRow("no set's name") << "AutoBackup_.bak" << "";
    // Twenty-one letters after the prefix are more than a set's name may hold, so no set is given.
    QTest::newRow("a name longer than a set's") << "AutoBackup_ABCDEFGHIJKLMNOPQRSTU.bak" << "";
    QTest::newRow("a name only alike") << "ShopAB-copy.bak" << "";
    // Text after ".bak" means the name matches no set.
    QTest::newRow("the exit name but another ending") << "AutoBackup_ShopA.bak.old" << "";
}

void TestWire::setOfBackupName()
{
    QFETCH(QString, relative);
    QFETCH(QString, set);
    QCOMPARE(databaseOfBackupName(relative), set);
}

QWN_TEST_GUILESS_MAIN(TestWire)
#include "tst_wire.moc"
