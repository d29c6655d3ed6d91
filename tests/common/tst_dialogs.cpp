/*
 * Widget tests of the shared dialogs and windows, from input boxes and credential checks to the
 * wait window and the backup file pickers. Modal dialogs are driven through test::onNextModal,
 * which runs a callback on the next dialog shown, so each callback is set before the call that
 * opens the dialog. init installs fakeCheck as the credential check and a ScriptedAnswerer that
 * records message boxes, and cleanup removes both. Every test therefore starts with no messages
 * and the same two users. The backup test starts a real server process and talks to it over a
 * SocketConnection.
 */
#include "common/widgets/BackupFileDialog.h"
#include "common/CredentialCheck.h"
#include "data/SocketConnection.h"
#include "tests/support/ServerProcess.h"
#include "tests/support/TestAppPath.h"
#include "tests/support/TestLogon.h"
#include "common/widgets/InputQuery.h"
#include "tests/support/widgets/ModalDriver.h"
#include "tests/support/ScriptedAnswerer.h"
#include "common/widgets/TAboutBox.h"
#include "common/widgets/TMDIChild.h"
#include "common/widgets/TPasswordDlg.h"
#include "common/widgets/TfrmConfiginfo.h"
#include "common/widgets/TfrmInputDlg.h"
#include "common/widgets/TfrmWaitForm.h"
#include "tests/support/GuardedTest.h"

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

using namespace qwn;

namespace {

// The users of a small account set: 01 an administrator, 02 a clerk.
CredentialResult fakeCheck(const QString &userId, const QString &password)
{
    if (userId == QLatin1String("01"))
        return password == QLatin1String("boss") ? CredentialResult::Ok : CredentialResult::WrongPassword;
    if (userId == QLatin1String("02"))
        return password == QLatin1String("clerk") ? CredentialResult::NotAdministrator : CredentialResult::WrongPassword;
    return CredentialResult::NoSuchUser;
}

template<typename T>
T *child(QWidget *parent, const char *name)
{
    // On a miss this returns null after a warning that names the missing child, so a renamed
    // object shows up in the log.
    T *found = parent->findChild<T *>(QLatin1String(name));
    if (!found)
        qWarning("no child %s", name);
    return found;
}

} // namespace

class TestDialogs : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void backupDialogsOfARemoteServer();
    void init();
    void cleanup();
    void mdiChildIsFreedWhenClosed();
    void waitWindowCancelRequest();
    void waitWindowClosesWhenWorkFails();
    void inputDialog_data();
    void inputDialog();
    void inputQueryEx();
    void credentialsRefuse_data();
    void credentialsRefuse();
    void credentialsDialogKeys();
    void screenLockStaysOnWrongPassword();
    void aboutBox();

private:
    std::unique_ptr<test::ScriptedAnswerer> m_messages;
};

void TestDialogs::init()
{
    m_messages = std::make_unique<test::ScriptedAnswerer>();
    setCredentialCheck(fakeCheck);
}

void TestDialogs::cleanup()
{
    setCredentialCheck({});
    m_messages.reset();
}

void TestDialogs::mdiChildIsFreedWhenClosed()
{
    QMdiArea area;
    area.resize(800, 600);
    area.show();
    QPointer<TMDIChild> window = new TMDIChild;
    QCOMPARE(window->windowTitle(), QStringLiteral("MDI Child"));
    // The child asks to be maximised on its own, before it is added to any area.
    QVERIFY(window->windowState().testFlag(Qt::WindowMaximized));
    QMdiSubWindow *sub = area.addSubWindow(window);
    sub->show();
    // Maximised is what the user sees: the frame in the area, not only the flag of the child.
    QVERIFY(sub->isMaximized());
    QCOMPARE(sub->size(), area.viewport()->size());
    QVERIFY(sub->close());
    // The closed child is deleted through a deferred delete, so posted deletions are flushed
    // before the QPointer is checked.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(window.isNull());
    QVERIFY(area.subWindowList().isEmpty());
}

