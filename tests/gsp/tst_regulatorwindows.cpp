/*
 * Drives the regulator export window TfrmgspUpLoad and its log window Tfrmsjsb_Log offscreen,
 * against a fresh account set for each test. ScriptedAnswerer records each message shown and
 * supplies queued answers, and file dialogs are answered ahead of time with answerNextFileDialog.
 * init sets enterprise code QY9 and one drug category and kind for the window's lists, and context
 * hands every window the MDI area, login, connection and settings. Tests check what the window
 * reports, the messages in their exact order, and what ends up in the account set's tables.
 */
#include "common/WorkstationSettings.h"
#include "common/widgets/WindowContext.h"
#include "data/ClientDataSet.h"
#include "gsp/RegulatorFile.h"
#include "gsp/TfrmgspUpLoad.h"
#include "gsp/Tfrmsjsb_Log.h"
#include "tests/support/AccountSetFixture.h"
#include "tests/support/QueryRows.h"
#include "tests/support/ScriptedAnswerer.h"
#include "tests/support/TestFiles.h"
#include "tests/support/TestUsers.h"
#include "tests/support/widgets/Controls.h"
#include "tests/support/widgets/ModalDriver.h"
#include "tests/support/GuardedTest.h"

#include <QComboBox>
#include <QDateTimeEdit>
#include <QCheckBox>
#include <QFile>
#include <QMdiArea>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>

using namespace qwn;
using namespace Qt::StringLiterals;

namespace {
const QString kProvider = QStringLiteral("CommandQry");
}

// The regulator export window and its log as the quality staff use them, offscreen.
class TestRegulatorWindows : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();

    void opensOnTheLastGeneration();
    void conditionsAreBuiltStoredAndCleared();
    void drugStockIsChosenByHand();
    void withdrawnMaintenanceComesBack();
    void generationsAreLogged();
    void aStoredStatementRunsForNobody();
    void theFileCarriesTheCodeSetAtGeneration_data();
    void theFileCarriesTheCodeSetAtGeneration();
    void onlyAnAdministratorClearsTheLog();

private:
    WindowContext context();
    void run(const QString &sql) { m_shop->connection().execute(kProvider, sql); }
    QStringList rows(const QString &sql) { return test::queryRows(m_shop->connection(), sql); }

    std::unique_ptr<test::AccountSetFixture> m_shop;
    // Records every message the windows show; answer queues the reply to the next question.
    std::unique_ptr<test::ScriptedAnswerer> m_messages;
    // Unlike the other members, this is a plain member that init and cleanup do not recreate.
    WorkstationSettings m_settings;
    std::unique_ptr<QMdiArea> m_area;
};

void TestRegulatorWindows::init()
{
    m_shop = std::make_unique<test::AccountSetFixture>();
    m_messages = std::make_unique<test::ScriptedAnswerer>();
    m_area = std::make_unique<QMdiArea>();
    run(u"delete from FDAEnterprise"_s);
    run(u"insert into FDAEnterprise (cEnterpriseCode) values ('QY9')"_s);
    run(u"insert into DrugType (CodeID,Name) values ('01','西药')"_s);
    run(u"insert into DrugKind (Name) values ('处方药')"_s);
}

void TestRegulatorWindows::cleanup()
{
    // Released in the reverse order of init.
    m_area.reset();
    m_messages.reset();
    m_shop.reset();
}

WindowContext TestRegulatorWindows::context()
{
    WindowContext context;
    context.mdiArea = m_area.get();
    context.login = &m_shop->login();
    context.connection = &m_shop->connection();
    context.settings = &m_settings;
    return context;
}

