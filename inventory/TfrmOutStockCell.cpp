/*
 * Runs the out-stock bill window, handling both other out-stock bills and purchase returns, and
 * the title text decides which kind. The constructor builds the header, the grid and the footer,
 * then applies the user's rights. The first show loads the lists and draws a bill number, and each
 * activation refreshes the suppliers. Grid edits fill a line from a picked stock batch and
 * recompute its amounts. gatherBill turns the header and every grid row that has a StockId into an
 * OutStockBill, which m_posting checks, posts or saves as a draft. m_billNumber is the shared
 * thread: it holds a fresh number, then a chosen draft's number while that draft loads, then the
 * posted number that printBill prints.
 */
#include "inventory/TfrmOutStockCell.h"

#include "common/BillNumber.h"
#include "common/IniFile.h"
#include "common/ModuleRights.h"
#include "common/ServerTime.h"
#include "common/TextRoutines.h"
#include "common/WorkstationSettings.h"
#include "common/login/LoginState.h"
#include "common/widgets/FormKit.h"
#include "common/widgets/TVexaStringGrid.h"
#include "common/widgets/TfrmWaitForm.h"
#include "data/ClientDataSet.h"
#include "data/NumberText.h"
#include "data/SocketConnection.h"
#include "inventory/OutStockLookups.h"
#include "masterdata/PickerSearch.h"
#include "masterdata/TfrmStockSearch.h"
#include "platform/grid/GridColors.h"
#include "platform/report/Report.h"
#include "inventory/OutStockListPrint.h"
#include "purchasing/StockInLookups.h"
#include "purchasing/StockInPickers.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QStatusBar>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace qwn {

namespace {

using namespace OutStockColumn;
using Editor = BillGridColumn::Editor;

// isPurchaseReturn compares the trimmed title with this text, so a title with surrounding spaces
// still counts as a purchase return.
const QString kReturnTitle = QStringLiteral("采购退货单");

// The OutStockColumn names used below address these grid columns, so the order here has to agree
// with them. Each entry gives a title, a width and how the cell takes input.
QList<BillGridColumn> outStockColumns()
{
    return {{QStringLiteral("编号"), 61, Editor::Ellipsis},     {QStringLiteral("商品名"), 101, Editor::Ellipsis},
            {QStringLiteral("规格"), 63, Editor::ReadOnly},     {QStringLiteral("生产企业"), 88, Editor::ReadOnly},
            {QStringLiteral("产地"), 43, Editor::ReadOnly},     {QStringLiteral("批准文号"), 69, Editor::ReadOnly},
            {QStringLiteral("生产日期"), 80, Editor::ReadOnly}, {QStringLiteral("有效期"), 80, Editor::ReadOnly},
            {QStringLiteral("批号"), 70, Editor::ReadOnly},     {QStringLiteral("发货仓库"), 66, Editor::ReadOnly},
            {QStringLiteral("出库数量"), 75, Editor::Plain},    {QStringLiteral("出库单价"), 93, Editor::Plain},
            {QStringLiteral("出库金额"), 86, Editor::ReadOnly}, {QStringLiteral("税率"), 31, Editor::ReadOnly},
            {QStringLiteral("含税单价"), 74, Editor::ReadOnly}, {QStringLiteral("含税金额"), 80, Editor::ReadOnly},
            {QStringLiteral("零售价"), 60, Editor::ReadOnly},   {QStringLiteral("批发价"), 60, Editor::ReadOnly},
            {QStringLiteral("会员价"), 60, Editor::ReadOnly},   {QStringLiteral("库存量"), 66, Editor::ReadOnly},
            {QStringLiteral("出库原因"), 90, Editor::PickList}, {QStringLiteral("ID0"), -1, Editor::ReadOnly},
            {QStringLiteral("ID1"), -1, Editor::ReadOnly}};
}

// Footer totals start at "0". emptyBill writes kZero back and closeEvent reads "0" as nothing to
// save, so this starting text is part of that rule.
QLineEdit *footerField(const char *name, QWidget *parent)
{
    auto *field = named<QLineEdit>(name, parent, QStringLiteral("0"));
    field->setReadOnly(true);
    field->setMinimumWidth(90);
    return field;
}

// Parses the trimmed text and, if asked, stores the parsed value or 0 when parsing fails; it
// returns true only for a positive integer. For example, " 12 " gives 12 and true, "-3" gives -3
// and false, and "abc" gives 0 and false.
bool isKey(const QString &text, int *key = nullptr)
{
    bool ok = false;
    const int value = text.trimmed().toInt(&ok);
    if (key)
        *key = ok ? value : 0;
    return ok && value > 0;
}

// The footer text that means an empty bill; closeEvent compares total quantity against it.
const QString kZero = QStringLiteral("0");

} // namespace

