#include "common/WorkstationSettings.h"
#include "common/widgets/WindowContext.h"
#include "data/ClientDataSet.h"
#include "inventory/TfrmChangeStock.h"
#include "inventory/TfrmLoseOver.h"
#include "masterdata/TfrmfindDrug.h"
#include "platform/grid/DataGrid.h"
#include "platform/report/Report.h"
#include "tests/support/AccountSetFixture.h"
#include "tests/support/QueryRows.h"
#include "tests/support/ScriptedAnswerer.h"
#include "tests/support/widgets/ModalDriver.h"
#include "tests/support/GuardedTest.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>
#include <QTest>

#include <tuple>

using namespace qwn;

// The loss and overflow window and the transfer window as a store keeper uses them, offscreen.
class TestLossAndTransferWindows : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void lossBillFromLineToPosting();
    void functionKeysActOnTheEntryTabOnly_data();
    void functionKeysActOnTheEntryTabOnly();
    void finderCutsALossAndFreesAnOverflow_data();
    void finderCutsALossAndFreesAnOverflow();
    void transferStagesShipsAndIsQueried_data();
    void transferStagesShipsAndIsQueried();
    void transferAmountIsPlain_data();
    void transferAmountIsPlain();
    void partOfABatchAndClosingWithStagedLines();
    void transferTakesTheFirstExpiringBatchFirst();
    void aBatchOutsideTheKnownWarehousesMovesWhole();
    void withheldAmountPrintsStars();
    void transferRightsLockTheirControls_data();
    void transferRightsLockTheirControls();
    void transferPurchasePricesForAnAdministrator_data();
    void transferPurchasePricesForAnAdministrator();
    void withheldTabsAreHidden_data();
    void withheldTabsAreHidden();

private:
    WindowContext context();
    void run(const Sql &sql);
    double scalar(const Sql &sql);
    // Shows the loss window in the set-up of a menu item: the kind and the hidden tab.
    void showLossWindow(TfrmLoseOver &window, const QString &kind, int hiddenTab);
    // A picker that takes batch 1 with the amount, as the finder would.
    void fakePicker(TfrmLoseOver &window, double amount, int *calls = nullptr);

    std::unique_ptr<test::AccountSetFixture> m_shop;
    std::unique_ptr<test::ScriptedAnswerer> m_messages;
    WorkstationSettings m_settings;
};

template <typename T>
T *child(QObject *parent, const char *name)
{
    T *found = parent->findChild<T *>(QString::fromLatin1(name));
    if (!found)
        qFatal("no control %s", name);
    return found;
}

void TestLossAndTransferWindows::init()
{
    m_shop = std::make_unique<test::AccountSetFixture>();
    m_messages = std::make_unique<test::ScriptedAnswerer>();
    // Batch 1 of 10 at 2.5 in 甲, approved for sale; warehouses 甲 and 乙; employee 张三.
    run(QStringLiteral("insert into Cabinet (Name) values ('甲')"));
    run(QStringLiteral("insert into Cabinet (Name) values ('乙')"));
    run(QStringLiteral("insert into employee (UserID, UserName) values ('E1', '张三')"));
    run(QStringLiteral("insert into DrugInfo (DrugNo, DrugName, DrugSpec, Manufacturer, PY_Code, IsChecked, RetailMoney) "
                       "values ('D1', '阿莫西林', '0.25g', '甲厂', 'AMXL', '1', 8)"));
    run(QStringLiteral("insert into Stock (Stock_ID, Drug_ID, PasselNO, ValidTime, InStockTotal, InPrice, CabinetName, Cabinet_ID) "
                       "values (1, 1, 'P1', '%1', 10, 2.5, '甲', 1)")
            .arg(QDate::currentDate().addYears(1).toString(Qt::ISODate)));
    for (int i = 0; i < 5; ++i)
        run(QStringLiteral("insert into StockInfoTemp (InStock_ID) values ('X')"));
    run(QStringLiteral("delete from StockInfoTemp"));
}

