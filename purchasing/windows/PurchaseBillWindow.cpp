/*
 * A purchase-style bill window whose caption, rights, extra column and print settings come from a
 * PurchaseBillShape: a header (date, supplier, warehouse, memo, handler), a grid of stock-in lines
 * and a footer of totals and buttons. m_lastCell and m_textBefore track the selected cell and its
 * text before editing, so a date cell is checked and derived dates are updated when the cell is
 * left. Lines are read with lineAt and written with putLine, which also keeps each row's MadeDate
 * mark on the grid. The supplier list is re-read whenever the window is activated or shown.
 */
#include "purchasing/PurchaseBillWindow.h"

#include "common/LookupLists.h"
#include "common/TextForms.h"
#include "common/WorkstationSettings.h"
#include "common/login/LoginState.h"
#include "common/widgets/BillGridTransfer.h"
#include "common/widgets/FormKit.h"
#include "common/widgets/TfrmWaitForm.h"
#include "data/NumberText.h"
#include "data/SocketConnection.h"
#include "masterdata/TfrmDruginfoSearch.h"
#include "purchasing/StockInLineMath.h"
#include "purchasing/StockInLookups.h"
#include "purchasing/StockInPickers.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QEvent>
#include <QGridLayout>
#include <QLabel>
#include <QTimer>
#include <QVBoxLayout>