// m_posting is built from the connection and the logged-in user's ID and name, so every posting
// and draft carries that user.
TfrmOutStockCell::TfrmOutStockCell(const WindowContext &context)
    : m_context(context), m_posting(*context.connection, context.login->FUserID, context.login->FUserName)
{
    setObjectName(QStringLiteral("frmOutStockCell"));
    setWindowTitle(QStringLiteral("药品出库管理"));
    // The default shows a prepared report as a modal preview over this window; the public member
    // lets other code replace it.
    showReport = [this](Report &report) { report.previewModal(this); };

    QWidget *header = buildHeader();
    m_grid = new TVexaStringGrid(outStockColumns(), context.login->gBillMaxRow, this);
    m_grid->setObjectName(QStringLiteral("StringGrid1"));
    m_grid->setToolTipDuration(-1);
    // Without settings the grid keeps its own read-only colour.
    if (context.settings)
        m_grid->setReadOnlyColor(GridColors::fromWindowsColor(context.settings->gReadOnlyColor));
    // Enter inside the grid is routed to enterInGrid, which picks the next cell instead of the
    // grid's default move.
    m_grid->enterKey = [this](int column, int row) { enterInGrid(column, row); };
    m_grid->exportNamePrefix = [this] { return m_supplier->text() + m_title->text(); };
    connect(m_grid, &TVexaStringGrid::cellSelected, this, &TfrmOutStockCell::selectCell);
    connect(m_grid, &TVexaStringGrid::cellEdited, this, &TfrmOutStockCell::cellEdited);
    connect(m_grid, &TVexaStringGrid::linePickerRequested, this, &TfrmOutStockCell::openLinePicker);

    auto *pages = named<QTabWidget>("PageControl1", this);
    QWidget *page = addPage(pages, "TabSheet1", QStringLiteral("药品出库"));
    auto *pageLayout = new QVBoxLayout(page);
    pageLayout->setContentsMargins(0, 0, 0, 0);
    pageLayout->addWidget(m_grid);

    // Row 0 of the grid holds the column titles; applyRights matches them, so bill lines start at
    // row 1.
    auto *status = named<QStatusBar>("StatusBar1", this);
    status->setSizeGripEnabled(false);
    const QString note = QStringLiteral("注意：要<修改>或<删除>必须把光标移至'编号'或'商品名'所在列,也可用<DEL>键直接删除；日期格式必须6位或8位：yyyymm或yyyymmdd");
    status->addWidget(new QLabel(note, status));

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 0);
    layout->addWidget(header);
    layout->addWidget(pages, 1);
    layout->addWidget(buildFooter());
    layout->addWidget(status);

    // This must follow buildFooter, which creates m_printBox. The box is ticked unless the saved
    // value is exactly "0", so a missing entry (an empty string) also ticks it. applyRights runs
    // next and may untick and disable it.
    m_printBox->setChecked(readIniItem(QStringLiteral("system"), QStringLiteral("ckPrinter")).trimmed() != QLatin1String("0"));
    applyRights();
    // The cursor starts on the first bill row, since row 0 holds titles.
    m_grid->setCurrentGridCell(DrugNo, 1);
}

