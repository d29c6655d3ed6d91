/*
 * Qt Test suite for the parameters window (TfrmBasicInfoPara), opened through the shell window
 * registry the way the menu opens it. Each test builds a ParameterWindow fixture, opens the window
 * and presses named buttons with the child/click helpers. It then checks results in three places:
 * keys in the workstation ini, fields of WorkstationSettings and LoginState, and rows read back
 * from the account set's connection. A ScriptedAnswerer made in init records every message box and
 * answers the questions it is given. Handlers for input boxes, credential boxes and file dialogs
 * are queued before the click that opens them, because each handles only the next modal.
 */
#include "app/ShellWindows.h"
#include "app/windows/ShellWindowRegistry.h"
#include "common/CredentialCheck.h"
#include "common/IniFile.h"
#include "common/WorkstationCodes.h"
#include "common/WorkstationSettings.h"
#include "common/login/LoginState.h"
#include "common/widgets/TfrmWaitForm.h"
#include "common/widgets/WindowModes.h"
#include "masterdata/TfrmBasicInfoPara.h"
#include "os/AppPath.h"
#include "os/HeldFiles.h"
#include "tests/support/AccountSetFixture.h"
#include "tests/support/HeldSet.h"
#include "tests/support/QueryRows.h"
#include "tests/support/ScriptedAnswerer.h"
#include "tests/support/TestFiles.h"
#include "tests/support/TestUsers.h"
#include "tests/support/widgets/Controls.h"
#include "tests/support/widgets/CredentialsAnswerer.h"
#include "tests/support/widgets/ModalDriver.h"
#include "tests/support/widgets/WindowSnapshot.h"
#include "tests/support/GuardedTest.h"
#include "tests/support/Leeway.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QGroupBox>
#include <QLineEdit>
#include <QMdiArea>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTest>

using qwn::test::child;
using qwn::test::click;

using namespace qwn;
using qwn::test::kLeewayMs;

namespace {

// Provider name passed to connection().execute for the statements that seed or empty tables before
// a window opens.
const QString kProvider = QStringLiteral("CommandQry");

// The parameters window as the menu opens it, over the account set of the fixture and a
// workstation Ziva.Ini of the test's own.
struct ParameterWindow
{
    // The ini is written as a [System] section with the test's lines appended, so the default
    // empty text gives a section with no keys. The cashier S01 (password s1, passed false) is the
    // non-administrator that the guard tests log in as. The level digits 2, 3, 1, 1 show up later
    // as edtLevel2 = 3 and as the stored rule "2311". gNoteOutMaxRow = 25 is the value that
    // opening the window must write to the ini.
    explicit ParameterWindow(const QString &ini = QString())
    {
        set.home().installProgramFiles();
        test::writeIni(QStringLiteral("[System]\n") + ini);
        setCredentialCheck(userInfoCredentialCheck(set.connection()));
        test::addUser(set.connection(), QStringLiteral("S01"), QStringLiteral("王收银"), QStringLiteral("s1"), false, {74});
        login = set.login();
        login.FUserMenuRights = QString(74, QLatin1Char('Y'));
        login.gLevelDigits1 = 2;
        login.gLevelDigits2 = 3;
        login.gLevelDigits3 = 1;
        login.gLevelDigits4 = 1;
        settings.gNoteOutMaxRow = 25;
        area.resize(1280, 800);
        area.show();
        context.mdiArea = &area;
        context.owner = &area;
        context.login = &login;
        context.connection = &set.connection();
        context.modes = &modes;
        context.settings = &settings;
        // Counts each background repaint the window asks for, so tests can assert that Apply asked
        // exactly once and OK or a refused save did not ask at all.
        context.repaintBackground = [this] { ++repaints; };
        // Registration must precede open(), which looks the window up in this registry by its menu
        // caption.
        registerAllWindows(registry);
    }
    // Clears the credential check built from this fixture's connection, so no later test runs a
    // check bound to a set that is already gone.
    ~ParameterWindow() { setCredentialCheck({}); }

    // Returns null unless the registry reports a newly created window; otherwise it finds that
    // window inside the area by object name, keeps it in window and returns it.
    TfrmBasicInfoPara *open()
    {
        if (registry.open(QStringLiteral("系统参数设置"), context) != WindowRegistry::Result::Created)
            return nullptr;
        window = qobject_cast<TfrmBasicInfoPara *>(ShellWindowRegistry::findWindow(&area, QStringLiteral("frmBasicInfoPara")));
        return window;
    }

    // Each result row is one string; multi-column rows come back joined by '|', e.g. "5|6" for
    // lastjj and supplyer_id.
    QStringList rows(const QString &sql) { return test::queryRows(set.connection(), sql); }

    // Opens the ini file on every call, so the value reflects what the window wrote at that
    // moment, not a cached copy.
    QString ini(const char *key) { return IniFile(iniFileName()).read(QStringLiteral("System"), QLatin1String(key)); }

    // Declared first, so it is built before the constructor body uses it and destroyed after every
    // other member.
    test::AccountSetFixture set;
    LoginState login;
    QMdiArea area;
    WindowModes modes;
    WorkstationSettings settings;
    WindowContext context;
    ShellWindowRegistry registry;
    // Set by open(); stays null if the registry did not create the window.
    TfrmBasicInfoPara *window = nullptr;
    int repaints = 0;
};

// Answers the masked input box that opens next with the text.
void answerNextInput(const QString &text, const QString &caption)
{
    // Checks the caption, and that the Value edit masks its text, before typing and pressing
    // Return. A box with another caption fails the test.
    test::onNextModal([text, caption](QWidget *dialog) {
        QCOMPARE(dialog->windowTitle(), caption);
        auto *edit = child<QLineEdit>(dialog, "Value");
        QCOMPARE(edit->echoMode(), QLineEdit::Password);
        edit->setText(text);
        QTest::keyClick(edit, Qt::Key_Return);
    });
}

} // namespace

