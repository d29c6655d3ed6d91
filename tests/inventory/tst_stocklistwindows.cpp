/*
 * Drives the TfrmChangePrice window and the dialogs it opens offscreen, the way a store keeper
 * would, over a fresh shop fixture with one drug in one batch. Each test opens the window in a
 * chosen mode through openWindow, replaces the prompt for the count with the askCount hook, and
 * answers message boxes through a ScriptedAnswerer queued before the action that asks. Modal pick
 * and edit dialogs are handled by handlers registered with test::onNextModal before the click that
 * opens them. Results are read back both from the database, through rows, and from the window's
 * list and grid.
 */
#include "common/WorkstationSettings.h"
#include "common/widgets/TfrmForm01.h"
#include "common/widgets/WindowContext.h"
#include "common/widgets/WindowModes.h"
#include "data/ClientDataSet.h"
#include "data/SocketConnection.h"
#include "inventory/TfCongfigInfo.h"
#include "inventory/TfrmChangePrice.h"
#include "platform/grid/DataGrid.h"
#include "tests/support/AccountSetFixture.h"
#include "tests/support/ScriptedAnswerer.h"
#include "tests/support/widgets/ModalDriver.h"
#include "tests/support/GuardedTest.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFocusEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QTabWidget>
#include <QTest>

using namespace qwn;

// The stock list and its batch dialog as a store keeper uses them, offscreen.
class TestStockListWindows : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void modesSetUpTheWindow_data();
    void modesSetUpTheWindow();
    void pinyinSearchesOnEveryKey();
    void countThroughTheWindow_data();
    void countThroughTheWindow();
    void aSaleOnAnotherTillStopsTheCount_data();
    void aSaleOnAnotherTillStopsTheCount();
    void supplierBoxPicksFromTheList();
    void priceChangeThroughTheDialog();
    void exportNeedsTheAdministrator();
    void rightsLockTheirControls_data();
    void rightsLockTheirControls();
    void withheldNamesHideTheirControls_data();
    void withheldNamesHideTheirControls();
    void changeLogFiltersByTheChosenUser();

private:
    // Hands the window pointers into members of the test, so the fixture and the settings must
    // outlive every window opened.
    WindowContext context();
    void run(const Sql &sql);
    QStringList rows(const Sql &sql);
    std::unique_ptr<TfrmChangePrice> openWindow(int mode);

    // Recreated per test in init; every database helper goes through its connection.
    std::unique_ptr<test::AccountSetFixture> m_shop;
    // Answers and records the message boxes the window shows; tests queue an answer before the
    // action that asks for it.
    std::unique_ptr<test::ScriptedAnswerer> m_messages;
    WorkstationSettings m_settings;
    // openWindow writes the mode into this before building the window.
    WindowModes m_modes;
};

void TestStockListWindows::init()
{
    m_shop = std::make_unique<test::AccountSetFixture>();
    // The answerer is created after the fixture; cleanup destroys them in the reverse order.
    m_messages = std::make_unique<test::ScriptedAnswerer>();
    run(QStringLiteral("insert into Cabinet (Name) values ('甲')"));
    run(QStringLiteral("insert into DrugInfo (DrugNo, DrugName, DrugSpec, Manufacturer, PY_Code, RetailMoney, TradePrice, TradePrice2) "
                       "values ('0101', '阿莫西林', '0.25g', '甲厂', 'AMXL', 8, 7, 6)"));
    // Unlike the library tests, the batch carries Cabinet_ID 1, so a count bill can be joined back
    // to cabinet 甲.
    run(QStringLiteral("insert into Stock (Stock_ID, Drug_ID, PasselNO, ValidTime, InStockTime, InStockTotal, InPrice, CabinetName, Cabinet_ID) "
                       "values (1, 1, 'P1', '2030-01-01', '2026-01-05', 10, 2.5, '甲', 1)"));
    run(QStringLiteral("insert into StockInfo (Stock_ID, Drug_ID, PasselNO, ValidTime, InStockTime, InPrice, CabinetName) "
                       "values (1, 1, 'P1', '2030-01-01', '2026-01-05', 2.5, '甲')"));
}

