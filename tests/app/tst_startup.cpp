/*
 * Tests start-up: how the settings file chooses a local or remote connection and its port, and
 * which defaults replace unreadable workstation settings. They also cover the server-selection
 * dialog, which writes each change to the settings file at once and reports whether start-up may
 * go on, and the dialog that stores a server address for the next start. Further tests cover the
 * check for a missing settings file and the look the program installs on the application. Most
 * tests work in their own test::TestAppPath home and write the settings file they need.
 */
#include "common/IniFile.h"
#include "tests/support/ScriptedAnswerer.h"
#include "tests/support/TestFiles.h"
#include "tests/support/TestAppPath.h"
#include "app/TfServerSelect.h"
#include "app/TfrmSelectIPAddress.h"
#include "common/WorkstationSettings.h"
#include "app/ApplicationLook.h"
#include "app/SettingsFileCheck.h"
#include "tests/support/GuardedTest.h"
#include "tests/support/Leeway.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTreeView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

using namespace qwn;
using qwn::test::kLeewayMs;

class TestStartup : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void connectionTarget_data();
    void connectionTarget();
    void settingsDefaults();
    void serverSelectStoresEveryChange();
    void serverSelectLeftOtherThanByOk();
    void serverAddressForTheNextStart();
    void settingsFileMissing();
    void lookOfTheProgram();
};

namespace {

} // namespace

// host, address and port are checked only when local is false. Port 211 is expected whenever
// ServerPort is missing or not a number, and address tells whether the host is a numeric address
// rather than a computer name.
void TestStartup::connectionTarget_data()
{
    QTest::addColumn<QString>("ini");
    QTest::addColumn<bool>("local");
    QTest::addColumn<QString>("host");
    QTest::addColumn<bool>("address");
    QTest::addColumn<int>("port");
    // local is expected whenever SelectLogon is missing or not a number.
    QTest::newRow("no choice") << "[System]\nServerIPAdress=192.168.1.5\n" << true << "" << false << 211;
    QTest::newRow("choice not a number") << "[LOGON]\nSelectLogon=x\n[System]\nServerIPAdress=192.168.1.5\n" << true << "" << false << 211;
    // Section names in lower case are read as well.
    QTest::newRow("computer name") << "[logon]\nSelectLogon=1\n[system]\nServerIPAdress=SERVER01\n" << false << "SERVER01" << false << 211;
    QTest::newRow("address") << "[LOGON]\nSelectLogon=1\n[System]\nServerIPAdress=192.168.1.5\n" << false << "192.168.1.5" << true << 211;
    QTest::newRow("own port") << "[LOGON]\nSelectLogon=1\n[System]\nServerIPAdress=192.168.1.5\nServerPort=5211\n" << false
                              << "192.168.1.5" << true << 5211;
    QTest::newRow("port not a number") << "[LOGON]\nSelectLogon=1\n[System]\nServerIPAdress=h\nServerPort=abc\n" << false << "h" << false << 211;
}

void TestStartup::connectionTarget()
{
    QFETCH(QString, ini);
    QFETCH(bool, local);
    QFETCH(QString, host);
    QFETCH(bool, address);
    QFETCH(int, port);
    test::TestAppPath home;
    test::writeIni(ini);
    // fromSettings reads the file just written at the settings path of the test's home.
    const ConnectionTarget t = ConnectionTarget::fromSettings(IniFile(iniFileName()));
    QCOMPARE(t.local, local);
    if (!local) {
        QCOMPARE(t.host, host);
        QCOMPARE(t.hostIsAddress, address);
        QCOMPARE(int(t.port), port);
    }
}

void TestStartup::settingsDefaults()
{
    test::TestAppPath home;
    // Several values are unreadable or empty, and the expected values show what each falls back
    // to. ComPort=3 keeps its text as FComPortText while the port number becomes 1, and readable
    // values such as NoteOutMaxRow=9 and i_sele_type=2 are kept.
    test::writeIni(QStringLiteral("[System]\nBackGroundColor=abc\nComPort=3\nBaudRate=fast\nEndPosOut1=\nOUT_PRNT=\nNoteOutMaxRow=9\n"
                            "i_sele_type=2\ntab_FooterColor=12\ntab_RowDoubleColor=zz\nToolsBar= 0 \n"));
    const WorkstationSettings s = WorkstationSettings::load(IniFile(iniFileName()));
    QCOMPARE(s.FBackgroundColor, 138548086);
    QCOMPARE(s.gComPort, 1);
    QCOMPARE(s.gBaudRate, 2400);
    QCOMPARE(s.FComPortText, QStringLiteral("3"));
    QCOMPARE(s.FReceiptFooter1, QStringLiteral("***********祝您健康!***********"));
    QCOMPARE(s.gReceiptDevice, QStringLiteral("LPT1"));
    QCOMPARE(s.gNoteOutMaxRow, 9);
    QCOMPARE(s.gSelectType, 2);
    // tab_FooterColor=12 is a valid number, yet it is replaced because tab_RowDoubleColor=zz
    // cannot be read.
    QCOMPARE(s.gGridFooterColor, 0xE7E2E6); // both grid colours fall back together
    QCOMPARE(s.gGridAltRowColor, 0xE4EFE2);
    // " 0 " is read after trimming, so the toolbar is hidden.
    QVERIFY(!s.toolBarShown);
}