class TestParameterWindow : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // A fresh recorder per test means shown(), texts() and any queued answers start empty; cleanup
    // drops it before the next test.
    void init() { m_messages = std::make_unique<test::ScriptedAnswerer>(); }
    void cleanup() { m_messages.reset(); }

    void opensFromTheMenuAndStoresTheRowCount();
    void emptyWarnDaysRefused_data();
    void emptyWarnDaysRefused();
    void applyRefreshesTheRunningProgram();
    void colourSwatchesStoredByOkOnly();
    void devicePortCopiesItsText();
    void printApplyStopsAtAFeedCountThatIsNoNumber();
    void unitInfoAndOptionsSaved();
    void cardReaderGuard_data();
    void cardReaderGuard();
    void noWarehouse_data();
    void noWarehouse();
    void backupFolderInsideTheBackupFolderOnly_data();
    void backupFolderInsideTheBackupFolderOnly();

    void sqlRunnerInTheWindow();
    void loaders_data();
    void loaders();
    void developerToolTwiceGivesTheFileBack();
    void heldSetIsNeitherReadNorWritten_data();
    void heldSetIsNeitherReadNorWritten();
    void initialisation_data();
    void initialisation();
    void dataRepairSaysSo();
    void hiddenRepairTakesTheLatestBatch();
    void designerOpensOnATemplate();

private:
    // Records each message box as it is shown (shown, texts, last) and supplies the answers set
    // with answer().
    std::unique_ptr<test::ScriptedAnswerer> m_messages;
};

void TestParameterWindow::opensFromTheMenuAndStoresTheRowCount()
{
    ParameterWindow w(QStringLiteral("BackupPath=\" daily \"\nWarnDate=30\nComPort=x\nBaudRate=9600\n"));
    // With syspara emptied, the single UnitName row found later can only have been written by
    // opening the window.
    w.set.connection().execute(kProvider, QStringLiteral("delete from syspara"));
    TfrmBasicInfoPara *window = w.open();
    QVERIFY(window);
    QCOMPARE(window->windowTitle(), QStringLiteral("参数设置"));
    auto *pages = child<QTabWidget>(window, "PageControl1");
    QStringList tabs;
    for (int i = 0; i < pages->count(); ++i)
        tabs << pages->tabText(i);
    QCOMPARE(tabs, (QStringList{QStringLiteral("系统设置"), QStringLiteral("单位信息"), QStringLiteral("界面设置"),
                                QStringLiteral("打印设置"), QStringLiteral("系统参数")}));
    QCOMPARE(pages->currentIndex(), 0);
    // Merely opening stores the row count in use and names the backup folder in use.
    QCOMPARE(w.ini("NoteOutMaxRow"), QStringLiteral("25"));
    QCOMPARE(w.settings.FBackupPath, QStringLiteral("daily"));
    // The ini says BaudRate=9600 and ComPort=x, yet the window shows 2400 and COM1 when it opens.
    QCOMPARE(child<QLineEdit>(window, "edtBaudRate")->text(), QStringLiteral("2400"));
    QCOMPARE(child<QComboBox>(window, "cbxComPort")->currentText(), QStringLiteral("COM1"));
    QCOMPARE(w.rows(QStringLiteral("select ParaName from syspara")), QStringList{QStringLiteral("UnitName")});
    QCOMPARE(child<QLineEdit>(window, "edtEnterpriseCode")->text(), QStringLiteral("0"));
    QCOMPARE(child<QSpinBox>(window, "edtLevel2")->value(), 3);
    QCOMPARE(child<QSpinBox>(window, "edtBillMaxRow")->value(), 100);
    // The row count is stored on every change.
    child<QSpinBox>(window, "edtNoteOutMaxRow")->setValue(40);
    QCOMPARE(w.ini("NoteOutMaxRow"), QStringLiteral("40"));
    // Switching to the print page goes through the shared wait form with its loading text, and the
    // form is hidden again once the page has loaded.
    pages->setCurrentIndex(3);
    QCOMPARE(TfrmWaitForm::shared()->text(), QStringLiteral("正在加载数据......"));
    QVERIFY(!TfrmWaitForm::shared()->isVisible());
    QVERIFY(m_messages->shown().isEmpty());
    // The controls, on a window of its own (inside the area the frame would be the window).
    TfrmBasicInfoPara alone(w.context);
    alone.show();
    test::compareWithGolden(test::windowSnapshot(&alone), QStringLiteral("tests/masterdata/golden/parameters.txt"));
}

void TestParameterWindow::emptyWarnDaysRefused_data()
{
    // Text made only of blanks counts as empty, and both OK and Apply refuse it.
    QTest::addColumn<QByteArray>("button");
    QTest::addColumn<QString>("typed");
    QTest::newRow("ok, empty") << QByteArray("BtnSystemOk") << QString();
    QTest::newRow("ok, blanks") << QByteArray("BtnSystemOk") << QStringLiteral("   ");
    QTest::newRow("apply, blanks") << QByteArray("BtnSystemApply") << QStringLiteral("  ");
}