void TestDialogs::waitWindowCancelRequest()
{
    TfrmWaitForm wait;
    QCOMPARE(wait.objectName(), QStringLiteral("frmWaitForm"));
    auto *panel = child<QLabel>(&wait, "Panel1");
    QCOMPARE(panel->text(), QStringLiteral("正在加载数据，请稍后"));

    wait.showWait(QStringLiteral("正在处理中......"));
    QCOMPARE(panel->text(), QStringLiteral("正在处理中......"));
    // showWait sets a wait-cursor override, and close removes it again.
    QVERIFY(QApplication::overrideCursor() && QApplication::overrideCursor()->shape() == Qt::WaitCursor);
    QTest::keyClick(&wait, Qt::Key_A);
    QVERIFY(!wait.cancelled());
    QTest::keyClick(&wait, Qt::Key_Escape);
    QVERIFY(wait.cancelled());
    QVERIFY(wait.isVisible()); // Esc asks the loop to stop; the caller closes the window
    wait.close();
    QVERIFY(!QApplication::overrideCursor());

    // An Esc of an earlier wait does not stop the next one.
    wait.showWait(QStringLiteral("正在加载数据......"));
    // showWait clears the cancelled flag left by the earlier Esc.
    QVERIFY(!wait.cancelled());
    wait.close();
}

void TestDialogs::waitWindowClosesWhenWorkFails()
{
    try {
        // WaitWindowScope shows the shared wait window. When it is destroyed during unwinding it
        // hides the window and drops the cursor, as the checks after the catch show.
        WaitWindowScope wait(QStringLiteral("正在加载数据......"));
        QVERIFY(TfrmWaitForm::shared()->isVisible());
        throw std::runtime_error("query failed");
    } catch (const std::runtime_error &) {
    }
    QVERIFY(TfrmWaitForm::shared()->isHidden());
    QVERIFY(!QApplication::overrideCursor());
}

void TestDialogs::inputDialog_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("expected");
    // ask returns the text trimmed and an all-blank entry as empty. It also returns empty for the
    // cancel button Button2 or for Esc.
    QTest::newRow("confirmed, trimmed") << QStringLiteral(" 12.5 ") << QStringLiteral("Button1") << QStringLiteral("12.5");
    QTest::newRow("confirmed blank is nothing") << QStringLiteral("   ") << QStringLiteral("Button1") << QString();
    QTest::newRow("cancelled") << QStringLiteral("12") << QStringLiteral("Button2") << QString();
    QTest::newRow("Esc") << QStringLiteral("12") << QStringLiteral("Esc") << QString();
}

void TestDialogs::inputDialog()
{
    QFETCH(QString, typed);
    QFETCH(QString, button);
    QFETCH(QString, expected);
    // The callback checks the dialog against the prompt and default text passed to ask below, then
    // types the row's text and leaves the dialog.
    test::onNextModal([&](QWidget *dialog) {
        QCOMPARE(dialog->objectName(), QStringLiteral("frmInputDlg"));
        QCOMPARE(child<QLabel>(dialog, "Label1")->text(), QStringLiteral("实际库存数量: "));
        auto *edit = child<QLineEdit>(dialog, "edtContent");
        QCOMPARE(edit->text(), QStringLiteral("10"));
        edit->setText(typed);
        if (button == QLatin1String("Esc"))
            QTest::keyClick(edit, Qt::Key_Escape);
        else
            QTest::mouseClick(dialog->findChild<QPushButton *>(button), Qt::LeftButton);
    });
    QCOMPARE(TfrmInputDlg::ask(nullptr, QStringLiteral("盘点"), QStringLiteral("实际库存数量: "), QStringLiteral("10")), expected);
}

