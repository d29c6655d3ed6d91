/*
 * Drives the purchase-record window offscreen against a small seeded shop of four stock lines, and
 * checks its layout, rights, filters, deletion, correction, make-up, reconciliation and prints.
 * init builds a fresh shop and answerer for each test, and openWindow hands the window pointers to
 * that shop's connection and login and to this object's settings. Message boxes go through the
 * scripted answerer, so a test queues MsgOk, MsgCancel or MsgYes before the call that asks, then
 * reads the recorded texts. Prints are caught through the window's showReport hook, or written to
 * PDF and read back in drawing order.
 */
#include "common/WorkstationSettings.h"
#include "common/widgets/WindowContext.h"
#include "data/ClientDataSet.h"
#include "platform/grid/DataGrid.h"
#include "platform/grid/GridPrinter.h"
#include "platform/report/Report.h"
#include "purchasing/TfrmStockNote.h"
#include "purchasing/Tfusetryit.h"
#include "tests/purchasing/PurchaseRecordShop.h"
#include "tests/report/ReportTestSupport.h"
#include "tests/support/QueryRows.h"
#include "tests/support/ScriptedAnswerer.h"
#include "tests/support/TestFiles.h"
#include "tests/support/TestUsers.h"
#include "tests/support/widgets/Controls.h"
#include "tests/support/widgets/ModalDriver.h"
#include "tests/support/widgets/WindowSnapshot.h"
#include "tests/support/GuardedTest.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QStackedWidget>
#include <QTest>

using namespace qwn;
using namespace Qt::StringLiterals;
using namespace qwn::test;

// The purchase-record window offscreen on the small shop of the record tests.
class TestStockNoteWindow : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Runs before every test, so each test starts from the same four lines and an empty message
    // record.
    void init();
    void cleanup();
    void controlsAndPopup();
    void rightsOfAUserWhoIsNoAdministrator();
    void moduleRightsLockTheirControls_data();
    void moduleRightsLockTheirControls();
    void listTriggers();
    void operatorBoxFiltersByTheUsersKey();
    void freeConditionIsOneExpression();
    void deletionAsksThenRefreshes();
    void deletionOfASoldBatchIsRefused();
    void correctionPanel();
    void correctionRefusesANegativeQuantity();
    void makeUpThroughTheInputBox();
    void reconciliationPassword_data();
    void reconciliationPassword();
    void prints_data();
    void prints();
    void longCodesPrintWhole_data();
    void longCodesPrintWhole();
    void acceptanceRecordNamesEachAcceptor();

private:
    // Builds a shown 1280 by 800 window bound to the current shop; the window must be gone before
    // cleanup resets the shop it points into.
    std::unique_ptr<TfrmStockNote> openWindow();
    // Moves both the list's cursor and the grid's current row to the line with this Stock_ID,
    // since the window's actions work on the selected line.
    void selectRow(TfrmStockNote &window, int stockId);

    // Seeded data and connection, recreated by init for each test.
    std::unique_ptr<PurchaseRecordShop> m_shop;
    // Answers message boxes from queued replies and records each one shown, with its caption and
    // text.
    std::unique_ptr<ScriptedAnswerer> m_messages;
    // Workstation settings passed to every window by address, so it must outlive each window a
    // test opens.
    WorkstationSettings m_settings;
};

void TestStockNoteWindow::init()
{
    m_shop = std::make_unique<PurchaseRecordShop>();
    m_messages = std::make_unique<ScriptedAnswerer>();
    auto &s = *m_shop;
    const QDate today = QDate::currentDate();
    s.addLine(1, QStringLiteral("CR20261213090000A1"), s.amoxicillin, s.kangda, 10, 5);
    s.addLine(2, QStringLiteral("CT20261213091000A1"), s.amoxicillin, s.kangda, -2, 5);
    // Supplier 0 marks a line with no supplier, which the correction panel leaves editable.
    s.addLine(3, QStringLiteral("QR20261213092000A1"), s.banlangen, 0, 4, 3, QStringLiteral("仓库二"));
    s.addLine(4, QStringLiteral("CR20261201090000A1"), s.banlangen, s.huabei, 6, 2, QStringLiteral("药房"), today.addDays(-10));
    s.set().login().gCompanyName = QStringLiteral("康乐药房");
    // Creates the Reports folder under the set's home so the print tests have a place to copy
    // their templates into.
    QDir().mkpath(s.set().home().path() + QStringLiteral("Reports"));
}