void TestParameterWindow::emptyWarnDaysRefused()
{
    QFETCH(QByteArray, button);
    QFETCH(QString, typed);
    ParameterWindow w;
    // With clSaleSet emptied, any row found afterwards would show that the refused save wrote
    // something.
    w.set.connection().execute(kProvider, QStringLiteral("delete from clSaleSet"));
    TfrmBasicInfoPara *window = w.open();
    // The window has to be active, otherwise hasFocus below could never become true.
    window->activateWindow();
    auto *warn = child<QLineEdit>(window, "edtWarnDate");
    warn->setText(typed);
    click(window, button.constData());
    QCOMPARE(m_messages->texts(), QStringList{QStringLiteral("警告天数不能为空！")});
    // After the refusal the field holds "0" and gets the focus back. Focus arrives through events,
    // hence the wait of up to kLeewayMs. Nothing is stored: no AutoBackup key, no clSaleSet row
    // and no repaint.
    QCOMPARE(warn->text(), QStringLiteral("0"));
    QVERIFY(QTest::qWaitFor([warn] { return warn->hasFocus(); }, kLeewayMs));
    QVERIFY(w.ini("AutoBackup").isEmpty());
    QVERIFY(w.rows(QStringLiteral("select * from clSaleSet")).isEmpty());
    QCOMPARE(w.repaints, 0);
}

void TestParameterWindow::applyRefreshesTheRunningProgram()
{
    // ServerIPAdress and BackGroundColor have no fields on the form; their ini values still reach
    // the settings through Apply.
    ParameterWindow w(QStringLiteral("ServerIPAdress=10.1.1.9\nBackGroundColor=255\nCutter=1\n"));
    w.set.connection().execute(kProvider, QStringLiteral("delete from clSaleSet"));
    TfrmBasicInfoPara *window = w.open();
    child<QLineEdit>(window, "edtWarnDate")->setText(QStringLiteral("60"));
    child<QCheckBox>(window, "chkAutoBackup")->setChecked(true);
    child<QCheckBox>(window, "chkSplitSalesNotRecorded")->setChecked(true);
    // Combo index 2 becomes gComPort 3, one more than the index.
    child<QComboBox>(window, "cbxComPort")->setCurrentIndex(2);
    child<QLineEdit>(window, "edtBaudRate")->setText(QStringLiteral("4800"));
    // Set to true beforehand, so the false after Apply shows that Apply assigned it from the
    // checked "not recorded" box.
    w.login.FRecordSplitSales = true;
    click(window, "BtnSystemApply");
    QCOMPARE(w.ini("WarnDate"), QStringLiteral("60"));
    QCOMPARE(w.ini("AutoBackup"), QStringLiteral("是"));
    QCOMPARE(w.settings.gWarnDays, QStringLiteral("60"));
    QCOMPARE(w.settings.gServerAddress, QStringLiteral("10.1.1.9"));
    QCOMPARE(w.settings.FAutoBackup, QStringLiteral("是"));
    QCOMPARE(w.settings.FBackgroundColor, 255);
    QCOMPARE(w.settings.gComPort, 3);
    QCOMPARE(w.settings.gBaudRate, 4800);
    QVERIFY(!w.login.FRecordSplitSales);
    QCOMPARE(w.repaints, 1);
    QVERIFY(w.rows(QStringLiteral("select * from clSaleSet")).isEmpty()); // "应 用" leaves the table alone
    // OK then writes the clSaleSet row (AddAll 0) and does not ask for a second repaint.
    click(window, "BtnSystemOk");
    QCOMPARE(w.rows(QStringLiteral("select AddAll from clSaleSet")), QStringList{QStringLiteral("0")});
    QCOMPARE(w.repaints, 1);
    QVERIFY(m_messages->shown().isEmpty());
}

void TestParameterWindow::colourSwatchesStoredByOkOnly()
{
    ParameterWindow w(QStringLiteral("tab_FooterColor=255\ntab_RowDoubleColor=65280\n"));
    TfrmBasicInfoPara *window = w.open();
    // The default footer colour is chosen and selection type 2 is picked before either button is
    // pressed.
    child<QAction>(window, "actFooterDefault")->trigger();
    child<QRadioButton>(window, "rbSelectType2")->setChecked(true);
    // "应 用" stores the selection mode only and takes the stored colours.
    click(window, "BtnColoursApply");
    QCOMPARE(w.ini("tab_FooterColor"), QStringLiteral("255"));
    QCOMPARE(w.ini("i_sele_type"), QStringLiteral("2"));
    QCOMPARE(w.settings.gGridFooterColor, 255);
    QCOMPARE(w.settings.gGridAltRowColor, 65280);
    QCOMPARE(w.settings.gSelectType, 2);
    // Only OK writes the swatch colours (15196902 for the footer, 16777215 for setGC06) to the ini
    // and the settings.
    click(window, "BtnColoursOk");
    QCOMPARE(w.ini("tab_FooterColor"), QStringLiteral("15196902"));
    QCOMPARE(w.ini("setGC06"), QStringLiteral("16777215"));
    QCOMPARE(w.settings.gGridFooterColor, 15196902);
    // The own colour's dialog opens only while "自" is chosen.
    bool asked = false;
    // One handler stays queued across both clicks: the first click must not use it up, and the
    // second must.
    test::onNextModal([&asked](QWidget *dialog) {
        asked = true;
        static_cast<QDialog *>(dialog)->reject();
    });
    click(window, "swsetGC06");
    // Gives a queued dialog time to appear before asserting that none did.
    QTest::qWait(100);
    QVERIFY(!asked);
    child<QRadioButton>(window, "rbsetGC_5")->setChecked(true);
    click(window, "swsetGC06");
    QVERIFY(asked);
}