namespace qwn {

namespace {

using namespace StockInColumn;
using Editor = BillGridColumn::Editor;

// The grid's columns in order, with width and editor; the last column comes from the shape, so
// each bill kind chooses its own.
QList<BillGridColumn> billColumns(const BillGridColumn &column22)
{
    return {{QStringLiteral("编号"), 61, Editor::Ellipsis},      {QStringLiteral("商品名"), 101, Editor::Ellipsis},
            {QStringLiteral("规格"), 63, Editor::ReadOnly},      {QStringLiteral("生产企业"), 88, Editor::ReadOnly},
            {QStringLiteral("产地"), 43, Editor::PickList},      {QStringLiteral("批准文号"), 69, Editor::ReadOnly},
            BillGridColumn{QStringLiteral("生产日期"), 85, Editor::Plain}.date(),
            BillGridColumn{QStringLiteral("有效期"), 83, Editor::Plain}.date(),
            {QStringLiteral("批号"), 83, Editor::Plain},
            BillGridColumn{QStringLiteral("进货量"), 75, Editor::Plain}.number(),
            BillGridColumn{QStringLiteral("单价"), 93, Editor::Plain}.money(),
            BillGridColumn{QStringLiteral("金额"), 86, Editor::ReadOnly}.money(),
            BillGridColumn{QStringLiteral("税率"), 31, Editor::ReadOnly}.number(),
            BillGridColumn{QStringLiteral("含税单价"), 74, Editor::Plain}.money(),
            BillGridColumn{QStringLiteral("含税金额"), 63, Editor::ReadOnly}.money(),
            BillGridColumn{QStringLiteral("零售价"), 65, Editor::Plain}.money(),
            BillGridColumn{QStringLiteral("批发价"), 70, Editor::Plain}.money(),
            BillGridColumn{QStringLiteral("会员价"), 67, Editor::Plain}.money(),
            {QStringLiteral("质量"), 63, Editor::PickList},      {QStringLiteral("仓库"), 66, Editor::PickList},
            {QStringLiteral("ID"), -1, Editor::ReadOnly},        column22};
}

// Writes the parsed number even when it is rejected: "  42 " gives key 42 and true, "0" gives 0
// and false, "-5" gives -5 and false, and "abc" gives 0 and false.
bool isDrugKey(const QString &text, int *key = nullptr)
{
    bool ok = false;
    const int value = text.trimmed().toInt(&ok);
    if (key)
        *key = ok ? value : 0;
    return ok && value > 0;
}

} // namespace

PurchaseBillWindow::PurchaseBillWindow(const WindowContext &context, const PurchaseBillShape &shape)
    : BillGridWindow(context), m_shape(shape)
{
    setObjectName(shape.objectName);
    setWindowTitle(shape.caption);

    QWidget *header = buildHeader();
    // The grid is made after the header and before the footer; its line count comes from the
    // login's gBillMaxRow.
    makeLineGrid(billColumns(shape.column22), context.login->gBillMaxRow);
    if (!shape.gridMenu) {
        m_grid->setContextMenuPolicy(Qt::NoContextMenu);
        m_grid->viewport()->setContextMenuPolicy(Qt::NoContextMenu);
    }
    // The three sale-price columns are editable only when the login may change purchase prices.
    for (int column : {Retail, Trade, Member})
        m_grid->setReadOnlyColumn(column, !mayChangePrices());
    m_grid->setPickList(Quality, {QString(), QStringLiteral("合格"), QStringLiteral("不合格")});
    m_grid->exportNamePrefix = [this] { return m_supplier->text() + m_title->text(); };
    // Typing writes the cell with the grid's signals blocked: a change heard here was made by
    // the window or the grid (a loaded bill, a moved line, an import), not typed.
    connect(m_grid, &QTableWidget::itemChanged, this, [this](QTableWidgetItem *item) {
        // Item coordinates are shifted by one to match the grid coordinates kept in m_lastCell, so
        // only a change to the selected cell updates the text the next date check compares
        // against.
        if (QPoint(item->column() + 1, item->row() + 1) == m_lastCell)
            m_textBefore = item->text();
    });

    layOutBill(header, shape.pageTitle, [this] { return buildFooter(); });

    applyRights(shape.rightsModule);
    m_grid->setCurrentGridCell(DrugNo, 1);
}

// Enter moves on from every header field except the supplier box. The tab order is set explicitly:
// date, supplier, supplier button, warehouse, memo, handler.
QWidget *PurchaseBillWindow::buildHeader()
{
    auto *header = named<QWidget>("Panel1", this);
    m_title = makeTitle(header, m_shape.title);
    makeDateBox("DateTimePicker1", header);
    const PartnerBox supplier = makePartnerBox(
        "EdtSupplyer", "SpeedButton1", header, [this] { pickSupplier(); }, [this] { leaveSupplier(); });
    m_supplier = supplier.box;
    m_warehouse = named<QComboBox>("CmbCabinet", header);
    m_memo = named<QLineEdit>("EdtMemo", header);
    m_handler = named<QComboBox>("CmbHandler", header);
    m_handler->setEditable(true);

    m_headerGrid = new QGridLayout;
    m_headerGrid->addWidget(new QLabel(m_shape.dateLabel, header), 0, 0);
    m_headerGrid->addWidget(m_date, 0, 1);
    m_headerGrid->addWidget(new QLabel(QStringLiteral("供 应 商"), header), 0, 2);
    m_headerGrid->addLayout(supplier.row, 0, 3);
    m_headerGrid->addWidget(new QLabel(QStringLiteral("存放仓库"), header), 0, 4);
    m_headerGrid->addWidget(m_warehouse, 0, 5);
    m_headerGrid->addWidget(new QLabel(QStringLiteral("备注"), header), 1, 0);
    m_headerGrid->addWidget(m_memo, 1, 1, 1, 3);
    m_headerGrid->addWidget(new QLabel(QStringLiteral("经手人"), header), 1, 4);
    m_headerGrid->addWidget(m_handler, 1, 5);
    m_headerGrid->setColumnStretch(1, 1);
    m_headerGrid->setColumnStretch(3, 2);
    m_headerGrid->setColumnStretch(5, 1);

    auto *layout = new QVBoxLayout(header);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_title);
    layout->addLayout(m_headerGrid);

    entryFields({m_date, m_warehouse}, EnterKey::MovesOn);
    entryFields({m_supplier}, EnterKey::Stays);
    entryFields({m_memo, m_handler}, EnterKey::MovesOn);
    setTabOrder(m_date, m_supplier);
    setTabOrder(m_supplier, supplier.button);
    setTabOrder(supplier.button, m_warehouse);
    setTabOrder(m_warehouse, m_memo);
    setTabOrder(m_memo, m_handler);
    return header;
}

QPushButton *PurchaseBillWindow::footerButton(const QString &text, const char *name)
{
    return namedButton(text, name, m_footer);
}