void TestStockListWindows::cleanup()
{
    m_messages.reset();
    m_shop.reset();
}

WindowContext TestStockListWindows::context()
{
    // Only pointers are copied into the context, so a context built before a test changes the
    // login still reflects that change.
    WindowContext c;
    c.login = &m_shop->login();
    c.connection = &m_shop->connection();
    c.settings = &m_settings;
    c.modes = &m_modes;
    return c;
}

void TestStockListWindows::run(const Sql &sql)
{
    m_shop->connection().execute(QStringLiteral("CommandQry"), sql);
}

QStringList TestStockListWindows::rows(const Sql &sql)
{
    // Reads through the same connection the window uses, so its writes are visible here at once.
    const ResultSet r = m_shop->connection().query(QStringLiteral("CommandQry"), sql);
    QStringList list;
    for (int i = 0; i < r.rowCount(); ++i) {
        QStringList cells;
        for (int c = 0; c < r.columnCount(); ++c)
            cells << r.value(i, c).toString();
        list << cells.join(QLatin1Char('|'));
    }
    return list;
}

std::unique_ptr<TfrmChangePrice> TestStockListWindows::openWindow(int mode)
{
    // The mode must be set before construction; the window is built from this value.
    m_modes.FChangePriceMode = mode;
    auto window = std::make_unique<TfrmChangePrice>(context());
    window->show();
    // Stops the whole run if the window never shows, since every later widget check would be
    // meaningless.
    if (!QTest::qWaitForWindowExposed(window.get()))
        qFatal("the window was not exposed");
    return window;
}

void TestStockListWindows::modesSetUpTheWindow_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("listTab");
    QTest::addColumn<bool>("editButton");
    QTest::addColumn<bool>("priceShown");
    // The mode numbers match the rows' names: 0 is information, 2 is price change, 4 is the change
    // log and 6 is the count.
    QTest::newRow("information") << 0 << true << false << true;
    QTest::newRow("price change") << 2 << true << true << true;
    QTest::newRow("change log") << 4 << false << true << true;
    QTest::newRow("count") << 6 << true << false << false;
}

void TestStockListWindows::modesSetUpTheWindow()
{
    QFETCH(int, mode);
    QFETCH(bool, listTab);
    QFETCH(bool, editButton);
    QFETCH(bool, priceShown);
    auto window = openWindow(mode);
    auto *pages = window->findChild<QTabWidget *>(QStringLiteral("PageControl1"));
    // The two tabs are exclusive: mode 4 shows only the log tab.
    QCOMPARE(pages->isTabVisible(0), listTab);
    QCOMPARE(pages->isTabVisible(1), !listTab);
    QCOMPARE(!window->findChild<QPushButton *>(QStringLiteral("btSave"))->isHidden(), editButton);
    // Grid column 8 holds the retail price; in count mode it is hidden.
    QCOMPARE(!window->listGrid()->isColumnHidden(8), priceShown); // 零售价
}

void TestStockListWindows::pinyinSearchesOnEveryKey()
{
    auto window = openWindow(0);
    // Typing two keys, with no button press, is enough to fill the list.
    QTest::keyClicks(window->findChild<QLineEdit *>(QStringLiteral("EdtPY_Code")), QStringLiteral("am"));
    QCOMPARE(window->stockList()->recordCount(), 1);
    QCOMPARE(window->stockList()->fieldByName(QStringLiteral("DrugName")).asString(), QStringLiteral("阿莫西林"));
}