void TestRegulatorWindows::opensOnTheLastGeneration()
{
    {
        // With no generation logged, the period starts at 2007-11-26 and ends today, and no
        // message appears because a code is set.
        TfrmgspUpLoad window(context());
        window.show();
        QCOMPARE(test::child<QDateTimeEdit>(&window, "d0")->date(), QDate(2007, 11, 26));
        QCOMPARE(window.period().from, QDate(2007, 11, 26));
        QCOMPARE(window.period().to, QDate::currentDate());
        QCOMPARE(window.enterpriseCode(), u"QY9"_s);
        QVERIFY(m_messages->texts().isEmpty());
    }
    run(u"insert into sjscrq (sj_scrq,sj_ksrq,sj_jsrq,sj_czr) values ('2026-03-01 09:00:00','2026-02-01','2026-02-28','甲')"_s);
    run(u"insert into sjscrq (sj_scrq,sj_ksrq,sj_jsrq,sj_czr) values ('2026-04-01 09:00:00','2026-03-01','2026-03-31','甲')"_s);
    // With the code row gone, showing the window raises the "not set" notice once and the window
    // falls back to code "0".
    run(u"delete from FDAEnterprise"_s);
    TfrmgspUpLoad window(context());
    window.show();
    // The date field shows the last generation time from the log, and it stays disabled until
    // recreation is ticked.
    QCOMPARE(test::child<QDateTimeEdit>(&window, "d1")->date(), QDate(2026, 4, 1));
    QVERIFY(!test::child<QDateTimeEdit>(&window, "d1")->isEnabled());
    test::child<QCheckBox>(&window, "ckRecreate")->setChecked(true);
    test::child<QDateTimeEdit>(&window, "d1")->setDate(QDate(2026, 1, 1));
    // Unticking recreation puts the start back to the last generation, discarding the 2026-01-01
    // edit.
    test::child<QCheckBox>(&window, "ckRecreate")->setChecked(false);
    QCOMPARE(window.period().from, QDate(2026, 4, 1));
    QCOMPARE(m_messages->texts(), QStringList{u"企业编号未设置，请到《参数设置》-《单位信息》中设置"_s});
    QCOMPARE(window.enterpriseCode(), u"0"_s);
}

void TestRegulatorWindows::conditionsAreBuiltStoredAndCleared()
{
    // A category name containing a quote, to show how it is written into a condition.
    run(u"insert into DrugType (CodeID,Name) values ('02','中''成药')"_s);
    TfrmgspUpLoad window(context());
    auto *category = test::child<QComboBox>(&window, "ypys_dl");
    QPlainTextEdit *memo = window.memo(u"ypys_set"_s);
    category->setCurrentText(u"西药"_s);
    test::child<QToolButton>(&window, "SpeedButton1")->click();
    category->setCurrentText(u"中'成药"_s);
    test::child<QToolButton>(&window, "SpeedButton1")->click();
    // SpeedButton1 joins conditions with two spaces before "or" and doubles the quote inside the
    // literal.
    QCOMPARE(memo->toPlainText(), u"DrugType='西药'  or DrugType='中''成药'"_s);
    auto *stockCategory = test::child<QComboBox>(&window, "ypjxq_dl");
    stockCategory->setCurrentText(u"西药"_s);
    test::child<QToolButton>(&window, "SpeedButton7")->click();
    test::child<QToolButton>(&window, "SpeedButton7")->click();
    // SpeedButton7 joins with a single space and does not skip a category that is already in the
    // memo.
    QCOMPARE(window.memo(u"ypjxq_set"_s)->toPlainText(), u"DrugType='西药' or DrugType='西药'"_s);

    test::click(&window, "Button4");
    test::click(&window, "Button4");
    // Saving twice keeps one row per name, and only the ypys memo was saved.
    QCOMPARE(rows(u"select Name, sstring from sqlSetStr"_s), QStringList{u"ypys_set|DrugType='西药'  or DrugType='中''成药'"_s});
    // 清除参数 empties the memo only; the generation then uses no condition.
    test::click(&window, "Button5");
    QCOMPARE(window.conditions().ypys, QString());
    // 清除参数 leaves the stored row in place, so a new window reads the condition back into its memo.
    QCOMPARE(rows(u"select count(*) from sqlSetStr"_s), QStringList{u"1"_s});
    TfrmgspUpLoad again(context());
    QCOMPARE(again.memo(u"ypys_set"_s)->toPlainText(), u"DrugType='西药'  or DrugType='中''成药'"_s);
}