void TestStartup::serverSelectStoresEveryChange()
{
    test::TestAppPath home;
    test::writeIni(QStringLiteral("[LOGON]\nShowLogon=1\nSelectLogon=x\nUserName=old\n[System]\nServerIPAdress=SERVER01\n"));
    // Constructing the dialog already rewrites the settings file.
    TfServerSelect dialog;
    // A choice that is no number is stored as the local computer at once.
    QCOMPARE(readIniItem(QStringLiteral("LOGON"), QStringLiteral("SelectLogon")), QStringLiteral("0"));
    auto *local = dialog.findChild<QRadioButton *>(QStringLiteral("rbOption0"));
    auto *server = dialog.findChild<QRadioButton *>(QStringLiteral("rbOption1"));
    auto *import = dialog.findChild<QRadioButton *>(QStringLiteral("rbOption2"));
    auto *name = dialog.findChild<QLineEdit *>(QStringLiteral("svrName"));
    auto *dontShow = dialog.findChild<QCheckBox *>(QStringLiteral("chkDontShow"));
    QVERIFY(local->isChecked());
    // The import option is offered but not chosen.
    QVERIFY(import->isEnabled() && !import->isChecked());
    QCOMPARE(name->text(), QStringLiteral("SERVER01"));
    QVERIFY(!dontShow->isChecked());
    QVERIFY(!dialog.findChild<QLineEdit *>(QStringLiteral("usr"))->isVisibleTo(&dialog));
    QVERIFY(!dialog.findChild<QLineEdit *>(QStringLiteral("pwd"))->isVisibleTo(&dialog));
    // And the hint that speaks of them.
    for (const char *hint : {"lblHint1", "lblHint2"})
        QVERIFY(!dialog.findChild<QLabel *>(QString::fromLatin1(hint))->isVisibleTo(&dialog));

    // Each change is written at once, before OK: the server option stores 1, the typed address is
    // stored trimmed, and each checkbox click toggles ShowLogon between 0 and 1.
    server->click();
    QCOMPARE(readIniItem(QStringLiteral("LOGON"), QStringLiteral("SelectLogon")), QStringLiteral("1"));
    name->clear();
    QTest::keyClicks(name, QStringLiteral(" 10.1.2.3 "));
    QCOMPARE(readIniItem(QStringLiteral("System"), QStringLiteral("ServerIPAdress")), QStringLiteral("10.1.2.3"));
    dontShow->click();
    QCOMPARE(readIniItem(QStringLiteral("LOGON"), QStringLiteral("ShowLogon")), QStringLiteral("0"));
    dontShow->click();
    QCOMPARE(readIniItem(QStringLiteral("LOGON"), QStringLiteral("ShowLogon")), QStringLiteral("1"));
    QCOMPARE(readIniItem(QStringLiteral("LOGON"), QStringLiteral("UserName")), QStringLiteral("old")); // untouched

    dialog.findChild<QPushButton *>(QStringLiteral("btnOk"))->click();
    // Only leaving by OK lets start-up proceed.
    QVERIFY(dialog.proceed());
}

// Leaving by the exit button or by the close box must both keep start-up from proceeding.
void TestStartup::serverSelectLeftOtherThanByOk()
{
    test::TestAppPath home;
    test::writeIni(QStringLiteral("[LOGON]\nShowLogon=1\n"));
    TfServerSelect byExit;
    byExit.show();
    byExit.findChild<QPushButton *>(QStringLiteral("btnExit"))->click();
    QVERIFY(!byExit.proceed());
    TfServerSelect byCloseBox;
    byCloseBox.show();
    byCloseBox.close();
    QVERIFY(!byCloseBox.proceed());
}

void TestStartup::serverAddressForTheNextStart()
{
    test::TestAppPath home;
    test::writeIni(QStringLiteral("[System]\nServerIPAdress=SERVER01\n"));
    test::ScriptedAnswerer answerer;
    TfrmSelectIPAddress dialog;
    QCOMPARE(dialog.windowTitle(), QStringLiteral("选择服务器地址"));
    auto *edit = dialog.findChild<QLineEdit *>(QStringLiteral("EdtIPAddress"));
    QCOMPARE(edit->text(), QStringLiteral("SERVER01"));
    edit->setText(QStringLiteral(" 192.168.1.9 "));
    dialog.findChild<QPushButton *>(QStringLiteral("btnOk"))->click();
    // OK stores the address trimmed and shows exactly one message box.
    QCOMPARE(readIniItem(QStringLiteral("System"), QStringLiteral("ServerIPAdress")), QStringLiteral("192.168.1.9"));
    QCOMPARE(answerer.texts(), QStringList{QStringLiteral("需要退出系统，重新启动后才能生效！")});
}