// Creates the header widgets, lays them out in two rows of labelled fields and sets their Enter
// behaviour and tab order.
QWidget *TfrmOutStockCell::buildHeader()
{
    auto *header = named<QWidget>("Panel1", this);
    m_title = named<QLabel>("lTitle", header, QStringLiteral("其它出库单"));
    QFont titleFont = m_title->font();
    titleFont.setPointSize(16);
    titleFont.setBold(true);
    m_title->setFont(titleFont);
    m_title->setAlignment(Qt::AlignCenter);

    m_date = named<QDateEdit>("DTPInStockTime", header);
    m_date->setCalendarPopup(true);
    m_date->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    QDate today = QDate::currentDate();
    // If reading the server time fails, the error is reported and the local date set just above
    // stays in place.
    reportDataError(this, [&] { today = serverNow(*m_context.connection).date(); });
    m_date->setDate(today);
    m_supplier = named<QLineEdit>("CbxSupplyer", header);
    // The event filter makes a double click or Enter in the receiver box open the supplier picker.
    m_supplier->installEventFilter(this);
    m_supplierButton = named<QToolButton>("CbxSupplyerBtn", header);
    m_supplierButton->setText(QStringLiteral("..."));
    connect(m_supplierButton, &QToolButton::clicked, this, &TfrmOutStockCell::pickSupplier);
    // Leaving the receiver box checks the typed name, and leaveSupplier clears a name the server
    // does not know.
    connect(m_supplier, &QLineEdit::editingFinished, this, &TfrmOutStockCell::leaveSupplier);
    m_warehouse = named<QComboBox>("CbxCabinetName", header);
    m_memo = named<QLineEdit>("edtPayMemo", header);
    m_handler = named<QComboBox>("edtPayMan", header);
    m_handler->setEditable(true);
    // Editable, as the menu writes "采购退货", which the list of other out-stock types lacks.
    m_outType = named<QComboBox>("CmbStockOutType", header);
    m_outType->setEditable(true);
    m_outType->addItems({QStringLiteral("普通出库"), QStringLiteral("报损出库"), QStringLiteral("调拨出库"), QStringLiteral("赠送出库")});

    auto *supplierRow = new QHBoxLayout;
    supplierRow->setSpacing(0);
    supplierRow->addWidget(m_supplier, 1);
    supplierRow->addWidget(m_supplierButton);
    auto *grid = new QGridLayout;
    grid->addWidget(new QLabel(QStringLiteral("出库日期"), header), 0, 0);
    grid->addWidget(m_date, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("接货单位"), header), 0, 2);
    grid->addLayout(supplierRow, 0, 3);
    grid->addWidget(new QLabel(QStringLiteral("发货仓库"), header), 0, 4);
    grid->addWidget(m_warehouse, 0, 5);
    grid->addWidget(new QLabel(QStringLiteral("备注"), header), 1, 0);
    grid->addWidget(m_memo, 1, 1, 1, 3);
    grid->addWidget(new QLabel(QStringLiteral("经手人"), header), 1, 4);
    grid->addWidget(m_handler, 1, 5);
    grid->addWidget(new QLabel(QStringLiteral("出库类型"), header), 0, 6);
    grid->addWidget(m_outType, 0, 7);
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(3, 2);
    grid->setColumnStretch(5, 1);
    grid->setColumnStretch(7, 1);

    auto *layout = new QVBoxLayout(header);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_title);
    layout->addLayout(grid);

    // The receiver box keeps Enter (Stays) because eventFilter uses Enter there to open the
    // picker.
    entryFields({m_date}, EnterKey::MovesOn);
    entryFields({m_supplier}, EnterKey::Stays);
    entryFields({m_warehouse, m_memo, m_handler, m_outType}, EnterKey::MovesOn);
    setTabOrder(m_date, m_supplier);
    setTabOrder(m_supplier, m_supplierButton);
    setTabOrder(m_supplierButton, m_warehouse);
    setTabOrder(m_warehouse, m_memo);
    setTabOrder(m_memo, m_handler);
    setTabOrder(m_handler, m_outType);
    return header;
}