void TestParameterWindow::devicePortCopiesItsText()
{
    // OUT_PRNT_Index=9 together with a device path leaves the device text editable and showing
    // that path.
    ParameterWindow w(QStringLiteral("OUT_PRNT=/dev/lp9\nOUT_PRNT_Index=9\n"));
    TfrmBasicInfoPara *window = w.open();
    auto *port = child<QComboBox>(window, "cbxOutPrntIndex");
    auto *device = child<QLineEdit>(window, "edtOutPrnt");
    QCOMPARE(device->text(), QStringLiteral("/dev/lp9"));
    QVERIFY(!device->isReadOnly());
    port->setCurrentIndex(4);
    // setCurrentIndex does not emit activated, which the window reacts to, so the signal is
    // emitted by hand as a user's pick would emit it.
    Q_EMIT port->activated(4);
    QCOMPARE(device->text(), QStringLiteral("COM2"));
    QVERIFY(device->isReadOnly());
    // OK stores the port text and index, and also writes the default EndPosOut1 line. It does not
    // change gReceiptDevice in the settings.
    click(window, "BtnPrintOk");
    QCOMPARE(w.ini("OUT_PRNT"), QStringLiteral("COM2"));
    QCOMPARE(w.ini("OUT_PRNT_Index"), QStringLiteral("4"));
    QCOMPARE(w.ini("EndPosOut1"), QStringLiteral("***********祝您健康!***********"));
    QCOMPARE(w.settings.gReceiptDevice, QStringLiteral("LPT1")); // "确 定" refreshes nothing
}

void TestParameterWindow::printApplyStopsAtAFeedCountThatIsNoNumber()
{
    ParameterWindow w;
    TfrmBasicInfoPara *window = w.open();
    // The feed count is edited to a non-number, and the member-info box is checked so that a
    // refresh of the settings would be visible.
    child<QComboBox>(window, "cbxEndPosRunRow")->setEditText(QStringLiteral("x"));
    child<QCheckBox>(window, "chkHuiYuanInfoOut")->setChecked(true);
    click(window, "BtnPrintApply");
    QCOMPARE(m_messages->shown().size(), 1);
    QVERIFY(m_messages->last().text().contains(QStringLiteral("逐行小票尾走纸行数")));
    // The ini already holds "x" although the single message names that field. The settings are not
    // refreshed, so gPrintMemberInfo stays false.
    QCOMPARE(w.ini("End_Pos_RunRow"), QStringLiteral("x"));
    QVERIFY(!w.settings.gPrintMemberInfo);
    // With a valid count, Apply refreshes gPrintMemberInfo and gReceiptFeedLines and leaves
    // gNoteOutMaxRow at the fixture's 25.
    child<QComboBox>(window, "cbxEndPosRunRow")->setEditText(QStringLiteral("2"));
    click(window, "BtnPrintApply");
    QVERIFY(w.settings.gPrintMemberInfo);
    QCOMPARE(w.settings.gReceiptFeedLines, 2);
    QCOMPARE(w.settings.gNoteOutMaxRow, 25);
}

void TestParameterWindow::unitInfoAndOptionsSaved()
{
    ParameterWindow w;
    TfrmBasicInfoPara *window = w.open();
    // The name has surrounding blanks and an apostrophe; it is stored trimmed, with the apostrophe
    // kept.
    child<QLineEdit>(window, "edtParaContent")->setText(QStringLiteral(" 老王's药房 "));
    child<QLineEdit>(window, "edtEnterpriseCode")->setText(QStringLiteral("ZJ01"));
    click(window, "BtnUnitOk");
    QVERIFY(m_messages->shown().isEmpty());
    QCOMPARE(w.rows(QStringLiteral("select ParaContent from syspara")), QStringList{QStringLiteral("老王's药房")});
    QCOMPARE(w.rows(QStringLiteral("select cEnterpriseCode from FDAEnterprise")), QStringList{QStringLiteral("ZJ01")});

    child<QSpinBox>(window, "edtBillMaxRow")->setValue(30);
    child<QCheckBox>(window, "chkNoteAddLSH")->setChecked(true);
    // A non-administrator gets the rights message, and gBillMaxRow keeps its 100.
    w.login.FIsAdmin = false;
    click(window, "BtnSaveOptions");
    QCOMPARE(m_messages->texts(), QStringList{QStringLiteral("对不起！权限不够，不能执行本操作")});
    QCOMPARE(w.login.gBillMaxRow, 100);
    w.login.FIsAdmin = true;
    click(window, "BtnSaveOptions");
    // The administrator's save gives gBillMaxRow 30 and gBillMaxRowLess1 29 (30 - 1). It also
    // stores leverule "2311", the fixture's level digits 2, 3, 1, 1 in order.
    QCOMPARE(w.login.gBillMaxRow, 30);
    QCOMPARE(w.login.gBillMaxRowLess1, 29);
    QVERIFY(w.login.FBillAddSerial);
    QCOMPARE(w.rows(QStringLiteral("select leverule from ruleautoid")), QStringList{QStringLiteral("2311")});
}