void TestStockNoteWindow::cleanup()
{
    m_messages.reset();
    m_shop.reset();
}

std::unique_ptr<TfrmStockNote> TestStockNoteWindow::openWindow()
{
    // The context holds plain pointers, so the window depends on the shop and on m_settings
    // staying alive.
    WindowContext context;
    context.connection = &m_shop->connection();
    context.login = &m_shop->set().login();
    context.settings = &m_settings;
    auto window = std::make_unique<TfrmStockNote>(context);
    window->resize(1280, 800);
    window->show();
    return window;
}

void TestStockNoteWindow::selectRow(TfrmStockNote &window, int stockId)
{
    QVERIFY(window.list()->locate(QStringLiteral("Stock_ID"), stockId));
    // recNo counts from 1, while grid rows count from 0.
    child<DataGrid>(&window, "DBGrid1")->setCurrentRow(window.list()->recNo() - 1);
}

void TestStockNoteWindow::controlsAndPopup()
{
    auto window = openWindow();
    // The window's controls and the grid's popup tree are compared as a single text against the
    // stored golden file, so any change to a caption, name or order of actions fails here.
    QString snapshot = windowSnapshot(window.get());
    QStringList popup;
    for (const QAction *action : child<DataGrid>(window.get(), "DBGrid1")->popupMenu()->actions())
        appendActionTree(action, 0, popup);
    snapshot += QStringLiteral("\npopup:\n") + popup.join(QLatin1Char('\n')) + QLatin1Char('\n');
    compareWithGolden(snapshot, QStringLiteral("tests/purchasing/golden/stocknote.txt"));
    // Yesterday and today from the server date; the list opened with today's lines.
    QCOMPARE(child<QDateEdit>(window.get(), "DtpStartTime")->date(), QDate::currentDate().addDays(-1));
    QCOMPARE(window->list()->recordCount(), 3);
    // It fits a main window of 1024 by 768, maximised in the area of its children.
    QVERIFY2(window->minimumSizeHint().width() <= 1000, qPrintable(QString::number(window->minimumSizeHint().width())));
}

void TestStockNoteWindow::rightsOfAUserWhoIsNoAdministrator()
{
    // A user who is not an administrator, added here with no extra details.
    addUser(m_shop->connection(), QStringLiteral("201"), QStringLiteral("采购员"), QStringLiteral("1"), false, {});
    // Grants add, delete and config but withholds print and export, and lists 含税金额 as withheld
    // content.
    m_shop->run(QStringLiteral("insert into UserOperation (UserID,Menu_Item,Add_it,Delete_it,config_it,print_it,exp_it,content) "
                               "values ('201','药品采购记录',1,1,1,0,0,'含税金额;')"));
    LoginState &login = m_shop->set().login();
    login.FUserID = QStringLiteral("201");
    login.FIsAdmin = false;
    auto window = openWindow();
    // The delete button is hidden outright for this user instead of being disabled.
    QVERIFY(child<QPushButton>(window.get(), "btnDel")->isHidden());
    for (const char *name : {"btnPrint", "btnPrintSum", "btnPrintYs", "btnExport"})
        QVERIFY2(!child<QPushButton>(window.get(), name)->isEnabled(), name);
    auto *grid = child<DataGrid>(window.get(), "DBGrid1");
    // Withheld names hide every column whose title they hold: 含税金额 takes 金额 with it.
    const QList<GridColumn> columns = grid->columns();
    // The test goes by substring: a column is hidden exactly when its title appears inside the
    // withheld text, so a title like 金额 is hidden along with 含税金额.
    for (int k = 0; k < columns.size(); ++k)
        QCOMPARE(grid->isColumnHidden(k), QStringLiteral("含税金额;").contains(columns.at(k).title));
    // With export withheld, the grid's own Save As action is disabled too.
    QVERIFY(!grid->saveAction()->isEnabled());
    // Changes and the export need an administrator whatever the module rights say.
    window->deleteRecord();
    window->startCorrection();
    window->makeUp(false);
    window->exportList();
    // Four calls give four messages in call order; the three change actions share one text and
    // export has its own.
    QCOMPARE(m_messages->texts(), QStringList({u"你无权操作!"_s, u"你无权操作!"_s, u"你无权操作!"_s, u"对不起！权限不够，不能执行本操作"_s}));
    QCOMPARE(m_messages->shown().first().caption(), QString());
    // None of the refused actions changed the table, which still holds all four lines.
    QCOMPARE(m_shop->scalar(QStringLiteral("select count(*) from StockInfo")), 4.0);
}