// Creates the five read-only totals, the action buttons, and the print box with its reprint menu.
QWidget *TfrmOutStockCell::buildFooter()
{
    auto *footer = named<QWidget>("Panel2", this);
    m_stockTotal = footerField("edtCurInStockTotal", footer);
    m_batchAmount = footerField("edtThisAmount", footer);
    m_totalQuantity = footerField("edtTotalCount", footer);
    m_totalMoney = footerField("edtTotalMoney", footer);
    m_totalTaxMoney = footerField("edtTotalShlMoney", footer);
    auto *totals = new QHBoxLayout;
    const std::pair<const char *, QLineEdit *> boxes[] = {{"库存总余量：", m_stockTotal},  {"本批数量：", m_batchAmount},
                                                           {"合计数量：", m_totalQuantity}, {"合计金额：", m_totalMoney},
                                                           {"合计含税金额：", m_totalTaxMoney}};
    for (const auto &[label, box] : boxes) {
        // The labels are char literals, so they are read as UTF-8 to keep the Chinese text intact.
        totals->addWidget(new QLabel(QString::fromUtf8(label), footer));
        totals->addWidget(box);
    }
    totals->addStretch();

    const auto button = [footer](const QString &text, const char *name) { return namedButton(text, name, footer); };
    QPushButton *modify = button(QStringLiteral("修  改"), "BtnStockChange");
    QPushButton *remove = button(QStringLiteral("删  除"), "BtnStockDel");
    QPushButton *clear = button(QStringLiteral("清  除(F4)"), "BtnStockClear");
    QPushButton *exit = button(QStringLiteral("退 出"), "BtnExit");
    QPushButton *post = button(QStringLiteral("出  库(F5)"), "BtnInStock");
    QPushButton *saveDraftButton = button(QStringLiteral("存入草稿(F7)"), "BitBtn1");
    QPushButton *loadDraftButton = button(QStringLiteral("提取草稿(F8)"), "BitBtn2");
    m_printBox = named<QCheckBox>("ckPrinter", footer, QStringLiteral("出库打印单据"));
    m_printBox->setContextMenuPolicy(Qt::CustomContextMenu);
    auto *printMenu = named<QMenu>("PopupMenu1", footer);
    m_reprint = namedAction(printMenu, QStringLiteral("补打印"), "N1");
    // Right-clicking the print box opens the menu that holds 补打印.
    connect(m_printBox, &QWidget::customContextMenuRequested, this,
            [this, printMenu](const QPoint &at) { printMenu->exec(m_printBox->mapToGlobal(at)); });
    connect(m_reprint, &QAction::triggered, this, &TfrmOutStockCell::printBill);
    // clicked fires only on a user click, not on setChecked, so the untick done by applyRights is
    // not written to the ini file. A user click is written and becomes the next window's starting
    // state.
    connect(m_printBox, &QCheckBox::clicked, this, [](bool ticked) {
        writeIniItem(QStringLiteral("system"), QStringLiteral("ckPrinter"), ticked ? QStringLiteral("1") : QStringLiteral("0"));
    });
    connect(modify, &QPushButton::clicked, this, &TfrmOutStockCell::openLinePicker);
    connect(remove, &QPushButton::clicked, this, &TfrmOutStockCell::deleteLine);
    connect(clear, &QPushButton::clicked, this, &TfrmOutStockCell::clearBill);
    connect(exit, &QPushButton::clicked, this, &QWidget::close);
    connect(post, &QPushButton::clicked, this, &TfrmOutStockCell::postBill);
    connect(saveDraftButton, &QPushButton::clicked, this, &TfrmOutStockCell::saveDraft);
    connect(loadDraftButton, &QPushButton::clicked, this, &TfrmOutStockCell::loadDraft);

    auto *layout = new QVBoxLayout(footer);
    layout->setContentsMargins(0, 4, 0, 4);
    layout->addLayout(totals);
    layout->addLayout(buttonRow({modify, remove, clear, exit, post, saveDraftButton, loadDraftButton, m_printBox}, RowAlign::Spread));
    return footer;
}

// Loads this form's rights into the shared login state, overwriting what was there. If the load
// fails, the previous rights stay and are used below.
void TfrmOutStockCell::applyRights()
{
    LoginState &login = *m_context.login;
    reportDataError(this, [&] { login.gModuleRights = getFormRights(*m_context.connection, login.FUserID, QStringLiteral("采购及其它出库")); });
    // Without PRINT, both reprint and print-after-post are shut off, whatever the ini file said.
    if (!login.gModuleRights.contains(QLatin1String("PRINT"))) {
        m_reprint->setEnabled(false);
        m_printBox->setChecked(false);
        m_printBox->setEnabled(false);
    }
    // The names withheld from the user hide their columns; the keys stay hidden anyway.
    for (int column = 1; column < m_grid->gridColumnCount(); ++column)
        if (!m_grid->isKeyColumn(column) && login.gModuleRights.contains(m_grid->cell(column, 0)))
            m_grid->setGridColumnHidden(column, true);
}

// m_title is set to 其它出库单 in buildHeader, so a plain other out-stock bill is the default.
bool TfrmOutStockCell::isPurchaseReturn() const
{
    return m_title->text().trimmed() == kReturnTitle;
}

// The draft list asks for this untrimmed title to know which kind of drafts to offer.
QString TfrmOutStockCell::draftOwnerTitle() const
{
    return m_title->text();
}

// The number prefix depends on the title, so the kind must be settled before the call. If the
// request fails, m_billNumber keeps its old value.
void TfrmOutStockCell::makeBillNumber()
{
    reportDataError(this, [this] {
        m_billNumber = newBillNumber(*m_context.connection, OutStockPosting::prefix(isPurchaseReturn()), m_context.login->FUserID);
    });
}

// m_shown limits list loading and numbering to the first show. Because of that, the prefix follows
// the title as it stands at that first show.
void TfrmOutStockCell::showEvent(QShowEvent *event)
{
    TMDIChild::showEvent(event);
    if (m_shown)
        return;
    m_shown = true;
    loadLists();
    makeBillNumber();
    m_date->setFocus();
}

