/*
 * Drives the data maintenance dialog TffDealWith through Qt Test against a fixture account set.
 * init seeds every test the same way and builds a fresh, shown dialog; cleanup destroys it. Before
 * that, the OperLog, sale and DrugInfo tables are emptied and given one SaleTemp row and one
 * DrugInfo name holding '#'. Message boxes are answered by a ScriptedAnswerer and credentials
 * dialogs by answerNextCredentials, so each answer must be queued before the click that raises it.
 * Outcomes are read back as row counts and OperLog memos over the same connection and statement
 * provider.
 */
#include "app/ShellWindows.h"
#include "app/admin/TffDealWith.h"
#include "app/windows/ShellWindowRegistry.h"
#include "common/CredentialCheck.h"
#include "common/ServerTime.h"
#include "common/WorkstationSettings.h"
#include "common/login/LoginState.h"
#include "passwordhash/PasswordHash.h"
#include "common/widgets/WindowContext.h"
#include "common/widgets/WindowModes.h"
#include "data/SocketConnection.h"
#include "tests/support/AccountSetFixture.h"
#include "tests/support/ScriptedAnswerer.h"
#include "tests/support/TestFiles.h"
#include "tests/support/widgets/Controls.h"
#include "tests/support/widgets/CredentialsAnswerer.h"
#include "tests/support/widgets/ModalDriver.h"
#include "tests/support/widgets/WindowSnapshot.h"
#include "tests/support/GuardedTest.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>

#include <memory>

using qwn::test::child;

using namespace qwn;

namespace {

// Statement provider name passed with every query and execute in this file, both by the helpers
// and by the seeding steps.
const QString kStatements = QStringLiteral("UserQry");

// Reads the first cell of the first row as an int, so sql is expected to be a single-value select
// such as count(*).
int count(SocketConnection &c, const QString &sql)
{
    return c.query(kStatements, sql).value(0, 0).toInt();
}

QStringList logMemos(SocketConnection &c)
{
    // AutoIndex order makes the memos come back in the order the dialog logged them, which the
    // list comparisons depend on.
    const ResultSet rows = c.query(kStatements, QStringLiteral("select Memo from OperLog order by AutoIndex"));
    QStringList memos;
    for (int row = 0; row < rows.rowCount(); ++row) {
        const QString memo = rows.value(row, 0).toString();
        // Each memo is cut to start at its first U+2605 star, so only the star-led part is
        // compared and whatever the dialog writes before it is ignored.
        memos << memo.mid(memo.indexOf(QChar(0x2605)));
    }
    return memos;
}

} // namespace

// Each private slot is a Qt Test case; the _data slots feed rows to the case of the same name
// through QFETCH, init and cleanup wrap every case, and initTestCase and cleanupTestCase wrap the
// whole run.
class TestDataMaintenanceWindow : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void opensFromTheMenu();
    void opensAsFound();
    void datePickersFollowTheirBoxes();
    void ownerCheckRefuses_data();
    void ownerCheckRefuses();
    void confirmPurgesTheTickedKinds();
    void cancelledQuestionAsksNothingMore();
    void saveAsksBeforeClearing_data();
    void saveAsksBeforeClearing();
    void failedReleaseSaysSo();
    void clearKeepsTheDialogOpen();
    void replacementRewritesTheDictionary();
    void escStopsTheReplacement();

private:
    void clickAs(const char *button, const QString &user, const QString &password);

    // Lives for the whole run, so rows inserted in initTestCase stay for every case, while the
    // tables emptied in init are reseeded each time.
    std::unique_ptr<test::AccountSetFixture> m_set;
    std::unique_ptr<test::ScriptedAnswerer> m_messages;
    // Built after the answerer in init and destroyed before it in cleanup, so any message the
    // dialog shows while closing still finds an answerer.
    std::unique_ptr<TffDealWith> m_dialog;
};

