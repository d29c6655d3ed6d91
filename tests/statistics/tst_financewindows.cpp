/*
 * Drives the supplier payables and member receivables windows offscreen against a fresh account
 * set. init fills it with two suppliers owing 200 and 50, one employee, and two members owing
 * 120.5 and 30. Message boxes are recorded by a ScriptedAnswerer, whose texts the tests read and
 * whose next answer they set before a confirming call. Input dialogs are answered through
 * onNextModal, set up before the call that opens them. Window layouts are compared with golden
 * snapshot files and posted data with rows read back. The shipped report templates are printed to
 * PDF and searched for a known value.
 */
#include "common/WorkstationSettings.h"
#include "common/widgets/WindowContext.h"
#include "common/widgets/WindowModes.h"
#include "data/ClientDataSet.h"
#include "platform/grid/DataGrid.h"
#include "platform/report/Report.h"
#include "platform/report/UserDataSet.h"
#include "inventory/TfrmSupplyerBillOutDisp.h"
#include "purchasing/TfrmSupplyerBillDisp.h"
#include "statistics/TfrmPayReceive.h"
#include "statistics/TfrmPayReceiveSupplyer.h"
#include "tests/report/ReportTestSupport.h"
#include "tests/support/AccountSetFixture.h"
#include "tests/support/QueryRows.h"
#include "tests/support/ScriptedAnswerer.h"
#include "tests/support/TestFiles.h"
#include "tests/support/widgets/Controls.h"
#include "tests/support/widgets/ModalDriver.h"
#include "tests/support/widgets/WindowSnapshot.h"
#include "tests/support/GuardedTest.h"

#include <QAction>
#include <QComboBox>
#include <QFocusEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>

using namespace qwn;
using namespace qwn::test;
using namespace Qt::StringLiterals;

// The supplier payables and member receivables windows offscreen on a small shop: two suppliers,
// two members, one employee.
class TestFinanceWindows : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // init also resets m_settings, so a setting changed by one test does not carry into the next.
    void init();
    void cleanup();
    void payableModes_data();
    void payableModes();
    void receivablesWindow();
    void postingGoesToTheSupplierShown();
    void amountBoxLeft();
    void amountBoxesReadPlainNumbers_data();
    void amountBoxesReadPlainNumbers();
    void ledgerPopup();
    void voucherView_data();
    void voucherView();
    void missingTemplate();
    void receiptGoesToTheMemberClicked();
    void shippedTemplates_data();
    void shippedTemplates();

private:
    std::unique_ptr<TfrmPayReceiveSupplyer> payables(int mode);
    WindowContext context();
    void run(const QString &sql) { m_set->connection().execute(u"CommandQry"_s, sql); }
    QStringList rows(const QString &sql) { return queryRows(m_set->connection(), sql); }
    static void answerInputBox(const QString &text);

    std::unique_ptr<AccountSetFixture> m_set;
    std::unique_ptr<ScriptedAnswerer> m_messages;
    WorkstationSettings m_settings;
    // Not reset by init; payables() overwrites FPayableMode before building each window.
    WindowModes m_modes;
};

void TestFinanceWindows::init()
{
    m_set = std::make_unique<AccountSetFixture>();
    m_messages = std::make_unique<ScriptedAnswerer>();
    m_settings = WorkstationSettings();
    run(u"insert into SupplyerInfo (Name, PY_Code, Pay) values ('康达医药', 'KDYY', 200)"_s);
    run(u"insert into SupplyerInfo (Name, PY_Code, Pay) values ('华东医药', 'HDYY', 50)"_s);
    run(u"insert into employee (UserName) values ('张三')"_s);
    run(u"insert into Customer (InsureID, Name, PY_Code, Receive) values ('0001', '王一', 'WY', 120.5)"_s);
    run(u"insert into Customer (InsureID, Name, PY_Code, Receive) values ('0002', '李二', 'LE', 30)"_s);
}

void TestFinanceWindows::cleanup()
{
    m_messages.reset();
    m_set.reset();
}

// The context holds pointers into this object's members, so a window built from it must not
// outlive m_set, m_settings or m_modes.
WindowContext TestFinanceWindows::context()
{
    WindowContext context;
    context.connection = &m_set->connection();
    context.login = &m_set->login();
    context.settings = &m_settings;
    context.modes = &m_modes;
    return context;
}

