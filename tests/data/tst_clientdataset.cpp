/*
 * Exercises ClientDataSet over an in-process connection whose fresh ShopSet database holds table d
 * with four prepared rows; QtTest runs init before and cleanup after every test function, so each
 * test starts from that same table. Datasets take a provider name and command text, then open or
 * execute, and the tests read back through navigation, field access and the row/column text and
 * value lookups. Failing statements must surface as DataError carrying the statement, and leave
 * the dataset and connection usable. RemoteShop starts the server program over TCP so the same
 * queries can be compared across transports, and the first-rows tests grow d to 254 rows.
 */
#include "data/ClientDataSet.h"
#include "data/DataError.h"
#include "tests/support/ServerProcess.h"
#include "data/SocketConnection.h"
#include "tests/support/TestAppPath.h"
#include "tests/support/TestLogon.h"
#include "tests/support/GuardedTest.h"

#include <QTest>

using namespace qwn;

// Datasets on the connection to the application server: opening, executing, failures, and the
// same values over both transports.
class TestClientDataSet : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void openFetchesTheWholeResult();
    void emptyResultHasItsFields();
    void failures_data();
    void failures();
    void executeReportsRowsAffected();
    void valuesWrittenAsSqlComeBack();
    void sameValuesOverTcpAndInProcess();
    void valuesKeptExactly_data();
    void valuesKeptExactly();
    void postingInOneRequestIsAllOrNothing_data();
    void postingInOneRequestIsAllOrNothing();
    void longListShowsItsFirstRowsFirst_data();
    void longListShowsItsFirstRowsFirst();
    void firstRowsOfAnAnswerThatFails_data();
    void firstRowsOfAnAnswerThatFails();

public:
    // Public and static so RemoteShop can build the same table on its TCP connection.
    static void createTable(SocketConnection &c);

private:
    // Recreated by init for every test function, so each test gets an empty ShopSet database.
    std::unique_ptr<test::TestAppPath> m_home;
    std::unique_ptr<SocketConnection> m_connection;
};

// twice doubles price, so it is null wherever price is null, and n is a window count, so every row
// reports the total of 4.
const QString kSelect = QStringLiteral(
    "select id, name, at, price, flag, memo, price * 2 as twice, count(*) over () as n from d order by id");

void TestClientDataSet::createTable(SocketConnection &c)
{
    // All setup goes through UserQry; Use ShopSet must run first so the table is created in that
    // database.
    const QString p = QStringLiteral("UserQry");
    c.execute(p, QStringLiteral("Use ShopSet"));
    c.execute(p, QStringLiteral("create table d(id integer, name varchar(20), at datetime, price float, flag bit, memo text)"));
    // Row 2 is null in every column but id; row 3 stores the computed 0.1 + 0.2 and an apostrophe
    // doubled in SQL; row 4 holds a huge float and a memo with a line break.
    c.execute(p, QStringLiteral("insert into d values (1, '甘草片', '2026-12-12', 1.5, 1, 'x'), "
                                "(2, null, null, null, null, null), "
                                "(3, 'O''Brien', '2004-03-05 14:07:09', 0.1 + 0.2, 0, ''), "
                                "(4, 'big', '1999-12-31 23:59:59', 1e20, 1, '多行\n文本')"));
}

void TestClientDataSet::init()
{
    // The home must hold ShopSet before the connection opens, since createTable switches to it.
    m_home = std::make_unique<test::TestAppPath>();
    m_home->addEmptyDatabase(QStringLiteral("ShopSet"));
    m_connection = std::make_unique<SocketConnection>();
    // setLocal makes the connection talk to the server in process instead of over TCP.
    m_connection->setLocal();
    m_connection->open();
    test::logOnDatabaseLogin(*m_connection);
    createTable(*m_connection);
}

void TestClientDataSet::cleanup()
{
    // Released in reverse order of creation: the connection before the home it was opened under.
    m_connection.reset();
    m_home.reset();
}