void TestStockListWindows::countThroughTheWindow_data()
{
    QTest::addColumn<QString>("stored"); // the batch's quantity
    QTest::addColumn<QString>("shown");  // what the prompt offers
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("answer");
    QTest::addColumn<QString>("message"); // the first one shown
    QTest::addColumn<QString>("stock");   // quantity|mark
    QTest::addColumn<int>("bills");
    const QString ten = QStringLiteral("10");
    const QString loss = QStringLiteral("盘亏数量为：2,确定报损？");
    // Counting 8 of 10 gives a loss of 2. Yes posts the bill; No leaves the quantity at 10 and the
    // flag empty.
    QTest::newRow("8 of 10, confirmed") << ten << ten << QStringLiteral("8") << int(MsgYes) << loss << QStringLiteral("8|1") << 1;
    QTest::newRow("8 of 10, declined") << ten << ten << QStringLiteral("8") << int(MsgNo) << loss << QStringLiteral("10|") << 0;
    // No answer is queued here, because the refusal is the first message and needs none.
    QTest::newRow("no number") << ten << ten << QStringLiteral("abc") << 0 << QStringLiteral("输入的不是数量！") << QStringLiteral("10|") << 0;
    // What sales of tenths leave: the prompt offers 0, which is taken back as the count shown.
    const QString rest = QStringLiteral("0.000000000000007105427357601");
    // The stored rest is offered as "0". Typing that same 0 counts as the shown value, so nothing
    // is posted, but the flag is still set.
    QTest::newRow("a stored rest, taken as shown") << rest << QStringLiteral("0") << QStringLiteral("0") << 0 << QString()
                                                   << QStringLiteral("7.105427357601e-15|1") << 0;
    QTest::newRow("a stored rest, 2 counted") << rest << QStringLiteral("0") << QStringLiteral("2") << int(MsgYes)
                                              << QStringLiteral("盘盈数量为：2,确定报溢？") << QStringLiteral("2|1") << 1;
}

void TestStockListWindows::countThroughTheWindow()
{
    QFETCH(QString, stored);
    QFETCH(QString, shown);
    QFETCH(QString, typed);
    QFETCH(int, answer);
    QFETCH(QString, message);
    QFETCH(QString, stock);
    QFETCH(int, bills);
    // Without a where clause, this updates the fixture's only batch.
    run(QStringLiteral("update Stock set InStockTotal=") + stored);
    auto window = openWindow(6);
    // Fills the list before editCurrent acts on its current row.
    window->showAll();
    QCOMPARE(window->stockList()->recordCount(), 1);
    QString offered;
    // Records what the prompt offered and returns the typed text in place of a real input box.
    window->askCount = [&](const QString &prompt) {
        offered = prompt;
        return typed;
    };
    // An answer of 0 means nothing is queued, for rows that end before any question is asked.
    if (answer)
        m_messages->answer(answer);
    window->editCurrent();
    QCOMPARE(offered, shown);
    QCOMPARE(rows(QStringLiteral("select InStockTotal, flag from Stock")), QStringList{stock});
    // Only bills numbered with the PD prefix are counted.
    QCOMPARE(rows(QStringLiteral("select count(*) from LoseOverBill where BillNo like 'PD%'")), QStringList{QString::number(bills)});
    // The bill keeps the key of the batch's warehouse, which the list shows by name.
    QCOMPARE(rows(QStringLiteral("select count(*) from LoseOverBill L, Cabinet C where L.CaBinet_ID=C.Cabinet_ID and C.Name='甲'")),
             QStringList{QString::number(bills)});
    QCOMPARE(m_messages->texts().value(0), message);
    if (bills) {
        // The list shows the counted batch in red.
        QCOMPARE(window->stockList()->fieldByName(QStringLiteral("InstockTotal")).asFloat(), typed.toDouble());
        // Column 1 of the first row is the one that turns red after a posted count.
        QCOMPARE(window->listGrid()->model()->index(0, 1).data(Qt::ForegroundRole).value<QBrush>().color(), QColor(Qt::red));
    }
}