void TestRegulatorWindows::drugStockIsChosenByHand()
{
    run(u"insert into DrugInfo (DrugName,DrugKind,PassNo) values ('阿莫西林','处方药','H1')"_s);
    run(u"insert into Stock (Stock_ID,Drug_ID,InStockTotal,PasselNO) values (1,1,5,'P1')"_s);
    run(u"insert into Stock (Stock_ID,Drug_ID,InStockTotal,PasselNO) values (2,1,6,'P2')"_s);
    run(u"insert into Stock (Stock_ID,Drug_ID,InStockTotal,PasselNO) values (3,1,0,'P3')"_s);
    TfrmgspUpLoad window(context());
    window.pages()->setCurrentIndex(int(TfrmgspUpLoad::Page::DrugStock));
    // Batch 3 has no stock, so only batches 1 and 2 are offered.
    QCOMPARE(window.candidates()->recordCount(), 2);
    window.chooseCandidate();
    QCOMPARE(rows(u"select Stock_ID, tym, spm, kcsl, clsl, cflb from ztc_ypkc"_s), QStringList{u"1|阿莫西林||5|0|处方药"_s});
    // The cursor moved on: the next click takes the second batch; a chosen batch is not taken twice.
    window.chooseCandidate();
    window.candidates()->first();
    window.chooseCandidate();
    QCOMPARE(rows(u"select Stock_ID from ztc_ypkc order by Stock_ID"_s), (QStringList{u"1"_s, u"2"_s}));
    window.unchoose();
    QCOMPARE(rows(u"select count(*) from ztc_ypkc"_s), QStringList{u"1"_s});

    // Queued answer for the confirmation chooseAll asks before replacing the choice.
    m_messages->answer(MsgOk);
    window.chooseAll();
    QCOMPARE(m_messages->texts().last(), u"完成！"_s);
    QCOMPARE(window.pageData(TfrmgspUpLoad::Page::DrugStock)->recordCount(), 2);
    m_messages->answer(MsgOk);
    window.unchooseAll();
    QCOMPARE(rows(u"select count(*) from ztc_ypkc"_s), QStringList{u"0"_s});
    QCOMPARE(window.pageData(TfrmgspUpLoad::Page::DrugStock)->recordCount(), 0);
}

void TestRegulatorWindows::withdrawnMaintenanceComesBack()
{
    run(u"insert into DrugInfo (DrugName) values ('阿莫西林')"_s);
    run(u"insert into Stock (Stock_ID,Drug_ID,InStockTotal,CheckDate) values (1,1,5,'"_s + QDate::currentDate().toString(u"yyyy-MM-dd"_s) + u"')"_s);
    run(u"insert into yhRecord (yhrq,stock_id,sl) values ('"_s + QDate::currentDate().toString(u"yyyy-MM-dd"_s) + u"',1,5)"_s);
    TfrmgspUpLoad window(context());
    window.pages()->setCurrentIndex(int(TfrmgspUpLoad::Page::DrugMaintenance));
    ClientDataSet *data = window.pageData(TfrmgspUpLoad::Page::DrugMaintenance);
    QCOMPARE(data->recordCount(), 1);
    // Withdrawal drops the record from the page and clears Stock's check date, but it does not
    // delete the yhRecord row, so preview lists the record again.
    window.withdraw();
    QCOMPARE(data->recordCount(), 0);
    QCOMPARE(rows(u"select CheckDate is null from Stock"_s), QStringList{u"1"_s});
    window.preview();
    QCOMPARE(data->recordCount(), 1);
}

void TestRegulatorWindows::theFileCarriesTheCodeSetAtGeneration_data()
{
    // An empty code means no FDAEnterprise row. notices counts the "code not set" message: once
    // when the window is shown, and again at generation if the code is still missing.
    QTest::addColumn<QString>("atOpening"); // the code when the window is shown; empty: none
    QTest::addColumn<QString>("atGeneration");
    QTest::addColumn<QString>("written");
    QTest::addColumn<int>("notices"); // "企业编号未设置…" shown
    QTest::newRow("set before opening") << u"QY9"_s << u"QY9"_s << u"QY9"_s << 0;
    QTest::newRow("set while the window is open") << QString() << u"QY7"_s << u"QY7"_s << 1;
    QTest::newRow("changed while the window is open") << u"QY9"_s << u"QY8"_s << u"QY8"_s << 0;
    QTest::newRow("never set") << QString() << QString() << u"0"_s << 2;
}

void TestRegulatorWindows::theFileCarriesTheCodeSetAtGeneration()
{
    QFETCH(QString, atOpening);
    QFETCH(QString, atGeneration);
    QFETCH(QString, written);
    QFETCH(int, notices);
    // Empties FDAEnterprise and inserts the code only if one is given.
    const auto setCode = [this](const QString &code) {
        run(u"delete from FDAEnterprise"_s);
        if (!code.isEmpty())
            run(u"insert into FDAEnterprise (cEnterpriseCode) values ('%1')"_s.arg(code));
    };
    // A first-business supplier of today: one record in the file.
    run(u"insert into SupplyerInfo (Name,isSyqy,lrrq) values ('甲公司',1,'%1')"_s.arg(QDate::currentDate().toString(u"yyyy-MM-dd"_s)));
    setCode(atOpening);
    TfrmgspUpLoad window(context());
    window.show();
    setCode(atGeneration);
    const QString file = m_shop->home().path() + u"ZTCClient.xml"_s;
    // The dialog's answer has to be queued before generateFile opens it.
    test::answerNextFileDialog(file);
    QVERIFY2(window.generateFile(), qPrintable(m_messages->texts().join(u'|')));
    QVERIFY2(QString::fromUtf8(test::readFile(file)).contains(u"<cEnterpriseCode>%1</cEnterpriseCode>"_s.arg(written)),
             qPrintable(QString::fromUtf8(test::readFile(file)).left(200)));
    QCOMPARE(m_messages->texts().count(u"企业编号未设置，请到《参数设置》-《单位信息》中设置"_s), notices);
}