// A wait window stays up for the scope of this call. The warehouse pairs of name and key are kept
// so that gatherBill can turn the chosen name back into its key.
void TfrmOutStockCell::loadLists()
{
    WaitWindowScope wait(QStringLiteral("正在加载数据......"));
    StockInLookups lookups(*m_context.connection);
    reportDataError(this, [&] {
        m_warehouses = lookups.warehouses();
        m_warehouse->clear();
        for (const auto &[name, key] : std::as_const(m_warehouses))
            m_warehouse->addItem(name);
        // Each pick list starts with an empty entry so that a cell can be set back to blank.
        m_grid->setPickList(ProducingArea, QStringList{QString()} + lookups.areas());
        m_grid->setPickList(Reason, QStringList{QString()} + OutStockLookups(*m_context.connection).reasons());
        m_handler->clear();
        m_handler->addItems(lookups.employees());
        // The handler defaults to the logged-in user's name.
        m_handler->setCurrentText(m_context.login->FUserName);
    });
}

// The supplier list is reloaded on each activation and show, so receivers added in other windows
// are found. The event itself still goes on to the base class.
bool TfrmOutStockCell::event(QEvent *event)
{
    if (event->type() == QEvent::WindowActivate || event->type() == QEvent::Show)
        refreshSuppliers();
    return TMDIChild::event(event);
}

// An empty result leaves the previous list in place rather than wiping it.
void TfrmOutStockCell::refreshSuppliers()
{
    reportDataError(this, [this] {
        const QList<QPair<QString, int>> suppliers = StockInLookups(*m_context.connection).suppliers();
        if (!suppliers.isEmpty())
            m_suppliers = suppliers;
    });
}

// Does a linear search: only the name is trimmed, not the list entries, so " Store A " matches
// "Store A" but an entry with its own spaces never matches. The first match wins among duplicates,
// and 0 means not found.
int TfrmOutStockCell::keyIn(const QList<QPair<QString, int>> &list, const QString &name) const
{
    for (const auto &[entry, key] : list)
        if (entry == name.trimmed())
            return key;
    return 0;
}

// ---- the grid ----

OutStockLine TfrmOutStockCell::lineAt(int row) const
{
    // Copies columns 1 to Count-1 of the row and records the row so putLine writes back to the
    // same place.
    OutStockLine line;
    line.row = row;
    for (int column = 1; column < Count; ++column)
        line.setCell(column, m_grid->cell(column, row));
    return line;
}

// Writes only the cells whose text differs. A column missing from line.cells yields an empty
// string, which blanks that grid cell.
void TfrmOutStockCell::putLine(const OutStockLine &line)
{
    for (int column = 1; column < Count; ++column)
        if (m_grid->cell(column, line.row) != line.cells.value(column))
            m_grid->setCell(column, line.row, line.cells.value(column));
}

// A row belongs to the bill only when its StockId is filled, that is, once it was filled from a
// batch. Rows with only a typed number or name are left out of totals and postings.
QList<OutStockLine> TfrmOutStockCell::billLines() const
{
    QList<OutStockLine> lines;
    for (int row = 1; row < m_grid->gridRowCount(); ++row)
        if (!m_grid->cell(StockId, row).trimmed().isEmpty())
            lines << lineAt(row);
    return lines;
}

// If columnTotal gives no value for a column, that field keeps its previous text.
void TfrmOutStockCell::updateTotals()
{
    const QList<OutStockLine> lines = billLines();
    const std::pair<int, QLineEdit *> totals[] = {{Quantity, m_totalQuantity}, {Amount, m_totalMoney}, {TaxAmount, m_totalTaxMoney}};
    for (const auto &[column, field] : totals)
        if (const std::optional<double> sum = OutStockLineMath::columnTotal(lines, column))
            field->setText(generalNumberText(*sum));
}

// For a batch line, this shows the drug's stock total and the batch figure in the footer, then
// refreshes the totals. In the number or name columns it also checks the typed text against stock.
// m_inPicker stops a second picker from opening while one is already up.
void TfrmOutStockCell::selectCell(int column, int row)
{
    int drugId = 0;
    if (!m_grid->cell(StockId, row).trimmed().isEmpty()) {
        if (isKey(m_grid->cell(DrugId, row), &drugId))
            reportDataError(this, [&] { m_stockTotal->setText(StockInLookups(*m_context.connection).stockFigure(drugId)); });
        m_batchAmount->setText(m_grid->cell(StockFigure, row).trimmed());
    }
    updateTotals();
    if ((column != DrugNo && column != DrugName) || m_inPicker)
        return;
    const QString number = m_grid->cell(DrugNo, row).trimmed();
    const QString name = m_grid->cell(DrugName, row).trimmed();
    bool known = false;
    OutStockLookups lookups(*m_context.connection);
    // The lookup uses the column the cursor is in. If that column is the number and it is empty
    // while a name is filled, the name is tried as a fallback. If the lookup fails, nothing opens.
    const bool ok = reportDataError(this, [&] {
        if (column == DrugNo && !number.isEmpty())
            known = lookups.stockHasDrugNo(number);
        else if (column == DrugName && !name.isEmpty())
            known = lookups.stockHasDrugName(name);
        if (!known && number.isEmpty() && !name.isEmpty())
            known = lookups.stockHasDrugName(name);
    });
    if (!ok || known)
        return;
    // The name is preferred as the search text; the number is used only when the name is empty.
    m_grid->setSearchText(name.isEmpty() ? number : name);
    if (!m_grid->searchText().isEmpty())
        openLinePicker();
}