void TestParameterWindow::cardReaderGuard_data()
{
    QTest::addColumn<int>("question");
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("password");
    QTest::addColumn<bool>("passed");
    // question is the answer to the warning; user and password go into the credential box, which
    // the empty-user row leaves unconfirmed; passed tells whether the box and the prefix field
    // change.
    QTest::newRow("cancelled at the question") << int(MsgCancel) << QString() << QString() << false;
    QTest::newRow("credentials closed") << int(MsgOk) << QString() << QString() << false;
    QTest::newRow("no administrator") << int(MsgOk) << QStringLiteral("S01") << QStringLiteral("s1") << false;
    QTest::newRow("administrator") << int(MsgOk) << test::AccountSetFixture::kAdminId << test::AccountSetFixture::kAdminPassword
                                   << true;
}

void TestParameterWindow::cardReaderGuard()
{
    QFETCH(int, question);
    QFETCH(QString, user);
    QFETCH(QString, password);
    QFETCH(bool, passed);
    ParameterWindow w;
    TfrmBasicInfoPara *window = w.open();
    auto *box = child<QCheckBox>(window, "chkCarWay");
    auto *prefix = child<QLineEdit>(window, "edtFirstStr");
    // Before any change the card prefix field is masked and read-only.
    QVERIFY(prefix->isReadOnly());
    QCOMPARE(prefix->echoMode(), QLineEdit::Password);
    m_messages->answer(question);
    if (question == MsgOk) {
        // Queued only when the warning is confirmed, because the credential box follows only an OK
        // answer.
        test::answerNextCredentials(user, password, !user.isEmpty(), [](QWidget *dialog) {
            QCOMPARE(dialog->windowTitle(), QStringLiteral("请输入"));
        });
    }
    // The warning always comes first with caption 警告. Only the administrator row ends with the box
    // checked and the prefix editable; the cashier row is told it is not an administrator.
    box->click();
    QCOMPARE(m_messages->shown().constFirst().text(), QStringLiteral("你真的要改变会员卡使用方式吗？"));
    QCOMPARE(m_messages->shown().constFirst().caption(), QStringLiteral("警告"));
    QCOMPARE(box->isChecked(), passed);
    QCOMPARE(prefix->isReadOnly(), !passed);
    if (user == QLatin1String("S01"))
        QCOMPARE(m_messages->last().text(), QStringLiteral("此用户不是管理员不能进行此操作！"));
    // Only "保 存" stores the box.
    QVERIFY(!w.rows(QStringLiteral("select count(*) from hyCarWay where carway=1")).contains(QStringLiteral("1")));
}

void TestParameterWindow::noWarehouse_data()
{
    QTest::addColumn<int>("answer");
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("moved");
    // moved is "CabinetName|Cabinet_ID" of the Stock row after the click.
    QTest::newRow("no") << int(MsgNo) << QString() << "南库|2";
    QTest::newRow("cashier") << int(MsgYes) << QStringLiteral("S01") << "南库|2";
    QTest::newRow("administrator") << int(MsgYes) << test::AccountSetFixture::kAdminId << "北库|1";
}

void TestParameterWindow::noWarehouse()
{
    QFETCH(int, answer);
    QFETCH(QString, user);
    QFETCH(QString, moved);
    ParameterWindow w;
    // Two cabinets are inserted, and stock row 7 is placed in 南库 under Cabinet_ID 2.
    for (const char *statement : {"insert into Cabinet (Name) values ('北库')", "insert into Cabinet (Name) values ('南库')",
                                  "insert into Stock (Stock_ID, Cabinet_ID, CabinetName) values (7, 2, '南库')"})
        w.set.connection().execute(kProvider, QString::fromUtf8(statement));
    TfrmBasicInfoPara *window = w.open();
    m_messages->answer(answer);
    if (!user.isEmpty()) {
        // S01 logs in with s1; any other user logs in with the fixture's administrator password.
        test::answerNextCredentials(user, user == QLatin1String("S01") ? QStringLiteral("s1") : test::AccountSetFixture::kAdminPassword,
                                    true, [](QWidget *dialog) {
                                        QCOMPARE(dialog->windowTitle(), QStringLiteral("请输入并验证（不设仓库）"));
                                    });
    }
    click(window, "BtnNoWarehouse");
    QCOMPARE(m_messages->shown().constFirst().text(),
             QStringLiteral("经过本操作原来的仓库（或存放位置）将不存在，只能进行单仓库操作，你真的要忽略仓库的存在吗？!\n！"));
    // Only the administrator moves the stock row to 北库 with id 1. Both cabinets remain either way,
    // and the completion message appears only when the row moved.
    QCOMPARE(w.rows(QStringLiteral("select CabinetName, Cabinet_ID from Stock")), QStringList{moved});
    QCOMPARE(w.rows(QStringLiteral("select count(*) from Cabinet")), QStringList{QStringLiteral("2")});
    if (moved.startsWith(QStringLiteral("北")))
        QCOMPARE(m_messages->last().text(), QStringLiteral("处理完毕！"));
}

void TestParameterWindow::backupFolderInsideTheBackupFolderOnly_data()
{
    // chosen is relative to the program folder; shown is what the path field must read afterwards,
    // and refused tells whether exactly one message appears.
    QTest::addColumn<QString>("chosen");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<bool>("refused");
    QTest::newRow("inside") << "Backup/daily" << "daily" << false;
    QTest::newRow("outside") << "elsewhere" << "old" << true;
}

