/*
 * Runs a purchase bill window: a header with date, supplier, warehouse, memo and handler, a line
 * grid, and a footer of totals and buttons. PurchaseBillShape sets its captions, its column 22,
 * its rights module and its print setting key. Grid events drive the flow: choosing a code or name
 * cell looks the item up or opens the item picker, editing fills dates or recomputes amounts, and
 * each change refreshes the totals. gatherInto collects the bill for saving, and closing with a
 * nonzero quantity total asks whether to keep a draft.
 */
#include "purchasing/PurchaseBillWindow.h"

#include "common/IniFile.h"
#include "common/ModuleRights.h"
#include "common/ServerTime.h"
#include "common/TextRoutines.h"
#include "common/WorkstationSettings.h"
#include "common/login/LoginState.h"
#include "common/widgets/BillGridSheet.h"
#include "common/widgets/FormKit.h"
#include "common/widgets/TfrmWaitForm.h"
#include "data/NumberText.h"
#include "data/SocketConnection.h"
#include "masterdata/PickerSearch.h"
#include "masterdata/TfrmDruginfoSearch.h"
#include "platform/grid/GridColors.h"
#include "purchasing/StockInLineMath.h"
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

using namespace StockInColumn;
using Editor = BillGridColumn::Editor;

// Columns are in StockInColumn order, so each position here must match its constant. The last
// column comes from the shape.
QList<BillGridColumn> billColumns(const BillGridColumn &column22)
{
    return {{QStringLiteral("编号"), 61, Editor::Ellipsis},      {QStringLiteral("商品名"), 101, Editor::Ellipsis},
            {QStringLiteral("规格"), 63, Editor::ReadOnly},      {QStringLiteral("生产企业"), 88, Editor::ReadOnly},
            {QStringLiteral("产地"), 43, Editor::PickList},      {QStringLiteral("批准文号"), 69, Editor::ReadOnly},
            {QStringLiteral("生产日期"), 85, Editor::Plain},     {QStringLiteral("有效期"), 83, Editor::Plain},
            {QStringLiteral("批号"), 83, Editor::Plain},         {QStringLiteral("进货量"), 75, Editor::Plain},
            {QStringLiteral("单价"), 93, Editor::Plain},         {QStringLiteral("金额"), 86, Editor::ReadOnly},
            {QStringLiteral("税率"), 31, Editor::ReadOnly},      {QStringLiteral("含税单价"), 74, Editor::Plain},
            {QStringLiteral("含税金额"), 63, Editor::ReadOnly},  {QStringLiteral("零售价"), 65, Editor::Plain},
            {QStringLiteral("批发价"), 70, Editor::Plain},       {QStringLiteral("会员价"), 67, Editor::Plain},
            {QStringLiteral("质量"), 63, Editor::PickList},      {QStringLiteral("仓库"), 66, Editor::PickList},
            {QStringLiteral("ID"), -1, Editor::ReadOnly},        column22};
}

QLineEdit *footerField(const char *name, QWidget *parent)
{
    // Total fields start at "0", and closeEvent reads a quantity total of "0" as an empty bill.
    auto *field = named<QLineEdit>(name, parent, QStringLiteral("0"));
    field->setReadOnly(true);
    field->setMinimumWidth(110);
    return field;
}