// Only the totals row is laid out here. m_footer and m_footerLayout are kept so that
// addActionButtons can append the button row later.
QWidget *PurchaseBillWindow::buildFooter()
{
    m_footer = named<QWidget>("Panel2", this);
    m_stockFigure = footerField("EdtStockAmount", m_footer, 110);
    m_totalQuantity = footerField("EdtTotalAmount", m_footer, 110);
    m_totalMoney = footerField("EdtTotalMoney", m_footer, 110);
    m_totalTaxMoney = footerField("EdtTotalTaxMoney", m_footer, 110);
    auto *totals = new QHBoxLayout;
    totals->addWidget(new QLabel(QStringLiteral("当前库存余量："), m_footer));
    totals->addWidget(m_stockFigure);
    totals->addSpacing(16);
    totals->addWidget(new QLabel(QStringLiteral("合计数量："), m_footer));
    totals->addWidget(m_totalQuantity);
    totals->addWidget(new QLabel(QStringLiteral("合计金额："), m_footer));
    totals->addWidget(m_totalMoney);
    totals->addWidget(new QLabel(QStringLiteral("合计含税金额："), m_footer));
    totals->addWidget(m_totalTaxMoney);
    totals->addStretch();

    m_sharedButtons = makeLineButtons(m_footer, "BtnModify", "BtnDelete", "BtnClear");
    makePrintBox("CheckBox1", m_footer, m_shape.printBoxText, "PopupMenu2", QStringLiteral("补打印"), m_shape.printerKey,
                 [this] { printBill(); });

    m_footerLayout = new QVBoxLayout(m_footer);
    m_footerLayout->setContentsMargins(0, 4, 0, 4);
    m_footerLayout->addLayout(totals);
    return m_footer;
}

// Uses m_footerLayout and m_sharedButtons, which only buildFooter sets, so it must run after the
// footer is built. The row holds the shared line buttons, then the caller's buttons, then the
// print box.
void PurchaseBillWindow::addActionButtons(const QList<QWidget *> &buttons)
{
    auto *row = new QHBoxLayout;
    for (QWidget *button : m_sharedButtons)
        row->addWidget(button);
    for (QWidget *button : buttons)
        row->addWidget(button);
    row->addWidget(m_printBox);
    m_footerLayout->addLayout(row);
}

bool PurchaseBillWindow::mayChangePrices() const
{
    // Any non-zero FInStockChangePrice grants the right.
    return m_context.login->FInStockChangePrice != 0;
}

bool PurchaseBillWindow::event(QEvent *event)
{
    // Re-reading on each activation and show keeps the supplier list current for keyIn and
    // findNewSupplier.
    if (event->type() == QEvent::WindowActivate || event->type() == QEvent::Show)
        refreshSuppliers();
    return TMDIChild::event(event);
}

void PurchaseBillWindow::loadLists()
{
    WaitWindowScope wait(QStringLiteral("正在加载数据......"));
    StockInLookups lookups(*m_context.connection);
    // All the lists are read in one guarded call, so a DataError stops the lists that come after
    // it from being filled.
    reportDataError(this, [&] {
        const LookupLists lists(*m_context.connection);
        const QList<LookupEntry> warehouses = lists.warehouses();
        // The box and the name-to-key list are cleared only when the read returns warehouses, so
        // an empty read keeps the old ones.
        if (!warehouses.isEmpty()) {
            m_warehouse->clear();
            m_warehouses.clear();
        }
        // Both pick lists start with an empty entry, so a cell can be left blank.
        QStringList pick{QString()};
        for (const LookupEntry &warehouse : warehouses) {
            const QString name = warehouse.name.trimmed();
            m_warehouse->addItem(name);
            pick << name;
            // The key is kept as an int (0 if it is not numeric); gatherInto resolves the chosen
            // warehouse name through this list.
            m_warehouses.append({name, warehouse.key.toInt()});
        }
        m_grid->setPickList(Cabinet, pick);
        m_grid->setPickList(ProducingArea, QStringList{QString()} + lookups.areas());
        m_handler->clear();
        m_handler->addItems(LookupLists::trimmedNames(lists.employees()));
        m_handler->setCurrentText(m_context.login->FUserName);
    });
}