void TestDataMaintenanceWindow::initTestCase()
{
    m_set = std::make_unique<test::AccountSetFixture>();
    // A clerk and a user whose owner flag was left empty; both know their password.
    const QString hash = PasswordHash::hash(QStringLiteral("pw"));
    // Both users share the hash of "pw", so a refusal for them comes from the owner check and not
    // from the password check.
    for (const auto &[id, shopMan] : {std::pair{"C1", "否"}, std::pair{"C2", ""}})
        m_set->connection().execute(kStatements, QStringLiteral("insert into UserInfo (UserID,UserName,UserPsw,ShopMan) values ('%1','%1','%2','%3')")
                                                     .arg(QLatin1String(id), hash, QString::fromUtf8(shopMan)));
    // Credentials dialogs raised by the buttons are now checked against UserInfo over this
    // connection; this check is process-wide, hence its removal in cleanupTestCase.
    setCredentialCheck(userInfoCredentialCheck(m_set->connection()));
}

void TestDataMaintenanceWindow::cleanupTestCase()
{
    // Cleared before the fixture is reset, so the installed check never outlives the connection it
    // reads.
    setCredentialCheck({});
    m_set.reset();
}

void TestDataMaintenanceWindow::init()
{
    SocketConnection &c = m_set->connection();
    // The statement is "delete" followed by the table name; emptying these five tables gives every
    // case the same starting counts, which the count(*) checks compare against.
    for (const char *table : {"OperLog", "SaleTemp", "SaleDetail", "SaleDetail2", "DrugInfo"})
        c.execute(kStatements, QStringLiteral("delete ") + QLatin1String(table));
    // This single SaleTemp row is what the purge cases expect to disappear and the refused cases
    // expect to stay.
    c.execute(kStatements, QStringLiteral("insert into SaleTemp (Sale_ID) values ('LS1')"));
    // A DrugInfo name holding '#', for the replacement passes to rewrite when '#' is the old
    // symbol.
    c.execute(kStatements, QStringLiteral("insert into DrugInfo (DrugName) values ('维C#片')"));
    m_messages = std::make_unique<test::ScriptedAnswerer>();
    // The dialog is created after seeding so it starts over the seeded rows; its date pickers take
    // their defaults from the server clock, as opensAsFound checks.
    m_dialog = std::make_unique<TffDealWith>(c, m_set->login());
    m_dialog->show();
}

void TestDataMaintenanceWindow::cleanup()
{
    // Dialog first, answerer second: the reverse of the order init built them in.
    m_dialog.reset();
    m_messages.reset();
}

// Presses the button and answers the credentials dialog that follows.
void TestDataMaintenanceWindow::clickAs(const char *button, const QString &user, const QString &password)
{
    bool asked = false;
    // Arms the handler for the next credentials dialog; it fills in user and password and accepts.
    // A failing QCOMPARE inside the lambda only returns from the lambda, but Qt Test still records
    // the failure.
    test::answerNextCredentials(user, password, true, [&asked](QWidget *dialog) {
        asked = true;
        QCOMPARE(dialog->windowTitle(), QStringLiteral("登录对话框"));
    });
    // The click runs the dialog's modal steps before it returns, so every queued message answer
    // and the credentials answer are used up within this call.
    child<QPushButton>(m_dialog.get(), button)->click();
    // Fails the case when the button never reached its credentials dialog, for instance when a
    // question before it was not answered OK.
    QVERIFY2(asked, "no credentials were asked for");
}

void TestDataMaintenanceWindow::opensFromTheMenu()
{
    LoginState login = m_set->login();
    // Fills the menu rights with 'Y' so the registry does not refuse the entry for lack of a
    // right.
    login.FUserMenuRights = QString(74, QLatin1Char('Y'));
    WindowModes modes;
    WorkstationSettings settings;
    WindowContext context;
    context.login = &login;
    context.connection = &m_set->connection();
    context.modes = &modes;
    context.settings = &settings;
    ShellWindowRegistry registry;
    registerAllWindows(registry);
    QString seen;
    // The dialog opens modally inside registry.open, so the handler must be armed first; rejecting
    // it lets open return, and the class name proves which dialog came up.
    test::onNextModal([&seen](QWidget *dialog) {
        seen = QLatin1String(dialog->metaObject()->className());
        static_cast<QDialog *>(dialog)->reject();
    });
    // ShownModal, not Created, is what the registry reports for this entry.
    QCOMPARE(registry.open(QStringLiteral("数据维护"), context), WindowRegistry::Result::ShownModal);
    QCOMPARE(seen, QStringLiteral("qwn::TffDealWith"));
}