void TestLossAndTransferWindows::cleanup()
{
    m_messages.reset();
    m_shop.reset();
}

WindowContext TestLossAndTransferWindows::context()
{
    WindowContext c;
    c.login = &m_shop->login();
    c.connection = &m_shop->connection();
    c.settings = &m_settings;
    return c;
}

void TestLossAndTransferWindows::run(const Sql &sql)
{
    m_shop->connection().execute(QStringLiteral("CommandQry"), sql);
}

double TestLossAndTransferWindows::scalar(const Sql &sql)
{
    const ResultSet rows = m_shop->connection().query(QStringLiteral("CommandQry"), sql);
    return rows.rowCount() ? rows.value(0, 0).toDouble() : 0;
}

void TestLossAndTransferWindows::showLossWindow(TfrmLoseOver &window, const QString &kind, int hiddenTab)
{
    child<QLineEdit>(&window, "t001")->setText(kind);
    auto *pages = child<QTabWidget>(&window, "PageControl1");
    pages->setTabVisible(hiddenTab, false);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
}

void TestLossAndTransferWindows::fakePicker(TfrmLoseOver &window, double amount, int *calls)
{
    window.pickBatch = [amount, calls](const FinderRequest &, const QString &) {
        if (calls)
            ++*calls;
        FinderChoice choice;
        choice.stockId = 1;
        choice.drugName = QStringLiteral("阿莫西林");
        choice.drugSpec = QStringLiteral("0.25g");
        choice.manufacturer = QStringLiteral("甲厂");
        choice.amount = amount;
        choice.price = 2.5;
        choice.money = 2.5 * amount;
        return std::optional<FinderChoice>(choice);
    };
}