void TestParameterWindow::backupFolderInsideTheBackupFolderOnly()
{
    QFETCH(QString, chosen);
    QFETCH(QString, shown);
    QFETCH(bool, refused);
    ParameterWindow w(QStringLiteral("BackupPath=old\n"));
    // The folder is created so the answered file dialog returns a folder that exists.
    QDir().mkpath(appPath() + chosen);
    TfrmBasicInfoPara *window = w.open();
    QString start;
    // The handler records where the dialog starts. The comparison below wraps both paths in QDir
    // so that separators and trailing slashes do not matter.
    test::answerNextFileDialog(appPath() + chosen, [&start](QFileDialog *dialog) {
        start = dialog->directory().absolutePath();
        QCOMPARE(dialog->windowTitle(), QStringLiteral("请选择"));
    });
    click(window, "btnBackupPath");
    QCOMPARE(QDir(start), QDir(appPath() + QStringLiteral("Backup")));
    // A folder inside Backup is shown by its last part ("daily"). An outside folder is refused
    // with one message, and the field keeps "old" from the ini.
    QCOMPARE(child<QLineEdit>(window, "edtBackupPath")->text(), shown);
    QCOMPARE(m_messages->shown().size(), refused ? 1 : 0);
}

void TestParameterWindow::sqlRunnerInTheWindow()
{
    ParameterWindow w;
    TfrmBasicInfoPara *window = w.open();
    auto *editor = child<QPlainTextEdit>(window, "memSql");
    auto *messages = child<QPlainTextEdit>(window, "memSqlMessages");
    click(window, "BtnRunSql");
    QCOMPARE(m_messages->texts(), QStringList{QStringLiteral("请输入或装载SQL脚本")});
    // The script splits into three batches at the GO lines. The second batch names a missing
    // table.
    editor->setPlainText(QStringLiteral("create table T (n int)\nGO\ninsert into Nowhere values (1)\nGO\ninsert into T values (1)"));
    click(window, "BtnRunSql");
    // The third batch still ran after the second failed. The failure text mentions Nowhere, the
    // report ends with the completion line, and the progress bar is back at 0.
    QCOMPARE(w.rows(QStringLiteral("select n from T")), QStringList{QStringLiteral("1")});
    const QString reported = messages->toPlainText();
    QVERIFY(reported.contains(QLatin1String("Nowhere")));
    QVERIFY(reported.endsWith(QStringLiteral("\n执行完成!")));
    QCOMPARE(child<QProgressBar>(window, "pbSql")->value(), 0);
    // The non-administrator is refused, and T still has its single row, so nothing ran again.
    w.login.FIsAdmin = false;
    click(window, "BtnRunSql");
    QCOMPARE(m_messages->last().text(), QStringLiteral("对不起!,只有高级管理员有权,你无权操作!"));
    QCOMPARE(w.rows(QStringLiteral("select n from T")), QStringList{QStringLiteral("1")});
    // The clear button empties only the script editor; the message area keeps the earlier report.
    click(window, "BtnClearSql");
    QVERIFY(editor->toPlainText().isEmpty());
    QCOMPARE(messages->toPlainText(), reported); // never cleared by the window
}

void TestParameterWindow::loaders_data()
{
    QTest::addColumn<QByteArray>("button");
    QTest::addColumn<bool>("administrator");
    QTest::addColumn<QStringList>("texts");
    QTest::addColumn<QString>("pinyin");
    // Each row gives the button, whether the user is an administrator, the expected message texts
    // and the pinyin left for 芪, which is seeded as X.
    QTest::newRow("restore script missing") << QByteArray("BtnRestoreScript") << true
                                            << QStringList{QStringLiteral("找不到将要更新的<backupsql.Dat>文件")} << "X";
    QTest::newRow("cashier loads the pinyin") << QByteArray("BtnLoadPinyin") << false
                                              << QStringList{QStringLiteral("你的确要重新加载汉字拼音码？"),
                                                             QStringLiteral("对不起!,只有高级管理员有权,你无权操作!")}
                                              << "X";
    QTest::newRow("administrator loads the pinyin") << QByteArray("BtnLoadPinyin") << true
                                                    << QStringList{QStringLiteral("你的确要重新加载汉字拼音码？")} << "Q";
    QTest::newRow("administrator upgrades") << QByteArray("BtnUpgrade") << true << QStringList() << "X";
}

// The MsgYes answer confirms the reload question. The leftover temporary file stands in the place
// a load would use.
void TestParameterWindow::loaders()
{
    QFETCH(QByteArray, button);
    QFETCH(bool, administrator);
    QFETCH(QStringList, texts);
    QFETCH(QString, pinyin);
    ParameterWindow w;
    w.set.connection().execute(kProvider, QStringLiteral("insert into hz_pym (hanzi, zjm) values ('芪', 'X')"));
    w.login.FIsAdmin = administrator;
    TfrmBasicInfoPara *window = w.open();
    m_messages->answer(MsgYes);
    test::writeFile(appPath() + QStringLiteral("hzpym_tmp.Dat"), "left by an interrupted run");
    click(window, button.constData());
    // The upgrade's messages depend on the shipped script, so texts is replaced with what was
    // actually shown; for this row the comparison below checks nothing, and the checks inside this
    // block carry the test.
    if (button == "BtnUpgrade") {
        // The shipped upgrade runs whole on a set that is up to date: no batch is refused.
        QVERIFY(m_messages->last().text().startsWith(QStringLiteral("更新日期为：")));
        QCOMPARE(child<QPlainTextEdit>(window, "memSqlMessages")->toPlainText(), QStringLiteral("执行完成!"));
        QVERIFY(!QFile::exists(appPath() + QStringLiteral("UpdateDrugDB_tmp.Dat")));
        texts = m_messages->texts();
    }
    QCOMPARE(m_messages->texts(), texts);
    QCOMPARE(w.rows(QStringLiteral("select zjm from hz_pym where hanzi='芪'")), QStringList{pinyin});
    QVERIFY(child<QPlainTextEdit>(window, "memSql")->toPlainText().isEmpty());
    // The leftover temporary file is gone after both pinyin rows, including the one where the
    // cashier is refused.
    if (button == "BtnLoadPinyin")
        QVERIFY(!QFile::exists(appPath() + QStringLiteral("hzpym_tmp.Dat")));
}