// The mode is set before construction; the window then reports it as its FPayableMode property,
// which payableModes checks. The fixed size keeps golden snapshots comparable.
std::unique_ptr<TfrmPayReceiveSupplyer> TestFinanceWindows::payables(int mode)
{
    m_modes.FPayableMode = mode;
    auto window = std::make_unique<TfrmPayReceiveSupplyer>(context());
    window->resize(1280, 800);
    window->show();
    return window;
}

// The dialog gets the text in its Value box, then accept is queued so it runs once the dialog's
// own event loop is running. Call this before the action that opens the dialog.
void TestFinanceWindows::answerInputBox(const QString &text)
{
    onNextModal([text](QWidget *dialog) {
        child<QLineEdit>(dialog, "Value")->setText(text);
        QMetaObject::invokeMethod(dialog, "accept", Qt::QueuedConnection);
    });
}

// Each mode as its menu item leaves the window.
void TestFinanceWindows::payableModes_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("tabCaption");
    QTest::addColumn<QString>("amountLabel");
    QTest::newRow("应付减少") << 0 << u"供货商应付帐款-应付减少"_s << u"应付款少"_s << u"应付款少"_s;
    QTest::newRow("应付增加") << 1 << u"供货商应付帐款-应付款增加"_s << u"应付款增加"_s << u"应付增加"_s;
    QTest::newRow("付款") << 2 << u"供货商应付帐款-付款"_s << u"付款"_s << u"付款金额"_s;
    QTest::newRow("应付款记录查询") << 3 << u"供货商应付帐款-查询"_s << u"付款查询"_s << QString();
    QTest::newRow("供货商应付帐款") << 4 << u"供货商应付帐款"_s << QString() << QString();
}

void TestFinanceWindows::payableModes()
{
    QFETCH(int, mode);
    QFETCH(QString, caption);
    QFETCH(QString, tabCaption);
    QFETCH(QString, amountLabel);
    auto window = payables(mode);
    // The caption, tab text and amount label are set here from the data row, as the menu item
    // would set them. The snapshot then checks the rest of the layout the mode chose. Mode 3 has
    // no amount label, and mode 4 has neither a tab caption nor a label.
    window->setWindowTitle(caption);
    auto *pages = child<QTabWidget>(window.get(), "PageControl1");
    if (!tabCaption.isEmpty())
        pages->setTabText(0, tabCaption);
    if (!amountLabel.isEmpty())
        child<QLabel>(window.get(), "lfkType")->setText(amountLabel);
    QCOMPARE(window->property("FPayableMode").toInt(), mode);
    // No supplier list is loaded when the window opens.
    QVERIFY(!window->suppliers()->active());
    compareWithGolden(windowSnapshot(window.get()), u"tests/statistics/golden/payreceivesupplyer_mode%1.txt"_s.arg(mode));
}

void TestFinanceWindows::receivablesWindow()
{
    TfrmPayReceive window(context());
    window.resize(1280, 800);
    window.show();
    QCOMPARE(window.members()->recordCount(), 2);
    compareWithGolden(windowSnapshot(&window), u"tests/statistics/golden/payreceive.txt"_s);
}

