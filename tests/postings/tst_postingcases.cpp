#include "data/DataError.h"
#include "data/SocketConnection.h"
#include "tests/support/BillText.h"
#include "tests/postings/PostingDrivers.h"
#include "tests/postings/TableSnapshot.h"
#include "tests/support/AccountSetFixture.h"
#include "tests/support/RowsText.h"
#include "tests/support/TestLogon.h"
#include "tests/support/GuardedTest.h"

#include <QRegularExpression>
#include <QTest>

using namespace qwn;
using namespace qwn::test;

// Every posting pinned by its rows. A case is a folder under cases/<posting>/: before.txt the rows
// the case adds to the shop (cases/shop.txt), bill.txt the bill as the window hands it to the
// posting's logic class, after.txt the outcome and every row of every table the posting touches.
// A table the posting changed and the case does not list fails the case, and so does a column of
// an existing row that changed and is not listed. The shop is set up once and restored from its
// backup before each case.
class TestPostingCases : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void postings_data();
    void postings();

private:
    void restoreShop();

    std::unique_ptr<AccountSetFixture> m_set;
    std::unique_ptr<SocketConnection> m_admin; // the database login, which backs up and restores
    std::unique_ptr<SocketConnection> m_user;
    QStringList m_tables;
    TableSnapshot m_shop;
    QStringList m_identities;
    bool m_touched = false;
};

namespace {

const QString kCases = QStringLiteral(QWN6100_SOURCE_DIR "/tests/postings/cases");
const QString kShopBackup = QStringLiteral("postingshop.bak");

QStringList blockTables(const RowsText &rows)
{
    QStringList tables;
    for (const TableRows &block : rows.blocks) {
        if (!block.table.isEmpty())
            tables << block.table;
    }
    return tables;
}

bool anyStatement(const RowsText &rows)
{
    return std::any_of(rows.blocks.cbegin(), rows.blocks.cend(), [](const TableRows &block) { return !block.statement.isEmpty(); });
}

// The next key of every identity.
QStringList identities(SocketConnection &connection)
{
    const ResultSet rows = connection.query(kProvider, QStringLiteral("select name, seq from sqlite_sequence order by name"));
    QStringList keys;
    for (int r = 0; r < rows.rowCount(); ++r)
        keys << rows.value(r, 0).toString() + QLatin1Char('=') + rows.value(r, 1).toString();
    return keys;
}

// "posted" alone takes any number; "posted CR" wants a number of that prefix and digits. Other
// outcomes compare as cells do, so "failed: {*}" takes any message.
QString outcomeDifference(const QString &expected, const PostingOutcome &outcome, const CellContext &context)
{
    if (expected.startsWith(QLatin1String("posted"))) {
        const QString prefix = expected.mid(6).trimmed();
        if (outcome.result != QLatin1String("posted"))
            return QStringLiteral("outcome \"%1\", the case expects \"%2\"").arg(outcome.result, expected);
        if (!prefix.isEmpty() && !QRegularExpression(QStringLiteral("^") + prefix + QStringLiteral("\\d{16}$")).match(outcome.bill).hasMatch())
            return QStringLiteral("bill number \"%1\", the case expects %2 and digits").arg(outcome.bill, prefix);
        return QString();
    }
    return cellMatches(expected, outcome.result, context) ? QString() : QStringLiteral("outcome \"%1\", the case expects \"%2\"").arg(outcome.result, expected);
}

} // namespace

void TestPostingCases::initTestCase()
{
    m_set = std::make_unique<AccountSetFixture>();
    const RowsText shop = RowsText::read(kCases + QStringLiteral("/shop.txt"));
    QVERIFY2(shop.error.isEmpty(), qPrintable(shop.error));
    insertRows(m_set->connection(), shop);
    m_admin = std::make_unique<SocketConnection>();
    m_admin->setLocal();
    m_admin->open();
    logOnDatabaseLogin(*m_admin);
    m_admin->execute(kProvider, QStringLiteral("BACKUP DATABASE %1 TO DISK='%2'").arg(m_set->databaseName(), kShopBackup));
    m_user = m_set->connectAgain();
    m_tables = TableSnapshot::tableNames(*m_user);
    m_shop.take(*m_user, m_tables);
    m_identities = identities(*m_user);
}