void TestStockListWindows::aSaleOnAnotherTillStopsTheCount_data()
{
    QTest::addColumn<bool>("beforeTheQuestion");
    QTest::newRow("between the list and the question") << true;
    QTest::newRow("between the question and the write") << false;
}

void TestStockListWindows::aSaleOnAnotherTillStopsTheCount()
{
    QFETCH(bool, beforeTheQuestion);
    auto window = openWindow(6);
    window->showAll();
    // A second till on the same account set sells one of the batch.
    const std::unique_ptr<SocketConnection> till = m_shop->connectAgain();
    const auto sell = [&till] {
        till->execute(QStringLiteral("CommandQry"), QStringLiteral("insert into SaleDetail (Sale_ID, SaleTime, Stock_ID, Drug_ID, SaleAmount) "
                                                                   "values ('LS1', '2026-12-13 10:00:00', 1, 1, 1)"));
        till->execute(QStringLiteral("CommandQry"), QStringLiteral("update Stock set InStockTotal=InStockTotal-1 where Stock_ID=1"));
    };
    bool asked = false;
    // Returns 8 and, in the second case, sells at the prompt, so the change happens after the
    // check made before asking.
    window->askCount = [&](const QString &) {
        asked = true;
        if (!beforeTheQuestion)
            sell();
        return QStringLiteral("8");
    };
    // In the first case the sale happens before editCurrent, so the count is refused without
    // asking; in the second, Yes confirms the loss question.
    if (beforeTheQuestion)
        sell();
    else
        m_messages->answer(MsgYes); // 盘亏数量为：2,确定报损？
    window->editCurrent();
    // The prompt is reached only when the stock had not changed before asking.
    QCOMPARE(asked, !beforeTheQuestion);
    QCOMPARE(m_messages->last().text(), QStringLiteral("当前显示的库存量发生变化（可能在销售），请重新查询！"));
    // The sale stands; the count wrote nothing.
    QCOMPARE(rows(QStringLiteral("select InStockTotal, flag from Stock")), QStringList{QStringLiteral("9|")});
    QCOMPARE(rows(QStringLiteral("select count(*) from LoseOverBill")), QStringList{QStringLiteral("0")});
    QCOMPARE(rows(QStringLiteral("select count(*) from StockLoseOver")), QStringList{QStringLiteral("0")});
}

void TestStockListWindows::supplierBoxPicksFromTheList()
{
    // The suppliers get keys 1 and 2 in insert order, which the later updates of Supplyer_ID rely
    // on.
    run(QStringLiteral("insert into SupplyerInfo (Name, PY_Code) values ('康达医药', 'KDYY')"));
    run(QStringLiteral("insert into SupplyerInfo (Name, PY_Code) values ('华源医药', 'HYYY')"));
    run(QStringLiteral("update Stock set Supplyer_ID=1"));
    auto window = openWindow(0);
    auto *box = window->findChild<QLineEdit *>(QStringLiteral("cboStr"));
    box->setText(QStringLiteral("kd"));
    // Registered before the click, since the pick list is modal and the click returns only after
    // it closes.
    test::onNextModal([](QWidget *dialog) {
        auto *list = qobject_cast<TfrmForm01 *>(dialog);
        QVERIFY(list);
        QCOMPARE(list->windowTitle(), QStringLiteral("供应商"));
        // "kd" matches the pinyin code KDYY only.
        QCOMPARE(list->userQuery()->recordCount(), 1); // by pinyin: the text is no supplier's name
        list->grid()->setCurrentRow(0);
        list->confirm();
    });
    window->findChild<QToolButton *>(QStringLiteral("cboStrButton"))->click();
    QCOMPARE(box->text(), QStringLiteral("康达医药"));
    QVERIFY2(box->toolTip().startsWith(QStringLiteral("应付款:")), qPrintable(box->toolTip()));
    // The panel query filters by the chosen supplier, so the count drops to 0 once the batch moves
    // to supplier 2.
    window->panelQuery();
    QCOMPARE(window->stockList()->recordCount(), 1);
    run(QStringLiteral("update Stock set Supplyer_ID=2"));
    window->panelQuery();
    QCOMPARE(window->stockList()->recordCount(), 0);

    // A name no supplier has is emptied when the box is left.
    box->setText(QStringLiteral("无此供应商"));
    // Losing focus to the opening pick list keeps even an unknown name.
    QFocusEvent opening(QEvent::FocusOut, Qt::ActiveWindowFocusReason); // the pick list opening over it
    QApplication::sendEvent(box, &opening);
    QCOMPARE(box->text(), QStringLiteral("无此供应商"));
    // Any other reason for leaving the box, here a Tab, empties a name that no supplier has.
    QFocusEvent leaving(QEvent::FocusOut, Qt::TabFocusReason);
    QApplication::sendEvent(box, &leaving);
    QVERIFY(box->text().isEmpty());
}