void TestFinanceWindows::postingGoesToTheSupplierShown()
{
    auto window = payables(2);
    // Before posting, each check raises its own message in turn: no supplier taken, no payer
    // chosen, then a zero amount.
    window->post(); // no list: nothing
    QVERIFY(m_messages->shown().isEmpty());
    window->showAllSuppliers();
    window->post();
    QCOMPARE(m_messages->last().text(), u"请选择供货商!"_s);
    QVERIFY(window->suppliers()->locate(u"Name"_s, u"康达医药"_s));
    // takeSupplier copies the current list row into the supplier box; the box, not the list's
    // current row, decides where the posting goes.
    window->takeSupplier();
    QCOMPARE(child<QLineEdit>(window.get(), "EdtSupplyer")->text(), u"康达医药"_s);
    window->post();
    QCOMPARE(m_messages->last().text(), u"请选经手人!"_s);
    child<QComboBox>(window.get(), "edtPayMan")->setEditText(u"张三"_s);
    child<QLineEdit>(window.get(), "edtPay")->setText(u"0"_s);
    window->post();
    QCOMPARE(m_messages->last().text(), u"请输入付款金额!"_s);

    // Another search makes the other supplier current; the payment still goes to the one shown.
    auto *search = child<QLineEdit>(window.get(), "EdtPY_Code");
    // Typing hd moves the list's current row to 华东医药.
    QTest::keyClicks(search, u"hd"_s);
    QCOMPARE(window->suppliers()->fieldByName(u"Name"_s).asString(), u"华东医药"_s);
    child<QLineEdit>(window.get(), "edtPay")->setText(u"-50"_s);
    m_messages->answer(MsgOk);
    window->post();
    QCOMPARE(m_messages->last().text(), u"确定此次付款吗？"_s);
    // The -50 payment goes to the supplier shown and raises 康达医药 from 200 to 250; 华东医药 stays at
    // 50.
    QCOMPARE(rows(u"select Name, Pay from SupplyerInfo order by Supplyer_ID"_s), (QStringList{u"康达医药|250"_s, u"华东医药|50"_s}));
    QCOMPARE(rows(u"select Pay, NeedPay, IncPay, DecPay, Pay_Type, PayMan from SupplyerDetail"_s), QStringList{u"-50|250|50|0|付款|张三"_s});
    // After a posting the supplier box is cleared and the amount reset to "0", while the payer and
    // the search text are kept for the next entry.
    QCOMPARE(child<QLineEdit>(window.get(), "EdtSupplyer")->text(), QString());
    QCOMPARE(child<QLineEdit>(window.get(), "edtPay")->text(), u"0"_s);
    QCOMPARE(child<QComboBox>(window.get(), "edtPayMan")->currentText(), u"张三"_s);
    QCOMPARE(search->text(), u"hd"_s);
}

void TestFinanceWindows::amountBoxLeft()
{
    auto window = payables(0);
    auto *amount = child<QLineEdit>(window.get(), "edtPay");
    amount->setText(u"-5"_s);
    // In mode 0, a negative amount is refused but left in the box for correcting, while text that
    // is no number is replaced with "0". The payment window (mode 2) takes -5.
    QVERIFY(!window->amountLeft());
    QCOMPARE(m_messages->last().text(), u"输入的金额必须大于零，请重输!"_s);
    QCOMPARE(amount->text(), u"-5"_s);
    amount->setText(u"abc"_s);
    QVERIFY(!window->amountLeft());
    QCOMPARE(m_messages->last().text(), u"输入的不是一个有效有金额数，请重输!"_s);
    QCOMPARE(amount->text(), u"0"_s);
    auto payment = payables(2);
    child<QLineEdit>(payment.get(), "edtPay")->setText(u"-5"_s);
    QVERIFY(payment->amountLeft());
}

// Both windows' amount boxes, left with a text: the exponent form is no amount, as in the tills
// and bill windows, and each says so in its own words.
void TestFinanceWindows::amountBoxesReadPlainNumbers_data()
{
    QTest::addColumn<bool>("payables"); // else the member receivables
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("message"); // empty: taken
    for (const bool payables : {true, false}) {
        const char *window = payables ? "payables" : "receivables";
        const QString refused = payables ? u"输入的不是一个有效有金额数，请重输!"_s : u"输入的不是一个有效数量，请重输！"_s;
        QTest::addRow("%s: 1000", window) << payables << u"1000"_s << QString();
        QTest::addRow("%s: 12.50", window) << payables << u" 12.50 "_s << QString();
        QTest::addRow("%s: 1e3", window) << payables << u"1e3"_s << refused;
        QTest::addRow("%s: 2.5E2", window) << payables << u"2.5E2"_s << refused;
        QTest::addRow("%s: abc", window) << payables << u"abc"_s << refused;
    }
}

void TestFinanceWindows::amountBoxesReadPlainNumbers()
{
    QFETCH(bool, payables);
    QFETCH(QString, typed);
    QFETCH(QString, message);
    // Holds whichever window was built, so it is destroyed only after the messages are compared.
    std::unique_ptr<QWidget> window;
    QLineEdit *amount = nullptr;
    if (payables) {
        auto supplierWindow = this->payables(0);
        amount = child<QLineEdit>(supplierWindow.get(), "edtPay");
        amount->setText(typed);
        QCOMPARE(supplierWindow->amountLeft(), message.isEmpty());
        window = std::move(supplierWindow);
    } else {
        window = std::make_unique<TfrmPayReceive>(context());
        window->show();
        amount = child<QLineEdit>(window.get(), "EdtCash");
        amount->setText(typed);
        // The receivables window is checked by sending its cash box a focus-out event directly.
        QFocusEvent left(QEvent::FocusOut, Qt::TabFocusReason);
        QCoreApplication::sendEvent(amount, &left);
    }
    // The whole list of messages is compared, so an accepted amount must raise none at all and a
    // refused one exactly one.
    QCOMPARE(m_messages->texts(), message.isEmpty() ? QStringList() : QStringList{message});
}