// Editing the quantity or price recomputes that line's amounts through OutStockLineMath and writes
// them back. Totals are not refreshed here; selectCell does that.
void TfrmOutStockCell::cellEdited(int column, int row)
{
    OutStockLine line = lineAt(row);
    if (column == Quantity || column == Price) {
        OutStockLineMath::recalculate(line);
        putLine(line);
    } else if (column == DrugNo || column == DrugName) {
        // The edited number or name becomes the search text that openLinePicker hands to the stock
        // search.
        m_grid->setSearchText(line.cell(DrugName).isEmpty() ? line.cell(DrugNo) : line.cell(DrugName));
    }
}

void TfrmOutStockCell::enterInGrid(int column, int row)
{
    // Decides where Enter goes. From the name through the warehouse it jumps to the quantity, and
    // from the price through the stock figure it jumps to the reason. From the reason it goes to
    // the next row's number, staying put on the last row. Anything else moves one column right,
    // wrapping to the number.
    const auto next = [this](int c, int r) -> std::pair<int, int> {
        if (c >= DrugName && c <= Cabinet)
            return {Quantity, r};
        if (c >= Price && c <= StockFigure)
            return {Reason, r};
        if (c == Reason)
            return {DrugNo, r + 1 < m_grid->gridRowCount() ? r + 1 : r};
        return {c + 1 < Count ? c + 1 : DrugNo, r};
    };
    auto [c, r] = next(column, row);
    // Hidden columns are skipped. The guard stops after Count steps, so a grid with every column
    // hidden cannot loop forever.
    for (int guard = 0; m_grid->isGridColumnHidden(c) && guard < Count; ++guard)
        std::tie(c, r) = next(c, r);
    // A row without a name or a batch sends the cursor back to where the line must be chosen
    // first: the number, or the name if one is typed.
    if (m_grid->cell(DrugName, r).trimmed().isEmpty())
        c = DrugNo;
    if (m_grid->cell(StockId, r).trimmed().isEmpty())
        c = m_grid->cell(DrugName, r).trimmed().isEmpty() ? DrugNo : DrugName;
    m_grid->setCurrentGridCell(c, r);
}

// Opens the modal stock search for the current row. Row 0 holds titles and is refused.
void TfrmOutStockCell::openLinePicker()
{
    const int row = m_grid->currentGridRow();
    if (row < 1 || m_inPicker)
        return;
    m_inPicker = true;
    TfrmStockSearch picker(m_context, this);
    picker.setSearchText(m_grid->searchText());
    picker.exec();
    OutStockLine line = lineAt(row);
    bool filled = false;
    // The picked batch comes back through gPickedStockID, where 0 means nothing was picked.
    // fillFromBatch reports whether the line was filled.
    if (gPickedStockID != 0)
        reportDataError(this, [&] { filled = OutStockLookups(*m_context.connection).fillFromBatch(line, gPickedStockID); });
    if (filled) {
        putLine(line);
        m_grid->setCurrentGridCell(Quantity, row);
    }
    // The guard is lowered before selectCell so the footer refresh runs normally.
    m_inPicker = false;
    if (filled)
        selectCell(Quantity, row);
}

// Deleting works only with the cursor in the number or name column; anywhere else nothing happens.
void TfrmOutStockCell::deleteLine()
{
    const int column = m_grid->currentGridColumn();
    if (column == DrugNo || column == DrugName)
        m_grid->clearLine(m_grid->currentGridRow());
}

// ---- the bill ----

OutStockBill TfrmOutStockCell::gatherBill() const
{
    OutStockBill bill;
    bill.purchaseReturn = isPurchaseReturn();
    bill.date = m_date->date();
    bill.receiver = m_supplier->text().trimmed();
    bill.receiverId = keyIn(m_suppliers, bill.receiver);
    bill.warehouse = m_warehouse->currentText().trimmed();
    bill.warehouseId = keyIn(m_warehouses, bill.warehouse);
    bill.memo = m_memo->text();
    bill.handler = m_handler->currentText().trimmed();
    bill.outType = m_outType->currentText().trimmed();
    bill.totalQuantity = m_totalQuantity->text();
    bill.loadedDraft = m_loadedDraft;
    bill.lines = billLines();
    return bill;
}