// An administrator's module rights, one withheld at a time: each locks its own buttons and popup
// items and no other right's.
void TestStockNoteWindow::moduleRightsLockTheirControls_data()
{
    QTest::addColumn<QString>("withheld");
    // The "none" row matches no right, so it is the baseline where every control is enabled.
    for (const char *right : {"none", "DELETE", "CONFIG", "PRINT", "EXP"})
        QTest::newRow(right) << QString::fromLatin1(right);
}

void TestStockNoteWindow::moduleRightsLockTheirControls()
{
    QFETCH(QString, withheld);
    addUser(m_shop->connection(), QStringLiteral("202"), QStringLiteral("店长"), QStringLiteral("1"), true, {});
    // Puts 0 in the withheld right's column and 1 everywhere else.
    const auto flag = [&withheld](const char *right) { return withheld == QLatin1String(right) ? 0 : 1; };
    m_shop->run(QStringLiteral("insert into UserOperation (UserID,Menu_Item,Add_it,Delete_it,config_it,print_it,exp_it,content) "
                               "values ('202','药品采购记录',1,%1,%2,%3,%4,'')")
                    .arg(flag("DELETE"))
                    .arg(flag("CONFIG"))
                    .arg(flag("PRINT"))
                    .arg(flag("EXP")));
    LoginState &login = m_shop->set().login();
    login.FUserID = QStringLiteral("202");
    login.FIsAdmin = true;
    auto window = openWindow();
    auto *grid = child<DataGrid>(window.get(), "DBGrid1");
    QVERIFY(!child<QPushButton>(window.get(), "btnDel")->isHidden());
    const auto button = [&window](const char *name) { return child<QPushButton>(window.get(), name)->isEnabled(); };
    const auto item = [&window](const char *name) { return child<QAction>(window.get(), name)->isEnabled(); };
    // Each control's enabled state is read once, right after the window opens, and paired with the
    // right that ought to govern it.
    const struct
    {
        const char *right;
        const char *control;
        bool enabled;
    } controls[] = {
        {"DELETE", "btnDel", button("btnDel")},
        {"DELETE", "N5 删除", item("N5")},
        {"CONFIG", "N1 更正", item("N1")},
        {"CONFIG", "N2 采购退补", child<QMenu>(window.get(), "N2")->menuAction()->isEnabled()},
        {"PRINT", "btnPrint", button("btnPrint")},
        {"PRINT", "btnPrintSum", button("btnPrintSum")},
        {"PRINT", "btnPrintYs", button("btnPrintYs")},
        {"PRINT", "预览", grid->previewAction()->isEnabled()},
        {"EXP", "btnExport", button("btnExport")},
        {"EXP", "另存为", grid->saveAction()->isEnabled()},
    };
    // Passes only if each control is disabled for its own right and enabled for every other row.
    for (const auto &c : controls)
        QVERIFY2(c.enabled == (withheld != QLatin1String(c.right)), c.control);
}

