/*
 * Tests the drug dictionary window: the purge of drugs nothing refers to, the Excel export, the
 * popups of the two lists, the page header of the print preview and the pinyin batch button. Each
 * test builds a MaintenanceWindow, which seeds a fresh account set with six drugs and two users,
 * installs a credential check over the user table and fills the WindowContext the window is built
 * from. The test then opens the window, clicks buttons by object name and queues answers on the
 * ScriptedAnswerer before the click that raises the questions. It checks the last message shown,
 * the backup count and the rows left in DrugInfo.
 */
#include "common/CredentialCheck.h"
#include "common/WorkstationSettings.h"
#include "common/login/LoginState.h"
#include "common/widgets/WindowModes.h"
#include "data/ClientDataSet.h"
#include "data/SocketConnection.h"
#include "masterdata/DrugPartTab.h"
#include "masterdata/TfrmDrugInfo.h"
#include "platform/grid/DataGrid.h"
#include "platform/grid/GridPrinter.h"
#include "platform/sheet/SheetReader.h"
#include "tests/support/AccountSetFixture.h"
#include "tests/support/ScriptedAnswerer.h"
#include "tests/support/TestFiles.h"
#include "tests/support/TestUsers.h"
#include "tests/support/widgets/Controls.h"
#include "tests/support/widgets/CredentialsAnswerer.h"
#include "tests/support/widgets/ModalDriver.h"
#include "tests/support/GuardedTest.h"
#include "tests/support/Leeway.h"

#include <QAction>
#include <QFileDialog>
#include <QLineEdit>
#include <QMdiArea>
#include <QMenu>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

using qwn::test::child;
using qwn::test::click;

using namespace qwn;
using qwn::test::kLeewayMs;

namespace {

// Provider name that the fixture and the tests pass to every statement they run.
const QString kProvider = QStringLiteral("UserQry");

// The dictionary window over one drug of each kind the purge must keep (a stock-in line, a batch,
// a split unit, a sale line, an approval record) and one that nothing names, with a shop man
// (ID 10) and a cashier (ID 11), both with the password "pw". The window's user is an
// administrator unless a test says otherwise.
struct MaintenanceWindow
{
    // The ini text is written before anything else in the body; the batch-code rows depend on it
    // to supply a workstation code.
    explicit MaintenanceWindow(const QString &ini = QString())
    {
        test::writeIni(ini);
        // The drugs differ only by name and all get PY_Code 'X'. They get Drug_IDs in this order,
        // which drugs() and kAllDrugs rely on.
        SocketConnection &c = set.connection();
        for (const char *name : {"入库", "批次", "拆零", "销售", "审批", "无用"})
            c.execute(kProvider, QStringLiteral("insert into DrugInfo (DrugName, PY_Code, DrugSpec, Manufacturer, isChecked) values "
                                                "('%1', 'X', '10g', '厂甲', '1')")
                                     .arg(QString::fromUtf8(name)));
        // Each statement ties one drug to one table. The approval record matches by name, spec and
        // manufacturer rather than by Drug_ID, so the purge has to check it that way too.
        for (const char *sql :
             {"insert into StockInfo (Stock_ID, Drug_ID) select 1, Drug_ID from DrugInfo where DrugName = '入库'",
              "insert into Stock (Stock_ID, Drug_ID) select 2, Drug_ID from DrugInfo where DrugName = '批次'",
              "insert into DrugPart (Drug_ID, PartName) select Drug_ID, '片' from DrugInfo where DrugName = '拆零'",
              "insert into SaleDetail (Drug_ID) select Drug_ID from DrugInfo where DrugName = '销售'",
              "insert into DrugCheck (DrugName, DrugSpec, Manufacturer) values ('审批', '10g', '厂甲')"})
            c.execute(kProvider, QString::fromUtf8(sql));
        // The purge rows show that user 10 passes the administrator check and user 11 fails it;
        // the two differ only in this flag.
        test::addUser(c, QStringLiteral("10"), QStringLiteral("店长"), QStringLiteral("pw"), true, {});
        test::addUser(c, QStringLiteral("11"), QStringLiteral("收银员"), QStringLiteral("pw"), false, {});
        // Credentials are checked against the user table through this connection; the destructor
        // resets the check so it does not outlive the connection.
        setCredentialCheck(userInfoCredentialCheck(c));
        login = set.login();
        // Every test starts as an administrator with a rights string made only of 'Y'; the tests
        // that need a non-administrator change FIsAdmin before opening the window.
        login.FIsAdmin = true;
        login.FUserMenuRights = QString(74, QLatin1Char('Y'));
        // The context points into this fixture, so the fixture must outlive the window built from
        // it.
        context.mdiArea = &area;
        context.owner = &area;
        context.login = &login;
        context.connection = &c;
        context.modes = &modes;
        context.settings = &settings;
        // Counts backup requests instead of running a backup; the "backup first" row expects
        // exactly one.
        context.backup = [this] { ++backups; };
    }
    // The window is deleted here, before the members it points to through the context are
    // destroyed.
    ~MaintenanceWindow()
    {
        delete window;
        setCredentialCheck({});
    }