void TestStartup::settingsFileMissing()
{
    test::TestAppPath home;
    test::ScriptedAnswerer answers;
    // In a fresh home with no settings file, the check fails and shows two boxes with the same
    // text and caption: the first without an icon, the second with the error icon.
    QVERIFY(!settingsFileFound());
    const QList<test::ScriptedAnswerer::Shown> &shown = answers.shown();
    QCOMPARE(shown.size(), 2);
    for (const test::ScriptedAnswerer::Shown &box : shown) {
        QCOMPARE(box.text(), QStringLiteral("系统配置文件丢失，请重新安装！"));
        QCOMPARE(box.caption(), QStringLiteral("系统配置"));
    }
    QCOMPARE(shown.at(0).request.icon, MessageIcon::None);
    QCOMPARE(shown.at(1).request.icon, MessageIcon::Error);

    // Once the file exists the check passes and shows nothing more, so the count stays at 2.
    test::writeIni(QStringLiteral("[System]\n"));
    QVERIFY(settingsFileFound());
    QCOMPARE(answers.shown().size(), 2);
}

void TestStartup::lookOfTheProgram()
{
    // installApplicationLook acts on the whole application, so the checks below use widgets
    // created after it.
    QVERIFY(installApplicationLook(*qApp));
    QVERIFY(!QApplication::windowIcon().isNull());

    // Qt's own texts read in Chinese.
    QDialogButtonBox buttons(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    QCOMPARE(buttons.button(QDialogButtonBox::Cancel)->text(), QStringLiteral("取消"));

    // A password box shows one "*" for each character.
    QLineEdit password;
    password.setEchoMode(QLineEdit::Password);
    password.setText(QStringLiteral("741"));
    QCOMPARE(password.displayText(), QStringLiteral("***"));

    // A read-only box is filled with the window's colour, an editable one with the base colour.
    auto inside = [](QLineEdit &edit) {
        edit.resize(120, 24);
        // Pixel (60, 12) is the centre of the 120 by 24 box, away from its frame.
        return QColor(edit.grab().toImage().pixel(60, 12));
    };
    QLineEdit editable;
    QLineEdit readOnly;
    readOnly.setReadOnly(true);
    QCOMPARE(inside(editable), editable.palette().color(QPalette::Base));
    QCOMPARE(inside(readOnly), readOnly.palette().color(QPalette::Window));

    // A file dialog's list names kinds in Chinese and gives sizes and dates of change in the
    // program's forms, not in those of the operating system's locale ("4.88 KiB", "15 Dec").
    QTemporaryDir folder;
    QVERIFY(QDir(folder.path()).mkdir(QStringLiteral("sub")));
    QFile file(folder.filePath(QStringLiteral("a.bak")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(QByteArray(5000, 'x'));
    file.close();
    QFileDialog dialog;
    // Qt's own dialog rather than the platform's, so that its tree view and model can be read.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setViewMode(QFileDialog::Detail);
    dialog.setDirectory(folder.path());
    dialog.show();
    auto *view = dialog.findChild<QTreeView *>(QStringLiteral("treeView"));
    QVERIFY(view);
    // Returns columns 1 to 3 of the row with the given name: size, kind and date of change, in
    // that order.
    const auto rowTexts = [view](const QString &name) {
        QStringList texts;
        const QAbstractItemModel *model = view->model();
        for (int row = 0; row < model->rowCount(view->rootIndex()); ++row) {
            if (model->index(row, 0, view->rootIndex()).data().toString() != name)
                continue;
            for (int column = 1; column < 4; ++column)
                texts << model->index(row, column, view->rootIndex()).data().toString();
        }
        return texts;
    };
    // The list is read by a thread of Qt's; this waits for it, it measures nothing.
    QTRY_COMPARE_WITH_TIMEOUT(rowTexts(QStringLiteral("sub")).value(1), QStringLiteral("文件夹"), kLeewayMs);
    // 5000 bytes / 1024 = 4.88 kilobytes, written with the unit KB.
    QTRY_COMPARE_WITH_TIMEOUT(rowTexts(QStringLiteral("a.bak")).value(0), QStringLiteral("4.88 KB"), kLeewayMs);
    // The date of change must use the form yyyy-MM-dd hh:mm.
    QCOMPARE(rowTexts(QStringLiteral("a.bak")).value(2),
             QFileInfo(file).lastModified().toString(QStringLiteral("yyyy-MM-dd hh:mm")));
    // A folder shows no size.
    QCOMPARE(rowTexts(QStringLiteral("sub")).value(0), QString());
}

QWN_TEST_MAIN(TestStartup)
#include "tst_startup.moc"