void TestStockNoteWindow::listTriggers()
{
    auto window = openWindow();
    auto *kind = child<QComboBox>(window.get(), "cbSele");
    kind->setCurrentIndex(2);
    QCOMPARE(window->list()->recordCount(), 1);
    QVERIFY(window->listSql().text().endsWith(QStringLiteral(" and InStock_ID like 'CT%'")));
    // Clicking Edit4 switches the kind box to index 4 and runs the list again.
    QTest::mouseClick(child<QLineEdit>(window.get(), "Edit4"), Qt::LeftButton);
    QCOMPARE(kind->currentIndex(), 4);
    QCOMPARE(window->list()->recordCount(), 1);
    kind->setCurrentIndex(0);
    QTest::keyClicks(child<QLineEdit>(window.get(), "EdtPY_Code"), QStringLiteral("b"));
    QCOMPARE(window->list()->recordCount(), 1);
    QCOMPARE(window->list()->fieldByName(QStringLiteral("Stock_ID")).asInteger(), 3);
    child<QLineEdit>(window.get(), "EdtPY_Code")->clear();
    child<QDateEdit>(window.get(), "DtpStartTime")->setDate(QDate::currentDate().addDays(-30));
    auto *name = child<QLineEdit>(window.get(), "EdtDrugName");
    name->setText(QStringLiteral("板蓝根"));
    QTest::keyClick(name, Qt::Key_Return);
    QCOMPARE(window->list()->recordCount(), 2);
    // A supplier name that no supplier has is emptied when the box is left.
    auto *supplier = child<QLineEdit>(window.get(), "CmbSupperly");
    supplier->setText(QStringLiteral("无此公司"));
    // The check runs on leaving the box, so a focus-out event is sent directly instead of moving
    // focus.
    QFocusEvent leave(QEvent::FocusOut);
    QApplication::sendEvent(supplier, &leave);
    QCOMPARE(supplier->text(), QString());
}

// The operator box names users; the list keeps the lines entered under the chosen user's key.
void TestStockNoteWindow::operatorBoxFiltersByTheUsersKey()
{
    m_shop->run(QStringLiteral("insert into UserInfo (UserID, UserName) values ('802', '李四')"));
    m_shop->run(QStringLiteral("update StockInfo set Oper_ID='802' where Stock_ID=3"));
    auto window = openWindow();
    child<QComboBox>(window.get(), "cmbOperMan")->setCurrentText(QStringLiteral("李四"));
    window->search();
    QCOMPARE(window->list()->recordCount(), 1);
    QCOMPARE(window->list()->fieldByName(QStringLiteral("Stock_ID")).asInteger(), 3);
}

// 高  级 joins as one expression: its alternatives stay within the dates; a statement in it is
// refused by name and the list stays as it was.
void TestStockNoteWindow::freeConditionIsOneExpression()
{
    auto window = openWindow();
    auto *free = child<QLineEdit>(window.get(), "edtSQL");
    free->setText(QStringLiteral("InStockTotal<0 or DrugName like '板%'"));
    window->search();
    QCOMPARE(queryRows(m_shop->connection(), QStringLiteral("select Stock_ID from (") + window->listSql().text()
                                                   + QStringLiteral(") x order by Stock_ID")),
             (QStringList{u"2"_s, u"3"_s}));
    // The text closes the wrapping parenthesis early; it is refused with a message that quotes it,
    // before any query runs.
    const QString typed = QStringLiteral("1=1) or (1=1");
    free->setText(typed);
    window->search();
    QCOMPARE(m_messages->texts(), QStringList{u"条件“1=1) or (1=1”不能执行：右括号“)”多于左括号。"_s});
    // The refused search leaves the earlier list and its SQL as they were.
    QCOMPARE(window->list()->recordCount(), 2);
    QVERIFY(window->listSql().text().contains(QStringLiteral("(InStockTotal<0 or DrugName like '板%')")));
}