void PurchaseBillWindow::refreshSuppliers()
{
    reportDataError(this, [this] {
        const QList<QPair<QString, int>> suppliers = StockInLookups(*m_context.connection).suppliers();
        // The kept list is replaced only by a non-empty read; a failure or an empty result keeps
        // the previous list.
        if (!suppliers.isEmpty())
            m_suppliers = suppliers;
    });
}

void PurchaseBillWindow::findNewSupplier()
{
    // A typed name without a key (0) re-reads the suppliers, in case it was added since the last
    // read.
    if (keyIn(m_suppliers, m_supplier->text()) == 0)
        refreshSuppliers();
}

// True when the check fails, after the refusal has been shown and its field focused.
bool PurchaseBillWindow::refused(const StockInCheck &check)
{
    if (!check.ok)
        refuse(check);
    return !check.ok;
}

PurchaseListInput PurchaseBillWindow::keptListInput(ClientDataSet &lines) const
{
    PurchaseListInput input;
    input.lines = &lines;
    // The totals are the kept ones, not recomputed from lines.
    input.total = m_keptTaxTotal;
    input.totalNoTax = m_keptTotal;
    input.companyName = m_context.login->gCompanyName;
    input.isShopman = m_context.login->FIsAdmin;
    // Without workstation settings, seven rows per printed page are assumed.
    input.maxRow = m_context.settings ? m_context.settings->gNoteOutMaxRow : 7;
    return input;
}

void PurchaseBillWindow::updateTotals()
{
    showTotals(billLines(), {{Quantity, m_totalQuantity}, {Amount, m_totalMoney}, {TaxAmount, m_totalTaxMoney}});
}

// Records the newly selected cell and its current text as the new edit baseline, keeping the left
// cell and its baseline for a deferred date check. It then shows the stock of the row's drug,
// refreshes totals and looks up a typed drug number or name.
void PurchaseBillWindow::selectCell(int column, int row)
{
    const QPoint left = m_lastCell;
    const QString leftBefore = m_textBefore;
    m_lastCell = QPoint(column, row);
    m_textBefore = m_grid->cell(column, row);
    if ((left.x() == ManufacturerTime || left.x() == ValidTime) && left != m_lastCell && !m_returning) {
        // Checked once the grid has moved, so that a message does not come in the middle of a click.
        QTimer::singleShot(0, this, [this, left, leftBefore] {
            // Nothing is done if the left row no longer exists or its date commits. Otherwise
            // focus returns to the bad date cell.
            if (left.y() >= m_grid->gridRowCount() || commitDateCell(left.x(), left.y(), leftBefore))
                return;
            // m_returning stops the selection this move may cause from scheduling another check,
            // and the assignment below replaces the baseline that the move set to the bad text.
            m_returning = true;
            m_grid->setCurrentGridCell(left.x(), left.y());
            m_returning = false;
            m_textBefore = leftBefore; // what the mended date is told against
        });
    }
    StockInLookups lookups(*m_context.connection);
    int key = 0;
    // A row without a positive drug id leaves the stock figure as it was.
    if (isDrugKey(m_grid->cell(DrugId, row), &key))
        reportDataError(this, [&] { m_stockFigure->setText(lookups.stockFigure(key)); });
    updateTotals();
    lookUpTypedDrug(
        column, row, true, [&](const QString &number) { return lookups.drugByNumber(number) != 0; },
        [&](const QString &name) { return lookups.drugByName(name) != 0; }, [this] { openLinePicker(); });
}

// Only quantity, price and tax-included price recalculate the line. Typing in the drug number or
// name sets the grid's search text, preferring the name; fillLineFromPicker starts the picker from
// that text.
void PurchaseBillWindow::cellEdited(int column, int row)
{
    StockInLine line = lineAt(row);
    // A date half typed ("2025-02-3" on the way to "2025-02-28") makes nothing: dates are taken
    // when the cell is left.
    if (column == Quantity || column == Price || column == TaxPrice)
        StockInLineMath::recalculate(line, column);
    else if (column == DrugNo || column == DrugName)
        m_grid->setSearchText(line.cell(DrugName).isEmpty() ? line.cell(DrugNo) : line.cell(DrugName));
    putLine(line);
}