// The ID cell counts as an item key only when it holds a positive integer: "12" gives 12 and true,
// "abc" gives 0 and false, and "-3" gives -3 and false.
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
    : m_context(context), m_shape(shape)
{
    setObjectName(shape.objectName);
    setWindowTitle(shape.caption);

    QWidget *header = buildHeader();
    m_grid = new TVexaStringGrid(billColumns(shape.column22), context.login->gBillMaxRow, this);
    m_grid->setToolTipDuration(-1);
    if (!shape.gridMenu) {
        m_grid->setContextMenuPolicy(Qt::NoContextMenu);
        m_grid->viewport()->setContextMenuPolicy(Qt::NoContextMenu);
    }
    if (context.settings)
        m_grid->setReadOnlyColor(GridColors::fromWindowsColor(context.settings->gReadOnlyColor));
    // Retail, trade and member prices are editable only when the login may change prices.
    for (int column : {Retail, Trade, Member})
        m_grid->setReadOnlyColumn(column, !mayChangePrices());
    m_grid->setPickList(Quality, {QString(), QStringLiteral("合格"), QStringLiteral("不合格")});
    m_grid->enterKey = [this](int column, int row) { enterInGrid(column, row); };
    m_grid->exportNamePrefix = [this] { return m_supplier->text() + m_title->text(); };
    connect(m_grid, &TVexaStringGrid::cellSelected, this, &PurchaseBillWindow::selectCell);
    connect(m_grid, &TVexaStringGrid::cellEdited, this, &PurchaseBillWindow::cellEdited);
    connect(m_grid, &TVexaStringGrid::linePickerRequested, this, &PurchaseBillWindow::openLinePicker);

    auto *pages = named<QTabWidget>("PageControl1", this);
    QWidget *page = addPage(pages, "TabSheet1", shape.pageTitle);
    auto *pageLayout = new QVBoxLayout(page);
    pageLayout->setContentsMargins(0, 0, 0, 0);
    pageLayout->addWidget(m_grid);

    auto *status = named<QStatusBar>("StatusBar1", this);
    status->setSizeGripEnabled(false);
    status->addWidget(new QLabel(QStringLiteral("注意：要<修改>或<删除>必须把光标移至'编号'或'商品名'所在列,也可用<DEL>键直接删除；"
                                                "日期格式必须6位或8位：yyyymm或yyyymmdd"),
                                 status));

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 0);
    layout->addWidget(header);
    layout->addWidget(pages, 1);
    layout->addWidget(buildFooter());
    layout->addWidget(status);

    // The box is ticked unless the ini item reads "0", so a missing item ticks it.
    m_printBox->setChecked(readIniItem(QStringLiteral("system"), shape.printerKey).trimmed() != QLatin1String("0"));
    // Rights are applied after the print box is set, so that a missing PRINT right can untick it.
    applyRights();
    m_grid->setCurrentGridCell(DrugNo, 1);
}

QWidget *PurchaseBillWindow::buildHeader()
{
    auto *header = named<QWidget>("Panel1", this);
    m_title = named<QLabel>("lTitle", header, m_shape.title);
    QFont titleFont = m_title->font();
    titleFont.setPointSize(16);
    titleFont.setBold(true);
    m_title->setFont(titleFont);
    m_title->setAlignment(Qt::AlignCenter);

    m_date = named<QDateEdit>("DateTimePicker1", header);
    m_date->setCalendarPopup(true);
    m_date->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    QDate today = QDate::currentDate();
    // Server time takes over when the query succeeds. On a data error the local date stays.
    reportDataError(this, [&] { today = serverNow(*m_context.connection).date(); });
    m_date->setDate(today);
    m_supplier = named<QLineEdit>("EdtSupplyer", header);
    m_supplier->installEventFilter(this);
    m_supplierButton = named<QToolButton>("SpeedButton1", header);
    m_supplierButton->setText(QStringLiteral("..."));
    connect(m_supplierButton, &QToolButton::clicked, this, &PurchaseBillWindow::pickSupplier);
    connect(m_supplier, &QLineEdit::editingFinished, this, &PurchaseBillWindow::leaveSupplier);
    m_warehouse = named<QComboBox>("CmbCabinet", header);
    m_memo = named<QLineEdit>("EdtMemo", header);
    m_handler = named<QComboBox>("CmbHandler", header);
    m_handler->setEditable(true);

    auto *supplierRow = new QHBoxLayout;
    supplierRow->setSpacing(0);
    supplierRow->addWidget(m_supplier, 1);
    supplierRow->addWidget(m_supplierButton);
    m_headerGrid = new QGridLayout;
    m_headerGrid->addWidget(new QLabel(m_shape.dateLabel, header), 0, 0);
    m_headerGrid->addWidget(m_date, 0, 1);
    m_headerGrid->addWidget(new QLabel(QStringLiteral("供 应 商"), header), 0, 2);
    m_headerGrid->addLayout(supplierRow, 0, 3);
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
    // Enter in the supplier box is taken by eventFilter to open the supplier picker.
    entryFields({m_supplier}, EnterKey::Stays);
    entryFields({m_memo, m_handler}, EnterKey::MovesOn);
    setTabOrder(m_date, m_supplier);
    setTabOrder(m_supplier, m_supplierButton);
    setTabOrder(m_supplierButton, m_warehouse);
    setTabOrder(m_warehouse, m_memo);
    setTabOrder(m_memo, m_handler);
    return header;
}

