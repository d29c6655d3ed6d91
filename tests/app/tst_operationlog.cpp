/*
 * Checks the operation log list against entries written with writeOperationLog on a fresh account
 * set from test::AccountSetFixture. Each filter of OperationLogList is opened over one
 * ClientDataSet and its row count is compared. A second test checks that clearing the log leaves
 * exactly one row, naming who cleared it. OperationLogList fills the ClientDataSet it was built
 * on, so the tests read that list directly after every open.
 */
#include "tests/support/AccountSetFixture.h"
#include "data/ClientDataSet.h"
#include "data/Field.h"
#include "common/OperationLog.h"
#include "app/admin/OperationLogList.h"
#include "tests/support/GuardedTest.h"

#include <QTest>

using namespace qwn;

class TestOperationLog : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void filters();
    void clearingLeavesTheClearingRow();
};

void TestOperationLog::filters()
{
    test::AccountSetFixture set;
    SocketConnection &c = set.connection();
    writeOperationLog(c, QStringLiteral("甲"), QStringLiteral("登入系统!"));
    writeOperationLog(c, QStringLiteral("甲"), QStringLiteral("删除了销售记录：LS1"), LogWeight::Light);
    writeOperationLog(c, QStringLiteral("乙"), QStringLiteral("更改了购进记录信息：CR1"), LogWeight::Medium);
    writeOperationLog(c, QStringLiteral("乙"), QStringLiteral("未删除任何东西"));
    ClientDataSet list(&c, QStringLiteral("UserQry"));
    OperationLogList log(list, c);
    // The expected counts follow from the four memos written above: Changes keeps only the 乙 row
    // written with LogWeight::Medium, while Ordered and All both return every row.
    const struct
    {
        OperationLogList::Filter filter;
        int rows;
    } cases[] = {{OperationLogList::Filter::Ordered, 4},
                 {OperationLogList::Filter::Deletions, 2}, // "删除" inside other words counts too
                 {OperationLogList::Filter::Changes, 1},
                 {OperationLogList::Filter::All, 4}};
    for (const auto &row : cases) {
        log.open(row.filter);
        QCOMPARE(list.recordCount(), row.rows);
    }
    // After an Ordered open, the current record is the row with the first memo written. Only the
    // first 甲 entry ends with 登入系统!, so the earliest entry comes first.
    log.open(OperationLogList::Filter::Ordered);
    QVERIFY(list.fieldByName(QStringLiteral("Memo")).asString().endsWith(QStringLiteral("登入系统!")));
}

void TestOperationLog::clearingLeavesTheClearingRow()
{
    test::AccountSetFixture set;
    SocketConnection &c = set.connection();
    writeOperationLog(c, QStringLiteral("甲"), QStringLiteral("登入系统!"));
    ClientDataSet list(&c, QStringLiteral("UserQry"));
    OperationLogList log(list, c);
    log.open(OperationLogList::Filter::Ordered);
    log.clear(QStringLiteral("系统管理员"));
    // reopen re-reads the list after clear. The only row left is the one clear logs itself, under
    // the name passed to clear and with a fixed memo.
    log.reopen();
    QCOMPARE(list.recordCount(), 1);
    QCOMPARE(list.fieldByName(QStringLiteral("UserName")).asString(), QStringLiteral("系统管理员"));
    QVERIFY(list.fieldByName(QStringLiteral("Memo")).asString().endsWith(QStringLiteral("★★★清除了日志文件,可能是为掩盖罪行★★★")));
}

QWN_TEST_GUILESS_MAIN(TestOperationLog)
#include "tst_operationlog.moc"
