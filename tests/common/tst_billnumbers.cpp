/*
 * Checks, against a live account set, that allocateBillNumber hands out unique bill numbers and
 * records each in the BillNumbers register. A number is a two-letter prefix, fourteen digits of
 * date and time, and a suffix that is A1 for both operator codes A01 and AX1, so those codes
 * compete for the same seconds. The cases are a clash within one second, two threads posting at
 * once, a rolled-back transaction, and the tables' own refusal of duplicates. Each case runs on a
 * fresh AccountSetFixture.
 */
#include "common/BillNumber.h"
#include "data/DataError.h"
#include "tests/support/AccountSetFixture.h"
#include "tests/support/GuardedTest.h"
#include "tests/support/Leeway.h"

#include <QSet>
#include <QThread>
#include <QTest>

using namespace qwn;
using qwn::test::kLeewayMs;

// Bill numbers are keys of the BillNumbers register: allocated on the server's time, the next
// second's number when two tills of one operator code meet in the same second.
class TestBillNumbers : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void twoTillsInTheSameSecond();
    void concurrentPostingsNeverShareANumber();
    void rolledBackPostingFreesItsNumber();
    void registerRefusesADuplicate();
};

namespace {

// Runs the query on the UserQry channel and returns the first cell of the first row as a number,
// which is where count(*) puts its result.
qint64 count(SocketConnection &c, const QString &sql)
{
    return c.query(QStringLiteral("UserQry"), sql).value(0, 0).toLongLong();
}

} // namespace

void TestBillNumbers::twoTillsInTheSameSecond()
{
    test::AccountSetFixture set;
    std::unique_ptr<SocketConnection> other = set.connectAgain();
    // Six numbers within a moment: same prefix, same operator code ("A1" for both users).
    QStringList numbers;
    for (int i = 0; i < 3; ++i) {
        // The two connections alternate, so each call shares prefix and suffix with the one before
        // it.
        numbers.append(allocateBillNumber(set.connection(), QStringLiteral("LS"), QStringLiteral("A01")));
        numbers.append(allocateBillNumber(*other, QStringLiteral("LS"), QStringLiteral("AX1")));
    }
    QCOMPARE(QSet<QString>(numbers.cbegin(), numbers.cend()).size(), numbers.size());
    // Each is the one before it, a second later: the clash was settled by taking the next number.
    const QDateTime first = QDateTime::fromString(numbers.first().mid(2, 14), QStringLiteral("yyyyMMddhhmmss"));
    for (qsizetype i = 1; i < numbers.size(); ++i) {
        const QDateTime at = QDateTime::fromString(numbers.at(i).mid(2, 14), QStringLiteral("yyyyMMddhhmmss"));
        // Each stamp must be strictly later than the one before, so no second is used twice and
        // the six numbers hold six distinct seconds.
        QVERIFY2(at > QDateTime::fromString(numbers.at(i - 1).mid(2, 14), QStringLiteral("yyyyMMddhhmmss")), qPrintable(numbers.join(u' ')));
        QVERIFY(numbers.at(i).endsWith(QLatin1String("A1")));
    }
    QVERIFY(first.isValid());
    // All six stay in the register, because none was taken inside a transaction.
    QCOMPARE(count(set.connection(), QStringLiteral("select count(*) from BillNumbers")), 6);
}

// Two tills posting at once, each number allocated and registered inside its posting's transaction.
void TestBillNumbers::concurrentPostingsNeverShareANumber()
{
    test::AccountSetFixture set;
    std::unique_ptr<SocketConnection> tills[] = {set.connectAgain(), set.connectAgain()};
    QStringList numbers[2];
    QString failures[2];
    // Each thread uses its own connection and writes only its own slots of numbers and failures.
    // The main thread reads them only after both threads are joined.
    auto post = [&](int till) {
        SocketConnection &c = *tills[till];
        // A DataError is kept as text instead of leaving the thread function, so the main thread
        // can report it.
        try {
            for (int i = 0; i < 8; ++i) {
                c.execute(QStringLiteral("UserQry"), QStringLiteral("BEGIN TRAN"));
                const QString number = allocateBillNumber(c, QStringLiteral("CR"), QStringLiteral("741"));
                c.execute(QStringLiteral("UserQry"), QStringLiteral("insert into A_Instock_ID (InStock_ID) values ('%1')").arg(number));
                c.execute(QStringLiteral("UserQry"), QStringLiteral("COMMIT"));
                numbers[till].append(number);
            }
        } catch (const DataError &e) {
            failures[till] = e.message();
        }
    };
    std::unique_ptr<QThread> threads[] = {std::unique_ptr<QThread>(QThread::create(post, 0)),
                                          std::unique_ptr<QThread>(QThread::create(post, 1))};
    for (auto &t : threads)
        t->start();
    for (auto &t : threads)
        QVERIFY(t->wait(kLeewayMs));
    QVERIFY2(failures[0].isEmpty() && failures[1].isEmpty(), qPrintable(failures[0] + failures[1]));
    const QStringList all = numbers[0] + numbers[1];
    QCOMPARE(QSet<QString>(all.cbegin(), all.cend()).size(), 16);
    // Sixteen distinct keys in A_Instock_ID show that every insert committed with its own number.
    QCOMPARE(count(set.connection(), QStringLiteral("select count(distinct InStock_ID) from A_Instock_ID")), 16);
}

void TestBillNumbers::rolledBackPostingFreesItsNumber()
{
    test::AccountSetFixture set;
    SocketConnection &c = set.connection();
    c.execute(QStringLiteral("UserQry"), QStringLiteral("BEGIN TRAN"));
    const QString number = allocateBillNumber(c, QStringLiteral("XS"), QStringLiteral("741"));
    c.execute(QStringLiteral("UserQry"), QStringLiteral("ROLLBACK"));
    // The rollback also removes the register row, so the number can be handed out again.
    QCOMPARE(count(c, QStringLiteral("select count(*) from BillNumbers where BillNo = '%1'").arg(number)), 0);
    // A reservation outside a transaction stays.
    const QString reserved = allocateBillNumber(c, QStringLiteral("LS"), QStringLiteral("741"));
    QCOMPARE(count(c, QStringLiteral("select count(*) from BillNumbers where BillNo = '%1'").arg(reserved)), 1);
}

void TestBillNumbers::registerRefusesADuplicate()
{
    test::AccountSetFixture set;
    SocketConnection &c = set.connection();
    c.execute(QStringLiteral("UserQry"), QStringLiteral("insert into A_Instock_ID (InStock_ID) values ('CR20261212101010A1')"));
    QVERIFY_THROWS_EXCEPTION(DataError, c.execute(QStringLiteral("UserQry"), QStringLiteral("insert into A_Instock_ID (InStock_ID) values ('CR20261212101010A1')")));
    c.execute(QStringLiteral("UserQry"), QStringLiteral("insert into BillNumbers (BillNo) values ('CR20261212101010A1')"));
    // The register also refuses the same number in lower case with a trailing blank, so its key
    // compares without case and without trailing blanks.
    QVERIFY_THROWS_EXCEPTION(DataError, c.execute(QStringLiteral("UserQry"), QStringLiteral("insert into BillNumbers (BillNo) values ('cr20261212101010a1 ')")));
}

QWN_TEST_GUILESS_MAIN(TestBillNumbers)
#include "tst_billnumbers.moc"