void TestLossAndTransferWindows::lossBillFromLineToPosting()
{
    TfrmLoseOver window(context());
    showLossWindow(window, QStringLiteral("报损单"), 1);
    QVERIFY(window.FCurBillID.startsWith(QStringLiteral("BS")));
    fakePicker(window, 3);
    QTest::keyClick(&window, Qt::Key_F10);
    QCOMPARE(window.entryLines()->recordCount(), 1);
    QCOMPARE(child<QLineEdit>(&window, "EdtTotalAfter")->text(), QStringLiteral("7.50"));
    QCOMPARE(window.entryGrid()->footerText(0, 5), QStringLiteral("7.50"));

    // The checks speak one at a time, each with its box.
    window.EdtOKClick();
    QCOMPARE(m_messages->last().text(), QStringLiteral("请选择仓库！"));
    QCOMPARE(QApplication::focusWidget(), child<QWidget>(&window, "edtCK"));
    child<QComboBox>(&window, "edtCK")->setCurrentIndex(1);
    child<QComboBox>(&window, "edtJSR")->setCurrentIndex(0);
    window.EdtOKClick();
    QCOMPARE(m_messages->last().text(), QStringLiteral("请审核！"));
    window.SpeedButton4Click();
    QCOMPARE(child<QLineEdit>(&window, "edtSHR")->text(), m_shop->login().FUserName);

    // Another till takes the number made at opening: the posting takes the next one and shows it.
    const QString atOpening = window.FCurBillID;
    m_shop->connection().execute(QStringLiteral("CommandQry"),
                                 QStringLiteral("insert into BillNumbers (BillNo, IssuedTime) values ('%1', getdate())").arg(atOpening));
    QVERIFY(child<QLineEdit>(&window, "EdtPostedBillNo")->text().isEmpty());
    m_messages->answer(MsgOk);
    window.EdtOKClick();
    QCOMPARE(m_messages->last().text(), QStringLiteral("确定本单据？"));
    const QString posted = child<QLineEdit>(&window, "EdtPostedBillNo")->text();
    QCOMPARE(posted, m_shop->connection().query(QStringLiteral("CommandQry"), QStringLiteral("select BillNo from LoseOverBill")).value(0, 0).toString());
    QVERIFY(posted.startsWith(QStringLiteral("BS")));
    QVERIFY(posted != atOpening);
    QCOMPARE(scalar(QStringLiteral("select InStockTotal from Stock where Stock_ID=1")), 7.0);
    QCOMPARE(scalar(QStringLiteral("select Money from LoseOverBill")), -7.5);
    QCOMPARE(scalar(QStringLiteral("select CaBinet_ID from LoseOverBill")), 2.0);
    // The handler box shows a name; the bill keeps the employee's number.
    QCOMPARE(scalar(QStringLiteral("select count(*) from LoseOverBill where emplMan='E1'")), 1.0);
    // The next bill: no lines, the header kept, the posted total still shown.
    QCOMPARE(window.entryLines()->recordCount(), 0);
    QCOMPARE(child<QComboBox>(&window, "edtCK")->currentText(), QStringLiteral("乙"));
    QCOMPARE(child<QLineEdit>(&window, "EdtTotalAfter")->text(), QStringLiteral("7.50"));
    QTest::keyClick(&window, Qt::Key_F10); // the next bill's first line: its number comes with its posting
    QVERIFY(child<QLineEdit>(&window, "EdtPostedBillNo")->text().isEmpty());

    // The statistics of the same window's other set-up list the bill as a loss.
    TfrmLoseOver statistics(context());
    showLossWindow(statistics, QStringLiteral("报损报溢"), 0);
    statistics.btSearchClick();
    QCOMPARE(statistics.billList()->recordCount(), 1);
    QCOMPARE(child<QLabel>(&statistics, "LTimes")->text(), QStringLiteral("计次:1"));
    QCOMPARE(child<DataGrid>(&statistics, "DBGridEh1")->model()->index(0, 2).data().toString(), QStringLiteral("报损"));
    // The filter boxes show names and search by the keys the bill keeps.
    const QString user = m_shop->connection()
                             .query(QStringLiteral("CommandQry"), QStringLiteral("select UserName from UserInfo where UserID='%1'").arg(m_shop->login().FUserID))
                             .value(0, 0)
                             .toString()
                             .trimmed();
    const QList<std::tuple<const char *, QString, int>> filters = {{"edtJSR2", QStringLiteral("张三"), 1},
                                                                   {"edtCK2", QStringLiteral("乙"), 1},
                                                                   {"edtSHR2", user, 1},
                                                                   {"edtCK2", QStringLiteral("甲"), 0}};
    for (const auto &[box, name, found] : filters) {
        child<QComboBox>(&statistics, box)->setCurrentText(name);
        QCOMPARE(child<QComboBox>(&statistics, box)->currentText(), name);
        statistics.btSearchClick();
        QCOMPARE(statistics.billList()->recordCount(), found);
    }
}

void TestLossAndTransferWindows::functionKeysActOnTheEntryTabOnly_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("hiddenTab");
    QTest::addColumn<int>("lines");
    QTest::newRow("entry set-up") << QStringLiteral("报溢单") << 1 << 1;
    QTest::newRow("statistics set-up") << QStringLiteral("报损报溢") << 0 << 0;
}

void TestLossAndTransferWindows::functionKeysActOnTheEntryTabOnly()
{
    QFETCH(QString, kind);
    QFETCH(int, hiddenTab);
    QFETCH(int, lines);
    TfrmLoseOver window(context());
    showLossWindow(window, kind, hiddenTab);
    int calls = 0;
    fakePicker(window, 2, &calls);
    QTest::keyClick(&window, Qt::Key_F10);
    QCOMPARE(calls, lines);
    QCOMPARE(window.entryLines()->active() ? window.entryLines()->recordCount() : 0, lines);
}