void TestPostingCases::cleanupTestCase()
{
    m_user.reset();
    m_admin.reset();
    m_set.reset();
}

// The user's session steps out of the set while it is restored, so it keeps its logon.
void TestPostingCases::restoreShop()
{
    m_user->execute(kProvider, QStringLiteral("Use Master"));
    m_admin->execute(kProvider, QStringLiteral("RESTORE DATABASE %1 FROM DISK='%2'").arg(m_set->databaseName(), kShopBackup));
    m_user->execute(kProvider, QStringLiteral("Use ") + m_set->databaseName());
}

void TestPostingCases::postings_data()
{
    QTest::addColumn<QString>("posting");
    QTest::addColumn<QString>("folder");
    const QDir cases(kCases);
    for (const QString &posting : cases.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name)) {
        const QDir folder(cases.filePath(posting));
        for (const QString &name : folder.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name))
            QTest::newRow(qPrintable(posting + QLatin1Char('/') + name)) << posting << folder.filePath(name);
    }
}

void TestPostingCases::postings()
{
    QFETCH(QString, posting);
    QFETCH(QString, folder);
    const PostingDriver driver = postingDrivers().value(posting);
    QVERIFY2(driver, qPrintable(QStringLiteral("no driver posts the cases of ") + posting));
    const RowsText before = RowsText::read(folder + QStringLiteral("/before.txt"));
    const RowsText after = RowsText::read(folder + QStringLiteral("/after.txt"));
    const BillText bill = BillText::read(folder + QStringLiteral("/bill.txt"));
    QVERIFY2(before.error.isEmpty(), qPrintable(QStringLiteral("before.txt: ") + before.error));
    QVERIFY2(after.error.isEmpty(), qPrintable(QStringLiteral("after.txt: ") + after.error));
    QVERIFY2(bill.error().isEmpty(), qPrintable(QStringLiteral("bill.txt: ") + bill.error()));
    QVERIFY2(after.fields.contains(QStringLiteral("result")), "after.txt names no result");

    if (m_touched)
        restoreShop();
    m_touched = true; // until the case is seen to leave the shop as it was
    SocketConnection &connection = *m_user;
    insertRows(connection, before);
    // A statement of the case may drop or add a table.
    const QStringList tables = anyStatement(before) ? TableSnapshot::tableNames(connection) : m_tables;
    TableSnapshot snapshot = m_shop;
    snapshot.take(connection, anyStatement(before) ? tables : blockTables(before));

    CellContext context;
    context.from = QDateTime::currentDateTime();
    PostingOutcome outcome;
    try {
        outcome = driver(connection, bill);
    } catch (const DataError &e) {
        outcome.result = QStringLiteral("failed: ") + e.message();
    }
    context.to = QDateTime::currentDateTime();
    context.bill = outcome.bill;

    QStringList problems;
    // A posting that stopped early leaves the rest of its bill unread: the outcome says why.
    if (const QString difference = outcomeDifference(after.fields.value(QStringLiteral("result")), outcome, context); !difference.isEmpty())
        problems << difference;
    else if (const QStringList unread = bill.unread(); !unread.isEmpty())
        problems << QStringLiteral("bill.txt names what the driver never reads: ") + unread.join(QStringLiteral(", "));
    TableSnapshot written = snapshot;
    written.take(connection, tables);
    // A case that left every table and identity as the shop had them needs no restore.
    m_touched = !m_shop.changedTables(written).isEmpty() || identities(connection) != m_identities;
    QStringList pinned;
    for (const QString &table : blockTables(after))
        pinned << table.toLower();
    for (const QString &table : snapshot.changedTables(written)) {
        if (!pinned.contains(table))
            problems << QStringLiteral("the posting changed %1, which after.txt does not pin").arg(table);
    }
    for (const TableRows &block : after.blocks) {
        if (block.table.isEmpty())
            continue;
        if (const QString difference = compareTable(connection, block, context); !difference.isEmpty())
            problems << difference;
        if (const QString unlisted = snapshot.unlistedChanges(written, block.table, block.columns); !unlisted.isEmpty())
            problems << unlisted;
    }
    QVERIFY2(problems.isEmpty(), qPrintable(problems.join(QStringLiteral("\n"))));
}

QWN_TEST_GUILESS_MAIN(TestPostingCases)
#include "tst_postingcases.moc"