// Only a receiver or handler problem moves focus; other checks show the message alone.
void TfrmOutStockCell::refuse(const OutStockCheck &check)
{
    MessageService::information(check.message, QStringLiteral("提示"), this);
    if (check.focus == OutStockFocus::Receiver)
        m_supplier->setFocus();
    else if (check.focus == OutStockFocus::Handler)
        m_handler->setFocus();
}

// Resetting the totals to "0" lets closeEvent treat the window as empty. Clearing m_loadedDraft
// unlinks the bill from its draft.
void TfrmOutStockCell::emptyBill()
{
    m_grid->clearLines();
    for (QLineEdit *field : {m_stockTotal, m_totalQuantity, m_totalMoney, m_totalTaxMoney})
        field->setText(kZero);
    m_loadedDraft.clear();
}

// A receiver name not yet in the list triggers one reload before the key is looked up.
void TfrmOutStockCell::postBill()
{
    // A supplier added since the window was activated is found too.
    if (keyIn(m_suppliers, m_supplier->text()) == 0)
        refreshSuppliers();
    updateTotals();
    const OutStockBill bill = gatherBill();
    OutStockCheck check;
    // A failed check is reported through reportDataError and simply ends the posting.
    if (!reportDataError(this, [&] { check = m_posting.checkPosting(bill); }))
        return;
    if (!check.ok) {
        refuse(check);
        return;
    }
    if (MessageService::box(QStringLiteral("确定将这批药品出库吗？按此确定后将不能对录入数据进行修改，请仔细核对？"), QStringLiteral("信息"),
                            MessageButtons::OkCancel, MessageIcon::Warning, this)
        != MsgOk)
        return;
    QString number;
    // Posting errors are caught here directly so they show as a warning box, and the bill stays on
    // screen for another try.
    try {
        number = m_posting.post(bill);
    } catch (const DataError &error) {
        MessageService::box(error.message(), QStringLiteral("提示"), MessageButtons::Ok, MessageIcon::Warning, this);
        return;
    }
    // The posted number and totals are saved before emptyBill zeroes the footer, because printBill
    // prints from them.
    m_billNumber = number;
    m_postedTotalTaxed = m_totalTaxMoney->text();
    m_postedTotal = m_totalMoney->text();
    emptyBill();
    if (m_printBox->isChecked())
        printBill();
    else
        MessageService::information(QStringLiteral("本单据出库完毕！"), QStringLiteral("提示"), this);
}

// Returns false on a refused check, on a cancel or on a save error; closeEvent relies on this to
// keep the window open. checkDraft is static and runs without the connection.
bool TfrmOutStockCell::saveDraft()
{
    if (keyIn(m_suppliers, m_supplier->text()) == 0)
        refreshSuppliers();
    const OutStockBill bill = gatherBill();
    const OutStockCheck check = OutStockPosting::checkDraft(bill);
    if (!check.ok) {
        refuse(check);
        return false;
    }
    if (MessageService::box(QStringLiteral("确定将这批药品存入草稿吗？"), QStringLiteral("信息"), MessageButtons::OkCancel, MessageIcon::Warning, this)
        != MsgOk)
        return false;
    QString number;
    if (!reportDataError(this, [&] { number = m_posting.saveDraft(bill); }))
        return false;
    // After saving, m_billNumber names the draft, and emptyBill then unlinks the grid from it.
    m_billNumber = number;
    emptyBill();
    MessageService::information(QStringLiteral("本单据已存入草稿！"), QStringLiteral("提示"), this);
    return true;
}

void TfrmOutStockCell::loadDraft()
{
    // The picker reports back through setDraftBillID and setDraftChosen, so m_billNumber holds the
    // chosen draft's number once exec returns.
    TfrmOutStockCaoGao picker(m_context, this, this);
    picker.FOwnerKind = 1;
    picker.exec();
    if (m_draftChosen) {
        m_grid->clearLines();
        LoadedOutStock loaded;
        // At most gBillMaxRowLess1 lines are loaded. A larger draft is refused and the grid stays
        // empty, because it was already cleared.
        if (reportDataError(this, [&] { loaded = m_posting.loadDraft(m_billNumber, m_context.login->gBillMaxRowLess1); })) {
            if (loaded.tooMany) {
                MessageService::information(QStringLiteral("草稿中的记录数已超本单，不能加载！"), QStringLiteral("提示"), this);
            } else if (loaded.found) {
                if (loaded.date.isValid())
                    m_date->setDate(loaded.date);
                m_supplier->setText(loaded.receiver);
                m_memo->setText(loaded.memo);
                for (const OutStockLine &line : std::as_const(loaded.lines))
                    putLine(line);
                // The draft's number is kept in m_loadedDraft before makeBillNumber, below,
                // replaces m_billNumber with a fresh number.
                m_loadedDraft = m_billNumber;
            }
        }
        m_grid->setFocus();
        m_grid->setCurrentGridCell(DrugNo, 1);
        // A Tab key is sent to the grid from row 1's number column, so the grid's own Tab handling
        // moves the cursor off it.
        QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
        QApplication::sendEvent(m_grid, &tab);
    }
    // A fresh number is drawn whether or not a draft was chosen.
    makeBillNumber();
}