    // Tests change the login or the tables first and call this afterwards. Only one window per
    // fixture is expected.
    TfrmDrugInfo *open()
    {
        window = new TfrmDrugInfo(context);
        window->resize(1280, 800);
        window->show();
        return window;
    }
    // Reads the stored names in Drug_ID order, trimmed, so the result compares directly with
    // kAllDrugs.
    QStringList drugs()
    {
        const ResultSet rows = set.connection().query(kProvider, QStringLiteral("select DrugName from DrugInfo order by Drug_ID"));
        QStringList names;
        for (int r = 0; r < rows.rowCount(); ++r)
            names << rows.value(r, 0).toString().trimmed();
        return names;
    }

    // As the first member it is constructed before the window's context exists and destroyed after
    // everything else.
    test::ScriptedAnswerer messages;
    test::AccountSetFixture set;
    LoginState login;
    QMdiArea area;
    WindowModes modes;
    WorkstationSettings settings;
    WindowContext context;
    TfrmDrugInfo *window = nullptr;
    int backups = 0;
};

// Same order as the inserts; the purge should remove only the last entry.
const QStringList kAllDrugs{QStringLiteral("入库"), QStringLiteral("批次"), QStringLiteral("拆零"),
                            QStringLiteral("销售"), QStringLiteral("审批"), QStringLiteral("无用")};

} // namespace