void TestDataMaintenanceWindow::opensAsFound()
{
    test::compareWithGolden(test::windowSnapshot(m_dialog.get()), QStringLiteral("tests/app/golden/datamaintenance.txt"));
    QCOMPARE(m_dialog->windowTitle(), QStringLiteral("系统数据处理"));
    QCOMPARE(child<QTabWidget>(m_dialog.get(), "PageControl1")->currentIndex(), 0);
    // The server clock, not the local one, decides the expected dates: pickers whose names end in
    // '1' default to yesterday, all others to today.
    const QDate today = serverNow(m_set->connection()).date();
    for (QDateEdit *date : m_dialog->findChildren<QDateEdit *>())
        QCOMPARE(date->date(), date->objectName().endsWith(QLatin1Char('1')) ? today.addDays(-1) : today);
}

void TestDataMaintenanceWindow::datePickersFollowTheirBoxes()
{
    // Whether both pickers of the pair are enabled; a pair half enabled counts as neither.
    auto enabled = [this](const char *pair) -> int {
        // Pickers come in pairs named by appending '1' and '2' to the pair name, e.g. dtSales1 and
        // dtSales2.
        const QString name = QLatin1String(pair);
        const bool first = child<QDateEdit>(m_dialog.get(), (name + QLatin1Char('1')).toLatin1().constData())->isEnabled();
        const bool second = child<QDateEdit>(m_dialog.get(), (name + QLatin1Char('2')).toLatin1().constData())->isEnabled();
        // Returns 1 when both are enabled, 0 when both are disabled, and -1 for a mixed pair, so a
        // half-enabled pair fails both checks.
        return first == second ? int(first) : -1;
    };
    // Each check box is paired with the date pickers it governs; all five pairs start disabled.
    const std::pair<const char *, const char *> boxes[] = {
        {"chkOutStock", "dtOutStock"}, {"chkPurchase", "dtPurchase"}, {"chkSales", "dtSales"}, {"chkReturn", "dtReturn"}, {"chkPriceChange", "dtPriceChange"}};
    for (const auto &[box, pair] : boxes) {
        QCOMPARE(enabled(pair), 0);
        // The first click enables the pair; after the second click, only the out-stock pair turns
        // disabled again.
        child<QCheckBox>(m_dialog.get(), box)->click();
        QCOMPARE(enabled(pair), 1);
        child<QCheckBox>(m_dialog.get(), box)->click();
        // Only the out-stock pair closes again with its box.
        QCOMPARE(enabled(pair), QLatin1String(box) == QLatin1String("chkOutStock") ? 0 : 1);
    }
    // These pairs have no check box and are enabled from the start.
    for (const char *pair : {"dtSave", "dtRelease", "dtClear"})
        QCOMPARE(enabled(pair), 1);
}