void TestLossAndTransferWindows::finderCutsALossAndFreesAnOverflow_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<double>("held");          // batch 1
    QTest::addColumn<QList<double>>("others"); // lines of the batch already on the bill
    QTest::addColumn<bool>("change");          // the last of them is changed instead of a line added
    QTest::addColumn<QString>("typed");
    QTest::addColumn<double>("amount");        // the line's amount
    QTest::addColumn<QString>("message");
    const QString loss = QStringLiteral("报损单");
    const QString overflow = QStringLiteral("报溢单");
    const QString fifteen = QStringLiteral("15");
    QTest::newRow("loss above the stock") << loss << 10.0 << QList<double>{} << false << fifteen << 10.0 << QStringLiteral("这批药品最多只有10");
    QTest::newRow("overflow above the stock") << overflow << 10.0 << QList<double>{} << false << fifteen << 15.0 << QString();
    QTest::newRow("loss, a second line of the batch") << loss << 10.0 << QList<double>{4} << false << fifteen << 6.0
                                                      << QStringLiteral("这批药品最多只有6");
    QTest::newRow("loss, its only line changed") << loss << 10.0 << QList<double>{4} << true << fifteen << 10.0
                                                 << QStringLiteral("这批药品最多只有10");
    QTest::newRow("overflow, a second line of the batch") << overflow << 10.0 << QList<double>{4} << false << fifteen << 15.0 << QString();
    QTest::newRow("loss, a third line of a batch of 47.6") << loss << 47.6 << QList<double>{20, 20.5} << false << fifteen << 7.1
                                                           << QStringLiteral("这批药品最多只有7.1");
    QTest::newRow("loss, the tenth that tenths leave") << loss << 48.0 << QList<double>{47.7, 0.2} << false << QStringLiteral("0.1") << 0.1
                                                       << QString();
}

// The real finder, offscreen: a loss line is cut to what the batch holds beside the bill's other
// lines of it, an overflow line never is.
void TestLossAndTransferWindows::finderCutsALossAndFreesAnOverflow()
{
    QFETCH(QString, kind);
    QFETCH(double, held);
    QFETCH(QList<double>, others);
    QFETCH(bool, change);
    QFETCH(QString, typed);
    QFETCH(double, amount);
    QFETCH(QString, message);
    run(Sql("update Stock set InStockTotal=") + Sql::number(held) + Sql(" where Stock_ID=1"));
    TfrmLoseOver window(context());
    showLossWindow(window, kind, 1);
    TfrmfindDrug finder(m_shop->connection(), m_settings);
    QString amountText;
    window.pickBatch = [&finder, &amountText](const FinderRequest &request, const QString &mode) {
        test::onNextModal([&finder, &amountText](QWidget *) {
            child<QLineEdit>(&finder, "EdtAmount")->setText(amountText);
            finder.confirm();
        });
        return finder.pick(request, mode);
    };
    for (double other : others) {
        amountText = QString::number(other);
        window.edtAddClick();
    }
    QCOMPARE(m_messages->texts(), QStringList());
    amountText = typed;
    if (change)
        window.edtEditClick();
    else
        window.edtAddClick();
    QCOMPARE(window.entryLines()->recordCount(), int(others.size()) + (change ? 0 : 1));
    QCOMPARE(window.entryLines()->fieldByName(QStringLiteral("Amount")).asFloat(), amount);
    QCOMPARE(window.entryLines()->fieldByName(QStringLiteral("Money")).asFloat(), amount * 2.5);
    QCOMPARE(m_messages->texts(), message.isEmpty() ? QStringList() : QStringList{message});
}

// The batch moves to the key of the warehouse chosen by name; 丙's key is not its place in the box
// nor one above it (a warehouse was deleted before it).
void TestLossAndTransferWindows::transferStagesShipsAndIsQueried_data()
{
    QTest::addColumn<QString>("receiving");
    QTest::newRow("乙") << QStringLiteral("乙");
    QTest::newRow("丙") << QStringLiteral("丙");
}