void TestClientDataSet::openFetchesTheWholeResult()
{
    ClientDataSet ds(m_connection.get(), QStringLiteral("UsersQuery"));
    ds.setCommandText(kSelect);
    ds.open();
    QVERIFY(ds.active());
    // The whole answer arrives at open, so the count is known at once and the cursor is on the
    // first row.
    QCOMPARE(ds.recordCount(), 4);
    QVERIFY(ds.bof());
    QStringList rows;
    while (!ds.eof()) {
        QStringList texts;
        for (const QString &name : ds.fieldNames())
            texts.append(ds.fieldByName(name).asString());
        rows.append(texts.join(QLatin1Char('|')));
        ds.next();
    }
    // Texts follow the stored values: 0.1 + 0.2 reads 0.3, 1e20 reads 1E20 and its double 2E20,
    // nulls read empty, and the midnight date shows without a time.
    QCOMPARE(rows, (QStringList{QStringLiteral("1|甘草片|2026-12-12|1.5|1|x|3|4"),
                                QStringLiteral("2|||||||4"),
                                QStringLiteral("3|O'Brien|2004-03-05 14:07:09|0.3|0||0.6|4"),
                                QStringLiteral("4|big|1999-12-31 23:59:59|1E20|1|多行\n文本|2E20|4")}));
    // After next on the last row the cursor stays on row 4 and only eof changes.
    QCOMPARE(ds.recNo(), 4);
    // recNo is 1-based, so 3 is the O'Brien row; the lookup by AT shows field names match
    // regardless of case.
    ds.setRecNo(3);
    QCOMPARE(ds.fieldByName(QStringLiteral("AT")).asDateTime(), QDateTime(QDate(2004, 3, 5), QTime(14, 7, 9)));
    QCOMPARE(ds.fieldByName(QStringLiteral("flag")).asBoolean(), false);
    // last puts the cursor on row 4 and still reports eof.
    ds.last();
    QVERIFY(ds.eof());
    QCOMPARE(ds.fieldByName(QStringLiteral("flag")).asBoolean(), true);
    ds.first();
    // A date stored without a time reads as that day at midnight.
    QCOMPARE(ds.fieldByName(QStringLiteral("at")).asDateTime(), QDateTime(QDate(2026, 12, 12), QTime(0, 0)));
    // close drops the rows, so the count falls back to 0.
    ds.close();
    QVERIFY(!ds.active());
    QCOMPARE(ds.recordCount(), 0);
}

// A query that matches nothing still opens with the table's six fields, and reads on them give
// empty defaults instead of failing.
void TestClientDataSet::emptyResultHasItsFields()
{
    ClientDataSet ds(m_connection.get(), QStringLiteral("UserQry"));
    ds.setCommandText(QStringLiteral("select * from d where 1 = 0"));
    ds.open();
    QVERIFY(ds.isEmpty());
    QVERIFY(ds.bof() && ds.eof());
    QCOMPARE(ds.recNo(), 0);
    // Six fields, as in d, though no row came back.
    QCOMPARE(ds.fieldCount(), 6);
    QCOMPARE(ds.fieldByName(QStringLiteral("name")).asString(), QString());
    QCOMPARE(ds.fieldByName(QStringLiteral("price")).asFloat(), 0.0);
    // locate on an empty set finds nothing, and next cannot move past eof.
    QVERIFY(!ds.locate(QStringLiteral("id"), 1));
    ds.next();
    QVERIFY(ds.eof());
}

// Each row names the provider, the statement and a piece the error message must contain, compared
// without regard to case.
void TestClientDataSet::failures_data()
{
    QTest::addColumn<QString>("provider");
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QString>("inMessage");
    QTest::newRow("syntax") << "UserQry" << "selec * from d" << "syntax error";
    QTest::newRow("unknown table") << "UserQry" << "select * from nowhere" << "nowhere";
    QTest::newRow("unknown provider") << "Evil" << "select * from d" << "Evil";
    // An update opened as a query fails because it returns no rows.
    QTest::newRow("no result set") << "UserQry" << "update d set price = price where 1 = 0" << "no result set";
}