void TestDataMaintenanceWindow::ownerCheckRefuses_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<bool>("question"); // the button asks its own question first
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("refusal");
    const QString notOwner = QStringLiteral("此用户不是店主不能进行此操作！");
    const QString notAdministrator = QStringLiteral("此用户不是系统管理员不能进行此操作！");
    // The first five rows go through the confirm button: its question is answered OK, then the
    // credentials are refused with the text in the last column.
    QTest::newRow("confirm, unknown user") << "btnOk" << true << "X9" << "pw" << QStringLiteral("此用户不存在！");
    QTest::newRow("confirm, clerk") << "btnOk" << true << "C1" << "pw" << notOwner;
    QTest::newRow("confirm, empty owner flag") << "btnOk" << true << "C2" << "pw" << notOwner;
    // User 741 exists and passes with password 741 elsewhere, so here only the password check can
    // refuse.
    QTest::newRow("confirm, wrong password") << "btnOk" << true << "741" << "74" << QStringLiteral("密码不正确！");
    QTest::newRow("confirm, clerk with a wrong password") << "btnOk" << true << "C1" << "x" << QStringLiteral("密码不正确！");
    QTest::newRow("save, clerk") << "btnSave" << false << "C1" << "pw" << notOwner;
    QTest::newRow("release, empty owner flag") << "btnRelease" << false << "C2" << "pw" << notOwner;
    QTest::newRow("clear, clerk") << "btnClear" << false << "C1" << "pw" << notOwner;
    QTest::newRow("pass one, clerk") << "btnReplace1" << true << "C1" << "pw" << notOwner;
    QTest::newRow("pass one, empty owner flag") << "btnReplace1" << true << "C2" << "pw" << notOwner;
    // Pass two answers an empty owner flag with the administrator text, while passes one and three
    // keep the owner and unknown-user texts.
    QTest::newRow("pass two, empty owner flag") << "btnReplace2" << true << "C2" << "pw" << notAdministrator;
    QTest::newRow("pass three, unknown user") << "btnReplace3" << true << "X9" << "pw" << QStringLiteral("此用户不存在！");
}

void TestDataMaintenanceWindow::ownerCheckRefuses()
{
    QFETCH(QString, button);
    QFETCH(bool, question);
    QFETCH(QString, user);
    QFETCH(QString, password);
    QFETCH(QString, refusal);
    SocketConnection &c = m_set->connection();
    // Seeds rows that every button could touch: a live sale, an archived sale at AutoIndex 9000,
    // the '#' symbol the drug name holds, and clearing after save.
    c.execute(kStatements, QStringLiteral("insert into SaleDetail (Sale_ID, SaleTime) values ('LS1', GetDate())"));
    c.execute(kStatements, QStringLiteral("insert into SaleDetail2 (AutoIndex, Sale_ID, SaleTime) values (9000, 'LS2', GetDate())"));
    child<QLineEdit>(m_dialog.get(), "edtOldSymbol")->setText(QStringLiteral("#"));
    child<QCheckBox>(m_dialog.get(), "chkClearSaved")->setChecked(true);
    // Only buttons that ask a question first get an OK queued; the others go straight to the
    // credentials dialog.
    if (question)
        m_messages->answer(MsgOk);
    clickAs(button.toLatin1().constData(), user, password);

    // The refusal is the last message: it follows the question when there is one and stands alone
    // otherwise.
    QCOMPARE(m_messages->texts().size(), question ? 2 : 1);
    QCOMPARE(m_messages->last().text(), refusal);
    QCOMPARE(count(c, QStringLiteral("select count(*) from SaleTemp")), 1);
    QCOMPARE(count(c, QStringLiteral("select count(*) from SaleDetail")), 1);
    QCOMPARE(count(c, QStringLiteral("select count(*) from SaleDetail2")), 1);
    QCOMPARE(count(c, QStringLiteral("select count(*) from DrugInfo where DrugName='维C#片'")), 1);
    // Unchanged counts and an empty OperLog prove that a refused user causes no change and no log
    // entry.
    QCOMPARE(count(c, QStringLiteral("select count(*) from OperLog")), 0);
}