void TestLossAndTransferWindows::transferStagesShipsAndIsQueried()
{
    QFETCH(QString, receiving);
    for (const char *name : {"作废", "作废二", "丙"})
        run(QStringLiteral("insert into Cabinet (Name) values ('%1')").arg(QString::fromUtf8(name)));
    run(QStringLiteral("delete Cabinet where Name like '作废%'"));
    auto window = std::make_unique<TfrmChangeStock>(context());
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    QCOMPARE(window->windowTitle(), QStringLiteral("库存调拔处理"));
    QCOMPARE(window->stockList()->recordCount(), 1);
    window->takeTransferBatch();
    QCOMPARE(child<QGroupBox>(window.get(), "DBDrugName")->title(), QStringLiteral("阿莫西林"));
    QCOMPARE(child<QDoubleSpinBox>(window.get(), "edtChangeStock")->value(), 10.0);
    // No receiving warehouse yet.
    window->Button2Click();
    QCOMPARE(m_messages->last().text(), QStringLiteral("收贷仓库?"));
    auto *receivingBox = child<QComboBox>(window.get(), "edtInStock");
    receivingBox->setCurrentIndex(receivingBox->findText(receiving));
    QCOMPARE(receivingBox->currentText(), receiving);
    window->Button2Click();
    QCOMPARE(window->stagedLines()->recordCount(), 1);
    QCOMPARE(child<QLabel>(window.get(), "LbMoney")->text(), QStringLiteral("25"));

    // A sale from the batch since it was staged: the whole batch moves with 9, and the window
    // then shows the amount that moved.
    run(QStringLiteral("update Stock set InStockTotal=9 where Stock_ID=1"));
    m_messages->answer(MsgOk); // ship
    m_messages->answer(MsgNo); // no print
    window->Button1Click();
    QCOMPARE(window->stagedLines()->recordCount(), 0);
    QCOMPARE(child<QLabel>(window.get(), "LbMoney")->text(), QStringLiteral("22.5"));
    QCOMPARE(scalar(QStringLiteral("select Cabinet_ID from Stock where Stock_ID=1")),
             scalar(QStringLiteral("select Cabinet_ID from Cabinet where Name='%1'").arg(receiving)));
    auto *pages = child<QTabWidget>(window.get(), "PageControl1");
    pages->setCurrentIndex(1); // opening the tab queries
    QCOMPARE(window->billList()->recordCount(), 1);
    QCOMPARE(child<QLabel>(window.get(), "LTimes")->text(), QStringLiteral("计次:1"));
}

// 调拔金额 shows the staged amount as a plain decimal: a tiny or a huge amount showed in the exponent
// form.
void TestLossAndTransferWindows::transferAmountIsPlain_data()
{
    QTest::addColumn<double>("price"); // of the batch of 10, staged whole
    QTest::addColumn<QString>("shown");
    QTest::newRow("100000") << 10000.0 << QStringLiteral("100000");
    QTest::newRow("5e6") << 500000.0 << QStringLiteral("5000000");
    QTest::newRow("1e-7") << 1e-8 << QStringLiteral("0.0000001");
    QTest::newRow("0.125") << 0.0125 << QStringLiteral("0.125");
    QTest::newRow("2e15") << 2e14 << QStringLiteral("2000000000000000");
    QTest::newRow("-0.0049") << -0.00049 << QStringLiteral("-0.0049");
}

void TestLossAndTransferWindows::transferAmountIsPlain()
{
    QFETCH(double, price);
    QFETCH(QString, shown);
    run(Sql("update Stock set InPrice=") + Sql::number(price));
    TfrmChangeStock window(context());
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    window.takeTransferBatch();
    auto *receivingBox = child<QComboBox>(&window, "edtInStock");
    receivingBox->setCurrentIndex(receivingBox->findText(QStringLiteral("乙")));
    window.Button2Click();
    QCOMPARE(window.stagedLines()->recordCount(), 1);
    QCOMPARE(child<QLabel>(&window, "LbMoney")->text(), shown);
}