void TestStockListWindows::priceChangeThroughTheDialog()
{
    auto window = openWindow(2);
    window->showAll();
    // Only the retail field is editable in price change mode; the cost field is disabled.
    test::onNextModal([](QWidget *dialog) {
        auto *info = qobject_cast<TfCongfigInfo *>(dialog);
        QVERIFY(info);
        QCOMPARE(info->windowTitle(), QStringLiteral("销售价格调价"));
        auto *retail = info->findChild<QLineEdit *>(QStringLiteral("EdtOutPrice"));
        QVERIFY(retail->isEnabled());
        QVERIFY(!info->findChild<QLineEdit *>(QStringLiteral("EdtInprice"))->isEnabled());
        retail->setText(QStringLiteral("9"));
        info->btSaveClick();
    });
    // Confirms the retail change question the window asks after the dialog saves.
    m_messages->answer(MsgOk);
    window->openBatchDialog();
    QVERIFY(m_messages->last().text().startsWith(QStringLiteral("确定调整[阿莫西林]药品的零售价")));
    // Case 2 is logged with the prices before and after: 8 and 9.
    QCOMPARE(rows(QStringLiteral("select ChangeCase, PriceBefore, PriceAfter from ChangePriceLog")), QStringList{QStringLiteral("2|8|9")});
    QCOMPARE(rows(QStringLiteral("select RetailMoney from DrugInfo")), QStringList{QStringLiteral("9")});
    // The list row is refreshed in place, not only in the database.
    QCOMPARE(window->stockList()->fieldByName(QStringLiteral("RetailMoney")).asFloat(), 9.0);
}

void TestStockListWindows::exportNeedsTheAdministrator()
{
    // Changes the shared login before the window is built, so the window reads the non-admin
    // state.
    m_shop->login().FIsAdmin = false;
    auto window = openWindow(0);
    // Asking for an export of the list grid is refused with the rights message.
    window->exportList(window->listGrid());
    QCOMPARE(m_messages->last().text(), QStringLiteral("对不起！权限不够，不能执行本操作"));
    // The popup's save follows the rights text only.
    QVERIFY(window->listGrid()->saveAction()->isEnabled());
}

// The module's print right opens the print button and the grids' preview, its export right the
// export button and the grids' save; each granted alone, so a control tied to the other shows.
void TestStockListWindows::rightsLockTheirControls_data()
{
    // The fixture supplies the print and exports columns and their rows.
    test::AccountSetFixture::addPrintAndExportRows();
}

void TestStockListWindows::rightsLockTheirControls()
{
    QFETCH(bool, print);
    QFETCH(bool, exports);
    // Grants the rights on the module this window is checked under, before the window is opened.
    m_shop->grantPrintAndExport(QStringLiteral("库存药品信息"), print, exports);
    auto window = openWindow(2);
    QCOMPARE(window->findChild<QPushButton *>(QStringLiteral("SpeedButton2"))->isEnabled(), print);
    QCOMPARE(window->findChild<QPushButton *>(QStringLiteral("btSaveAs"))->isEnabled(), exports);
    // The change log's export button follows the same export right as the list's.
    QCOMPARE(window->findChild<QPushButton *>(QStringLiteral("btSaveAs2"))->isEnabled(), exports); // the change log's export
    QCOMPARE(window->listGrid()->previewAction()->isEnabled(), print);
    QCOMPARE(window->listGrid()->saveAction()->isEnabled(), exports);
}