void TestDataMaintenanceWindow::confirmPurgesTheTickedKinds()
{
    SocketConnection &c = m_set->connection();
    const QDate today = serverNow(c).date();
    // One sale two days before today at midnight, and one today at 18:30.
    for (const QString &time : QStringList{today.addDays(-2).toString(Qt::ISODate), today.toString(Qt::ISODate) + QStringLiteral(" 18:30:00")})
        c.execute(kStatements, QStringLiteral("insert into SaleDetail (Sale_ID, SaleTime) values ('LS', '%1')").arg(time));
    // Ticking sales also enables its pickers, which start at yesterday and today.
    child<QCheckBox>(m_dialog.get(), "chkSales")->click();
    m_messages->answer(MsgOk);
    // The OK queued above answers the confirmation question; clickAs then answers the credentials
    // dialog as user 741.
    clickAs("btnOk", QStringLiteral("741"), QStringLiteral("741"));

    const auto question = m_messages->shown().at(0).request;
    QCOMPARE(question.text, QStringLiteral("准备对选中的内容进行处理，要继续？"));
    QCOMPARE(question.caption, QStringLiteral("提示"));
    QCOMPARE(question.icon, MessageIcon::Warning);
    QCOMPARE(question.buttons, MessageButtons::OkCancel);
    QCOMPARE(m_messages->texts(), (QStringList{question.text, QStringLiteral("处理完毕！")}));
    // SaleTemp is emptied although only the sales box was ticked; the memo names that step before
    // the sales period.
    QCOMPARE(count(c, QStringLiteral("select count(*) from SaleTemp")), 0);
    // Yesterday and today, today's evening sale included; the sale of the day before stays.
    QCOMPARE(count(c, QStringLiteral("select count(*) from SaleDetail")), 1);
    // With the period yesterday to today, the row two days back stays while today's 18:30 sale is
    // removed, so the upper bound covers all of today and not just its midnight; the memo carries
    // the period as yesterday, the separator and today.
    const QString period = today.addDays(-1).toString(Qt::ISODate) + QStringLiteral("至") + today.toString(Qt::ISODate);
    QCOMPARE(logMemos(c), QStringList{QStringLiteral("★★★进行了处理1操作,条件为:冗余|,") + period + QStringLiteral("销售|")});
}

void TestDataMaintenanceWindow::cancelledQuestionAsksNothingMore()
{
    // Both buttons ask a question before any credentials, so Cancel must end the action there.
    for (const char *button : {"btnOk", "btnReplace1"}) {
        m_messages->answer(MsgCancel);
        child<QPushButton>(m_dialog.get(), button)->click(); // a credentials dialog would never close
        // Exactly one message, the question, was shown; nothing followed it.
        QCOMPARE(m_messages->shown().size(), 1);
        // Cleared so the second button's check again counts only its own question.
        m_messages->clear();
    }
    QCOMPARE(count(m_set->connection(), QStringLiteral("select count(*) from SaleTemp")), 1);
}

void TestDataMaintenanceWindow::saveAsksBeforeClearing_data()
{
    QTest::addColumn<bool>("clearing");
    QTest::addColumn<int>("answer");
    QTest::addColumn<int>("liveLeft");
    QTest::addColumn<QString>("logged");
    // Without clearing, no question is asked, so the MsgClosed answer is never queued and goes
    // unused.
    QTest::newRow("saved only") << false << int(MsgClosed) << 1 << QStringLiteral("★保存了%1至%2这段时间的销售记录!");
    // Two stars mark the memo of a save with clearing, one star a save only.
    QTest::newRow("cleared") << true << int(MsgOk) << 0 << QStringLiteral("★★保存了%1至%2这段时间的销售记录并清除之!");
    // Cancelling the clearing question still saves, still reports success and still logs the
    // two-star memo; only the live row survives.
    QTest::newRow("clearing cancelled") << true << int(MsgCancel) << 1 << QStringLiteral("★★保存了%1至%2这段时间的销售记录并清除之!");
}