// The dataset is first opened on a good statement, so the failing open must also discard those
// earlier rows.
void TestClientDataSet::failures()
{
    QFETCH(QString, provider);
    QFETCH(QString, sql);
    QFETCH(QString, inMessage);
    ClientDataSet ds(m_connection.get(), QStringLiteral("UserQry"));
    ds.setCommandText(QStringLiteral("select * from d"));
    ds.open();
    ds.setProviderName(provider);
    ds.setCommandText(sql);
    try {
        ds.open();
        QFAIL("the statement was opened");
    } catch (const DataError &e) {
        QVERIFY2(e.message().contains(inMessage, Qt::CaseInsensitive), qPrintable(e.message()));
        // The error carries the exact text that was sent, for the failing provider as well.
        QCOMPARE(e.statement(), sql);
    }
    // After the failure the dataset is closed and empty, not left holding the previous result.
    QVERIFY(!ds.active());
    QCOMPARE(ds.recordCount(), 0);

    // The dataset takes the next statement as if nothing happened.
    ds.setProviderName(QStringLiteral("UserQry"));
    ds.setCommandText(QStringLiteral("select count(*) as n from d"));
    ds.open();
    QCOMPARE(ds.fieldByName(QStringLiteral("n")).asInteger(), 4);
}

// execute runs a statement without opening the dataset and returns the rows it changed.
void TestClientDataSet::executeReportsRowsAffected()
{
    ClientDataSet ds(m_connection.get(), QStringLiteral("CommandQry"));
    ds.setCommandText(QStringLiteral("update d set memo = 'y' where flag = 1"));
    // flag is 1 on rows 1 and 4, so two rows change.
    QCOMPARE(ds.execute(), 2);
    QVERIFY(!ds.active());
    ds.setCommandText(QStringLiteral("select memo from d where id = 4"));
    ds.open();
    QCOMPARE(ds.fieldByName(QStringLiteral("memo")).asString(), QStringLiteral("y"));

    // A failing execute throws with the statement but, unlike a failing open, leaves the current
    // rows in place.
    ds.setCommandText(QStringLiteral("update nowhere set x = 1"));
    try {
        ds.execute();
        QFAIL("the statement was executed");
    } catch (const DataError &e) {
        QVERIFY2(e.message().contains(QLatin1String("nowhere")), qPrintable(e.message()));
        QCOMPARE(e.statement(), ds.commandText());
    }
    QVERIFY(ds.active()); // an open dataset keeps its rows
}