void TestDialogs::inputQueryEx()
{
    // OK stores the text as typed; cancel leaves the value alone.
    QString value = QStringLiteral("old");
    test::onNextModal([](QWidget *dialog) {
        QCOMPARE(dialog->windowTitle(), QStringLiteral("修改"));
        QCOMPARE(child<QLabel>(dialog, "Prompt")->text(), QStringLiteral("修改数量: "));
        auto *edit = child<QLineEdit>(dialog, "Value");
        QCOMPARE(edit->selectedText(), QStringLiteral("old"));
        QCOMPARE(edit->echoMode(), QLineEdit::Normal);
        edit->setText(QStringLiteral(" 5 "));
        // Return in the edit accepts, and the value keeps its blanks, unlike TfrmInputDlg::ask.
        QTest::keyClick(edit, Qt::Key_Return);
    });
    QVERIFY(qwn::inputQueryEx(QStringLiteral("修改"), QStringLiteral("修改数量: "), value));
    QCOMPARE(value, QStringLiteral(" 5 "));

    test::onNextModal([](QWidget *dialog) {
        auto *edit = child<QLineEdit>(dialog, "Value");
        QCOMPARE(edit->echoMode(), QLineEdit::Password);
        edit->setText(QStringLiteral("typed"));
        QTest::mouseClick(child<QPushButton>(dialog, "CancelButton"), Qt::LeftButton);
    });
    // On cancel, inputBoxEx returns false and the value holds the default text start, not the
    // earlier " 5 " and not the typed text.
    QVERIFY(!inputBoxEx(QStringLiteral("密码"), QStringLiteral("请输入密码:"), QStringLiteral("start"), value, InputPassword));
    QCOMPARE(value, QStringLiteral("start"));
}

void TestDialogs::credentialsRefuse_data()
{
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("password");
    QTest::addColumn<bool>("granted");
    QTest::addColumn<QString>("message");
    QTest::newRow("no such user") << QStringLiteral("09") << QStringLiteral("boss") << false << QStringLiteral("此用户不存在！");
    QTest::newRow("not an administrator") << QStringLiteral("02") << QStringLiteral("clerk") << false
                                          << QStringLiteral("此用户不是店主不能进行此操作！");
    QTest::newRow("wrong password") << QStringLiteral("01") << QStringLiteral("Boss") << false << QStringLiteral("密码不正确！");
    // User and password are trimmed before the check, so " 01 " and " boss " pass with no message.
    QTest::newRow("administrator, blanks trimmed") << QStringLiteral(" 01 ") << QStringLiteral(" boss ") << true << QString();
}

void TestDialogs::credentialsRefuse()
{
    QFETCH(QString, user);
    QFETCH(QString, password);
    QFETCH(bool, granted);
    QFETCH(QString, message);
    test::onNextModal([&](QWidget *dialog) {
        QCOMPARE(dialog->objectName(), QStringLiteral("frmConfiginfo"));
        QCOMPARE(dialog->windowTitle(), QStringLiteral("零售退货操作权限验证!"));
        QCOMPARE(child<QLineEdit>(dialog, "EdtPassword")->echoMode(), QLineEdit::Password);
        child<QLineEdit>(dialog, "EdtUser")->setText(user);
        child<QLineEdit>(dialog, "EdtPassword")->setText(password);
        QTest::mouseClick(child<QPushButton>(dialog, "BtnOk"), Qt::LeftButton);
    });
    // The third argument is the text shown when the user is not an administrator, which is what
    // the second row expects.
    QCOMPARE(confirmAdministrator(nullptr, QStringLiteral("零售退货操作权限验证!"), QStringLiteral("此用户不是店主不能进行此操作！")),
             granted);
    QCOMPARE(m_messages->texts(), message.isEmpty() ? QStringList() : QStringList{message});

    // Closing the dialog refuses without a word.
    m_messages->clear();
    test::onNextModal([](QWidget *dialog) {
        auto *close = child<QPushButton>(dialog, "BtnClose");
        QCOMPARE(close->text(), QStringLiteral("取 消(&C)"));
        QTest::mouseClick(close, Qt::LeftButton);
    });
    QVERIFY(!confirmAdministrator(nullptr, QStringLiteral("删除"), QStringLiteral("此用户不是管理员不能进行此操作！"), true));
    QVERIFY(m_messages->shown().isEmpty());
}