void TestStockNoteWindow::deletionAsksThenRefreshes()
{
    auto window = openWindow();
    selectRow(*window, 1);
    // Cancel keeps the line, but the warning has already been shown and recorded.
    m_messages->answer(MsgCancel);
    window->deleteRecord();
    QCOMPARE(m_shop->scalar(QStringLiteral("select count(*) from Stock where Stock_ID=1")), 1.0);
    QCOMPARE(m_messages->last().caption(), QStringLiteral("警告:不可恢复!"));
    // The prompt names the drug with its code and uses a lone carriage return as the break.
    QCOMPARE(m_messages->last().text(), QStringLiteral("你真的要删除[阿莫西林(0101001)]吗？如果按确定，\r将删除与其相关的所有数据记录！"));
    m_messages->answer(MsgOk);
    window->deleteRecord();
    QCOMPARE(m_shop->scalar(QStringLiteral("select count(*) from Stock where Stock_ID=1")), 0.0);
    QCOMPARE(window->list()->recordCount(), 2);
    // Deleting the purchase also changes what the shop owes this supplier, read back from
    // SupplyerInfo.
    QCOMPARE(m_shop->scalar(QStringLiteral("select Pay from SupplyerInfo where Supplyer_ID=") + QString::number(m_shop->kangda)), 43.5);
}

void TestStockNoteWindow::deletionOfASoldBatchIsRefused()
{
    // A sale against Stock_ID 1 makes that batch one that cannot be deleted, even after OK.
    m_shop->run(QStringLiteral("insert into SaleDetail (Sale_ID,Stock_ID,SaleAmount) values ('LS1',1,1)"));
    auto window = openWindow();
    selectRow(*window, 1);
    m_messages->answer(MsgOk);
    window->deleteRecord();
    QCOMPARE(m_messages->texts().last(), QStringLiteral("此批次药品已有销售记录，不能删除！"));
    QCOMPARE(m_shop->scalar(QStringLiteral("select count(*) from StockInfo where Stock_ID=1")), 1.0);
}

void TestStockNoteWindow::correctionPanel()
{
    auto window = openWindow();
    auto *area = child<QStackedWidget>(window.get(), "ListArea");
    selectRow(*window, 3);
    window->startCorrection();
    // The stacked area's page 1 is the correction panel and page 0 is the list.
    QCOMPARE(area->currentIndex(), 1);
    QCOMPARE(child<QLabel>(window.get(), "tDrugName")->text(), QStringLiteral("板蓝根"));
    QCOMPARE(child<QLineEdit>(window.get(), "edtInStocktotal")->text(), QStringLiteral("4"));
    auto *supplier = child<QLineEdit>(window.get(), "edtSupplyer");
    QVERIFY(!supplier->isReadOnly());
    // Unticking asks first; Cancel ticks it again.
    auto *purchaseOnly = child<QCheckBox>(window.get(), "checkStockTotal");
    m_messages->answer(MsgCancel);
    // Cancel on the question puts the tick back.
    purchaseOnly->click();
    QVERIFY(purchaseOnly->isChecked());
    QCOMPARE(m_messages->last().text(), QStringLiteral("确定同时修改库存中相应药品的数量？"));
    m_messages->answer(MsgOk);
    purchaseOnly->click();
    QVERIFY(!purchaseOnly->isChecked());
    // Red text marks the state where the stock quantity is changed as well.
    QCOMPARE(purchaseOnly->palette().color(QPalette::WindowText), QColor(Qt::red));
    supplier->setText(QStringLiteral("华北医药"));
    child<QLineEdit>(window.get(), "edtInStocktotal")->setText(QStringLiteral("5"));
    m_messages->answer(MsgOk);
    // Confirming writes 5 into both StockInfo and Stock and sets the new supplier, then goes back
    // to the list page.
    window->confirmCorrection();
    QCOMPARE(area->currentIndex(), 0);
    QCOMPARE(queryRows(m_shop->connection(), QStringLiteral("select a.InStockTotal,b.InStockTotal,a.Supplyer_ID from StockInfo a "
                                                             "join Stock b on a.Stock_ID=b.Stock_ID where a.Stock_ID=3")),
             QStringList{QStringLiteral("5|5|") + QString::number(m_shop->huabei)});
    // A record with a supplier keeps it.
    selectRow(*window, 1);
    window->startCorrection();
    QVERIFY(child<QLineEdit>(window.get(), "edtSupplyer")->isReadOnly());
    click(window.get(), "btnCancel");
    QCOMPARE(area->currentIndex(), 0);
}