// A statement built from Sql's values stores each value as it was given, in a posting of two
// statements, and a dataset finds the rows again by a LIKE pattern and a key.
void TestClientDataSet::valuesWrittenAsSqlComeBack()
{
    // The apostrophe, the Chinese text and the percent sign each need quoting or escaping to come
    // back unchanged.
    const QString name = QStringLiteral("O'Brien 甘草片 50%");
    const QDateTime at(QDate(2024, 5, 1), QTime(23, 59, 59));
    const QList<Sql> posting{
        Sql("insert into d (id, name, at, price, flag, memo) values (20, ") + Sql::text(name) + ", " + Sql::moment(at) + ", "
            + Sql::number(0.1 + 0.2) + ", " + Sql::bit(true) + ", " + Sql::null() + ")",
        Sql("insert into d (id, name, at) values (") + Sql::key(21) + ", " + Sql::trimmedText(QStringLiteral(" 合格 ")) + ", "
            + Sql::day(QDate(2024, 5, 2)) + ")"};
    // The result counts the rows changed by both statements together: one insert each.
    QCOMPARE(m_connection->executeInTransaction(QStringLiteral("CommandQry"), posting), 2);

    ClientDataSet ds(m_connection.get(), QStringLiteral("UserQry"));
    // likeContains must make the percent sign match itself, so only row 20 matches by name; row 21
    // comes by its key.
    ds.setCommandText(Sql("select * from d where name like ") + Sql::likeContains(QStringLiteral("甘草片 50%")) + " or id = "
                      + Sql::key(21) + " order by id");
    ds.open();
    QCOMPARE(ds.recordCount(), 2);
    // The cursor starts on row 20, the first by id.
    QCOMPARE(ds.fieldByName(QStringLiteral("name")).asString(), name);
    QCOMPARE(ds.fieldByName(QStringLiteral("at")).asDateTime(), at);
    // The double comes back as exactly the sum computed in C++.
    QCOMPARE(ds.fieldByName(QStringLiteral("price")).asFloat(), 0.1 + 0.2);
    QCOMPARE(ds.fieldByName(QStringLiteral("flag")).asBoolean(), true);
    QVERIFY(ds.fieldByName(QStringLiteral("memo")).isNull());
    ds.next();
    QCOMPARE(ds.fieldByName(QStringLiteral("name")).asString(), QStringLiteral("合格"));
    // trimmedText stored 合格 without its spaces, and day stored a date that reads back at midnight.
    QCOMPARE(ds.fieldByName(QStringLiteral("at")).asDateTime(), QDateTime(QDate(2024, 5, 2), QTime(0, 0)));
}

// The same table on the real server program, reached over TCP by a logged-on connection.
struct RemoteShop {
    // Declared first so it is destroyed last: the connection closes and the server stops before
    // the directory goes.
    QTemporaryDir data;
    test::ServerProcess server;
    SocketConnection tcp;
    QString output;

    bool start()
    {
        // An empty shopset.db must exist in the data directory before the server starts over it.
        QFile(data.filePath(QStringLiteral("shopset.db"))).open(QIODevice::WriteOnly);
        // output collects what the server printed, shown when start fails.
        if (!server.start(data.path(), &output))
            return false;
        server.connect(tcp);
        test::logOnDatabaseLogin(tcp);
        TestClientDataSet::createTable(tcp);
        return true;
    }
};

// Both datasets run kSelect, one in process and one over TCP, and must agree on names, count,
// kinds, raw values and texts.
void TestClientDataSet::sameValuesOverTcpAndInProcess()
{
    RemoteShop shop;
    QVERIFY2(shop.start(), qPrintable(shop.output));
    SocketConnection &tcp = shop.tcp;

    ClientDataSet local(m_connection.get(), QStringLiteral("UserQry"));
    ClientDataSet remote(&tcp, QStringLiteral("UserQry"));
    for (ClientDataSet *ds : {&local, &remote}) {
        ds->setCommandText(kSelect);
        ds->open();
    }
    QCOMPARE(remote.fieldNames(), local.fieldNames());
    QCOMPARE(remote.recordCount(), local.recordCount());
    // fieldKind is compared per column, so a type that one transport alone converts shows here.
    for (int c = 0; c < local.fieldCount(); ++c)
        QCOMPARE(remote.fieldKind(c), local.fieldKind(c));
    const ResultSet a = local.data();
    const ResultSet b = remote.data();
    for (int r = 0; r < local.recordCount(); ++r) {
        for (int c = 0; c < local.fieldCount(); ++c) {
            // Raw values and their texts are both compared, so a difference hidden by text
            // formatting still fails.
            QCOMPARE(b.value(r, c), a.value(r, c));
            QCOMPARE(remote.text(r, c), local.text(r, c));
        }
    }
}