void TestDialogs::credentialsDialogKeys()
{
    TfrmConfiginfo dialog;
    dialog.show();
    // The dialog is made the active window so that the focus checks after each key hold.
    QApplication::setActiveWindow(&dialog);
    auto *user = child<QLineEdit>(&dialog, "EdtUser");
    auto *password = child<QLineEdit>(&dialog, "EdtPassword");
    auto *ok = child<QPushButton>(&dialog, "BtnOk");
    QCOMPARE(ok->text(), QStringLiteral("确定(&O)"));
    QCOMPARE(child<QPushButton>(&dialog, "BtnClose")->text(), QStringLiteral("关闭(&C)"));
    user->setFocus();
    QTest::keyClicks(user, QStringLiteral("01"));
    // Return moves the focus from the user edit to the password, then to OK. Only Return on OK
    // accepts, after which userId and password give the typed values.
    QTest::keyClick(user, Qt::Key_Return);
    QVERIFY(password->hasFocus());
    QTest::keyClicks(password, QStringLiteral("boss"));
    QTest::keyClick(password, Qt::Key_Return);
    QVERIFY(ok->hasFocus());
    QVERIFY(dialog.isVisible());
    QTest::keyClick(ok, Qt::Key_Return);
    QVERIFY(dialog.isHidden());
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QCOMPARE(dialog.userId(), QStringLiteral("01"));
    QCOMPARE(dialog.password(), QStringLiteral("boss"));
}

void TestDialogs::screenLockStaysOnWrongPassword()
{
    TPasswordDlg lock;
    QSignalSpy unlocked(&lock, &TPasswordDlg::unlocked);
    QCOMPARE(lock.windowTitle(), QStringLiteral("本系统已锁定,要使用,请输入密码"));
    // lockFor trims the user id, as the quoted 02 in the label shows.
    lock.lockFor(QStringLiteral(" 02 "));
    lock.show();
    auto *label = child<QLabel>(&lock, "Label1");
    auto *password = child<QLineEdit>(&lock, "Password");
    QCOMPARE(label->text(), QStringLiteral("\"02\" 用户请输入密码:"));
    QCOMPARE(password->echoMode(), QLineEdit::Password);

    // A wrong password, by the button and by the title bar: refused, the lock stays.
    password->setText(QStringLiteral("boss"));
    QTest::mouseClick(child<QPushButton>(&lock, "OKBtn"), Qt::LeftButton);
    QVERIFY(lock.isVisible());
    // The title-bar close tries the same password and is refused too. Two refusals give two
    // messages, each with no caption and a single button.
    QVERIFY(!lock.close());
    QVERIFY(lock.isVisible());
    QCOMPARE(m_messages->shown().size(), 2);
    QCOMPARE(m_messages->last().text(), QStringLiteral("对不起,你无权操作本系统!"));
    QCOMPARE(m_messages->last().caption(), QString());
    QCOMPARE(m_messages->last().buttons(), QStringList{QStringLiteral("确定")});

    // Esc and 取 消 empty the typed password and keep the lock.
    QTest::keyClick(password, Qt::Key_Escape);
    QVERIFY(lock.isVisible());
    QVERIFY(password->text().isEmpty());
    password->setText(QStringLiteral("x"));
    QTest::mouseClick(child<QPushButton>(&lock, "CancelBtn"), Qt::LeftButton);
    QVERIFY(lock.isVisible());
    QVERIFY(password->text().isEmpty());
    QCOMPARE(unlocked.count(), 0);

    // The user's own password, with blanks around it, unlocks; a clerk needs no administrator flag.
    password->setText(QStringLiteral(" clerk "));
    // fakeCheck answers NotAdministrator for the clerk's own password, yet the lock opens, so the
    // lock only needs the password not to be wrong. No new message appears.
    QTest::keyClick(password, Qt::Key_Return);
    QVERIFY(lock.isHidden());
    QCOMPARE(lock.result(), int(QDialog::Accepted));
    QCOMPARE(unlocked.count(), 1);
    QCOMPARE(m_messages->shown().size(), 2);
}