void TestStockNoteWindow::correctionRefusesANegativeQuantity()
{
    auto window = openWindow();
    selectRow(*window, 1);
    window->startCorrection();
    // A negative number gets its own message; a Chinese numeral and both exponent forms are
    // refused as badly typed.
    for (const char *typed : {"-1", "八", "1e3", "2.5E2"}) {
        child<QLineEdit>(window.get(), "edtInStocktotal")->setText(QString::fromUtf8(typed));
        window->confirmCorrection();
        // Each refusal keeps the correction panel open so the entry can be fixed.
        QCOMPARE(child<QStackedWidget>(window.get(), "ListArea")->currentIndex(), 1);
    }
    QCOMPARE(m_messages->texts(),
             QStringList({u"对不起，数量不能为负数！"_s, u"对不起，数量输入错误！"_s, u"对不起，数量输入错误！"_s, u"对不起，数量输入错误！"_s}));
    QCOMPARE(m_shop->scalar(QStringLiteral("select InStockTotal from StockInfo where Stock_ID=1")), 10.0);
}

void TestStockNoteWindow::makeUpThroughTheInputBox()
{
    auto window = openWindow();
    selectRow(*window, 1);
    m_messages->answer(MsgYes);
    // The handler runs when the input box opens inside makeUp, fills in the price that includes
    // tax, and presses OK.
    onNextModal([](QWidget *dialog) {
        QCOMPARE(dialog->windowTitle(), QStringLiteral("采购退补(请输入含税价)"));
        // The prompt shows 5.65 for the stored price of 5, and the entry of 6.78 is stored as 6,
        // the same 1.13 ratio in both directions.
        QCOMPARE(child<QLabel>(dialog, "Prompt")->text(), QStringLiteral("原含税进价:5.65 现含税进价:        "));
        child<QLineEdit>(dialog, "Value")->setText(QStringLiteral("6.78"));
        click(dialog, "OKButton");
    });
    window->makeUp(true);
    QCOMPARE(queryRows(m_shop->connection(), QStringLiteral("select a.InPrice,b.InPrice from StockInfo a join Stock b on a.Stock_ID=b.Stock_ID where a.Stock_ID=1")),
             QStringList{u"6|6"_s});
    // The single recorded message is the confirmation that MsgYes answered.
    QCOMPARE(m_messages->texts(), QStringList{u"确定要对阿莫西林进行退补操作？"_s});
}

void TestStockNoteWindow::reconciliationPassword_data()
{
    QTest::addColumn<QString>("setting");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("shown");
    // Checks that the built-in password matches case by case, and that a configured one takes its
    // place completely.
    QTest::newRow("the default password") << QString() << u"HWQLN7265"_s << true;
    QTest::newRow("the default in other letters") << QString() << u"hwqln7265"_s << false;
    QTest::newRow("a changed setting") << u"[System]\nReconciliationPassword=Zq9\n"_s << u"Zq9"_s << true;
    QTest::newRow("the default after a change") << u"[System]\nReconciliationPassword=Zq9\n"_s << u"HWQLN7265"_s << false;
}

void TestStockNoteWindow::reconciliationPassword()
{
    QFETCH(QString, setting);
    QFETCH(QString, typed);
    QFETCH(bool, shown);
    // An empty setting leaves the ini file unwritten, so the built-in password is the one that
    // applies.
    if (!setting.isEmpty())
        writeIni(setting);
    m_shop->run(QStringLiteral("insert into SaleDetail (Sale_ID,Stock_ID,SaleAmount) values ('LS1',1,3)"));
    auto window = openWindow();
    selectRow(*window, 1);
    bool figuresShown = false;
    QString sold;
    onNextModal([&](QWidget *dialog) {
        child<QLineEdit>(dialog, "Edit1")->setText(typed);
        click(dialog, "Button1");
        // The figures count as shown only when the dialog stays open and Panel2 is visible after
        // the password is entered.
        figuresShown = dialog->isVisible() && !child<QWidget>(dialog, "Panel2")->isHidden();
        sold = child<QLineEdit>(dialog, "edtSold")->text();
        // When the password is right the dialog stays open, so it is rejected here, letting
        // openReconciliation return.
        if (dialog->isVisible())
            static_cast<QDialog *>(dialog)->reject();
    });
    window->openReconciliation();
    QCOMPARE(figuresShown, shown);
    QCOMPARE(sold, shown ? QStringLiteral("3") : QString());
    // Only a wrong password leaves a message behind.
    QCOMPARE(m_messages->texts(), shown ? QStringList() : QStringList{u"The password is wrong!"_s});
}