void TestLossAndTransferWindows::partOfABatchAndClosingWithStagedLines()
{
    run(QStringLiteral("update Stock set InStockTotal=5.5 where Stock_ID=1"));
    auto *window = new TfrmChangeStock(context());
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window));
    window->takeTransferBatch();
    // The box holds the whole part of the batch: 5 of 5.5 makes a part line.
    QCOMPARE(child<QDoubleSpinBox>(window, "edtChangeStock")->value(), 5.0);
    child<QComboBox>(window, "edtInStock")->setCurrentText(QStringLiteral("乙"));
    window->Button2Click();
    QCOMPARE(scalar(QStringLiteral("select Flag from StockInfoTemp")), 0.0);
    QCOMPARE(scalar(QStringLiteral("select count(*) from StockTiaoBo")), 1.0);
    window->close(); // frees itself
    QCOMPARE(scalar(QStringLiteral("select count(*) from StockInfoTemp")), 0.0);
    QCOMPARE(scalar(QStringLiteral("select count(*) from StockTiaoBo")), 0.0);
    QCOMPARE(scalar(QStringLiteral("select InStockTotal from Stock where Stock_ID=1")), 5.5);
}

// Two more batches of the drug, stored after it and expiring a day before it on one day, their
// batch numbers the reverse of the order they were stored in: the list opens on the one with the
// lower batch number, and adding with auto-next takes the other next.
void TestLossAndTransferWindows::transferTakesTheFirstExpiringBatchFirst()
{
    const QString dayBefore = QDate::currentDate().addYears(1).addDays(-1).toString(Qt::ISODate);
    for (const auto &[id, batchNo] : {std::pair{2, "P3"}, std::pair{3, "P2"}})
        run(QStringLiteral("insert into Stock (Stock_ID, Drug_ID, PasselNO, ValidTime, InStockTotal, InPrice, CabinetName, Cabinet_ID) "
                           "values (%1, 1, '%2', '%3', 4, 2.5, '甲', 1)")
                .arg(id)
                .arg(QLatin1String(batchNo), dayBefore));
    TfrmChangeStock window(context());
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QCOMPARE(window.stockList()->recordCount(), 3);
    child<QCheckBox>(&window, "ckAutoNext")->setChecked(true);
    child<QComboBox>(&window, "edtInStock")->setCurrentText(QStringLiteral("乙"));
    window.takeTransferBatch();
    window.Button2Click();
    window.Button2Click();
    QCOMPARE(m_messages->texts(), QStringList());
    QCOMPARE(test::queryRows(m_shop->connection(), QStringLiteral("select Stock_ID2 from StockInfoTemp order by Stock_ID")),
             (QStringList{QStringLiteral("3"), QStringLiteral("2")}));
}

// A batch outside every known warehouse (listed under @未设仓库@) moves whole like any other: the
// sending box shows its warehouse, which the shipping finds the batch still in.
void TestLossAndTransferWindows::aBatchOutsideTheKnownWarehousesMovesWhole()
{
    run(QStringLiteral("update Stock set CabinetName='旧库', Cabinet_ID=7 where Stock_ID=1"));
    TfrmChangeStock window(context());
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    window.takeTransferBatch();
    QCOMPARE(child<QComboBox>(&window, "edtOutStock")->currentText(), QStringLiteral("旧库"));
    child<QComboBox>(&window, "edtInStock")->setCurrentText(QStringLiteral("乙"));
    window.Button2Click();
    QCOMPARE(m_messages->texts(), QStringList());
    m_messages->answer(MsgOk); // ship
    m_messages->answer(MsgNo); // no print
    window.Button1Click();
    QCOMPARE(test::queryRows(m_shop->connection(), QStringLiteral("select InStockTotal, CabinetName from Stock")), QStringList{QStringLiteral("10|乙")});
    QCOMPARE(test::queryRows(m_shop->connection(), QStringLiteral("select fCabinetName, TiaoBototal from StockTiaoBo")),
             QStringList{QStringLiteral("旧库|10")});
}