void TestDialogs::aboutBox()
{
    TAboutBox about;
    QCOMPARE(about.windowTitle(), QStringLiteral("关于"));
    QCOMPARE(child<QLabel>(&about, "ProductName")->text(), QStringLiteral("岚川素QWN6100药品经营管理系统"));
    QCOMPARE(child<QLabel>(&about, "Version")->text(), QStringLiteral("Version:8.12"));
    auto *ok = child<QPushButton>(&about, "OKButton");
    QCOMPARE(ok->text(), QStringLiteral("确  定"));
    about.show();
    QTest::mouseClick(ok, Qt::LeftButton);
    // The OK button accepts the box.
    QCOMPARE(about.result(), int(QDialog::Accepted));
}

// A server program elsewhere: the dialogs list the files of its backup folder, by their names there.
void TestDialogs::backupDialogsOfARemoteServer()
{
    test::TestAppPath home;
    home.addEmptyDatabase(QStringLiteral("Shop"));
    test::ServerProcess server;
    QString output;
    // output collects the server's text, which the assertion prints if start fails.
    QVERIFY2(server.start(home.dataFolder(), &output), qPrintable(output));
    SocketConnection c;
    server.connect(c);
    test::logOnDatabaseLogin(c);
    c.execute(QStringLiteral("UserQry"), QStringLiteral("Use Shop"));
    // One backup goes into a subfolder, written with a backslash, and the other into the backup
    // folder itself.
    c.execute(QStringLiteral("UserQry"), QStringLiteral("backup database Shop to disk='月末\\a.bak'"));
    c.execute(QStringLiteral("UserQry"), QStringLiteral("backup database Shop to disk='b.bak'"));

    QStringList listed;
    test::onNextModal([&](QWidget *dialog) {
        auto *list = child<QListWidget>(dialog, "files");
        for (int i = 0; i < list->count(); ++i)
            listed.append(list->item(i)->text());
        list->setCurrentRow(1);
        child<QPushButton>(dialog, "ok")->click();
    });
    // Names come back relative to the backup folder with a forward slash. The list puts b.bak
    // first, so row 1 picks 月末/a.bak.
    QCOMPARE(askBackupOpenName(nullptr, c, QStringLiteral(".bak")), QStringLiteral("月末/a.bak"));
    QCOMPARE(listed, (QStringList{QStringLiteral("b.bak"), QStringLiteral("月末/a.bak")}));

    QString suggested;
    test::onNextModal([&](QWidget *dialog) {
        suggested = child<QLineEdit>(dialog, "name")->text();
        child<QPushButton>(dialog, "ok")->click();
    });
    // The name field starts with the suggested base name, and the extension is appended to what is
    // confirmed. The server accepts that name for a backup and then lists it in backupFiles.
    const QString name = askBackupSaveName(nullptr, c, QStringLiteral("20261212备份"), QStringLiteral(".bak"));
    QCOMPARE(suggested, QStringLiteral("20261212备份"));
    QCOMPARE(name, QStringLiteral("20261212备份.bak"));
    c.execute(QStringLiteral("UserQry"), QStringLiteral("backup database Shop to disk='%1'").arg(name));
    QVERIFY(c.backupFiles().contains(name));

    test::onNextModal([&](QWidget *dialog) { child<QPushButton>(dialog, "cancel")->click(); });
    // Cancel gives an empty name.
    QCOMPARE(askBackupOpenName(nullptr, c, QStringLiteral(".bak")), QString());
}

QWN_TEST_MAIN(TestDialogs)
#include "tst_dialogs.moc"