void TestFinanceWindows::ledgerPopup()
{
    run(u"insert into SupplyerDetail (PayTime, Supplyer_ID, Pay_Items, Pay_Type, NeedPay, Memo) values ('2026-05-01', 1, 'RK1', '采购入库', 10, '')"_s);
    // Supplier 77 has no SupplyerInfo row, so this second ledger row belongs to a deleted
    // supplier.
    run(u"insert into SupplyerDetail (PayTime, Supplyer_ID, Pay_Items, Pay_Type, NeedPay, Memo) values ('2026-05-02', 77, 'TB1', '应付减少', 20, '')"_s);
    auto window = payables(3);
    window->queryLedger();
    ClientDataSet *ledger = window->ledger();
    QCOMPARE(ledger->recordCount(), 2);
    QMenu *popup = window->ledgerGrid()->popupMenu();
    auto *recreate = popup->findChild<QAction *>(u"N_supplyer"_s);
    // The action's visibility is worked out when the menu is about to show. It stays hidden on the
    // RK1 row and shows on the supplier 77 row.
    Q_EMIT popup->aboutToShow();
    QVERIFY(!recreate->isVisible());
    answerInputBox(u"核对'过"_s);
    // The new memo, quote included, shows at once in the loaded ledger and is saved to the
    // database.
    window->changeMemo();
    QCOMPARE(ledger->fieldByName(u"Memo"_s).asString(), u"核对'过"_s);
    QCOMPARE(rows(u"select Memo from SupplyerDetail where Pay_Items='RK1'"_s), QStringList{u"核对'过"_s});

    ledger->next();
    Q_EMIT popup->aboutToShow();
    QVERIFY(recreate->isVisible());
    answerInputBox(u"老供应商"_s);
    window->recreateSupplier();
    // The re-created supplier owes 20, that row's NeedPay, and the ledger still lists both rows
    // afterwards.
    QCOMPARE(rows(u"select Name, Pay from SupplyerInfo where Supplyer_ID=77"_s), QStringList{u"老供应商|20"_s});
    QCOMPARE(ledger->recordCount(), 2);
}

// The voucher of a ledger row: the stock-in bill, the purchase return or the number alone.
void TestFinanceWindows::voucherView_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("display");
    QTest::addColumn<int>("lines");
    QTest::newRow("stock-in bill") << u"采购入库"_s << u"TfrmSupplyerBillDisp"_s << 1;
    QTest::newRow("stock-in bill whose lines are gone") << u"采购入库 gone"_s << u"TfrmSupplyerBillDisp"_s << 0;
    QTest::newRow("purchase return") << u"采购退货"_s << u"TfrmSupplyerBillOutDisp"_s << 1;
    QTest::newRow("payment") << u"付款"_s << QString() << 0;
}