QPushButton *PurchaseBillWindow::footerButton(const QString &text, const char *name)
{
    return namedButton(text, name, m_footer);
}

QWidget *PurchaseBillWindow::buildFooter()
{
    m_footer = named<QWidget>("Panel2", this);
    m_stockFigure = footerField("EdtStockAmount", m_footer);
    m_totalQuantity = footerField("EdtTotalAmount", m_footer);
    m_totalMoney = footerField("EdtTotalMoney", m_footer);
    m_totalTaxMoney = footerField("EdtTotalTaxMoney", m_footer);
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

    QPushButton *modify = footerButton(QStringLiteral("修  改"), "BtnModify");
    QPushButton *remove = footerButton(QStringLiteral("删  除"), "BtnDelete");
    QPushButton *clear = footerButton(QStringLiteral("清  除(F4)"), "BtnClear");
    QPushButton *exit = footerButton(QStringLiteral("退 出"), "BtnExit");
    // The shared buttons are placed later, by addActionButtons, ahead of the buttons each window
    // adds.
    m_sharedButtons = {modify, remove, clear, exit};
    m_printBox = named<QCheckBox>("CheckBox1", m_footer, m_shape.printBoxText);
    m_printBox->setContextMenuPolicy(Qt::CustomContextMenu);
    auto *printMenu = named<QMenu>("PopupMenu2", m_footer);
    m_reprint = namedAction(printMenu, QStringLiteral("补打印"), "N1");
    connect(m_printBox, &QWidget::customContextMenuRequested, this,
            [this, printMenu](const QPoint &at) { printMenu->exec(m_printBox->mapToGlobal(at)); });
    connect(m_reprint, &QAction::triggered, this, &PurchaseBillWindow::printBill);
    // Ticking the box is written back at once under the shape's printer key.
    connect(m_printBox, &QCheckBox::clicked, this, [this](bool ticked) {
        writeIniItem(QStringLiteral("system"), m_shape.printerKey, ticked ? QStringLiteral("1") : QStringLiteral("0"));
    });
    connect(modify, &QPushButton::clicked, this, &PurchaseBillWindow::openLinePicker);
    connect(remove, &QPushButton::clicked, this, &PurchaseBillWindow::deleteLine);
    connect(clear, &QPushButton::clicked, this, &PurchaseBillWindow::clearAfterQuestion);
    connect(exit, &QPushButton::clicked, this, &QWidget::close);

    m_footerLayout = new QVBoxLayout(m_footer);
    m_footerLayout->setContentsMargins(0, 4, 0, 4);
    m_footerLayout->addLayout(totals);
    return m_footer;
}

void PurchaseBillWindow::addActionButtons(const QList<QWidget *> &buttons)
{
    // Each call adds another row under the totals, holding the shared buttons, the given buttons
    // and then the print box.
    auto *row = new QHBoxLayout;
    for (QWidget *button : m_sharedButtons)
        row->addWidget(button);
    for (QWidget *button : buttons)
        row->addWidget(button);
    row->addWidget(m_printBox);
    m_footerLayout->addLayout(row);
}