void TestRegulatorWindows::generationsAreLogged()
{
    TfrmgspUpLoad window(context());
    window.show();
    // Without a file chosen nothing is logged; with one the file is there and the run is logged.
    test::answerNextFileDialog(QString());
    QVERIFY(!window.generateFile());
    QCOMPARE(rows(u"select count(*) from sjscrq"_s), QStringList{u"0"_s});
    const QString file = m_shop->home().path() + u"ZTCClient.xml"_s;
    test::answerNextFileDialog(file);
    QVERIFY(window.generateFile());
    QVERIFY(QString::fromUtf8(test::readFile(file)).startsWith(u"<Data"_s));
    QCOMPARE(m_messages->texts().last(), u"数据文件生成成功！"_s);
    // A name that XML cannot carry as it is: the file is written without the character, and the
    // window says how many records lost one.
    run(u"insert into DrugInfo (DrugName,isSy,lrrq) values ('阿莫\x01西林',1,'%1')"_s.arg(QDate::currentDate().toString(u"yyyy-MM-dd"_s)));
    // The cleaned drug must be reported as a warning; QTest fails if it never is.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(u"tspzl id=\\d+ 含有XML不能容纳的字符"_s));
    test::answerNextFileDialog(file);
    QVERIFY(window.generateFile());
    QCOMPARE(m_messages->texts().last(),
             u"数据文件生成成功！\n其中 1 条记录含有XML不能容纳的字符，已删除这些字符（程序日志列出了这些记录）。"_s);
    QVERIFY(QString::fromUtf8(test::readFile(file)).contains(u"<sp_tym>阿莫西林</sp_tym>"_s));
    QVERIFY(window.generateTables());
    QCOMPARE(m_messages->texts().last(), u"数据生成成功！"_s);
    // Two file runs and one table run are logged, and the earliest logged start is the period's
    // default start.
    QCOMPARE(rows(u"select count(*), min(substr(sj_ksrq,1,10)) from sjscrq"_s), QStringList{u"3|2007-11-26"_s});

    // A condition that is not SQL fails the run, which is not logged.
    window.memo(u"cfxs_set"_s)->setPlainText(u"no_such_column=1"_s);
    QVERIFY(!window.generateTables());
    QCOMPARE(m_messages->texts().last(), u"生成数据失败！"_s);
    // The file fails before it is asked for: no answer waits for a later dialog.
    QVERIFY(!window.generateFile());
    QVERIFY2(m_messages->texts().last().startsWith(u"生成数据文件失败！\n读取txsjl数据失败："_s), qPrintable(m_messages->texts().last()));
    QCOMPARE(rows(u"select count(*) from sjscrq"_s), QStringList{u"3"_s});
}