void TestDataMaintenanceWindow::saveAsksBeforeClearing()
{
    QFETCH(bool, clearing);
    QFETCH(int, answer);
    QFETCH(int, liveLeft);
    QFETCH(QString, logged);
    SocketConnection &c = m_set->connection();
    // A live sale of today, inside the default save period of yesterday to today.
    c.execute(kStatements, QStringLiteral("insert into SaleDetail (Sale_ID, SaleTime) values ('LS1', GetDate())"));
    child<QTabWidget>(m_dialog.get(), "PageControl1")->setCurrentIndex(1);
    child<QCheckBox>(m_dialog.get(), "chkClearSaved")->setChecked(clearing);
    // The period is read from the pickers so the expected texts match whatever dates the dialog
    // shows.
    const QString first = child<QDateEdit>(m_dialog.get(), "dtSave1")->date().toString(Qt::ISODate);
    const QString last = child<QDateEdit>(m_dialog.get(), "dtSave2")->date().toString(Qt::ISODate);
    // Only the clearing question consumes an answer; when not clearing, none is queued.
    if (clearing)
        m_messages->answer(answer);
    clickAs("btnSave", QStringLiteral("741"), QStringLiteral("741"));

    QStringList expected;
    if (clearing) {
        // The clearing question names the same period as the pickers and comes before the success
        // message.
        expected << QStringLiteral("你真的要清除[%1至%2这段期间的销售记录]吗？").arg(first, last);
        QCOMPARE(m_messages->shown().at(0).caption(), QStringLiteral("警告"));
        QCOMPARE(m_messages->shown().at(0).request.icon, MessageIcon::Warning);
    }
    expected << QStringLiteral("数据保存成功!");
    QCOMPARE(m_messages->texts(), expected);
    QCOMPARE(count(c, QStringLiteral("select count(*) from SaleDetail")), liveLeft);
    // In every case the archive now holds one row, the copy of the live sale, since init left it
    // empty.
    QCOMPARE(count(c, QStringLiteral("select count(*) from SaleDetail2")), 1);
    // Exactly one memo is logged, with the period filled into its text.
    QCOMPARE(logMemos(c), QStringList{logged.arg(first, last)});
}

void TestDataMaintenanceWindow::failedReleaseSaysSo()
{
    SocketConnection &c = m_set->connection();
    // Archived sale at AutoIndex 9000; a release copies it back into SaleDetail under the same
    // AutoIndex.
    c.execute(kStatements, QStringLiteral("insert into SaleDetail2 (AutoIndex, Sale_ID, SaleTime) values (9000, 'LS2', GetDate())"));
    clickAs("btnRelease", QStringLiteral("741"), QStringLiteral("741"));
    QCOMPARE(m_messages->texts(), QStringList{QStringLiteral("数据释放成功!")});
    // The released row keeps its AutoIndex in SaleDetail.
    QCOMPARE(count(c, QStringLiteral("select count(*) from SaleDetail where AutoIndex=9000")), 1);

    // Without the archive the release fails whole and logs nothing more.
    c.execute(kStatements, QStringLiteral("drop table SaleDetail2"));
    // Cleared so the next check sees only the messages of the second release.
    m_messages->clear();
    clickAs("btnRelease", QStringLiteral("741"), QStringLiteral("741"));
    QCOMPARE(m_messages->texts().size(), 1);
    // The failure text is followed by a newline and the error from the database.
    QVERIFY(m_messages->texts().at(0).startsWith(QStringLiteral("数据释放失败!\n")));
    // Still only the first release's memo: a failed release logs nothing.
    QCOMPARE(logMemos(c).size(), 1);
    // Recreates the archive with the three columns these tests insert into, so later cases in the
    // run still find it.
    c.execute(kStatements, QStringLiteral("create table SaleDetail2 (AutoIndex int NOT NULL PRIMARY KEY, Sale_ID varchar(50), SaleTime datetime)"));
}

void TestDataMaintenanceWindow::clearKeepsTheDialogOpen()
{
    SocketConnection &c = m_set->connection();
    // An archive row for the clear button to remove.
    c.execute(kStatements, QStringLiteral("insert into SaleDetail2 (AutoIndex, Sale_ID, SaleTime) values (9000, 'LS2', GetDate())"));
    clickAs("btnClear", QStringLiteral("741"), QStringLiteral("741"));
    QCOMPARE(m_messages->texts(), QStringList{QStringLiteral("清除成功！")});
    // Clearing empties the archive table, is reported and logged once, and does not close the
    // dialog.
    QCOMPARE(count(c, QStringLiteral("select count(*) from SaleDetail2")), 0);
    QVERIFY(m_dialog->isVisible());
    QCOMPARE(logMemos(c).size(), 1);
}