void PurchaseBillWindow::applyRights()
{
    LoginState &login = *m_context.login;
    // When the rights query fails, the rights already held by the login stay in force.
    reportDataError(this, [&] { login.gModuleRights = getFormRights(*m_context.connection, login.FUserID, m_shape.rightsModule); });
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

bool PurchaseBillWindow::mayChangePrices() const
{
    return m_context.login->FInStockChangePrice != 0;
}

void PurchaseBillWindow::showEvent(QShowEvent *event)
{
    TMDIChild::showEvent(event);
    // Lists and first-show work run once, on the first show only. Later shows and activations only
    // refresh the suppliers, through event().
    if (m_shown)
        return;
    m_shown = true;
    loadLists();
    firstShow();
    m_date->setFocus();
}

bool PurchaseBillWindow::event(QEvent *event)
{
    if (event->type() == QEvent::WindowActivate || event->type() == QEvent::Show)
        refreshSuppliers();
    return TMDIChild::event(event);
}

void PurchaseBillWindow::loadLists()
{
    WaitWindowScope wait(QStringLiteral("正在加载数据......"));
    StockInLookups lookups(*m_context.connection);
    reportDataError(this, [&] {
        const QList<QPair<QString, int>> warehouses = lookups.warehouses();
        // When no warehouse comes back, the combo keeps what it had, though the grid's pick list
        // is reset to a single blank.
        if (!warehouses.isEmpty()) {
            m_warehouse->clear();
            m_warehouses.clear();
        }
        // The blank first entry lets a cell's warehouse be cleared.
        QStringList pick{QString()};
        for (const auto &[name, key] : warehouses) {
            m_warehouse->addItem(name);
            pick << name;
            m_warehouses.append({name, key});
        }
        m_grid->setPickList(Cabinet, pick);
        m_grid->setPickList(ProducingArea, QStringList{QString()} + lookups.areas());
        m_handler->clear();
        m_handler->addItems(lookups.employees());
        m_handler->setCurrentText(m_context.login->FUserName);
    });
}


void PurchaseBillWindow::refreshSuppliers()
{
    reportDataError(this, [this] {
        const QList<QPair<QString, int>> suppliers = StockInLookups(*m_context.connection).suppliers();
        // An empty answer keeps the earlier supplier list.
        if (!suppliers.isEmpty())
            m_suppliers = suppliers;
    });
}

int PurchaseBillWindow::keyIn(const QList<QPair<QString, int>> &list, const QString &name) const
{
    // The name is trimmed, the first match wins, and 0 means the name is not in the list.
    for (const auto &[entry, key] : list)
        if (entry == name.trimmed())
            return key;
    return 0;
}


StockInLine PurchaseBillWindow::lineAt(int row) const
{
    StockInLine line;
    line.row = row;
    // Column 0 is not part of a line.
    for (int column = 1; column < Count; ++column)
        line.setCell(column, m_grid->cell(column, row));
    return line;
}

void PurchaseBillWindow::putLine(const StockInLine &line)
{
    // Only cells whose text differs are written back.
    for (int column = 1; column < Count; ++column)
        if (m_grid->cell(column, line.row) != line.cells.value(column))
            m_grid->setCell(column, line.row, line.cells.value(column));
}

QList<StockInLine> PurchaseBillWindow::billLines() const
{
    QList<StockInLine> lines;
    // Rows start at 1, below the titles. A row without an ID is not a bill line, even if it holds
    // text.
    for (int row = 1; row < m_grid->gridRowCount(); ++row)
        if (!m_grid->cell(DrugId, row).trimmed().isEmpty())
            lines << lineAt(row);
    return lines;
}

void PurchaseBillWindow::updateTotals()
{
    const QList<StockInLine> lines = billLines();
    const std::pair<int, QLineEdit *> totals[] = {{Quantity, m_totalQuantity}, {Amount, m_totalMoney}, {TaxAmount, m_totalTaxMoney}};
    // When columnTotal gives no value, the field keeps its last text.
    for (const auto &[column, field] : totals)
        if (const std::optional<double> sum = StockInLineMath::columnTotal(lines, column))
            field->setText(generalNumberText(*sum));
}

void PurchaseBillWindow::selectCell(int column, int row)
{
    StockInLookups lookups(*m_context.connection);
    int key = 0;
    if (isDrugKey(m_grid->cell(DrugId, row), &key))
        reportDataError(this, [&] { m_stockFigure->setText(lookups.stockFigure(key)); });
    updateTotals();
    // While the picker is working, a selection moves no further than the stock figure and the
    // totals, so the picker's own cell moves do not start another lookup.
    if ((column != DrugNo && column != DrugName) || m_inPicker)
        return;
    const QString number = m_grid->cell(DrugNo, row).trimmed();
    const QString name = m_grid->cell(DrugName, row).trimmed();
    m_grid->setSearchText(m_grid->cell(column, row).trimmed());
    StockInLookups::FoundDrug found;
    const bool ok = reportDataError(this, [&] {
        // The number is tried first on the code column, and the name on the name column. When
        // there is no number at all, the name is tried from either column.
        if (column == DrugNo && !number.isEmpty())
            found = lookups.drugByNumber(number);
        if (found.drugId == 0 && column == DrugName && !name.isEmpty())
            found = lookups.drugByName(name);
        if (found.drugId == 0 && number.isEmpty() && !name.isEmpty())
            found = lookups.drugByName(name);
    });
    if (!ok)
        return;
    if (found.drugId != 0) {
        // A found item's shelf life is kept for filling in dates, as "0" when it is empty.
        m_lastShelfLife = found.shelfLife.isEmpty() ? QStringLiteral("0") : found.shelfLife;
        return;
    }
    // Nothing was found: the picker opens on the name, or on the number when the name is empty,
    // and only if one of them holds text.
    m_grid->setSearchText(name.isEmpty() ? number : name);
    if (!m_grid->searchText().isEmpty())
        openLinePicker();
}

void PurchaseBillWindow::cellEdited(int column, int row)
{
    StockInLine line = lineAt(row);
    if (column == ManufacturerTime || column == ValidTime)
        StockInLineMath::fillDates(line, column, m_lastShelfLife);
    else if (column == Quantity || column == Price || column == TaxPrice)
        StockInLineMath::recalculate(line, column);
    else if (column == DrugNo || column == DrugName)
        m_grid->setSearchText(line.cell(DrugName).isEmpty() ? line.cell(DrugNo) : line.cell(DrugName));
    putLine(line);
}

void PurchaseBillWindow::enterInGrid(int column, int row)
{
    if (column == ManufacturerTime || column == ValidTime)
        m_grid->setCell(column, row, normalizeDateText(m_grid->cell(column, row).trimmed()));
    // For example, Enter on Price goes to TaxPrice. On TaxPrice it goes to Retail when prices may
    // change and to Quality when not. On Cabinet it goes to the next row's code, and other columns
    // go one to the right, wrapping to the code.
    const auto next = [this](int c, int r) -> std::pair<int, int> {
        switch (c) {
        case DrugName: case Packing: case Manufacturer: return {ProducingArea, r};
        case ProducingArea: case PassNo: return {ManufacturerTime, r};
        case Price: case Amount: case TaxRate: return {TaxPrice, r};
        case TaxPrice: case TaxAmount: return {mayChangePrices() ? Retail : Quality, r};
        case Cabinet: return {DrugNo, r + 1 < m_grid->gridRowCount() ? r + 1 : r};
        default: return {c + 1 < Count ? c + 1 : DrugNo, r};
        }
    };
    auto [c, r] = next(column, row);
    // Hidden columns are stepped over, with at most Count steps so that a fully hidden row cannot
    // loop forever.
    for (int guard = 0; m_grid->isGridColumnHidden(c) && guard < Count; ++guard)
        std::tie(c, r) = next(c, r);
    m_grid->setCurrentGridCell(c, r);
    r = m_grid->currentGridRow();
    c = m_grid->currentGridColumn();
    // A row without an item sends the cursor back to where one is chosen: to the code column, or
    // to the name when only a name is typed.
    if (m_grid->cell(DrugName, r).trimmed().isEmpty())
        c = DrugNo;
    if (m_grid->cell(DrugId, r).trimmed().isEmpty())
        c = m_grid->cell(DrugName, r).trimmed().isEmpty() ? DrugNo : DrugName;
    if (c != m_grid->currentGridColumn())
        m_grid->setCurrentGridCell(c, r);
}


void PurchaseBillWindow::deleteLine()
{
    const int column = m_grid->currentGridColumn();
    // Deleting works only from the code or name column, as the status bar tells the user.
    if (column == DrugNo || column == DrugName)
        m_grid->clearLine(m_grid->currentGridRow());
}


void PurchaseBillWindow::openLinePicker()
{
    const int row = m_grid->currentGridRow();
    // Row 0 holds titles, and m_inPicker keeps the picker from opening twice.
    if (row < 1 || m_inPicker)
        return;
    m_inPicker = true;
    StockInLine line = lineAt(row);
    const bool filled = fillLineFromPicker(line);
    if (filled) {
        putLine(line);
        // After a pick, the cursor moves to the origin column of the same row.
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
    picker.exec();
    bool filled = false;
    // The dialog reports its choice through gPickedDrugID, and 0 means nothing was picked.
    if (gPickedDrugID != 0)
        reportDataError(this, [&] {
            filled = StockInLookups(*m_context.connection).fillFromDrug(line, gPickedDrugID, m_warehouse->currentText(), &m_lastShelfLife);
        });
    if (filled && m_lastShelfLife.isEmpty())
        m_lastShelfLife = QStringLiteral("0");
    return filled;
}

void PurchaseBillWindow::gatherInto(StockInBill &bill) const
{
    bill.warehouse = m_warehouse->currentText().trimmed();
    // An unknown warehouse or supplier name gives the key 0.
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
    MessageService::information(check.message, QStringLiteral("提示"), this);
    switch (check.focus) {
    case StockInFocus::Warehouse: m_warehouse->setFocus(); break;
    case StockInFocus::Supplier: m_supplier->setFocus(); break;
    case StockInFocus::Handler: m_handler->setFocus(); break;
    case StockInFocus::None: break;
    }
}

void PurchaseBillWindow::emptyBill()
{
    // The totals are written as "0" here, which closeEvent reads as an empty bill.
    m_grid->clearLines();
    for (QLineEdit *field : {m_stockFigure, m_totalQuantity, m_totalMoney, m_totalTaxMoney})
        field->setText(QStringLiteral("0"));
}

void PurchaseBillWindow::clearAfterQuestion()
{
    if (MessageService::box(QStringLiteral("确定清除录入数据？"), QStringLiteral("信息"), MessageButtons::OkCancel, MessageIcon::Warning, this) != MsgOk)
        return;
    emptyBill();
}

void PurchaseBillWindow::putLoaded(const LoadedBill &loaded)
{
    m_warehouse->setCurrentText(loaded.warehouse);
    if (loaded.date.isValid())
        m_date->setDate(loaded.date);
    m_supplier->setText(loaded.supplier);
    m_memo->setText(loaded.memo);
    for (const StockInLine &line : loaded.lines)
        putLine(line);
}

void PurchaseBillWindow::afterPicker()
{
    m_grid->setFocus();
    m_grid->setCurrentGridCell(DrugNo, 1);
    QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
    // Sending Tab from the first code cell moves on as the grid's own Tab handling does.
    QApplication::sendEvent(m_grid, &tab);
}

// ---- supplier box, closing ----

bool PurchaseBillWindow::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_supplier) {
        if (event->type() == QEvent::MouseButtonDblClick) {
            pickSupplier();
            // A double click or Enter opens the picker and is consumed here.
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

void PurchaseBillWindow::pickSupplier()
{
    pickSupplierInto(m_context, this, m_supplier);
    // Changing the supplier forgets the last shelf life.
    m_lastShelfLife.clear();
}

void PurchaseBillWindow::leaveSupplier()
{
    const QString name = m_supplier->text().trimmed();
    if (name.isEmpty())
        return;
    bool known = true;
    // If the check fails with a data error, known stays true and the typed name is kept.
    reportDataError(this, [&] { known = StockInLookups(*m_context.connection).supplierExists(name); });
    m_lastShelfLife.clear();
    if (!known) {
        m_supplier->clear();
        m_supplier->setToolTip(QString());
    }
}

void PurchaseBillWindow::closeEvent(QCloseEvent *event)
{
    // A quantity total of "0" means nothing is entered, so the window closes without asking.
    if (m_totalQuantity->text().trimmed() == QLatin1String("0")) {
        TMDIChild::closeEvent(event);
        return;
    }
    const int answer = ShowMsgBox(QStringLiteral("系统提示:\r       请 选 择 对 本 单 据 的 处 理 方 式 ！      "), QStringLiteral("QWN6100"),
                                  QString(), MsgBoxThreeButtons, 1, 30, QStringLiteral("退出并存入草稿"), QStringLiteral("放弃保存退出"),
                                  QStringLiteral("返   回"));
    // MsgNo discards the staged lines and closes.
    if (answer == MsgNo) {
        discardStaging();
        TMDIChild::closeEvent(event);
        return;
    }
    // MsgYes closes only once saveDraft succeeds and the quantity total reads "0" again. Any other
    // outcome keeps the window open.
    if (answer == MsgYes && saveDraft() && m_totalQuantity->text().trimmed() == QLatin1String("0")) {
        TMDIChild::closeEvent(event);
        return;
    }
    event->ignore();
}

} // namespace qwn