void TestStockNoteWindow::prints_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("templateName");
    QTest::addColumn<QStringList>("variables");
    // Each row pairs an action with the template it has to load and the report variables it has to
    // set, written as name=value.
    QTest::newRow("purchase list") << u"list"_s << u"药品购进记录.frf"_s << QStringList{u"isShopMan=true"_s};
    QTest::newRow("summary") << u"summary"_s << u"药品购进记录汇总.frf"_s
                             << QStringList{u"总计金额=56.5"_s, u"总计金额2=200"_s, u"标题=康乐药房药品购进记录汇总表"_s, u"制单人=系统管理员"_s};
    QTest::newRow("acceptance") << u"acceptance"_s << u"药品质量验收记录.frf"_s
                                << QStringList{u"单位名称=康乐药房【全部-全部】"_s, u"合格="_s, u"isShopMan=true"_s};
}

void TestStockNoteWindow::prints()
{
    QFETCH(QString, action);
    QFETCH(QString, templateName);
    QFETCH(QStringList, variables);
    // The template is copied into the path where Report looks for it before any print runs.
    QFile::copy(QStringLiteral(REPORTS_SOURCE_DIR "/") + templateName, Report::templatePath(templateName));
    auto window = openWindow();
    // Kind index 1 is picked before printing, so the list being printed is the one it selects.
    child<QComboBox>(window.get(), "cbSele")->setCurrentIndex(1);
    QString loaded;
    QStringList values;
    int pages = 0;
    // Takes the place of showing the report: it records the template name, reads each expected
    // variable back as name=value, and prepares the report to count its pages.
    window->showReport = [&](Report &report) {
        loaded = QFileInfo(report.fileName()).fileName();
        for (const QString &expected : std::as_const(variables))
            values << expected.section(QLatin1Char('='), 0, 0) + QLatin1Char('=') + report.variable(expected.section(QLatin1Char('='), 0, 0)).toString();
        QVERIFY(report.prepare().ok());
        pages = report.prepared().pages.size();
    };
    if (action == QLatin1String("list"))
        window->printList();
    else if (action == QLatin1String("summary"))
        window->printSummary();
    else
        window->printAcceptance();
    QCOMPARE(loaded, templateName);
    QCOMPARE(values, variables);
    // Each print prepares to one page with this data.
    QCOMPARE(pages, 1);
}

void TestStockNoteWindow::longCodesPrintWhole_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("templateName"); // empty: the list's own print
    QTest::addColumn<QStringList>("codes");    // the long codes it prints, in the order of its columns
    const QString batch = u"20261216A0001234567890BC"_s;
    const QString strength = u"MEDROXYPROGESTERONEACETATE10MG"_s;
    QTest::newRow("打印购入清单") << u"list"_s << u"药品购进记录.frf"_s << QStringList{strength, batch};
    QTest::newRow("打印验收记录") << u"acceptance"_s << u"药品质量验收记录.frf"_s << QStringList{strength, u"H20261216ABCDEFGH"_s, batch};
    // The grid row bypasses showReport and uses the grid printer's own PDF output.
    QTest::newRow("the list's print") << u"grid"_s << QString()
                                      << QStringList{batch, u"INV2026121600012345678"_s, strength, u"H20261216ABCDEFGH"_s};
}