// Returns false only for a non-empty text that normalizeDateText rejects; the line is left
// untouched and the notice names the row, the column title and the typed text. An empty cell is
// not normalized but still goes through followDate with the previous text.
bool PurchaseBillWindow::commitDateCell(int column, int row, const QString &before)
{
    const QString typed = m_grid->cell(column, row).trimmed();
    StockInLine line = lineAt(row);
    if (!typed.isEmpty()) {
        const QString date = normalizeDateText(typed);
        if (date.isEmpty()) {
            const QString title = column == ValidTime ? QStringLiteral("有效期") : QStringLiteral("生产日期");
            MessageService::notice(QStringLiteral("第%1行%2“%3”不是有效的日期，日期格式必须6位或8位：yyyymm或yyyymmdd")
                                       .arg(row)
                                       .arg(title, typed),
                                   this);
            return false;
        }
        line.setCell(column, date);
    }
    StockInLineMath::followDate(line, column, before, shelfLifeOf(line));
    putLine(line);
    // After a commit, the baseline becomes the committed text, so a second commit of the same cell
    // compares against it rather than the older value.
    if (QPoint(column, row) == m_lastCell)
        m_textBefore = m_grid->cell(column, row);
    return true;
}

QString PurchaseBillWindow::shelfLifeOf(const StockInLine &line)
{
    // Empty when the line has no drug key or the read fails.
    QString shelfLife;
    if (const int drug = line.drugKey(); drug > 0)
        reportDataError(this, [&] { shelfLife = StockInLookups(*m_context.connection).shelfLife(drug); });
    return shelfLife;
}

bool PurchaseBillWindow::commitEditedDate()
{
    const int column = m_grid->currentGridColumn();
    const int row = m_grid->currentGridRow();
    // True without checking when the current cell is not a date or the row is below 1.
    return (column != ManufacturerTime && column != ValidTime) || row < 1 || commitDateCell(column, row, m_textBefore);
}

// Enter first commits a date cell and stays if that fails. It then moves along a fixed route that
// skips computed columns and hidden ones. For example, Enter in 含税单价 goes to 零售价 when prices may
// change, otherwise to 质量.
void PurchaseBillWindow::enterInGrid(int column, int row)
{
    if ((column == ManufacturerTime || column == ValidTime) && !commitDateCell(column, row, m_textBefore))
        return;
    const auto next = [this](int c, int r) -> std::pair<int, int> {
        switch (c) {
        case DrugName: case Packing: case Manufacturer: return {ProducingArea, r};
        case ProducingArea: case PassNo: return {ManufacturerTime, r};
        case Price: case Amount: case TaxRate: return {TaxPrice, r};
        case TaxPrice: case TaxAmount: return {mayChangePrices() ? Retail : Quality, r};
        // From the warehouse column, Enter goes to the next line's drug number, or stays on the
        // last line's.
        case Cabinet: return {DrugNo, r + 1 < m_grid->gridRowCount() ? r + 1 : r};
        default: return {c + 1 < Count ? c + 1 : DrugNo, r};
        }
    };
    auto [c, r] = next(column, row);
    // The guard bounds the skip to Count steps, so it ends even if every column along the route is
    // hidden.
    for (int guard = 0; m_grid->isGridColumnHidden(c) && guard < Count; ++guard)
        std::tie(c, r) = next(c, r);
    m_grid->setCurrentGridCell(c, r);
    r = m_grid->currentGridRow();
    c = m_grid->currentGridColumn();
    // A row without a drug name pulls focus back to the drug number, and a row with a name but no
    // drug id goes to the name, so a line cannot be walked past before its drug is set.
    if (m_grid->cell(DrugName, r).trimmed().isEmpty())
        c = DrugNo;
    if (m_grid->cell(DrugId, r).trimmed().isEmpty())
        c = m_grid->cell(DrugName, r).trimmed().isEmpty() ? DrugNo : DrugName;
    if (c != m_grid->currentGridColumn())
        m_grid->setCurrentGridCell(c, r);
}


