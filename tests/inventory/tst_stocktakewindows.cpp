/*
 * Exercises the warehouse-choice dialog and the stock-take posting window offscreen, as a store
 * keeper would use them. Each test gets a fresh account set and a scripted answerer that queues
 * replies to message boxes and records the last message shown. addBatch seeds one drug and one
 * batch at a time. The windows receive their login, connection, modes and settings as pointers
 * bundled by context(). Tests change m_modes after a window is built to steer what the window does
 * next, which works because the window holds a pointer rather than a copy. The pages' texts and
 * the figures in Stock, saveStock and saveStock_Rec are checked after each click.
 */
#include "common/WorkstationSettings.h"
#include "common/widgets/WindowContext.h"
#include "common/widgets/WindowModes.h"
#include "inventory/StockTake.h"
#include "inventory/TfrmSelect_CK.h"
#include "inventory/Tfrmpd_AutoPD.h"
#include "platform/grid/DataGrid.h"
#include "tests/support/AccountSetFixture.h"
#include "tests/support/ScriptedAnswerer.h"
#include "tests/support/GuardedTest.h"

#include <QComboBox>
#include <QDate>
#include <QLabel>
#include <QPushButton>
#include <QTest>

using namespace qwn;

// The warehouse choice and the posting window as a store keeper uses them, offscreen.
class TestStockTakeWindows : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void warehouseChoiceTakesTheSnapshot();
    void warehouseChoiceOpensTheWindowOfItsMode();
    void postingWindowPostsAndRestores();
    void postingWindowWithoutStockTake();
    void restoringNeedsItsRight_data();
    void restoringNeedsItsRight();

private:
    WindowContext context();
    int addBatch(double quantity, const QString &cabinet);
    double scalar(const Sql &sql);

    // Recreated by init for every test, so no data carries over between tests.
    std::unique_ptr<test::AccountSetFixture> m_shop;
    std::unique_ptr<test::ScriptedAnswerer> m_messages;
    WindowModes m_modes;
    WorkstationSettings m_settings;
    // The next key addBatch hands out; it restarts at 1 in every test.
    int m_next = 1;
};

void TestStockTakeWindows::init()
{
    m_shop = std::make_unique<test::AccountSetFixture>();
    m_messages = std::make_unique<test::ScriptedAnswerer>();
    // Reset so that a stock-take mode set by one test does not carry into the next; m_settings is
    // not reset.
    m_modes = WindowModes();
    m_next = 1;
}

void TestStockTakeWindows::cleanup()
{
    // Released in the reverse order of init.
    m_messages.reset();
    m_shop.reset();
}

WindowContext TestStockTakeWindows::context()
{
    // The context holds pointers to the test's members. Windows therefore see later changes to
    // m_modes, which warehouseChoiceOpensTheWindowOfItsMode relies on. The fixture must also
    // outlive any window built from the context.
    WindowContext c;
    c.login = &m_shop->login();
    c.connection = &m_shop->connection();
    c.modes = &m_modes;
    c.settings = &m_settings;
    return c;
}

int TestStockTakeWindows::addBatch(double quantity, const QString &cabinet)
{
    // The same key serves as Stock_ID and as the suffix of the drug number, drug name and batch
    // number. The batch takes max(Drug_ID), which is the drug just inserted, so the first call
    // makes drug 1 with batch 1.
    const int id = m_next++;
    m_shop->connection().execute(QStringLiteral("CommandQry"),
                                 QStringLiteral("insert into DrugInfo (DrugNo, DrugName, DrugSpec, Manufacturer) values ('D%1', '阿莫西林胶囊%1', '0.25g*24粒', '某药厂')").arg(id));
    m_shop->connection().execute(QStringLiteral("CommandQry"),
                                 QStringLiteral("insert into Stock (Stock_ID, Drug_ID, PasselNO, ValidTime, InStockTotal, InPrice, CabinetName) "
                                                "values (%1, (select max(Drug_ID) from DrugInfo), 'P%1', '%2', %3, 2, '%4')")
                                     .arg(id)
                                     .arg(QDate::currentDate().addYears(1).toString(Qt::ISODate))
                                     .arg(quantity)
                                     .arg(cabinet));
    return id;
}