// A 24-character batch number, a 30-character Latin 规格 (the drug's strength and pack) and long
// invoice and approval numbers print whole on the purchase list, the acceptance record and the
// list's own print: in their cells' columns, on as many lines as they need, never as "#" marks.
void TestStockNoteWindow::longCodesPrintWhole()
{
    QFETCH(QString, action);
    QFETCH(QString, templateName);
    QFETCH(QStringList, codes);
    m_shop->run(u"update StockInfo set PasselNO='20261216A0001234567890BC', InVoiceNo='INV2026121600012345678' where Stock_ID=1"_s);
    m_shop->run(u"update DrugInfo set DrugSpec='MEDROXYPROGESTERONEACETATE10MG', PassNo='H20261216ABCDEFGH' where Drug_ID="_s
                + QString::number(m_shop->amoxicillin));
    // The grid's own print needs no template file.
    if (!templateName.isEmpty())
        QFile::copy(QStringLiteral(REPORTS_SOURCE_DIR "/") + templateName, Report::templatePath(templateName));
    auto window = openWindow();
    child<QComboBox>(window.get(), "cbSele")->setCurrentIndex(1);
    const QString pdf = m_shop->set().home().path() + u"codes.pdf"_s;
    bool written = false;
    window->showReport = [&](Report &report) { written = report.exportPdf(pdf).ok(); };
    if (action == QLatin1String("list"))
        window->printList();
    else if (action == QLatin1String("acceptance"))
        window->printAcceptance();
    else
        written = child<DataGrid>(window.get(), "DBGrid1")->printer()->savePdf(child<DataGrid>(window.get(), "DBGrid1"), pdf);
    QVERIFY(written);
    // Read in the order drawn, a code's lines join into the whole code, in the order of the columns.
    const QString drawn = pdfDrawnText(pdf);
    qsizetype at = 0;
    // Every search begins where the previous code was found, so the codes have to appear in the
    // order of their columns.
    for (const QString &code : std::as_const(codes)) {
        at = drawn.indexOf(code, at);
        QVERIFY2(at >= 0, qPrintable(code + u" not in order in:\n"_s + drawn));
    }
    // Searches the PDF's plain text for #, the mark shown when a value overflows its cell.
    QVERIFY2(!pdfText(pdf).contains(QLatin1Char('#')), qPrintable(pdfText(pdf)));
}

// 验收人 on the acceptance record is each listed line's own acceptor, not the clerk who posted it.
void TestStockNoteWindow::acceptanceRecordNamesEachAcceptor()
{
    m_shop->run(u"update StockInfo set CheckName='李验收' where Stock_ID=1"_s);
    m_shop->run(u"update StockInfo set CheckName='王验收' where Stock_ID=3"_s);
    m_shop->run(u"update StockInfo set InStockTime='2000-01-01' where Stock_ID=2"_s); // out of the listed days
    QFile::copy(QStringLiteral(REPORTS_SOURCE_DIR "/药品质量验收记录.frf"), Report::templatePath(u"药品质量验收记录.frf"_s));
    auto window = openWindow();
    QCOMPARE(window->list()->recordCount(), 2);
    // The clerk is taken from the listed UserName field, so the final check can show that this
    // name is never printed.
    const QString clerk = window->list()->fieldByName(u"UserName"_s).asString().trimmed();
    QVERIFY(!clerk.isEmpty());
    const QString pdf = m_shop->set().home().path() + u"acceptance.pdf"_s;
    bool written = false;
    window->showReport = [&](Report &report) { written = report.exportPdf(pdf).ok(); };
    window->printAcceptance();
    QVERIFY(written);
    // Read in the order drawn: each record's acceptor in its own row.
    const QString drawn = pdfDrawnText(pdf);
    qsizetype at = 0;
    // Drug and acceptor alternate in drawing order, tying each acceptor to its own row.
    for (const QString &text : {u"阿莫西林"_s, u"李验收"_s, u"板蓝根"_s, u"王验收"_s}) {
        at = drawn.indexOf(text, at);
        QVERIFY2(at >= 0, qPrintable(text + u" not in order in:\n"_s + drawn));
    }
    QVERIFY2(!drawn.contains(clerk), qPrintable(drawn));
}

QWN_TEST_MAIN(TestStockNoteWindow)
#include "tst_stocknotewindow.moc"