// Each row gives a query for one column v and the exact QVariant it must arrive as, type and
// nullness included.
void TestClientDataSet::valuesKeptExactly_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QVariant>("expected");
    QTest::newRow("null text") << "select name as v from d where id = 2" << QVariant();
    QTest::newRow("empty text is not null") << "select memo as v from d where id = 3" << QVariant(QStringLiteral(""));
    // The largest qint64 must not come back as a double.
    QTest::newRow("largest 64-bit integer") << "select 9223372036854775807 as v" << QVariant(qint64(9223372036854775807));
    // Written as -max - 1 because 9223372036854775808 has no signed 64-bit literal.
    QTest::newRow("smallest 64-bit integer") << "select -9223372036854775807 - 1 as v"
                                             << QVariant(std::numeric_limits<qint64>::min());
    QTest::newRow("float bit for bit") << "select price as v from d where id = 3" << QVariant(0.1 + 0.2);
    // 4.9e-324 is the smallest subnormal double, lost by any text form that rounds.
    QTest::newRow("tiny float") << "select 4.9e-324 as v" << QVariant(4.9e-324);
    // Date columns arrive as the stored string, not as a QDateTime, with or without a time.
    QTest::newRow("date with a time as stored") << "select at as v from d where id = 3"
                                                << QVariant(QStringLiteral("2004-03-05 14:07:09"));
    QTest::newRow("date at midnight as stored") << "select at as v from d where id = 1"
                                                << QVariant(QStringLiteral("2026-12-12"));
    // The last character lies beyond the basic plane, so it needs a surrogate pair in QString.
    QTest::newRow("Chinese and beyond the basic plane") << "select N'阿莫西林胶囊𠀀' as v"
                                                        << QVariant(QString::fromUtf8("阿莫西林胶囊𠀀"));
}

// What the server reads from the database reaches the dataset unchanged, in-process and over TCP.
void TestClientDataSet::valuesKeptExactly()
{
    // A new server is started for every row, and the same checks run on the in-process connection
    // and then on TCP.
    QFETCH(QString, sql);
    QFETCH(QVariant, expected);
    RemoteShop shop;
    QVERIFY2(shop.start(), qPrintable(shop.output));
    SocketConnection &tcp = shop.tcp;
    for (SocketConnection *c : {m_connection.get(), &tcp}) {
        ClientDataSet ds(c, QStringLiteral("UserQry"));
        ds.setCommandText(sql);
        ds.open();
        const QVariant v = ds.fieldByName(QStringLiteral("v")).value();
        QCOMPARE(v.isNull(), expected.isNull());
        // Comparing type ids first stops an integer that came back as a double from passing on
        // value alone.
        QCOMPARE(v.typeId(), expected.typeId());
        QCOMPARE(v, expected);
        // For doubles a float distance of zero demands the very same value, with no allowance for
        // rounding.
        if (expected.typeId() == QMetaType::Double)
            QCOMPARE(qFloatDistance(v.toDouble(), expected.toDouble()), quint64(0));
    }
}

// Each row gives a failing middle statement and a word its error message must contain.
void TestClientDataSet::postingInOneRequestIsAllOrNothing_data()
{
    QTest::addColumn<QString>("failing");
    QTest::addColumn<QString>("named");
    QTest::newRow("a table that does not exist") << QStringLiteral("insert into nowhere values (1)") << QStringLiteral("nowhere");
    QTest::newRow("a statement that cannot be read") << QStringLiteral("insert into d (id, name) valeus (12, 'c')")
                                                     << QStringLiteral("valeus");
}