// The names a user's rights text withholds: the special-price menu, the panel button outside the
// information mode and a price column by its title; each withheld alone.
void TestStockListWindows::withheldNamesHideTheirControls_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("withheld");
    QTest::addColumn<bool>("specialPrice");
    QTest::addColumn<bool>("panelButton");
    QTest::addColumn<bool>("retailPrice");
    QTest::newRow("nothing withheld") << 2 << QString() << true << true << true;
    QTest::newRow("special price") << 2 << QStringLiteral("特价设置") << false << true << true;
    QTest::newRow("panel button") << 2 << QStringLiteral(">>>") << true << false << true;
    QTest::newRow("retail price column") << 2 << QStringLiteral("零售价") << true << true << false;
    // Mode 1 disables the panel button as well when ">>>" is withheld, which shows that the rule
    // is not limited to mode 2.
    QTest::newRow("panel button, cost price mode") << 1 << QStringLiteral(">>>") << true << false << true;
}

void TestStockListWindows::withheldNamesHideTheirControls()
{
    QFETCH(int, mode);
    QFETCH(QString, withheld);
    QFETCH(bool, specialPrice);
    QFETCH(bool, panelButton);
    QFETCH(bool, retailPrice);
    // The content column holds the withheld name. Every other right is granted, so only that name
    // has an effect.
    run(QStringLiteral("insert into UserOperation (UserID, Menu_Item, Add_it, delete_it, config_it, print_it, exp_it, content) "
                       "values ('%1', '库存药品信息', 1, 1, 1, 1, 1, '%2')")
            .arg(m_shop->login().FUserID, withheld));
    auto window = openWindow(mode);
    // N5 is the special-price menu action.
    QCOMPARE(window->findChild<QAction *>(QStringLiteral("N5"))->isVisible(), specialPrice);
    QCOMPARE(window->findChild<QPushButton *>(QStringLiteral("SpeedButton1"))->isEnabled(), panelButton);
    QCOMPARE(!window->listGrid()->isColumnHidden(8), retailPrice); // 零售价
}

// The change log's operator box lists the users' keys, which the log keeps on its rows.
void TestStockListWindows::changeLogFiltersByTheChosenUser()
{
    run(QStringLiteral("insert into UserInfo (UserID, UserName) values ('802', '李四')"));
    // Stamped with today's date so that the log tab's starting date range includes both entries.
    const QString today = QDate::currentDate().toString(Qt::ISODate);
    for (const char *user : {"741", "802"})
        run(QStringLiteral("insert into ChangePriceLog (ChangeDate, Stock_ID, PriceBefore, PriceAfter, TradePriceBefore, TradePriceAfter, "
                           "TradePrice2Before, TradePrice2After, Oper_ID, ChangeCase) values ('%1', 1, 8, 9, 7, 7, 6, 6, '%2', 2)")
                .arg(today, QLatin1String(user)));
    auto window = openWindow(4);
    auto *user = window->findChild<QComboBox *>(QStringLiteral("opID"));
    // The box lists user keys, not names, so it is searched for "802"; index 0 is not that user.
    const int index = user->findText(QStringLiteral("802"));
    QVERIFY(index > 0);
    user->setCurrentIndex(index);
    window->queryChangeLog();
    // Only 802's entry of the two is left after the query.
    QCOMPARE(window->findChild<DataGrid *>(QStringLiteral("DBGridEh1"))->model()->rowCount(), 1);
}

// A full application is needed here because real windows are shown.
QWN_TEST_MAIN(TestStockListWindows)
#include "tst_stocklistwindows.moc"