void TestLossAndTransferWindows::withheldAmountPrintsStars()
{
    run(QStringLiteral("insert into UserOperation (UserID, Menu_Item, Add_it, delete_it, config_it, print_it, exp_it, content) "
                       "values ('741', '库存调拨', 1, 1, 1, 1, 1, '金额')"));
    TfrmChangeStock window(context());
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QVERIFY(child<QLabel>(&window, "LbMoney")->isHidden());
    Report shipped;
    window.setTransferVariables(shipped, true);
    QCOMPARE(shipped.variable(QStringLiteral("合计金额")).toString(), QStringLiteral("***"));
    Report preview;
    window.setTransferVariables(preview, false);
    QCOMPARE(preview.variable(QStringLiteral("合计金额")).toString(), QStringLiteral("0"));
    // The withheld title hides its columns in the grids too.
    QVERIFY(child<DataGrid>(&window, "DBGrid2")->isColumnHidden(5));
}

// The transfer's print right shows its print and preview buttons and opens every grid's preview,
// its export right every grid's save; each granted alone, so a control tied to the other shows.
void TestLossAndTransferWindows::transferRightsLockTheirControls_data()
{
    test::AccountSetFixture::addPrintAndExportRows();
}

void TestLossAndTransferWindows::transferRightsLockTheirControls()
{
    QFETCH(bool, print);
    QFETCH(bool, exports);
    m_shop->grantPrintAndExport(QStringLiteral("库存调拨"), print, exports);
    TfrmChangeStock window(context());
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QCOMPARE(child<QWidget>(&window, "btprn1")->isHidden(), !print);
    QCOMPARE(child<QWidget>(&window, "Button3")->isHidden(), !print);
    for (const char *name : {"DBGrid1", "DBGrid2", "DBGridEh1", "DBGridEh2"}) {
        QCOMPARE(child<DataGrid>(&window, name)->previewAction()->isEnabled(), print);
        QCOMPARE(child<DataGrid>(&window, name)->saveAction()->isEnabled(), exports);
    }
}

void TestLossAndTransferWindows::transferPurchasePricesForAnAdministrator_data()
{
    QTest::addColumn<bool>("admin");
    QTest::newRow("administrator") << true;
    QTest::newRow("store keeper") << false;
}

// The stock list's and the bill lines' purchase prices show to an administrator alone.
void TestLossAndTransferWindows::transferPurchasePricesForAnAdministrator()
{
    QFETCH(bool, admin);
    m_shop->login().FIsAdmin = admin;
    TfrmChangeStock window(context());
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    const QList<std::pair<const char *, QString>> prices = {{"DBGrid1", QStringLiteral("单价(不含税)")}, {"DBGridEh2", QStringLiteral("单价")}};
    for (const auto &[grid, title] : prices) {
        const QStringList shown = child<DataGrid>(&window, grid)->visibleTitles();
        QVERIFY2(shown.contains(QStringLiteral("通用名")), grid);
        QVERIFY2(shown.contains(title) == admin, grid);
    }
}

// The transfer's two tabs, each hidden by its own withheld name.
void TestLossAndTransferWindows::withheldTabsAreHidden_data()
{
    QTest::addColumn<QString>("withheld");
    QTest::addColumn<bool>("transferTab");
    QTest::addColumn<bool>("queryTab");
    QTest::newRow("nothing withheld") << QString() << true << true;
    QTest::newRow("transfer") << QStringLiteral("库存调拨") << false << true;
    QTest::newRow("bill query") << QStringLiteral("调拨单查询") << true << false;
}

void TestLossAndTransferWindows::withheldTabsAreHidden()
{
    QFETCH(QString, withheld);
    QFETCH(bool, transferTab);
    QFETCH(bool, queryTab);
    run(QStringLiteral("insert into UserOperation (UserID, Menu_Item, Add_it, delete_it, config_it, print_it, exp_it, content) "
                       "values ('741', '库存调拨', 1, 1, 1, 1, 1, '%1')")
            .arg(withheld));
    TfrmChangeStock window(context());
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    auto *pages = child<QTabWidget>(&window, "PageControl1");
    QCOMPARE(pages->isTabVisible(0), transferTab);
    QCOMPARE(pages->isTabVisible(1), queryTab);
}

QWN_TEST_MAIN(TestLossAndTransferWindows)
#include "tst_lossandtransferwindows.moc"