void TestDataMaintenanceWindow::replacementRewritesTheDictionary()
{
    SocketConnection &c = m_set->connection();
    // The spaces around '#' must be dropped before matching, since the stored name holds a bare
    // '#'.
    child<QLineEdit>(m_dialog.get(), "edtOldSymbol")->setText(QStringLiteral(" # "));
    // The new symbol is a single quote; the check below finds it stored as one quote, written ''
    // in the SQL literal.
    child<QLineEdit>(m_dialog.get(), "edtNewSymbol")->setText(QStringLiteral("'"));
    m_messages->answer(MsgOk);
    clickAs("btnReplace2", QStringLiteral("741"), QStringLiteral("741"));
    // Pass two shows its question only: no completion message follows.
    QCOMPARE(m_messages->texts(), QStringList{QStringLiteral("准备对字典中的内容进行特殊符号的处理(仅针对通用名)，要继续？")});
    QCOMPARE(m_messages->last().caption(), QStringLiteral("提示"));
    QCOMPARE(count(c, QStringLiteral("select count(*) from DrugInfo where DrugName='维C''片'")), 1);
    // After the pass, the progress bar is back at zero and the dialog is enabled again.
    QCOMPARE(child<QProgressBar>(m_dialog.get(), "ProgressBar1")->value(), 0);
    QVERIFY(m_dialog->isEnabled());
    // Pass two writes no log entry.
    QCOMPARE(logMemos(c).size(), 0);
}

void TestDataMaintenanceWindow::escStopsTheReplacement()
{
    SocketConnection &c = m_set->connection();
    QStringList values;
    // 600 more names holding '#', so with the seeded name 601 rows have to be processed and the
    // pass runs long enough to be interrupted.
    for (int i = 0; i < 600; ++i)
        values << QStringLiteral("('药品%1#')").arg(i);
    // All extra rows go in through one multi-row insert.
    c.execute(kStatements, QStringLiteral("insert into DrugInfo (DrugName) values ") + values.join(QLatin1Char(',')));
    child<QLineEdit>(m_dialog.get(), "edtOldSymbol")->setText(QStringLiteral("#"));
    auto *progress = child<QProgressBar>(m_dialog.get(), "ProgressBar1");
    // Esc once the pass has sent its first drugs.
    bool pressed = false;
    // Runs inside the pass: the first positive progress value sends Esc to the dialog, which
    // relies on the pass processing events while it works.
    connect(progress, &QProgressBar::valueChanged, this, [&](int value) {
        // The flag keeps later progress changes from pressing Esc again.
        if (value > 0 && !pressed) {
            pressed = true;
            QTest::keyClick(m_dialog.get(), Qt::Key_Escape);
        }
    });
    // Answers the question pass one asks before its credentials.
    m_messages->answer(MsgOk);
    clickAs("btnReplace1", QStringLiteral("741"), QStringLiteral("741"));
    QVERIFY(pressed);
    // All 601 names still hold '#', so nothing of the interrupted pass stays stored.
    QCOMPARE(count(c, QStringLiteral("select count(*) from DrugInfo where DrugName like '%#%'")), 601);
    // Esc stops the pass but does not close the dialog.
    QVERIFY(m_dialog->isVisible());
    // After the stop, the button is usable again, the progress bar is reset and no message beyond
    // the question appears.
    QVERIFY(child<QPushButton>(m_dialog.get(), "btnReplace1")->isEnabled());
    QCOMPARE(progress->value(), 0);
    QCOMPARE(m_messages->shown().size(), 1);
}

QWN_TEST_MAIN(TestDataMaintenanceWindow)
#include "tst_datamaintenancewindow.moc"