void TfrmOutStockCell::clearBill()
{
    if (MessageService::box(QStringLiteral("确定清除录入数据？"), QStringLiteral("信息"), MessageButtons::OkCancel, MessageIcon::Warning, this) != MsgOk)
        return;
    // The lines are gone from the grid; a draft they came from stays saved.
    emptyBill();
}

// Prints the lines stored under m_billNumber, which after a posting is the posted bill.
void TfrmOutStockCell::printBill()
{
    ClientDataSet lines(m_context.connection, QStringLiteral("UserQry"));
    lines.setCommandText(outStockBillLinesSql(m_billNumber));
    {
        // reportDataError returns false instead of throwing, so the wait cursor is always restored
        // before any return.
        QApplication::setOverrideCursor(Qt::WaitCursor);
        const bool opened = reportDataError(this, [&] { lines.open(); });
        QApplication::restoreOverrideCursor();
        if (!opened)
            return;
    }
    if (lines.isEmpty()) {
        MessageService::information(QStringLiteral("不确定打印内容，请到库存管理-药品出库记录中打印单据！"), QStringLiteral("提示"), this);
        return;
    }
    // The totals come from the figures saved at posting, because the footer has already been
    // zeroed by then.
    PurchaseListInput input = outStockListInput(lines, m_context);
    input.total = m_postedTotalTaxed;
    input.totalNoTax = m_postedTotal;
    PurchaseListPrint print(input);
    if (print.prepare())
        showReport(print.report());
}

// ---- keys, supplier box, closing ----

void TfrmOutStockCell::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_F4: clearBill(); return;
    case Qt::Key_F5: postBill(); return;
    case Qt::Key_F7: saveDraft(); return;
    case Qt::Key_F8: loadDraft(); return;
    default: TMDIChild::keyPressEvent(event);
    }
}

// Double click and Enter in the receiver box open the picker and are consumed, so Enter does not
// also move focus. All other events pass through.
bool TfrmOutStockCell::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_supplier) {
        if (event->type() == QEvent::MouseButtonDblClick) {
            pickSupplier();
            return true;
        }
        if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent *>(event)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                pickSupplier();
                return true;
            }
        }
    }
    return TMDIChild::eventFilter(watched, event);
}

void TfrmOutStockCell::pickSupplier()
{
    pickSupplierInto(m_context, this, m_supplier);
}

// An empty name is left alone. If the lookup fails, known stays true and the typed text is kept.
void TfrmOutStockCell::leaveSupplier()
{
    const QString name = m_supplier->text().trimmed();
    if (name.isEmpty())
        return;
    bool known = true;
    reportDataError(this, [&] { known = StockInLookups(*m_context.connection).supplierExists(name); });
    if (!known) {
        m_supplier->clear();
        m_supplier->setToolTip(QString());
    }
}

// A total quantity of "0" closes the window without asking.
void TfrmOutStockCell::closeEvent(QCloseEvent *event)
{
    if (m_totalQuantity->text().trimmed() == kZero) {
        TMDIChild::closeEvent(event);
        return;
    }
    // The three buttons give MsgYes to save a draft and exit, MsgNo to discard and exit, and
    // anything else to return to the bill.
    const int answer = ShowMsgBox(QStringLiteral("系统提示:\r       请 选 择 对 本 单 据 的 处 理 方 式 ！      "), QStringLiteral("QWN6100"),
                                  QString(), MsgBoxThreeButtons, 1, 30, QStringLiteral("退出并存入草稿"), QStringLiteral("放弃保存退出"),
                                  QStringLiteral("返   回"));
    // Yes closes the window only when saveDraft succeeds and the footer is back to "0". A refused
    // or cancelled save keeps the window open.
    if (answer == MsgNo || (answer == MsgYes && saveDraft() && m_totalQuantity->text().trimmed() == kZero)) {
        TMDIChild::closeEvent(event);
        return;
    }
    event->ignore();
}

} // namespace qwn
