// The till's split-pack tabs: 拆零销售 sells units out of opened packs on the open bill, 药品拆零
// opens packs of a batch into a pool of units.
#include "selling/TfrmRetail2.h"

#include "common/ServerTime.h"
#include "common/login/LoginState.h"
#include "common/widgets/FormKit.h"
#include "common/widgets/InputQuery.h"
#include "common/widgets/TfrmWaitForm.h"
#include "data/ClientDataSet.h"
#include "data/NumberText.h"
#include "data/SocketConnection.h"
#include "money/Money.h"
#include "platform/devices/CustomerDisplay.h"
#include "platform/grid/DataGrid.h"
#include "platform/services/MessageService.h"
#include "selling/TillCashPanel.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include <cmath>

namespace qwn {

namespace {

// The splittable batches near their expiry: this background, red text.
const QColor kWarnBackground(0xEB, 0xF3, 0xD9); // the colour number 14283755

// The boxes of a tab's group, four to a row, each after its caption.
void addBoxes(QGridLayout *grid, QWidget *group, const QList<std::pair<QString, QWidget *>> &boxes)
{
    // Each box sits at row i / 4, with its caption in column (i % 4) * 2 and the box one column to
    // the right. For example, box 5 goes to row 1, caption in column 2, box in column 3. Eleven
    // boxes fill rows 0 to 2 up to column 5.
    for (int i = 0; i < boxes.size(); ++i) {
        grid->addWidget(new QLabel(boxes.at(i).first, group), i / 4, (i % 4) * 2);
        grid->addWidget(boxes.at(i).second, i / 4, (i % 4) * 2 + 1);
    }
}

std::optional<int> wholeUnits(double value)
{
    // Returns the value as an int only when it has no fraction. For example 3.0 gives 3 and 2.5
    // gives nullopt.
    return std::trunc(value) == value ? std::optional<int>(int(value)) : std::nullopt;
}

} // namespace

// Long but flat: the page's controls are made and laid out in the order they stand on it.
void TfrmRetail2::buildSplitSaleTab(QWidget *page)
{
    auto *group = named<QGroupBox>("GroupBoxPart", page);
    auto *grid = new QGridLayout(group);
    EdtitemNO1 = tillEntryBox("EdtitemNO1", group);
    EdtPPY_Code = tillEntryBox("EdtPPY_Code", group);
    EdtPartName = tillEntryBox("EdtPartName", group, QString(), true);
    EdtPartAmounts = tillEntryBox("EdtPartAmounts", group, QStringLiteral("1"));
    EdtPartOutPrice = tillEntryBox("EdtPartOutPrice", group, QStringLiteral("0"));
    EdtPartSpec = tillEntryBox("EdtPartSpec", group, QString(), true);
    // Split lines never take a discount: the box shows it and cannot be changed.
    EdtPartZK = tillEntryBox("EdtPartZK", group, QStringLiteral("100"), true);
    // A disabled box takes no focus, so Enter and Tab never stop on the discount.
    EdtPartZK->setEnabled(false);
    const QList<std::pair<QString, QWidget *>> boxes = {
        {QStringLiteral("条 型 码"), EdtitemNO1}, {QStringLiteral("药品代码"), EdtPPY_Code},    {QStringLiteral("拆零品名"), EdtPartName},
        {QStringLiteral("数量"), EdtPartAmounts}, {QStringLiteral("单    价"), EdtPartOutPrice}, {QStringLiteral("规    格"), EdtPartSpec},
        {QStringLiteral("折  扣"), EdtPartZK}};
    addBoxes(grid, group, boxes);
    BtnPartAdd = namedButton(QStringLiteral("添 药"), "Button2", group);
    auto *remove = namedButton(QStringLiteral("退 药"), "BtnPartDel", group);
    auto *back = namedButton(QStringLiteral("返 回"), "BtnPartBack", group);
    auto *backToSale = namedButton(QStringLiteral("返回<Esc>或<Alt>+<&A>收银界面"), "SpeedButtonBack", group);
    // With no focus these buttons cannot be reached by Tab, and clicking them leaves the focus
    // where it was; only the add button can hold the focus.
    for (QPushButton *b : {remove, back, backToSale})
        b->setFocusPolicy(Qt::NoFocus);
    // Enter on the add button is handled by handleSplitKeyPress, which also calls Button2Click.
    connect(BtnPartAdd, &QPushButton::clicked, this, &TfrmRetail2::Button2Click);
    connect(remove, &QPushButton::clicked, this, &TfrmRetail2::BtnDruginfoDelClick);
    // Both back buttons return to the sale tab and put the focus in its bar-code box.
    auto toSale = [this] {
        PageControl1->setCurrentIndex(0);
        EdtItemNO->setFocus();
    };
    connect(back, &QPushButton::clicked, this, toSale);
    connect(backToSale, &QPushButton::clicked, this, toSale);
    auto *buttons = new QHBoxLayout;
    for (QPushButton *b : {BtnPartAdd, remove, back, backToSale})
        buttons->addWidget(b);
    buttons->addStretch();
    // The buttons take grid row 2 across all eight columns, below the seven boxes in rows 0 and 1.
    grid->addLayout(buttons, 2, 0, 1, 8);

    auto *totals = new QGridLayout;
    sumCount2 = totalLabel("sumCount2", page, QStringLiteral("blue"));
    LbMoney = totalLabel("LbMoney", page, QStringLiteral("red"));
    totals->addWidget(new QLabel(QStringLiteral("数量:"), page), 0, 0);
    totals->addWidget(sumCount2, 0, 1);
    totals->addWidget(new QLabel(QStringLiteral("金额合计："), page), 1, 0);
    totals->addWidget(LbMoney, 1, 1);
    // The print-receipt setting is copied between CheckBox1 and CheckBox2 when the tabs change, in
    // PageControl1Change.
    CheckBox2 = named<QCheckBox>("CheckBox2", page, QStringLiteral("收银时打印小票"));
    CheckBox2->setFocusPolicy(Qt::NoFocus);
    totals->addWidget(CheckBox2, 2, 0, 1, 2);
    auto *top = new QHBoxLayout;
    top->addWidget(group, 1);
    top->addLayout(totals);

    // The open packs list shows m_openPacks, which splitLookUp fills and currentPool reads.
    DBGridPart = listGrid("DBGridPart", page, m_openPacks);
    DBGridPart->setColumns({GridColumn(QStringLiteral("DrugNo"), QStringLiteral("编号"), 90),
                            GridColumn(QStringLiteral("PartName"), QStringLiteral("拆零药品名称"), 180),
                            GridColumn(QStringLiteral("PasselNO"), QStringLiteral("批次"), 100),
                            GridColumn(QStringLiteral("StockAmount"), QStringLiteral("数量"), 70),
                            GridColumn(QStringLiteral("OutPrice"), QStringLiteral("销售价格"), 80),
                            GridColumn(QStringLiteral("Cabinet"), QStringLiteral("仓库"), 80),
                            GridColumn(QStringLiteral("PartSpec"), QStringLiteral("规格"), 100),
                            GridColumn(QStringLiteral("Manufacturer"), QStringLiteral("生产厂家"), 180),
                            GridColumn(QStringLiteral("ValidTime"), QStringLiteral("有效期"), 100, QStringLiteral("yyyy-mm-dd"))});
    // Rows near expiry get red text; this list gets no background colour.
    DBGridPart->setRowColor([this](int row) { return warnColour(m_openPacks, row); });
    // A pool clicked is taken as a looked-up one, its expiry tested too.
    connect(DBGridPart, &QAbstractItemView::clicked, this, [this] {
        resetSplitBoxes();
        TakeSplitPackRow();
    });
    m_emptyPacks = emptyListLabel("LabelNoPacks", page);

    // The split bill grid shows the same m_bill data set as the sale tab's bill, so split lines
    // and plain lines are one bill.
    DBGridPartBill = listGrid("DBGridPartBill", page, m_bill);
    DBGridPartBill->setColumns({GridColumn(QStringLiteral("DrugName"), QStringLiteral("拆零药品名称"), 240),
                                GridColumn(QStringLiteral("DrugSpec"), QStringLiteral("规格"), 100),
                                GridColumn(QStringLiteral("SaleAmount"), QStringLiteral("数量"), 70),
                                GridColumn(QStringLiteral("OutPrice"), QStringLiteral("单价"), 70),
                                GridColumn(QStringLiteral("PasselNo"), QStringLiteral("批次"), 100),
                                GridColumn(QStringLiteral("Manufacturer"), QStringLiteral("生产厂家"), 180)});

    auto *layout = new QVBoxLayout(page);
    layout->addLayout(top);
    layout->addWidget(DBGridPart, 1);
    layout->addWidget(m_emptyPacks);
    layout->addWidget(DBGridPartBill, 1);
}

void TfrmRetail2::buildSplittingTab(QWidget *page)
{
    EdtCPY_Code = tillEntryBox("EdtCPY_Code", page);
    edtcDrugNo = tillEntryBox("edtcDrugNo", page);
    auto *search = new QHBoxLayout;
    search->addWidget(new QLabel(QStringLiteral("药品代码"), page));
    search->addWidget(EdtCPY_Code);
    search->addWidget(new QLabel(QStringLiteral("药品编号"), page));
    search->addWidget(edtcDrugNo);
    search->addStretch();

    auto *group = named<QGroupBox>("GroupBoxSplit", page);
    auto *grid = new QGridLayout(group);
    EdtCDrugName = tillEntryBox("EdtCDrugName", group, QString(), true);
    EdtCDrugSpec = tillEntryBox("EdtCDrugSpec", group, QString(), true);
    EdtCDrugUnit = tillEntryBox("EdtCDrugUnit", group, QString(), true);
    EdtCRetailMoney = tillEntryBox("EdtCRetailMoney", group, QStringLiteral("0"), true);
    EdtCDrugAmount = tillEntryBox("EdtCDrugAmount", group, QStringLiteral("0"));
    EdtCPartName = tillEntryBox("EdtCPartName", group, QString(), true);
    EdtCPartSpec = tillEntryBox("EdtCPartSpec", group, QString(), true);
    EdtCPartUnit = tillEntryBox("EdtCPartUnit", group, QString(), true);
    EdtCPartAmount = tillEntryBox("EdtCPartAmount", group, QStringLiteral("0"), true);
    EdtCPartPrice = tillEntryBox("EdtCPartPrice", group, QStringLiteral("0"));
    CmbCabinet = named<QComboBox>("CmbCabinet", group);
    // The batch's purchase price and units per pack travel with the chosen batch, unseen.
    EdtCInPrice = tillEntryBox("EdtCInPrice", group, QStringLiteral("0"), true);
    EdtCPartPerPack = tillEntryBox("EdtCPartPerPack", group, QStringLiteral("0"), true);
    // The hidden boxes are filled by takeSplittableBatch and are zeroed again by
    // clearSplittingBoxes.
    EdtCInPrice->hide();
    EdtCPartPerPack->hide();
    const QList<std::pair<QString, QWidget *>> boxes = {
        {QStringLiteral("通 用 名"), EdtCDrugName},    {QStringLiteral("规    格"), EdtCDrugSpec},
        {QStringLiteral("拆零前单位"), EdtCDrugUnit},  {QStringLiteral("拆零前单价"), EdtCRetailMoney},
        {QStringLiteral("拆零数量"), EdtCDrugAmount},  {QStringLiteral("拆零品名"), EdtCPartName},
        {QStringLiteral("拆零规格"), EdtCPartSpec},    {QStringLiteral("拆零单位"), EdtCPartUnit},
        {QStringLiteral("拆零后数量"), EdtCPartAmount}, {QStringLiteral("拆零后单价"), EdtCPartPrice},
        {QStringLiteral("拆零后货柜"), CmbCabinet}};
    addBoxes(grid, group, boxes);
    auto *splitButton = namedButton(QStringLiteral("拆  零"), "Button1", group);
    connect(splitButton, &QPushButton::clicked, this, &TfrmRetail2::Button1Click);
    // The split button takes columns 6 and 7 of row 2, beside the last three boxes.
    grid->addWidget(splitButton, 2, 6, 1, 2);

    DBGridCStock = listGrid("DBGridCStock", page, m_splittable);
    DBGridCStock->setColumns({GridColumn(QStringLiteral("DrugNo"), QStringLiteral("编号"), 90),
                              GridColumn(QStringLiteral("DrugName"), QStringLiteral("通用名"), 180),
                              GridColumn(QStringLiteral("PasselNO"), QStringLiteral("批次"), 100),
                              GridColumn(QStringLiteral("InstockTotal"), QStringLiteral("数量"), 70),
                              GridColumn(QStringLiteral("RetailMoney"), QStringLiteral("销售价格"), 80),
                              GridColumn(QStringLiteral("CabinetName"), QStringLiteral("仓库"), 80),
                              GridColumn(QStringLiteral("DrugSpec"), QStringLiteral("规格"), 100),
                              GridColumn(QStringLiteral("ValidTime"), QStringLiteral("有效期"), 100, QStringLiteral("yyyy-mm-dd")),
                              GridColumn(QStringLiteral("Manufacturer"), QStringLiteral("生产厂家"), 180)});
    DBGridCStock->setRowColor([this](int row) { return warnColour(m_splittable, row); });
    // Near-expiry rows get both the red text and the background; other rows get neither.
    DBGridCStock->setRowBackground([this](int row) { return warnColour(m_splittable, row).isValid() ? kWarnBackground : QColor(); });
    // A click on a batch copies it into the boxes and keeps it as m_chosenBatch.
    connect(DBGridCStock, &QAbstractItemView::clicked, this, &TfrmRetail2::takeSplittableBatch);

    auto *poolsBox = named<QGroupBox>("GroupBoxPools", page, QStringLiteral("拆零柜"));
    // The pools' list alone sorts by its titles.
    DBGridPools = listGrid("DBGridPools", poolsBox, m_pools, true);
    DBGridPools->setColumns({GridColumn(QStringLiteral("DrugNo"), QStringLiteral("编号"), 90),
                             GridColumn(QStringLiteral("PartName"), QStringLiteral("拆零品名"), 160),
                             GridColumn(QStringLiteral("PartSpec"), QStringLiteral("规格"), 90),
                             GridColumn(QStringLiteral("PasselNO"), QStringLiteral("批号"), 100),
                             GridColumn(QStringLiteral("OutPrice"), QStringLiteral("零售价"), 70),
                             GridColumn(QStringLiteral("StockAmount"), QStringLiteral("库存量"), 70),
                             GridColumn(QStringLiteral("Cabinet"), QStringLiteral("货柜"), 80),
                             GridColumn(QStringLiteral("InStocktime"), QStringLiteral("入库时间"), 100, QStringLiteral("yyyy-mm-dd")),
                             GridColumn(QStringLiteral("Manufacturer"), QStringLiteral("生产厂家"), 160),
                             GridColumn(QStringLiteral("ValidTime"), QStringLiteral("有效期至"), 100, QStringLiteral("yyyy-mm-dd"))});
    auto *poolsLayout = new QVBoxLayout(poolsBox);
    poolsLayout->addWidget(DBGridPools);

    auto *layout = new QVBoxLayout(page);
    layout->addLayout(search);
    layout->addWidget(group);
    layout->addWidget(DBGridCStock, 1);
    layout->addWidget(poolsBox, 1);
}

QColor TfrmRetail2::warnColour(const ClientDataSet *rows, int row) const
{
    // No colour is given without a warning span, without a valid open time, or for a row outside
    // the data.
    if (!m_warnDays || !FOpenedAt.isValid() || row < 0 || row >= rows->recordCount())
        return QColor();
    // Expiry is measured from FOpenedAt, not from the current time.
    const QDateTime valid = dateTimeFromServerValue(rows->text(row, rows->fieldIndex(QStringLiteral("ValidTime"))));
    return nearExpiry(valid, FOpenedAt, *m_warnDays) ? QColor(Qt::red) : QColor();
}

void TfrmRetail2::fillCabinets()
{
    CmbCabinet->clear();
    // Every cabinet row is listed by its trimmed Name, in the order the query returns.
    const ResultSet cabinets = m_context.connection->query(QStringLiteral("UserQry"), QStringLiteral("Select * from Cabinet"));
    for (int row = 0; row < cabinets.rowCount(); ++row)
        CmbCabinet->addItem(cabinets.value(row, QStringLiteral("Name")).toString().trimmed());
    // No cabinet is chosen until the cashier picks one, so currentText stays empty until then.
    CmbCabinet->setCurrentIndex(-1);
}

// ---- tabs ---------------------------------------------------------------------------------

void TfrmRetail2::PageControl1Change(int index)
{
    // Tab changes made while the form is still being built are ignored.
    if (!m_built)
        return;
    {
        // The wait window closes when this block ends, before the boxes are reset.
        WaitWindowScope wait(QStringLiteral("正在加载数据......"));
        ReloadBillGrids();
        // Totals are recalculated only for the sale tab and the split-sale tab, which both show
        // the bill.
        if (index == 0 || index == 1)
            RecalcBillTotals();
    }
    if (index == 0) {
        EdtPY_Code->clear();
        EdtItemNO->clear();
        EdtDrugName->clear();
        EdtDrugSpec->clear();
        EdtAmount->setText(QStringLiteral("1"));
        EdtOutPrice->setText(QStringLiteral("0"));
        edtTradePrice->setText(QStringLiteral("0"));
        edtTradePrice2->setText(QStringLiteral("0"));
        // The print-receipt choice follows the cashier between the two sale tabs in both
        // directions.
        CheckBox1->setChecked(CheckBox2->isChecked());
        hideCashPanel();
    } else if (index == 1) {
        resetSplitBoxes();
        CheckBox2->setChecked(CheckBox1->isChecked());
        EdtitemNO1->setFocus();
    }
}

DataGrid *TfrmRetail2::currentBillGrid() const
{
    // Any tab other than the split-sale tab uses the sale tab's bill grid.
    return PageControl1->currentIndex() == 1 ? DBGridPartBill : DBGridBill;
}

// ---- the split-sale tab -------------------------------------------------------------------

void TfrmRetail2::resetSplitBoxes()
{
    // Quantity and price get their defaults of 1 and 0 rather than being cleared.
    for (QLineEdit *box : {EdtitemNO1, EdtPPY_Code, EdtPartName, EdtPartSpec})
        box->clear();
    EdtPartAmounts->setText(QStringLiteral("1"));
    EdtPartOutPrice->setText(QStringLiteral("0"));
}

void TfrmRetail2::splitLookUp(PoolLookUp kind, const QString &text)
{
    reportDataError(this, [&] { m_openPacks->setData(m_split.lookUp(kind, text)); });
    // The first found pool becomes current, and the grid has no current row when the lookup found
    // nothing.
    DBGridPart->setCurrentRow(m_openPacks->isEmpty() ? -1 : 0);
    m_emptyPacks->setVisible(m_openPacks->isEmpty());
}

std::optional<PoolRow> TfrmRetail2::currentPool() const
{
    if (m_openPacks->isEmpty())
        return std::nullopt;
    const ResultSet &rows = m_openPacks->data();
    // The grid's row is clamped into the data. For example, a current row of -1 reads pool 0.
    return PoolRow::fromResult(rows, qBound(0, DBGridPart->currentRow(), rows.rowCount() - 1));
}

// Returns 0 when the current pool was taken into the boxes and -1 when there is none, a data error
// occurred, or the pool was refused.
int TfrmRetail2::TakeSplitPackRow()
{
    const std::optional<PoolRow> pool = currentPool();
    if (!pool)
        return -1;
    QString refusal;
    // The pool is tested against the server's time, not the till's clock.
    if (!reportDataError(this, [&] { refusal = m_split.refusePool(*pool, serverNow(*m_context.connection)); }))
        return -1;
    if (!refusal.isEmpty()) {
        MessageService::notice(refusal, this);
        return -1;
    }
    EdtPPY_Code->setText(pool->pyCode);
    EdtPartName->setText(pool->partName);
    EdtPartAmounts->setText(QStringLiteral("1"));
    // The quantity check runs with the default quantity of 1, before the price is filled in.
    checkSplitQuantity();
    EdtPartOutPrice->setText(generalNumberText(pool->outPrice));
    EdtPartSpec->setText(pool->partSpec);
    display(CustomerDisplay::kUnitPrice, EdtPartOutPrice->text());
    return 0;
}

// Returns true when there is nothing to check: no pool or no pool name in the boxes.
bool TfrmRetail2::checkSplitQuantity()
{
    const std::optional<PoolRow> pool = currentPool();
    if (EdtPartName->text().trimmed().isEmpty() || !pool)
        return true;
    AmountCheck check;
    if (!reportDataError(this, [&] { check = m_split.checkQuantity(*pool, EdtPartAmounts->text(), stockColumnShown()); }))
        return false;
    if (check.ok)
        return true;
    MessageService::notice(check.message, this);
    // The box takes the quantity the check proposes in place of what was typed.
    EdtPartAmounts->setText(check.quantity);
    // With the rest named the quantity becomes it and the cashier goes on; otherwise the box
    // keeps the cursor.
    const bool capped = check.message.startsWith(QStringLiteral("这批药品最多只有"));
    if (!capped) {
        EdtPartAmounts->setFocus();
        EdtPartAmounts->selectAll();
    }
    return capped;
}

bool TfrmRetail2::checkSplitPrice()
{
    // A read-only price is not checked, since the cashier cannot change it.
    if (EdtPartOutPrice->isReadOnly() || typedNumber(EdtPartOutPrice->text()))
        return true;
    MessageService::notice(QStringLiteral("输入的不是一个有效数量，请重输!"), this);
    EdtPartOutPrice->setFocus();
    EdtPartOutPrice->selectAll();
    return false;
}

void TfrmRetail2::updateSplitPriceEditable()
{
    const std::optional<PoolRow> pool = currentPool();
    // The price is editable when the login may change sale prices or the pool's changeSale is "是".
    EdtPartOutPrice->setReadOnly(!(m_context.login->FMayChangeSalePrice || (pool && pool->changeSale == QStringLiteral("是"))));
}

// Returns true only when a line was written to the bill. Every refusal leaves the boxes as typed,
// apart from the quantity the check replaces.
bool TfrmRetail2::Button2Click()
{
    const std::optional<PoolRow> pool = currentPool();
    if (!pool || EdtPartName->text().trimmed().isEmpty())
        return false;
    // The boxes are read again here: a number typed and never left is checked before it is written.
    if (!typedNumber(EdtPartOutPrice->text())) {
        MessageService::notice(QStringLiteral("输入的不是一个有效数量，请重输!"), this);
        EdtPartOutPrice->setFocus();
        return false;
    }
    AmountCheck check;
    if (!reportDataError(this, [&] { check = m_split.checkQuantity(*pool, EdtPartAmounts->text(), stockColumnShown()); }))
        return false;
    if (!check.ok) {
        MessageService::notice(check.message, this);
        EdtPartAmounts->setText(check.quantity);
        EdtPartAmounts->setFocus();
        return false;
    }
    // A price below the pool's inPrince needs the cashier's confirmation, and Cancel puts the
    // focus back on the price.
    if (pool->inPrince > *typedNumber(EdtPartOutPrice->text())
        && MessageService::box(QStringLiteral("零销价低于进价，要继续销售按确定？"), QStringLiteral("警告"), MessageButtons::OkCancel,
                               MessageIcon::Warning, this)
            != MsgOk) {
        EdtPartOutPrice->setFocus();
        return false;
    }
    // The line is written for the current customer in gCurCustomer.
    if (!reportDataError(this, [&] { m_split.addLine(*pool, EdtPartAmounts->text(), EdtPartOutPrice->text(), gCurCustomer.CustomerID); }))
        return false;
    // After a line is written, the bill grids are reloaded and totals recalculated before the
    // boxes are reset for the next scan.
    ReloadBillGrids();
    RecalcBillTotals();
    resetSplitBoxes();
    EdtitemNO1->setFocus();
    return true;
}

void TfrmRetail2::splitBarCodeEntered()
{
    const QString code = EdtitemNO1->text().trimmed();
    EdtPartAmounts->setFocus();
    // With m_codeFirst set, a code that does not start with a digit is left to the key release
    // handler, which treats letters as a pinyin code.
    if (code.isEmpty() || (m_codeFirst && !code.at(0).isDigit())) {
        EdtitemNO1->setFocus();
        return;
    }
    splitLookUp(PoolLookUp::BarCode, code);
    // The drug number is tried only when the bar code found no pool and m_drugNoFallback is set.
    if (m_openPacks->isEmpty() && m_drugNoFallback)
        splitLookUp(PoolLookUp::DrugNo, code);
    const bool taken = TakeSplitPackRow() == 0;
    // With FAutoAddOnScan set, a taken pool is added at once with quantity 1 and its own price.
    if (FAutoAddOnScan && taken)
        Button2Click();
    EdtitemNO1->clear();
    EdtitemNO1->setFocus();
}

// Returns true when the press is consumed. Escape leaves the tab from any box.
bool TfrmRetail2::handleSplitKeyPress(QWidget *focus, QKeyEvent *event)
{
    const int key = event->key();
    const bool enter = key == Qt::Key_Return || key == Qt::Key_Enter;
    if (key == Qt::Key_Escape) {
        PageControl1->setCurrentIndex(0);
        EdtItemNO->setFocus();
        return true;
    }
    // Keypad plus in the bar-code box adds the line; the release handler then clears the "+" left
    // in the box.
    if (focus == EdtitemNO1 && key == Qt::Key_Plus && (event->modifiers() & Qt::KeypadModifier)) {
        Button2Click();
        return true;
    }
    if ((focus == EdtitemNO1 || focus == EdtPPY_Code) && (key == Qt::Key_Up || key == Qt::Key_Down) && !m_openPacks->isEmpty()) {
        // The move is clamped to the list. For example, Up on row 0 stays on row 0.
        DBGridPart->setCurrentRow(qBound(0, DBGridPart->currentRow() + (key == Qt::Key_Up ? -1 : 1), m_openPacks->recordCount() - 1));
        return true;
    }
    if (!enter)
        return false;
    if (focus == EdtitemNO1) {
        splitBarCodeEntered();
        return true;
    }
    if (focus == EdtPPY_Code) {
        // A pool that is refused or missing ends the Enter here, and it is still consumed.
        if (TakeSplitPackRow() != 0)
            return true;
        if (m_manualEnter) {
            EdtPartAmounts->setFocus();
            EdtPartAmounts->selectAll();
            return true;
        }
        // A price that is zero or not a number asks for one. An answer that is not a number sets
        // the price to "0".
        if (typedNumber(EdtPartOutPrice->text()).value_or(0) == 0) {
            QString answer = QStringLiteral("0");
            inputQueryEx(QStringLiteral("输入"), QStringLiteral("请输入单价:"), answer);
            EdtPartOutPrice->setText(typedNumber(answer) ? answer.trimmed() : QStringLiteral("0"));
        }
        Button2Click();
        return true;
    }
    if (focus == EdtPartName) {
        if (!EdtPartName->text().trimmed().isEmpty())
            splitLookUp(PoolLookUp::PartName, EdtPartName->text());
        return true;
    }
    if (focus == EdtPartAmounts) {
        // Manual entry walks from quantity to price, unless the price is read-only; in that case
        // the line is added from the quantity box.
        if (m_manualEnter && EdtPartOutPrice->isReadOnly()) {
            Button2Click();
        } else if (m_manualEnter) {
            EdtPartOutPrice->setFocus();
            EdtPartOutPrice->selectAll();
        } else {
            BtnPartAdd->setFocus();
        }
        return true;
    }
    if (focus == EdtPartOutPrice || focus == BtnPartAdd) {
        Button2Click();
        return true;
    }
    return false;
}

void TfrmRetail2::handleSplitKeyRelease(QWidget *focus, QKeyEvent *event)
{
    const int key = event->key();
    const bool arrow = key == Qt::Key_Up || key == Qt::Key_Down || key == Qt::Key_Left || key == Qt::Key_Right;
    if (focus == EdtitemNO1) {
        const QString text = EdtitemNO1->text();
        // A lone "+" in the bar-code box is cleared on release.
        if (text.trimmed() == QLatin1String("+")) {
            EdtitemNO1->clear();
            return;
        }
        // unicode() < 128 limits the move to ASCII letters, so other letters stay in the bar-code
        // box.
        if (m_codeFirst && !text.isEmpty() && text.at(0).isLetter() && text.at(0).unicode() < 128) {
            EdtPPY_Code->setText(text);
            EdtitemNO1->clear();
            EdtPPY_Code->setFocus();
            EdtPPY_Code->setCursorPosition(EdtPPY_Code->text().size());
            splitLookUp(PoolLookUp::PinYin, EdtPPY_Code->text());
        }
        return;
    }
    // Every other release in the code box looks it up again; arrows and Enter are left out.
    if (focus == EdtPPY_Code && !arrow && key != Qt::Key_Return && key != Qt::Key_Enter && !EdtPPY_Code->text().trimmed().isEmpty())
        splitLookUp(PoolLookUp::PinYin, EdtPPY_Code->text());
}

// ---- the splitting tab --------------------------------------------------------------------

void TfrmRetail2::splittableLookUp(SplittableLookUp kind, const QString &text)
{
    WaitWindowScope wait(QStringLiteral("正在加载数据......"));
    reportDataError(this, [&] { m_splittable->setData(m_split.splittable(kind, text)); });
}

void TfrmRetail2::takeSplittableBatch()
{
    if (m_splittable->isEmpty())
        return;
    const ResultSet &rows = m_splittable->data();
    // The clicked row is clamped into the data, as in currentPool.
    const SplittableBatch batch = SplittableBatch::fromResult(rows, qBound(0, DBGridCStock->currentRow(), rows.rowCount() - 1));
    // The chosen batch is kept for checkPacks and Button1Click, which read its stock and units per
    // pack.
    m_chosenBatch = batch;
    EdtCPY_Code->setText(batch.pyCode);
    EdtCDrugAmount->setText(QStringLiteral("1"));
    EdtCPartName->setText(batch.partName);
    EdtCPartPerPack->setText(generalNumberText(batch.partAmount));
    // One pack is proposed, so the parts box starts at the whole units per pack. For example, 10.0
    // shows "10".
    EdtCPartAmount->setText(QString::number(qint64(std::trunc(batch.partAmount))));
    EdtCDrugName->setText(batch.drugName);
    EdtCDrugUnit->setText(batch.drugUnit);
    EdtCPartSpec->setText(batch.partSpec);
    EdtCPartPrice->setText(money::text(batch.partInPrice));
    EdtCDrugSpec->setText(batch.drugSpec);
    EdtCRetailMoney->setText(generalNumberText(batch.retailMoney));
    EdtCPartUnit->setText(batch.partUnit);
    EdtCInPrice->setText(generalNumberText(batch.inPrice));
    CmbCabinet->setCurrentIndex(-1);
}

// Returns true when the packs typed are a whole number within the chosen batch's stock, and then
// sets the parts box. For example, 3 packs of 10 units give 30.
bool TfrmRetail2::checkPacks()
{
    const std::optional<double> packs = typedNumber(EdtCDrugAmount->text());
    if (!packs || !wholeUnits(*packs)) {
        MessageService::notice(QStringLiteral("输入的不是一个有效的数字，请重输!"), this);
        EdtCDrugAmount->setFocus();
        return false;
    }
    // With no chosen batch, only the number itself is checked.
    if (!m_chosenBatch)
        return true;
    if (m_chosenBatch->inStockTotal < *packs) {
        MessageService::notice(QStringLiteral("没有这么多数量可用！"), this);
        // Too many packs set the box to the batch's whole stock and still refuse.
        EdtCDrugAmount->setText(generalNumberText(m_chosenBatch->inStockTotal));
        return false;
    }
    EdtCPartAmount->setText(QString::number(qint64(*packs) * qint64(std::trunc(m_chosenBatch->partAmount))));
    return true;
}

bool TfrmRetail2::checkPartPrice()
{
    if (typedNumber(EdtCPartPrice->text()))
        return true;
    MessageService::notice(QStringLiteral("输入的不是一个有效的数量，请重输!"), this);
    EdtCPartPrice->setFocus();
    return false;
}

void TfrmRetail2::Button1Click()
{
    // Splitting needs a listed batch, a chosen one, and its name in the boxes; otherwise the click
    // does nothing.
    if (m_splittable->isEmpty() || !m_chosenBatch || EdtCDrugName->text().trimmed().isEmpty())
        return;
    if (!checkPacks() || !checkPartPrice())
        return;
    // The split uses the packs and price as typed, and the cabinet shown, which is empty when none
    // is chosen.
    if (!reportDataError(
            this, [this] { m_split.split(*m_chosenBatch, EdtCDrugAmount->text(), EdtCPartPrice->text(), CmbCabinet->currentText()); }))
        return;
    ReloadBillGrids();
    // The boxes are cleared only after a split that succeeded; a data error leaves them for
    // another try.
    clearSplittingBoxes();
}

void TfrmRetail2::clearSplittingBoxes()
{
    // Forgetting the batch makes checkPacks and Button1Click refuse until another batch is
    // clicked.
    m_chosenBatch.reset();
    for (QLineEdit *box : {EdtCPY_Code, edtcDrugNo, EdtCDrugName, EdtCDrugSpec, EdtCDrugUnit, EdtCPartName, EdtCPartSpec, EdtCPartUnit})
        box->clear();
    for (QLineEdit *box : {EdtCRetailMoney, EdtCDrugAmount, EdtCPartAmount, EdtCPartPrice, EdtCInPrice, EdtCPartPerPack})
        box->setText(QStringLiteral("0"));
    CmbCabinet->setCurrentIndex(-1);
}

} // namespace qwn