// Three statements go in one posting and the middle one fails; the first insert must be undone and
// the third never applied.
void TestClientDataSet::postingInOneRequestIsAllOrNothing()
{
    QFETCH(QString, failing);
    QFETCH(QString, named);
    const QString p = QStringLiteral("CommandQry");
    // The row count of d, read through the same connection and provider.
    const auto count = [&] { return m_connection->query(p, QStringLiteral("select count(*) from d")).value(0, 0).toInt(); };
    try {
        m_connection->executeInTransaction(p, {QStringLiteral("insert into d (id, name) values (10, 'a')"), failing,
                                               QStringLiteral("insert into d (id, name) values (11, 'b')")});
        QFAIL("the posting went through");
    } catch (const DataError &e) {
        QVERIFY2(e.message().contains(named), qPrintable(e.message()));
    }
    // Still the original four rows, so insert 10 was rolled back.
    QCOMPARE(count(), 4);
    // Nothing is left open: the next posting runs, and its rows stay.
    QCOMPARE(m_connection->executeInTransaction(p, {QStringLiteral("insert into d (id, name) values (10, 'a')"),
                                                    QStringLiteral("update d set memo = 'z' where id <= 2")}),
             3);
    // Five rows: the insert stayed, and the update of rows 1 and 2 brought the reported total to
    // 3.
    QCOMPARE(count(), 5);
}

// Each row gives a statement, an optional dataset index and whether openFirstRowsFirst should show
// a first screen before the whole answer.
void TestClientDataSet::longListShowsItsFirstRowsFirst_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QString>("index");
    QTest::addColumn<bool>("firstRowsFirst");
    // The test adds 250 rows, so d holds 254 and a plain list has more than a first screen.
    QTest::newRow("plain list") << QStringLiteral("select id, name from d") << QString() << true;
    QTest::newRow("plain list, lower case, on lines") << QStringLiteral("  SELECT *\nfrom d where id > 2") << QString() << true;
    // Ids 1 to 4 and 10 to 49 make 44 rows, expected to come back without an early screen.
    QTest::newRow("fewer rows than a first screen") << QStringLiteral("select id, name from d where id < 50") << QString()
                                                    << false;
    QTest::newRow("ordered by the statement") << QStringLiteral("select id, name from d order by name desc") << QString()
                                              << true;
    // Grouped and distinct answers are expected to come back whole, with no early screen.
    QTest::newRow("grouped") << QStringLiteral("select name, count(*) as n from d group by name") << QString() << false;
    QTest::newRow("distinct") << QStringLiteral("select distinct name from d") << QString() << false;
    QTest::newRow("its own top") << QStringLiteral("select top 150 id from d") << QString() << true;
    QTest::newRow("with a subquery") << QStringLiteral("select id, (select max(id) from d) as m from d") << QString() << true;
    // An index set on the dataset reorders the rows after they arrive, so the first rows received
    // need not be the first shown.
    QTest::newRow("ordered by the dataset") << QStringLiteral("select id, name from d") << QStringLiteral("name") << false;
    // The dataset index on id contradicts the statement's descending order, so no early screen is
    // expected.
    QTest::newRow("ordered by the dataset against the statement") << QStringLiteral("select id, name from d order by id desc")
                                                                << QStringLiteral("id") << false;
    // The statement already orders by id as the index does, so an early screen is expected.
    QTest::newRow("ordered by the statement as by the dataset") << QStringLiteral("select id, name from d order by id")
                                                               << QStringLiteral("id") << true;
    // Two statements in one command text are expected to come back without an early screen.
    QTest::newRow("several statements") << QStringLiteral("select 1; select id, name from d order by name") << QString()
                                        << false;
}