double TestStockTakeWindows::scalar(const Sql &sql)
{
    const ResultSet rows = m_shop->connection().query(QStringLiteral("CommandQry"), sql);
    return rows.rowCount() ? rows.value(0, 0).toDouble() : 0;
}

// In mode 2 the combo lists warehouses A and B plus the "所有仓库" entry, making 3.
void TestStockTakeWindows::warehouseChoiceTakesTheSnapshot()
{
    addBatch(5, QStringLiteral("A"));
    addBatch(3, QStringLiteral("B"));
    m_modes.FStockTakeMode = 2;
    TfrmSelect_CK dialog(context());
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    QCOMPARE(dialog.cabinets()->count(), 3);
    QCOMPARE(dialog.cabinets()->currentText(), QStringLiteral("所有仓库"));
    // Saves a picture of the dialog into the working directory for inspection.
    dialog.grab().save(QStringLiteral("frmSelect_CK.png"));

    dialog.cabinets()->setCurrentText(QStringLiteral("A"));
    auto *ok = dialog.findChild<QPushButton *>(QStringLiteral("Button1"));
    // A No answer writes no snapshot record. A Yes answer takes a snapshot of warehouse A alone,
    // reports it and keeps the dialog open.
    m_messages->answer(MsgNo);
    ok->click();
    QCOMPARE(scalar(QStringLiteral("select count(*) from saveStock_Rec")), 0.0);
    m_messages->answer(MsgYes);
    ok->click();
    QCOMPARE(m_messages->last().text(), QStringLiteral("当前库存数据已经保存,盘点表已生成,请到盘点录入表中选择仓库进行盘点表打印!"));
    QCOMPARE(scalar(QStringLiteral("select count(*) from saveStock where CabinetName='A'")), 1.0);
    QVERIFY(dialog.isVisible());

    // A third click on A is refused as already being counted, and pendingAnswers shows that no
    // queued answer was left unused.
    ok->click();
    QCOMPARE(m_messages->last().text(), QStringLiteral("当前本仓库正在盘点中,不能再进行盘点操作!"));
    QCOMPARE(m_messages->last().caption(), QStringLiteral("提示!"));
    QCOMPARE(m_messages->pendingAnswers(), 0);
}

void TestStockTakeWindows::warehouseChoiceOpensTheWindowOfItsMode()
{
    // One batch lies in a space-padded warehouse name and one in no warehouse. The click still
    // reports the warehouse as plain "A".
    addBatch(5, QStringLiteral(" A "));
    addBatch(5, QString());
    m_modes.FStockTakeMode = 1;
    TfrmSelect_CK dialog(context());
    QStringList opened;
    // The hook replaces actually opening a window and records the class and warehouse chosen.
    dialog.openWindow = [&](const QString &className, const QString &warehouse) { opened << className + QLatin1Char('|') + warehouse; };
    dialog.show();
    QCOMPARE(dialog.cabinets()->count(), 2); // no "所有仓库" outside the snapshot
    dialog.cabinets()->setCurrentText(QStringLiteral("A"));
    dialog.findChild<QPushButton *>(QStringLiteral("Button1"))->click();
    // The mode is read at click time: mode 1 opened Tfrmpd_AutoPD, and mode 0 opens
    // Tfrmpd_inputtable2 with the text typed.
    m_modes.FStockTakeMode = 0;
    dialog.cabinets()->setCurrentText(QStringLiteral("未知仓库"));
    dialog.findChild<QPushButton *>(QStringLiteral("Button1"))->click();
    QCOMPARE(opened, (QStringList{QStringLiteral("Tfrmpd_AutoPD|A"), QStringLiteral("Tfrmpd_inputtable2|未知仓库")}));
}