void TestFinanceWindows::voucherView()
{
    QFETCH(QString, type);
    QFETCH(QString, display);
    QFETCH(int, lines);
    run(u"insert into DrugInfo (DrugNo, DrugName) values ('0101', '阿莫西林')"_s);
    // The stock-in number RK0'1 and the return number CT0'1 contain quotes, doubled here for the
    // SQL literal, so the voucher lookup must handle quoted bill numbers.
    run(u"insert into StockInfo (Stock_ID, InStock_ID, Drug_ID, Supplyer_ID, InStockTime, InStockTotal, InPrice, InStockMoney) "
        "values (1, 'RK0''1', 1, 1, '2026-05-01', 10, 5, 50)"_s);
    run(u"insert into Stock (Stock_ID, Drug_ID, Supplyer_ID, InStockTotal) values (1, 1, 1, 0)"_s);
    run(u"insert into StockOutInfo (OutStock_ID, Stock_ID, StockOutDate, StockOutAmount, StockOutPrice, StockOutType, Supplyer_ID) "
        "values ('CT0''1', 1, '2026-05-02', 2, 5, '采购退货', 1)"_s);
    const bool gone = type.endsWith(u" gone"_s);
    const QString rowType = gone ? u"采购入库"_s : type;
    // The "gone" row is a stock-in numbered RK9, which has no stock lines, so its bill window
    // opens empty.
    const QString number = rowType == u"采购退货"_s ? u"CT0'1"_s : gone ? u"RK9"_s : u"RK0'1"_s;
    run(u"insert into SupplyerDetail (PayTime, Supplyer_ID, Pay_Items, Pay_Type, NeedPay, OpMan, PayMan, Memo) "
        "values ('2026-05-01', 1, '%1', '%2', 10, '管理员', '张三', '')"_s.arg(QString(number).replace(u"'"_s, u"''"_s), rowType));
    auto window = payables(3);
    window->queryLedger();
    QWidget *shown = nullptr;
    // showDisplay is replaced so the bill window is captured instead of shown; the test deletes it
    // at the end.
    window->showDisplay = [&shown](QDialog *dialog) { shown = dialog; };
    if (display.isEmpty()) {
        // A row type with no bill window, here a payment, only shows its number in an input
        // dialog. The number is read from the dialog, which is then rejected.
        QString asked;
        onNextModal([&asked](QWidget *dialog) {
            asked = child<QLineEdit>(dialog, "Value")->text();
            QMetaObject::invokeMethod(dialog, "reject", Qt::QueuedConnection);
        });
        window->viewVoucher();
        QCOMPARE(asked, number);
        return;
    }
    window->viewVoucher();
    QVERIFY(shown);
    // Only the part after the last "::" is compared, leaving out any namespace.
    QCOMPARE(QString::fromLatin1(shown->metaObject()->className()).section(u"::"_s, -1), display);
    ClientDataSet *data = display == u"TfrmSupplyerBillDisp"_s ? static_cast<TfrmSupplyerBillDisp *>(shown)->lines()
                                                             : static_cast<TfrmSupplyerBillOutDisp *>(shown)->lines();
    QCOMPARE(data->recordCount(), lines);
    QStringList labels;
    for (QLabel *label : shown->findChildren<QLabel *>())
        if (label->isVisibleTo(shown))
            labels << label->text();
    QVERIFY2(labels.contains(rowType == u"采购退货"_s ? u"采购退货单"_s : u"采购入库单"_s), qPrintable(labels.join(u',')));
    // The warning panel shows exactly when the bill has no lines.
    QCOMPARE(child<QWidget>(shown, "PanelWarning")->isVisibleTo(shown), lines == 0);
    delete shown;
}

void TestFinanceWindows::missingTemplate()
{
    auto window = payables(4);
    window->showAllSuppliers();
    // Printing the supplier list with no template must say so instead of printing.
    window->printSuppliers();
    QCOMPARE(m_messages->last().text(), u"找不到打印模板！"_s);
}

void TestFinanceWindows::receiptGoesToTheMemberClicked()
{
    TfrmPayReceive window(context());
    window.show();
    // Without a member taken into the boxes, receive does nothing and shows no message.
    window.receive(); // nobody clicked: nothing
    QVERIFY(m_messages->shown().isEmpty());
    QVERIFY(window.members()->locate(u"InsureID"_s, u"0001"_s));
    window.takeMember();
    // takeMember fills the boxes from the current row, including the 120.5 owed.
    QCOMPARE(child<QLineEdit>(&window, "EdtReceive")->text(), u"120.5"_s);
    // The arrows move the list but not the member in the boxes.
    QTest::keyClick(child<QLineEdit>(&window, "EdtPY_Code"), Qt::Key_Down);
    QCOMPARE(window.members()->fieldByName(u"InsureID"_s).asString(), u"0002"_s);
    // The boxes still hold 王一, so the receipt below goes to 0001 even though the list now rests on
    // 0002.
    QCOMPARE(child<QLineEdit>(&window, "EdtName")->text(), u"王一"_s);
    auto *cash = child<QLineEdit>(&window, "EdtCash");
    cash->setText(u"0"_s);
    window.receive();
    QCOMPARE(m_messages->last().text(), u"收款金额必须大于零！"_s);
    cash->setText(u"20.5"_s);
    m_messages->answer(MsgOk);
    window.receive();
    // 0001 owes 120.5 - 20.5 = 100, and the receipt is recorded under the logged-in user's name.
    QCOMPARE(rows(u"select InsureID, Receive from Customer order by InsureID"_s), (QStringList{u"0001|100"_s, u"0002|30"_s}));
    QCOMPARE(rows(u"select InsureID, ReceiveMoney, UserName from CustomerReceiveRec"_s),
             QStringList{u"0001|20.5|"_s + m_set->login().FUserName});
    QCOMPARE(child<QLineEdit>(&window, "EdtName")->text(), QString());
    // After a receipt the name box is cleared and the cash box reset to "0.00".
    QCOMPARE(cash->text(), u"0.00"_s);

    window.receiptsByDate();
    QCOMPARE(window.receipts()->recordCount(), 1);
    // The member's receipt list is for the current row, 0002, which has none.
    QVERIFY(window.members()->locate(u"InsureID"_s, u"0002"_s));
    window.showMemberReceipts();
    QCOMPARE(window.receipts()->recordCount(), 0);
}