void PurchaseBillWindow::openLinePicker()
{
    const int row = m_grid->currentGridRow();
    // A date still being typed in the line (修  改 pressed from its cell) is taken first, so that
    // the date made from it follows the line's new drug.
    if (row < 1 || m_inPicker || !commitEditedDate())
        return;
    // m_inPicker stops a second picker from opening while this one is up; it is cleared whether or
    // not a drug was filled.
    m_inPicker = true;
    StockInLine line = lineAt(row);
    const int drugBefore = line.drugKey();
    const bool filled = fillLineFromPicker(line);
    if (filled) {
        // Dates follow the drug only when the drug changed, using the new drug's shelf life.
        if (line.drugKey() != drugBefore)
            StockInLineMath::followDrug(line, shelfLifeOf(line));
        putLine(line);
        m_grid->setCurrentGridCell(ProducingArea, row);
    }
    m_inPicker = false;
    if (filled)
        updateTotals();
}

bool PurchaseBillWindow::fillLineFromPicker(StockInLine &line)
{
    TfrmDruginfoSearch picker(m_context, this);
    picker.setSearchText(m_grid->searchText());
    // A cancelled pick falls back to a default PickedDrug; only a non-zero drugId is looked up and
    // filled, with the warehouse currently chosen in the header.
    const int drugId = picker.pick().value_or(PickedDrug()).drugId;
    bool filled = false;
    if (drugId != 0)
        reportDataError(this, [&] {
            filled = StockInLookups(*m_context.connection).fillFromDrug(line, drugId, m_warehouse->currentText());
        });
    return filled;
}

StockInLine PurchaseBillWindow::lineAt(int row) const
{
    StockInLine line = gridLine<StockInLine>(row);
    // The MadeDate is not held in a cell but in the row's mark, which putLine writes back.
    line.madeDate = m_grid->lineMark(row).value<MadeDate>();
    return line;
}

void PurchaseBillWindow::putLine(const StockInLine &line)
{
    BillGridWindow::putLine(line);
    // A MadeDate with column 0 clears the mark, so a line with no made date carries none.
    m_grid->setLineMark(line.row, line.madeDate.column == 0 ? QVariant() : QVariant::fromValue(line.madeDate));
}

void PurchaseBillWindow::gatherInto(StockInBill &bill) const
{
    // Names are trimmed and resolved to ids through the kept lists, with 0 for an unknown name;
    // the memo is taken untrimmed and the quantity total is the footer's text.
    bill.warehouse = m_warehouse->currentText().trimmed();
    bill.warehouseId = keyIn(m_warehouses, bill.warehouse);
    bill.supplier = m_supplier->text().trimmed();
    bill.supplierId = keyIn(m_suppliers, bill.supplier);
    bill.date = m_date->date();
    bill.handler = m_handler->currentText().trimmed();
    bill.memo = m_memo->text();
    bill.totalQuantity = m_totalQuantity->text();
    bill.lines = billLines();
}

void PurchaseBillWindow::refuse(const StockInCheck &check)
{
    QWidget *box = nullptr;
    switch (check.focus) {
    case StockInFocus::Warehouse: box = m_warehouse; break;
    case StockInFocus::Supplier: box = m_supplier; break;
    case StockInFocus::Handler: box = m_handler; break;
    case StockInFocus::None: break;
    }
    showRefusal(check.message, box);
}

void PurchaseBillWindow::emptyBill()
{
    emptyLines({m_stockFigure, m_totalQuantity, m_totalMoney, m_totalTaxMoney});
}

void PurchaseBillWindow::putLoaded(const LoadedBill &loaded)
{
    m_warehouse->setCurrentText(loaded.warehouse);
    // An invalid loaded date leaves the date box as it was; lines go through putLine so their
    // marks are set too.
    if (loaded.date.isValid())
        m_date->setDate(loaded.date);
    m_supplier->setText(loaded.supplier);
    m_memo->setText(loaded.memo);
    for (const StockInLine &line : loaded.lines)
        putLine(line);
}

// ---- supplier box ----

void PurchaseBillWindow::pickSupplier()
{
    pickSupplierInto(m_context, this, m_supplier);
}

void PurchaseBillWindow::leaveSupplier()
{
    // An empty box is left alone. If the check fails with a DataError, known stays true and the
    // typed name is kept. A name the server does not know clears the box and its tooltip.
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

} // namespace qwn