// A clerk stores statements as conditions; the administrator's preview, choice and generations
// refuse each where it would be used, name it, and run nothing.
void TestRegulatorWindows::aStoredStatementRunsForNobody()
{
    run(u"insert into DrugInfo (DrugName,DrugType) values ('阿莫西林','西药')"_s);
    run(u"insert into Stock (Stock_ID,Drug_ID,InStockTotal) values (1,1,5)"_s);
    run(u"insert into ztc_ypkc (tym,Stock_ID) values ('手选',9)"_s);
    test::addUser(m_shop->connection(), u"u1"_s, u"店员"_s, u"u1"_s, false, {});
    // The first text has more closing than opening brackets; the other two carry a second
    // statement after the condition.
    const QString promote = u"1=1); update UserInfo set ShopMan='是' where UserID='u1'; select 1 where (1=1"_s;
    const QString drop = u"1=1 drop table SaleTotal"_s;
    const QString rename = u"DrugType='西药' update UserInfo set UserName='x' where UserID='741'"_s;
    const QStringList users = rows(u"select UserID, UserName, ShopMan from UserInfo order by UserID"_s);
    {
        LoginState &clerk = m_shop->login();
        // The memos are saved under a non-administrator login, then the administrator is restored
        // before the window closes.
        clerk.FIsAdmin = false;
        clerk.FUserID = u"u1"_s;
        TfrmgspUpLoad window(context());
        window.memo(u"ypjxq_set"_s)->setPlainText(promote);
        window.memo(u"cfxs_set"_s)->setPlainText(drop);
        window.memo(u"ypys_set"_s)->setPlainText(rename);
        // Each button saves one of the three memos to sqlSetStr; Button4 saves the ypys memo.
        for (const char *save : {"Button10", "Button14", "Button4"})
            test::click(&window, save);
        clerk.FIsAdmin = true;
        clerk.FUserID = test::AccountSetFixture::kAdminId;
    }
    const auto refusal = [](const QString &text, const QString &why) { return u"条件“%1”不能执行：%2。"_s.arg(text, why); };
    const QString promoteRefused = refusal(promote, u"右括号“)”多于左括号"_s);
    TfrmgspUpLoad window(context());
    window.show();
    // Drops the messages from opening, so the list below holds only the refusals and prompts.
    m_messages->clear();
    // Each page shown runs its preview, and each refuses the stored condition it would use, in
    // page order.
    window.pages()->setCurrentIndex(int(TfrmgspUpLoad::Page::DrugStock));
    window.pages()->setCurrentIndex(int(TfrmgspUpLoad::Page::PrescriptionSales));
    window.pages()->setCurrentIndex(int(TfrmgspUpLoad::Page::DrugAcceptance));
    // Answers the 要重新选择所有的数据？ question that chooseAll asks before it refuses the condition.
    m_messages->answer(MsgOk);
    window.chooseAll();
    QVERIFY(!window.generateTables());
    QVERIFY(!window.generateFile());
    // Both generations stop at the ypys condition and put the refusal after their own failure
    // line.
    QCOMPARE(m_messages->texts(), (QStringList{promoteRefused, refusal(drop, u"含有语句“drop”"_s),
                                               refusal(rename, u"含有语句“update”"_s), u"要重新选择所有的数据？"_s, promoteRefused,
                                               u"生成数据失败！\n"_s + refusal(rename, u"含有语句“update”"_s),
                                               u"生成数据文件失败！\n"_s + refusal(rename, u"含有语句“update”"_s)}));
    // Users, SaleTotal, the earlier hand choice and the log are all unchanged, so none of the
    // stored text was run.
    QCOMPARE(rows(u"select UserID, UserName, ShopMan from UserInfo order by UserID"_s), users);
    QCOMPARE(rows(u"select count(*) from SaleTotal"_s), QStringList{u"0"_s});
    QCOMPARE(rows(u"select Stock_ID, tym from ztc_ypkc"_s), QStringList{u"9|手选"_s});
    QCOMPARE(rows(u"select count(*) from sjscrq"_s), QStringList{u"0"_s});
}

void TestRegulatorWindows::onlyAnAdministratorClearsTheLog()
{
    run(u"insert into sjscrq (sj_scrq,sj_czr) values ('2026-03-01 09:00:00','甲')"_s);
    Tfrmsjsb_Log log(context());
    QCOMPARE(log.log()->recordCount(), 1);
    // A non-administrator gets the refusal message, and the log keeps its row.
    m_shop->login().FIsAdmin = false;
    log.clear();
    QCOMPARE(m_messages->texts().last(), u"对不起!,只有高级管理员有权,你无权操作!"_s);
    QCOMPARE(rows(u"select count(*) from sjscrq"_s), QStringList{u"1"_s});
    m_shop->login().FIsAdmin = true;
    // Cancelling the confirmation also keeps the row.
    m_messages->answer(MsgCancel);
    log.clear();
    QCOMPARE(rows(u"select count(*) from sjscrq"_s), QStringList{u"1"_s});
    m_messages->answer(MsgOk);
    log.clear();
    QCOMPARE(m_messages->last().caption(), u"注意"_s);
    QCOMPARE(rows(u"select count(*) from sjscrq"_s), QStringList{u"0"_s});
    QCOMPARE(log.log()->recordCount(), 0);
    // Clearing the log leaves one marked entry in OperLog.
    QCOMPARE(rows(u"select count(*) from OperLog where Memo like '%★★★清除了数据上报生成日志★★★'"_s), QStringList{u"1"_s});
}

QWN_TEST_MAIN(TestRegulatorWindows)
#include "tst_regulatorwindows.moc"