// The ledger templates shipped beside the program, and the shortage report with suppliers,
// print what their windows hand them.
void TestFinanceWindows::shippedTemplates_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("dataSet");
    // Each template reads a named data source: the two ledger templates read DBUserQuery and the
    // shortage report reads UserQry.
    QTest::newRow("payables") << u"应付账查询.frf"_s << u"DBUserQuery"_s;
    QTest::newRow("ledger") << u"应付明细帐输出.frf"_s << u"DBUserQuery"_s;
    QTest::newRow("shortage with suppliers") << u"库存不足药品报表1.frf"_s << u"UserQry"_s;
}

void TestFinanceWindows::shippedTemplates()
{
    QFETCH(QString, name);
    QFETCH(QString, dataSet);
    // Every field any of the three reads, with a value that shows where it printed.
    const QList<QPair<QString, QVariant>> fields = {
        {u"Name"_s, u"康达医药"_s},   {u"Address"_s, u"文一路8号"_s}, {u"Tel"_s, u"88886666"_s},     {u"Zip_code"_s, u"310000"_s},
        {u"Pay"_s, 1234.5},           {u"C_ManMemo"_s, u"月结"_s},    {u"AutoIndex"_s, 7},          {u"PayTime"_s, QDateTime(QDate(2026, 5, 2), QTime(0, 0))},
        {u"Pay_Items"_s, u"FK1"_s},   {u"Pay_Type"_s, u"付款"_s},     {u"IncPay"_s, 0},             {u"DecPay"_s, 12.5},
        {u"NeedPay"_s, 1222},         {u"OpMan"_s, u"赵红"_s},        {u"PayMan"_s, u"张三"_s},     {u"Memo"_s, u"五月"_s},
        {u"DrugNo"_s, u"0001"_s},     {u"DrugName"_s, u"阿莫西林"_s}, {u"DrugSpec"_s, u"10片"_s},   {u"Manufacturer"_s, u"某药厂"_s},
        {u"DrugUnit"_s, u"盒"_s},     {u"InstockTotal"_s, 3},         {u"LowLevel"_s, 10},          {u"InPrice"_s, 9.04}};
    QStringList names;
    QVariantList values;
    for (const auto &[field, value] : fields) {
        names << field;
        values << value;
    }
    // One row with every field gives each template something to print, whichever fields it reads.
    UserDataSet rows(names);
    rows.appendRow(values);
    Report report;
    report.setDataSource(dataSet, &rows);
    report.setVariable(u"PrintTime"_s, u"2026-05-06"_s);
    // Templates are loaded from the source reports directory, and Fail makes a missing file fail
    // the load.
    QVERIFY(report.loadFromFile(QStringLiteral(REPORTS_SOURCE_DIR "/") + name, Report::MissingTemplate::Fail));
    QTemporaryDir dir;
    const QString pdf = dir.filePath(u"out.pdf"_s);
    const ReportResult written = report.exportPdf(pdf);
    QVERIFY2(written, qPrintable(written.error()));
    const QString text = pdfText(pdf);
    // The supplier name appearing in the PDF text shows the template printed the data it was
    // handed.
    QVERIFY2(text.contains(u"康达医药"_s), qPrintable(text));
}

QWN_TEST_MAIN(TestFinanceWindows)
#include "tst_financewindows.moc"