void TestParameterWindow::developerToolTwiceGivesTheFileBack()
{
    ParameterWindow w;
    TfrmBasicInfoPara *window = w.open();
    const QString file = appPath() + QStringLiteral("plain.dat");
    const QByteArray plain = "select 1\nGO\n";
    test::writeFile(file, plain);
    auto *panel = child<QGroupBox>(window, "gbSqlPanel");
    // Another text does nothing.
    answerNextInput(QStringLiteral("guess"), QStringLiteral("开发商输入提示"));
    // A double-click at (5, 5) on the SQL panel opens the masked developer prompt. Wrong text
    // shows no message.
    QTest::mouseDClick(panel, Qt::LeftButton, {}, QPoint(5, 5));
    QVERIFY(m_messages->shown().isEmpty());
    // Run 0 changes the file; run 1, the same tool on the changed file, gives back the original
    // bytes exactly.
    for (int run = 0; run < 2; ++run) {
        answerNextInput(developerPassword(), QStringLiteral("开发商输入提示"));
        test::answerNextFileDialog(file);
        QTest::mouseDClick(panel, Qt::LeftButton, {}, QPoint(5, 5));
        QCOMPARE(m_messages->last().text(), QStringLiteral("Encrypt success!"));
        QCOMPARE(test::readFile(file) == plain, run == 1);
    }
}

void TestParameterWindow::heldSetIsNeitherReadNorWritten_data()
{
    // Where the server runs inside the client, the file a user picks may be the set's own file
    // under some name.
    QTest::addColumn<QString>("use");    // "script" (装载SQL脚本), "template" (设计), "scramble" (the developer's tool)
    QTest::addColumn<QString>("picked"); // in the program folder; empty: the set's own file
    QTest::addColumn<int>("naming");     // 0: an ordinary file of its own, 1: another name of the set's file, 2: a symbolic link to it
    QTest::newRow("an ordinary script") << "script" << "plain.sql" << 0;
    QTest::newRow("a script: the set's own file") << "script" << "" << 0;
    QTest::newRow("a script: another name of it") << "script" << "held.sql" << 1;
    QTest::newRow("a template: another name of it") << "template" << "held.frf" << 1;
    QTest::newRow("a template: a symbolic link to it") << "template" << "held.frf" << 2;
    QTest::newRow("a file to scramble: another name of it") << "scramble" << "held.dat" << 1;
    QTest::newRow("a file to scramble: a symbolic link to it") << "scramble" << "held.dat" << 2;
}

// The set is neither read nor written, it keeps its lock, and the user is told why.
void TestParameterWindow::heldSetIsNeitherReadNorWritten()
{
    QFETCH(QString, use);
    QFETCH(QString, picked);
    QFETCH(int, naming);
    ParameterWindow w;
    TfrmBasicInfoPara *window = w.open();
    const test::HeldSet set;
    const QString file = picked.isEmpty() ? set.file() : appPath() + picked;
    const bool held = picked.isEmpty() || naming != 0;
    if (!held)
        test::writeFile(file, "select 1\n");
    else if (!picked.isEmpty())
        QVERIFY(set.name(file, naming == 2));
    // The set's bytes are taken after setup, so the checks below catch any write caused by the
    // pick.
    const QByteArray before = set.bytes();

    if (use == QLatin1String("scramble")) {
        answerNextInput(developerPassword(), QStringLiteral("开发商输入提示"));
        test::answerNextFileDialog(file);
        QTest::mouseDClick(child<QGroupBox>(window, "gbSqlPanel"), Qt::LeftButton, {}, QPoint(5, 5));
    } else {
        test::answerNextFileDialog(file);
        click(window, use == QLatin1String("script") ? "BtnLoadSql" : "BtnDesign");
    }

    // A held pick gives exactly the HeldFiles message for that path and leaves the editor empty.
    // The ordinary script gives no message and loads its text.
    QCOMPARE(m_messages->texts(), held ? QStringList{HeldFiles::pickedFileText(file)} : QStringList());
    QCOMPARE(child<QPlainTextEdit>(window, "memSql")->toPlainText(), held ? QString() : QStringLiteral("select 1\n"));
    QCOMPARE(set.bytes(), before);
    QVERIFY(set.keepsOthersOff());
}

void TestParameterWindow::initialisation_data()
{
    // answer replies to the warning; user logs in to the credential box; emptied tells whether the
    // data is cleared.
    QTest::addColumn<int>("answer");
    QTest::addColumn<QString>("user");
    QTest::addColumn<bool>("emptied");
    QTest::newRow("cancelled") << int(MsgCancel) << QString() << false;
    QTest::newRow("cashier") << int(MsgOk) << QStringLiteral("S01") << false;
    QTest::newRow("administrator") << int(MsgOk) << test::AccountSetFixture::kAdminId << true;
}