class TestDictionaryMaintenance : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // The purge's questions and credentials: each refusal shows its message and deletes nothing;
    // only the drug nothing names goes, and the list is not reloaded.
    void purge_data()
    {
        QTest::addColumn<bool>("administrator");
        QTest::addColumn<QList<int>>("answers"); // the backup question, then the warning
        QTest::addColumn<QString>("user");       // "" when the credentials dialog is not reached
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("message");    // the last message shown
        QTest::addColumn<int>("backups");
        QTest::addColumn<bool>("purged");
        const QString warning = QStringLiteral("删除与库存中药品无关联的药品记录,建议待所有药品已入库(并必须保留完整的采购记录),"
                                               "认为药品字典中无用的记录太多,可以考虑处理,平常不可以随意处理!确实要处理?");
        // A non-administrator is refused before any question, so no answers are queued and no
        // backup runs.
        QTest::newRow("no administrator") << false << QList<int>() << QString() << QString()
                                          << QStringLiteral("对不起!,只有高级管理员才能操作,你无权对字典处理操作!") << 0 << false;
        // Yes to the backup question asks the context for one backup and stops the purge; the
        // question stays the last message.
        QTest::newRow("backup first") << true << QList<int>{MsgYes} << QString() << QString()
                                      << QStringLiteral("提醒:先进行数据备份,已备份或不需要备份请按<否>?") << 1 << false;
        QTest::newRow("cancelled") << true << QList<int>{MsgCancel} << QString() << QString()
                                   << QStringLiteral("提醒:先进行数据备份,已备份或不需要备份请按<否>?") << 0 << false;
        // No to the backup question goes on to the warning; No there stops without asking for
        // credentials.
        QTest::newRow("warning answered no") << true << QList<int>{MsgNo, MsgNo} << QString() << QString() << warning << 0 << false;
        // Both questions pass, so the credentials dialog decides. User 11 exists and has the right
        // password but lacks the administrator flag.
        QTest::newRow("cashier") << true << QList<int>{MsgNo, MsgYes} << QStringLiteral("11") << QStringLiteral("pw")
                                 << QStringLiteral("此用户不是高级管理员不能进行此操作！") << 0 << false;
        QTest::newRow("wrong password") << true << QList<int>{MsgNo, MsgYes} << QStringLiteral("10") << QStringLiteral("px")
                                        << QStringLiteral("密码不正确！") << 0 << false;
        // The dialog expects a user ID; a user name matches no user.
        QTest::newRow("user name is no user ID") << true << QList<int>{MsgNo, MsgYes} << QStringLiteral("店长")
                                                 << QStringLiteral("pw") << QStringLiteral("此用户不存在！") << 0 << false;
        // The ID and the password are padded with blanks and still accepted, so both are trimmed
        // before the check.
        QTest::newRow("shop man") << true << QList<int>{MsgNo, MsgYes} << QStringLiteral(" 10 ") << QStringLiteral(" pw ")
                                  << QStringLiteral("数据处理完毕!") << 0 << true;
    }
    void purge()
    {
        QFETCH(bool, administrator);
        QFETCH(QList<int>, answers);
        QFETCH(QString, user);
        QFETCH(QString, password);
        QFETCH(QString, message);
        QFETCH(int, backups);
        QFETCH(bool, purged);
        MaintenanceWindow w;
        w.login.FIsAdmin = administrator;
        TfrmDrugInfo *window = w.open();
        // Loads the list; the record count check at the end shows that the purge does not reload
        // it.
        click(window, "BitBtn2");
        // Answers are queued before the click, because the modal questions are taken from the
        // queue in the order they appear.
        for (int answer : answers)
            w.messages.answer(answer);
        QString caption;
        // Only rows that reach the credentials dialog queue an answer for it; the caption is
        // captured so the dialog's title can be checked.
        if (!user.isEmpty())
            test::answerNextCredentials(user, password, true, [&](QWidget *dialog) { caption = dialog->windowTitle(); });
        // The purge runs from this button.
        click(window, "btnPrint");
        QCOMPARE(w.messages.last().text(), message);
        QCOMPARE(w.backups, backups);
        if (!user.isEmpty())
            QCOMPARE(caption, QStringLiteral("请输入并验证（处理字典）"));
        // Only "无用" has no stock-in line, batch, split unit, sale line or approval record, so it
        // is the only name that can disappear.
        QStringList left = kAllDrugs;
        if (purged)
            left.removeLast();
        QCOMPARE(w.drugs(), left);
        // Still six rows even after a successful purge: the list keeps its old contents.
        QCOMPARE(window->list()->recordCount(), kAllDrugs.size());
        // Every queued answer was used, so no row asked fewer questions than it scripted.
        QCOMPARE(w.messages.pendingAnswers(), 0);
    }

    // A delete the server refuses says so and leaves every drug.
    void purgeFailing()
    {
        MaintenanceWindow w;
        TfrmDrugInfo *window = w.open();
        // The table is dropped after the window has opened, so only the purge's own statements
        // meet the missing table.
        w.set.connection().execute(kProvider, QStringLiteral("drop table SaleDetail"));
        // No to the backup question, then Yes to the warning, then valid credentials: the server
        // error is the only thing left that can stop the purge.
        w.messages.answer(MsgNo);
        w.messages.answer(MsgYes);
        test::answerNextCredentials(QStringLiteral("10"), QStringLiteral("pw"));
        click(window, "btnPrint");
        QCOMPARE(w.messages.last().text(), QStringLiteral("数据处理出错!"));
        QCOMPARE(w.drugs(), kAllDrugs);
    }

    // 输出Excel saves every row of the list as a workbook and leaves nothing selected, also when
    // the dialog is cancelled; only an administrator may.
    void exportList_data()
    {
        QTest::addColumn<bool>("administrator");
        QTest::addColumn<bool>("confirmed");
        QTest::newRow("saved") << true << true;
        QTest::newRow("cancelled") << true << false;
        QTest::newRow("no administrator") << false << true;
    }
    void exportList()
    {
        QFETCH(bool, administrator);
        QFETCH(bool, confirmed);
        MaintenanceWindow w;
        w.login.FIsAdmin = administrator;
        TfrmDrugInfo *window = w.open();
        click(window, "BitBtn2");
        // A row is made current first, so the check after the click shows that the export leaves
        // nothing selected even when the dialog is cancelled.
        window->grid()->setCurrentRow(1);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("drugs"));
        QString suggested;
        QStringList filters;
        if (administrator) {
            // Queues either a chosen path or an empty one, which cancels. It captures the
            // suggested file name and the filters the dialog offers.
            test::answerNextFileDialog(confirmed ? path : QString(), [&](QFileDialog *dialog) {
                suggested = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"))->text();
                filters = dialog->nameFilters();
            });
        }
        click(window, "Button6");
        QVERIFY(window->grid()->selectedRows().isEmpty());
        // A non-administrator gets the message before any dialog, which is why no dialog answer
        // was queued for that row.
        if (!administrator) {
            QCOMPARE(w.messages.last().text(), QStringLiteral("对不起！权限不够，不能执行本操作"));
            return;
        }
        QCOMPARE(suggested, QStringLiteral("药品资料"));
        QCOMPARE(filters.size(), 1);
        QVERIFY(filters.constFirst().contains(QStringLiteral("*.xlsx")));
        // The path was chosen without an extension; the file appears as .xlsx only when the dialog
        // was confirmed.
        QCOMPARE(QFile::exists(path + QStringLiteral(".xlsx")), confirmed);
        if (!confirmed)
            return;
        const QList<QStringList> sheet = SheetReader::read(path + QStringLiteral(".xlsx"));
        // One title row plus one row per drug, with the titles equal to the grid's visible column
        // titles.
        QCOMPARE(sheet.size(), 1 + kAllDrugs.size());
        QCOMPARE(sheet.at(0), window->grid()->visibleTitles());
        QStringList names;
        // The name column is found by its title, so the check does not depend on column order.
        const int name = sheet.at(0).indexOf(QStringLiteral("通用名"));
        for (int row = 1; row < sheet.size(); ++row)
            names << sheet.at(row).at(name);
        QCOMPARE(names, kAllDrugs);
    }

    // The drug list and the unit list offer the same popup, print with the dictionary's page header
    // and follow the module's rights.
    void listPopups_data()
    {
        QTest::addColumn<QString>("granted"); // print_it, exp_it
        QTest::addColumn<bool>("print");
        QTest::addColumn<bool>("exp");
        QTest::newRow("all rights") << QString() << true << true;
        QTest::newRow("no print, no export") << QStringLiteral("0, 0") << false << false;
    }
    void listPopups()
    {
        QFETCH(QString, granted);
        QFETCH(bool, print);
        QFETCH(bool, exp);
        MaintenanceWindow w;
        // With no UserOperation row for the module the window grants everything. Otherwise the "0,
        // 0" text fills both print_it and exp_it through the single %2 placeholder.
        if (!granted.isEmpty())
            w.set.connection().execute(kProvider, QStringLiteral("insert into UserOperation (UserID, Menu_Item, Add_it, delete_it, "
                                                                 "config_it, print_it, exp_it, content) values ('%1', '药品字典管理', 1, 1, 1, %2, '')")
                                                      .arg(w.login.FUserID, granted));
        TfrmDrugInfo *window = w.open();
        // The export button is hidden exactly when the export right is missing.
        QCOMPARE(child<QPushButton>(window, "Button6")->isHidden(), !exp);
        for (DataGrid *grid : {window->grid(), window->partTab()->unitGrid()}) {
            QStringList items;
            for (QAction *action : grid->popupMenu()->actions())
                items << action->text();
            QCOMPARE(items, (QStringList{QStringLiteral("选择全部(&S)"), QStringLiteral("预览(&V)"),
                                         QStringLiteral("另存为(S&Ave selection as ...)")}));
            QCOMPARE(grid->previewAction()->isEnabled(), print);
            QCOMPARE(grid->saveAction()->isEnabled(), exp);
            // Both grids share the drug list's printer, so the unit list prints with the
            // dictionary's page header.
            QCOMPARE(grid->printer(), window->grid()->printer());
        }
    }

    // Renders the loaded list to PDF with the grid's printer and reads the text back with the
    // pdftotext tool named by PDFTOTEXT. The -layout option keeps the header on one line, and the
    // wait is bounded by kLeewayMs. The header must carry the page number 1.
    void previewCarriesThePageHeader()
    {
        MaintenanceWindow w;
        TfrmDrugInfo *window = w.open();
        click(window, "BitBtn2");
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("list.pdf"));
        QVERIFY(window->grid()->printer()->savePdf(window->grid(), path));
        QProcess pdftotext;
        pdftotext.start(QStringLiteral(PDFTOTEXT), {QStringLiteral("-layout"), path, QStringLiteral("-")});
        QVERIFY(pdftotext.waitForFinished(kLeewayMs));
        const QString text = QString::fromUtf8(pdftotext.readAllStandardOutput());
        QVERIFY2(text.contains(QStringLiteral("药品资料(页:1)")), qPrintable(text));
    }

    // The batch button shows exactly while the box holds the code (blanks around ignored, case
    // not); the code is a workstation setting.
    void batchButtonFollowsTheCode_data()
    {
        QTest::addColumn<QString>("ini");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("shown");
        // With no ini entry the default code applies; matching is exact except for surrounding
        // blanks.
        QTest::newRow("the code") << QString() << QStringLiteral("plivex") << true;
        QTest::newRow("blanks around") << QString() << QStringLiteral("  plivex ") << true;
        QTest::newRow("other case") << QString() << QStringLiteral("PLIVEX") << false;
        QTest::newRow("part of it") << QString() << QStringLiteral("plive") << false;
        // A PinyinBatchCode in the [System] section replaces the default, so the default no longer
        // shows the button.
        QTest::newRow("a code of the workstation") << QStringLiteral("[System]\nPinyinBatchCode=abc9\n") << QStringLiteral("abc9") << true;
        QTest::newRow("the default replaced") << QStringLiteral("[System]\nPinyinBatchCode=abc9\n") << QStringLiteral("plivex") << false;
    }
    void batchButtonFollowsTheCode()
    {
        QFETCH(QString, ini);
        QFETCH(QString, typed);
        QFETCH(bool, shown);
        MaintenanceWindow w(ini);
        TfrmDrugInfo *window = w.open();
        // The button starts hidden and hides again once the box is cleared.
        QVERIFY(child<QPushButton>(window, "Button1")->isHidden());
        child<QLineEdit>(window, "Edit1")->setText(typed);
        QCOMPARE(!child<QPushButton>(window, "Button1")->isHidden(), shown);
        child<QLineEdit>(window, "Edit1")->clear();
        QVERIFY(child<QPushButton>(window, "Button1")->isHidden());
    }

    // Started on the list's third row, the batch leaves the two rows above as they were.
    void batchFromTheCurrentRow()
    {
        MaintenanceWindow w;
        TfrmDrugInfo *window = w.open();
        // Renamed before the list is loaded, so the first row now has a name with a blank in it.
        w.set.connection().execute(kProvider, QStringLiteral("update DrugInfo set DrugName = '维生素 C片' where DrugName = '入库'"));
        click(window, "BitBtn2");
        // Rows 0 and 1 are left out of the batch.
        window->grid()->setCurrentRow(2);
        child<QLineEdit>(window, "Edit1")->setText(QStringLiteral("plivex"));
        click(window, "Button1");
        QCOMPARE(w.messages.last().text(), QStringLiteral("拼音自动生成完成！"));
        const ResultSet rows = w.set.connection().query(kProvider, QStringLiteral("select PY_Code from DrugInfo order by Drug_ID"));
        QStringList codes;
        for (int r = 0; r < rows.rowCount(); ++r)
            codes << rows.value(r, 0).toString();
        // Rows 0 and 1 keep 'X'. From row 2 on each code is the upper-case first letter of each
        // character's pinyin: 拆零 gives CL, 销售 XS, 审批 SP and 无用 WY.
        QCOMPARE(codes, (QStringList{QStringLiteral("X"), QStringLiteral("X"), QStringLiteral("CL"), QStringLiteral("XS"),
                                     QStringLiteral("SP"), QStringLiteral("WY")}));
        // After the batch the progress bar is back at 0 and the current row is the last one, index
        // 5.
        QCOMPARE(child<QProgressBar>(window, "ProgressBar1")->value(), 0);
        QCOMPARE(window->grid()->currentRow(), 5);
    }
};

QWN_TEST_MAIN(TestDictionaryMaintenance)
#include "tst_dictionarymaintenance.moc"