void TestStockTakeWindows::postingWindowPostsAndRestores()
{
    const int batch = addBatch(10, QStringLiteral("A"));
    addBatch(4, QStringLiteral("A"));
    const int record = takeSnapshot(m_shop->connection(), QStringLiteral("A"), QStringLiteral("741"), false);
    // Drug 1 is the first batch's drug. A true amount of 8 against its 10 is what posting writes
    // back below.
    m_shop->connection().execute(QStringLiteral("CommandQry"), QStringLiteral("update saveStock set trueAmount=8 where Drug_ID=1"));

    Tfrmpd_AutoPD window(context(), QStringLiteral("A"));
    window.resize(1024, 600);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QCOMPARE(window.recordId(), record);
    // There are 2 lines, one per batch of warehouse A. The label names the record and the user
    // key.
    QCOMPARE(window.grid()->dataSet()->recordCount(), 2);
    QVERIFY(window.findChild<QLabel *>(QStringLiteral("pd_CurTable"))->text().startsWith(QStringLiteral("代号:%1_741[").arg(record)));
    window.grab().save(QStringLiteral("frmpd_AutoPD.png"));

    auto *post = window.findChild<QPushButton *>(QStringLiteral("edtEdit"));
    // The Ok answer is consumed by the completion message; afterwards the post button stays
    // disabled.
    m_messages->answer(MsgOk);
    post->click();
    QCOMPARE(m_messages->last().text(), QStringLiteral("仓库:A,盘点完成!"));
    QVERIFY(!post->isEnabled());
    QCOMPARE(scalar(QStringLiteral("select InStockTotal from Stock where Stock_ID=%1").arg(batch)), 8.0);

    // 6 picks restoring with recount. The batch returns to 10 and the record's flag to 0.
    m_messages->answer(6); // 恢复库存并重盘
    window.findChild<QPushButton *>(QStringLiteral("ToolButton1"))->click();
    QCOMPARE(m_messages->last().text(), QStringLiteral("本仓库库存已恢复至自动盘点前状态！"));
    QCOMPARE(scalar(QStringLiteral("select InStockTotal from Stock where Stock_ID=%1").arg(batch)), 10.0);
    QCOMPARE(scalar(QStringLiteral("select flag from saveStock_Rec where AutoID=%1").arg(record)), 0.0);
}

void TestStockTakeWindows::postingWindowWithoutStockTake()
{
    addBatch(10, QStringLiteral("A"));
    Tfrmpd_AutoPD window(context(), QStringLiteral("A"));
    window.show();
    // With no snapshot for A, the window reports this when shown and leaves both of its buttons
    // disabled.
    QCOMPARE(m_messages->last().text(), QStringLiteral("库存不在盘点中,或找不到库存盘点录入表!"));
    QVERIFY(!window.findChild<QPushButton *>(QStringLiteral("edtEdit"))->isEnabled());
    QVERIFY(!window.findChild<QPushButton *>(QStringLiteral("ToolButton1"))->isEnabled());
}

void TestStockTakeWindows::restoringNeedsItsRight_data()
{
    QTest::addColumn<QString>("withheld"); // the names the user's stock-take rights withhold
    QTest::addColumn<bool>("restorable");
    QTest::newRow("restoring withheld") << QStringLiteral("恢复盘点操作") << false;
    QTest::newRow("another name withheld") << QStringLiteral("盘点记录查询") << true;
}

// The right to restore the stock of a posted count locks its button alone; posting stays open.
void TestStockTakeWindows::restoringNeedsItsRight()
{
    QFETCH(QString, withheld);
    QFETCH(bool, restorable);
    addBatch(10, QStringLiteral("A"));
    takeSnapshot(m_shop->connection(), QStringLiteral("A"), QStringLiteral("741"), false);
    // Grants every flag on the stock-take menu item and names only the withheld text in content.
    // Only the restore name disables ToolButton1, while edtEdit stays enabled in both rows.
    m_shop->connection().execute(QStringLiteral("CommandQry"),
                                 QStringLiteral("insert into UserOperation (UserID,Menu_Item,Add_it,delete_it,config_it,print_it,exp_it,content) "
                                                "values ('%1','库存盘点',1,1,1,1,1,'%2')")
                                     .arg(m_shop->login().FUserID, withheld));
    Tfrmpd_AutoPD window(context(), QStringLiteral("A"));
    window.show();
    QVERIFY(window.findChild<QPushButton *>(QStringLiteral("edtEdit"))->isEnabled());
    QCOMPARE(window.findChild<QPushButton *>(QStringLiteral("ToolButton1"))->isEnabled(), restorable);
}

QWN_TEST_MAIN(TestStockTakeWindows)
#include "tst_stocktakewindows.moc"