void TestParameterWindow::initialisation()
{
    QFETCH(int, answer);
    QFETCH(QString, user);
    QFETCH(bool, emptied);
    ParameterWindow w;
    // A stock row and a supplier owing 5 show what initialisation clears: stock rows are deleted,
    // while the supplier stays with Pay reset to 0.
    w.set.connection().execute(kProvider, QStringLiteral("insert into Stock (Stock_ID, Drug_ID) values (7, 1)"));
    w.set.connection().execute(kProvider, QStringLiteral("insert into SupplyerInfo (Name, Pay) values ('甲', 5)"));
    TfrmBasicInfoPara *window = w.open();
    m_messages->answer(answer);
    if (!user.isEmpty()) {
        test::answerNextCredentials(user, user == QLatin1String("S01") ? QStringLiteral("s1") : test::AccountSetFixture::kAdminPassword,
                                    true, [](QWidget *dialog) {
                                        QCOMPARE(dialog->windowTitle(), QStringLiteral("请输入并验证（初始化数据库）"));
                                    });
    }
    click(window, "BtnInitialise");
    QCOMPARE(m_messages->shown().constFirst().caption(), QStringLiteral("警告"));
    QCOMPARE(w.rows(QStringLiteral("select count(*) from Stock")), QStringList{emptied ? QStringLiteral("0") : QStringLiteral("1")});
    QCOMPARE(w.rows(QStringLiteral("select Pay from SupplyerInfo")), QStringList{emptied ? QStringLiteral("0") : QStringLiteral("5")});
    if (emptied)
        QCOMPARE(m_messages->shown().size(), 1); // the question only: no message on success
}

void TestParameterWindow::dataRepairSaysSo()
{
    ParameterWindow w;
    // A stock row with no drug is what the repair removes; the Stock table ends empty and one
    // message reports the repair.
    w.set.connection().execute(kProvider, QStringLiteral("insert into Stock (Stock_ID) values (7)"));
    TfrmBasicInfoPara *window = w.open();
    click(window, "BtnRepairData");
    QCOMPARE(m_messages->texts(), QStringList{QStringLiteral("数据修复完毕!")});
    QCOMPARE(w.rows(QStringLiteral("select count(*) from Stock")), QStringList{QStringLiteral("0")});
}

void TestParameterWindow::hiddenRepairTakesTheLatestBatch()
{
    ParameterWindow w;
    SocketConnection &c = w.set.connection();
    // The drug's lastjj starts at 9. Stock row 2 has the earlier InStockTime (price 3, supplier
    // 4); row 1 has the later one (price 5, supplier 6).
    c.execute(kProvider, QStringLiteral("insert into DrugInfo (DrugNo, DrugName, lastjj) values ('01', '甘草片', 9)"));
    c.execute(kProvider, QStringLiteral("insert into Stock (Stock_ID, Drug_ID, InStockTime, InPrice, Supplyer_ID) values (2, 1, '2024-01-01', 3, 4)"));
    c.execute(kProvider, QStringLiteral("insert into Stock (Stock_ID, Drug_ID, InStockTime, InPrice, Supplyer_ID) values (1, 1, '2024-03-01', 5, 6)"));
    TfrmBasicInfoPara *window = w.open();
    QVERIFY(child<QPushButton>(window, "BtnHiddenRepair")->cursor().shape() == Qt::PointingHandCursor);
    // A wrong password in the "system" prompt changes nothing.
    answerNextInput(QStringLiteral("wrong"), QStringLiteral("system"));
    click(window, "BtnHiddenRepair");
    QCOMPARE(w.rows(QStringLiteral("select lastjj from DrugInfo")), QStringList{QStringLiteral("9")});
    answerNextInput(repairPassword(), QStringLiteral("system"));
    click(window, "BtnHiddenRepair");
    // The correct password copies price 5 and supplier 6 from the batch with the later
    // InStockTime, not the higher Stock_ID. The progress bar is hidden afterwards and no message
    // appears.
    QCOMPARE(w.rows(QStringLiteral("select lastjj, supplyer_id from DrugInfo")), QStringList{QStringLiteral("5|6")});
    QVERIFY(!child<QProgressBar>(window, "pbDrugRepair")->isVisible());
    QVERIFY(m_messages->shown().isEmpty());
}

void TestParameterWindow::designerOpensOnATemplate()
{
    ParameterWindow w;
    QDir().mkpath(appPath() + QStringLiteral("Reports"));
    const QString name = QStringLiteral("会员清单.frf");
    // A shipped template is copied from the build's Reports folder into the program's Reports
    // folder, where the file dialog picks it.
    QVERIFY(QFile::copy(QStringLiteral(QWN6100_BIN_DIR "/Reports/") + name, appPath() + QStringLiteral("Reports/") + name));
    TfrmBasicInfoPara *window = w.open();
    test::answerNextFileDialog(appPath() + QStringLiteral("Reports/") + name);
    click(window, "BtnDesign");
    QWidget *designer = nullptr;
    // The designer opens as a top-level window; it is found by object name among the visible ones.
    for (QWidget *top : QApplication::topLevelWidgets()) {
        if (top->objectName() == QLatin1String("ReportDesigner") && top->isVisible())
            designer = top;
    }
    QVERIFY(designer);
    QCOMPARE(designer->windowTitle(), name);
    // Closed here so it does not outlive the test.
    designer->close();
}

QWN_TEST_MAIN(TestParameterWindow)
#include "tst_parameterwindow.moc"