// The same statement is opened plainly and with first rows first; both must end with the same
// rows, and an early screen, if any, must hold the first kFirstRows rows of the whole.
void TestClientDataSet::longListShowsItsFirstRowsFirst()
{
    QFETCH(QString, sql);
    QFETCH(QString, index);
    QFETCH(bool, firstRowsFirst);
    QStringList values;
    // Names cycle n0 to n6, so ordering by name leaves many ties.
    for (int id = 10; id < 260; ++id)
        values << QStringLiteral("(%1, 'n%2')").arg(id).arg(id % 7);
    m_connection->execute(QStringLiteral("UserQry"), QStringLiteral("insert into d (id, name) values ") + values.join(QLatin1Char(',')));
    // Both datasets get the same statement and index before opening.
    const auto prepared = [&](ClientDataSet &ds) {
        ds.setCommandText(sql);
        ds.setIndexFieldNames(index);
    };
    // Each row is read by position through text, in the dataset's current order.
    const auto rows = [](ClientDataSet &ds) {
        QStringList texts;
        for (int row = 0; row < ds.recordCount(); ++row) {
            QStringList cells;
            for (int column = 0; column < ds.fieldCount(); ++column)
                cells << ds.text(row, column);
            texts << cells.join(QLatin1Char('|'));
        }
        return texts;
    };
    // A plain open gives the full answer to compare against.
    ClientDataSet whole(m_connection.get(), QStringLiteral("UserQry"));
    prepared(whole);
    whole.open();
    ClientDataSet list(m_connection.get(), QStringLiteral("UserQry"));
    prepared(list);
    QList<QStringList> shownFirst;
    // The callback records the rows present each time a first screen is shown.
    list.openFirstRowsFirst([&] { shownFirst << rows(list); });
    QCOMPARE(rows(list), rows(whole));
    // Once the whole answer is in, the cursor is on the first row.
    QCOMPARE(list.recNo(), 1);
    if (firstRowsFirst) {
        QCOMPARE(shownFirst.size(), 1);
        // Exactly one early screen, showing the first kFirstRows rows of the final order.
        QCOMPARE(shownFirst.constFirst(), rows(whole).mid(0, ClientDataSet::kFirstRows));
    } else {
        QVERIFY(shownFirst.isEmpty());
    }
}

// Rows shown ahead of an answer that then fails, or whose window sends a request of its own while the
// answer is still coming: the list ends closed with the error, and the connection answers the next
// request as ever.
void TestClientDataSet::firstRowsOfAnAnswerThatFails_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<bool>("asksMeanwhile");
    // Rows come in id order here, so the division by zero at id 200 comes after 194 rows have
    // arrived.
    QTest::newRow("the statement fails past its first rows") << QStringLiteral("select id, 1 / (id - 200) as r, (select 1) as one from d") << false;
    // The callback sends a query on the same connection while the answer to the list is still
    // coming.
    QTest::newRow("a request while the answer comes") << QStringLiteral("select id, name from d order by id") << true;
}

// Both cases must throw DataError after a first screen was shown, leave the list closed, and let
// the connection answer again.
void TestClientDataSet::firstRowsOfAnAnswerThatFails()
{
    QFETCH(QString, sql);
    QFETCH(bool, asksMeanwhile);
    QStringList values;
    // Both placeholders are %1, so each name repeats its id.
    for (int id = 10; id < 260; ++id)
        values << QStringLiteral("(%1, 'n%1')").arg(id);
    m_connection->execute(QStringLiteral("UserQry"), QStringLiteral("insert into d (id, name) values ") + values.join(QLatin1Char(',')));
    ClientDataSet list(m_connection.get(), QStringLiteral("UserQry"));
    list.setCommandText(sql);
    // Set inside the callback to the number of rows present when the first screen was shown.
    int shown = 0;
    // The throw may come from the failing statement or from the query sent meanwhile; either way
    // it must leave openFirstRowsFirst.
    QVERIFY_THROWS_EXCEPTION(DataError, list.openFirstRowsFirst([&] {
        shown = list.recordCount();
        if (asksMeanwhile)
            m_connection->query(QStringLiteral("UserQry"), QStringLiteral("select 1"));
    }));
    // The screen was shown with exactly kFirstRows rows before the failure.
    QCOMPARE(shown, ClientDataSet::kFirstRows);
    // The rows shown earlier are dropped with the error.
    QVERIFY(!list.active());
    // The connection answers the next query, and the count of 254 shows the insert survived.
    QCOMPARE(m_connection->query(QStringLiteral("UserQry"), QStringLiteral("select count(*) from d")).value(0, 0).toInt(), 254);
}

QWN_TEST_GUILESS_MAIN(TestClientDataSet)
#include "tst_clientdataset.moc"
