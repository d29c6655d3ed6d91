/*
 * Runs the drug purchase stock-in window: header boxes for date, supplier, warehouse, memo,
 * handler and contract number, a bill grid of drug lines, and a footer with totals, buttons and
 * the print box. Grid signals flow through selectCell (drug lookup, stock figure, totals, picker
 * when nothing matches), cellEdited (date filling and price recalculation in StockInLineMath) and
 * enterInGrid (cursor moves). The line picker fills a row from a drug or, in contract-line mode,
 * from a contract line. Posting, draft saving and loading gather the header and lines into a
 * StockInBill, check it with StockInPosting and hand it to m_posting; a successful post or draft
 * save empties the grid. A new bill number is fetched on first show and after each of these
 * actions, and printBill reads the posted lines under that number.
 */
#include "purchasing/TfrmStockCell.h"

#include "common/BillNumber.h"
#include "common/IniFile.h"
#include "common/ModuleRights.h"
#include "common/ServerTime.h"
#include "common/TextRoutines.h"
#include "common/WorkstationSettings.h"
#include "common/login/LoginState.h"
#include "common/widgets/BillGridSheet.h"
#include "common/widgets/FormKit.h"
#include "common/widgets/TVexaStringGrid.h"
#include "common/widgets/TfrmWaitForm.h"
#include "data/ClientDataSet.h"
#include "data/NumberText.h"
#include "data/SocketConnection.h"
#include "masterdata/PickerSearch.h"
#include "masterdata/TfrmDruginfoSearch.h"
#include "platform/grid/GridColors.h"
#include "platform/report/Report.h"
#include "purchasing/PurchaseListPrint.h"
#include "purchasing/StockInLineMath.h"
#include "purchasing/StockInLookups.h"
#include "purchasing/StockInPickerSql.h"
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
#include <QPainter>
#include <QStatusBar>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace qwn {

namespace {

using namespace StockInColumn;
using Editor = BillGridColumn::Editor;

// isPurchase compares the title label with this text, so the bill-number prefix and the bill's
// purchase flag both follow from it; buildHeader must set the label to exactly this.
const QString kPurchaseTitle = QStringLiteral("采购入库单");
// The accepted entry of the quality pick list, between an empty choice and the rejected one.
const QString kAccepted = QStringLiteral("合格");

// One entry per grid column with header text, width and editor kind. The rest of the file
// addresses grid columns by the StockInColumn constants, so this order and those constants must
// agree; the header texts are also the names applyRights matches against module rights.
QList<BillGridColumn> stockInColumns()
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
            {QStringLiteral("ID"), -1, Editor::ReadOnly},        {QStringLiteral("ht_stock_ID"), -1, Editor::ReadOnly}};
}

// The ellipse around "【合同中提取】": a click on it, or on the label inside, switches the
// contract-line mode. The label is disabled while the mode is off and clicks on it then reach the
// ellipse.
class ContractEllipse : public QWidget
{
public:
    // The callback is stored and invoked on every mouse release over the ellipse, whatever button
    // was used.
    ContractEllipse(QWidget *parent, std::function<void()> clicked) : QWidget(parent), m_clicked(std::move(clicked)) {}

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(palette().color(QPalette::WindowText), 1));
        // The rectangle is pulled in by one pixel at the top-left and two at the bottom-right so
        // the one-pixel pen stays inside the widget.
        painter.drawEllipse(rect().adjusted(1, 1, -2, -2));
    }
    void mouseReleaseEvent(QMouseEvent *) override { m_clicked(); }

private:
    std::function<void()> m_clicked;
};

// Footer totals start as "0" and are read-only; closeEvent compares the quantity total with "0" to
// decide whether to ask before closing.
QLineEdit *footerField(const char *name, QWidget *parent)
{
    auto *field = named<QLineEdit>(name, parent, QStringLiteral("0"));
    field->setReadOnly(true);
    field->setMinimumWidth(110);
    return field;
}

// True only for a positive integer after trimming; key gets the parsed value, or 0 when the text
// is not a number. Example: " 42 " gives true and 42, "0" gives false and 0, "-3" gives false and
// -3, "abc" gives false and 0.
bool isDrugKey(const QString &text, int *key = nullptr)
{
    bool ok = false;
    const int value = text.trimmed().toInt(&ok);
    if (key)
        *key = ok ? value : 0;
    return ok && value > 0;
}

} // namespace

// The posting object works on the window's connection with the logged-in user's id and name.
TfrmStockCell::TfrmStockCell(const WindowContext &context)
    : m_context(context), m_posting(*context.connection, context.login->FUserID, context.login->FUserName)
{
    setObjectName(QStringLiteral("frmStockcell"));
    setWindowTitle(QStringLiteral("药品采购入库管理"));
    // Reports are previewed modally over this window unless showReport is replaced.
    showReport = [this](Report &report) { report.previewModal(this); };

    QWidget *header = buildHeader();
    // The grid's row count comes from the login's gBillMaxRow.
    m_grid = new TVexaStringGrid(stockInColumns(), context.login->gBillMaxRow, this);
    m_grid->setToolTipDuration(-1);
    if (context.settings)
        m_grid->setReadOnlyColor(GridColors::fromWindowsColor(context.settings->gReadOnlyColor));
    // The retail, trade and member price columns become read-only when the login may not change
    // prices.
    for (int column : {Retail, Trade, Member})
        m_grid->setReadOnlyColumn(column, !mayChangePrices());
    // The empty first entry lets a line leave quality blank.
    m_grid->setPickList(Quality, {QString(), kAccepted, QStringLiteral("不合格")});
    m_grid->enterKey = [this](int column, int row) { enterInGrid(column, row); };
    // Exported files are named from the supplier text followed by the title text.
    m_grid->exportNamePrefix = [this] { return m_supplier->text() + m_title->text(); };
    connect(m_grid, &TVexaStringGrid::cellSelected, this, &TfrmStockCell::selectCell);
    connect(m_grid, &TVexaStringGrid::cellEdited, this, &TfrmStockCell::cellEdited);
    connect(m_grid, &TVexaStringGrid::linePickerRequested, this, &TfrmStockCell::openLinePicker);
    // After an import, the imported number and name cells are matched against the drug dictionary.
    connect(m_grid, &TVexaStringGrid::linesImported, this, &TfrmStockCell::resolveImportedLines);

    auto *pages = named<QTabWidget>("PageControl1", this);
    QWidget *page = addPage(pages, "TabSheet1", QStringLiteral("药品入库"));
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

    // The print box is ticked unless system/rkPrinter reads "0", so a missing value ticks it;
    // applyRights may untick it right after.
    m_printBox->setChecked(readIniItem(QStringLiteral("system"), QStringLiteral("rkPrinter")).trimmed() != QLatin1String("0"));
    applyRights();
    // Row 0 holds the column headers (applyRights reads them from there), so the cursor starts on
    // the first data row.
    m_grid->setCurrentGridCell(DrugNo, 1);
}

QWidget *TfrmStockCell::buildHeader()
{
    auto *header = named<QWidget>("Panel1", this);
    m_title = named<QLabel>("lTitle", header, kPurchaseTitle);
    QFont titleFont = m_title->font();
    titleFont.setPointSize(16);
    titleFont.setBold(true);
    m_title->setFont(titleFont);
    m_title->setAlignment(Qt::AlignCenter);

    m_date = named<QDateEdit>("DateTimePicker1", header);
    m_date->setCalendarPopup(true);
    m_date->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    QDate today = QDate::currentDate();
    // If the server time cannot be read, the error is reported and the local date stays.
    reportDataError(this, [&] { today = serverNow(*m_context.connection).date(); });
    m_date->setDate(today);
    m_supplier = named<QLineEdit>("EdtSupplyer", header);
    // The filter turns a double click or Enter in the supplier box into the supplier picker.
    m_supplier->installEventFilter(this);
    m_supplierButton = named<QToolButton>("SpeedButton1", header);
    m_supplierButton->setText(QStringLiteral("..."));
    connect(m_supplierButton, &QToolButton::clicked, this, &TfrmStockCell::pickSupplier);
    // Leaving the box checks a typed name against the supplier table.
    connect(m_supplier, &QLineEdit::editingFinished, this, &TfrmStockCell::leaveSupplier);
    m_warehouse = named<QComboBox>("CmbCabinet", header);
    m_memo = named<QLineEdit>("EdtMemo", header);
    m_handler = named<QComboBox>("CmbHandler", header);
    // Editable, so a handler not in the employee list can be typed.
    m_handler->setEditable(true);
    m_contractNo = named<QLineEdit>("EdtContractNo", header);
    // Filled only from a picked contract line or a loaded bill, never typed.
    m_contractNo->setReadOnly(true);
    m_contractNo->setMinimumWidth(160);
    m_contractEllipse = new ContractEllipse(header, [this] { toggleContractMode(); });
    m_contractEllipse->setObjectName(QStringLiteral("Shape1"));
    m_contractEllipse->setMinimumSize(150, 30);
    m_contractMode = named<QLabel>("lblContract", m_contractEllipse, QStringLiteral("【合同中提取】"));
    // The label's enabled state is the contract-line mode flag read by openLinePicker and
    // gatherBill; it starts off.
    m_contractMode->setEnabled(false);
    m_contractMode->installEventFilter(this);
    auto *ellipseLayout = new QHBoxLayout(m_contractEllipse);
    ellipseLayout->setContentsMargins(10, 2, 10, 2);
    ellipseLayout->addWidget(m_contractMode, 0, Qt::AlignCenter);

    auto *supplierRow = new QHBoxLayout;
    supplierRow->setSpacing(0);
    supplierRow->addWidget(m_supplier, 1);
    supplierRow->addWidget(m_supplierButton);
    auto *grid = new QGridLayout;
    grid->addWidget(new QLabel(QStringLiteral("入库日期"), header), 0, 0);
    grid->addWidget(m_date, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("供 应 商"), header), 0, 2);
    grid->addLayout(supplierRow, 0, 3);
    grid->addWidget(new QLabel(QStringLiteral("存放仓库"), header), 0, 4);
    grid->addWidget(m_warehouse, 0, 5);
    grid->addWidget(new QLabel(QStringLiteral("备注"), header), 1, 0);
    grid->addWidget(m_memo, 1, 1, 1, 3);
    grid->addWidget(new QLabel(QStringLiteral("经手人"), header), 1, 4);
    grid->addWidget(m_handler, 1, 5);
    grid->addWidget(m_contractEllipse, 0, 6, 1, 2, Qt::AlignCenter);
    grid->addWidget(new QLabel(QStringLiteral("合同编号"), header), 1, 6);
    grid->addWidget(m_contractNo, 1, 7);
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(3, 2);
    grid->setColumnStretch(5, 1);
    grid->setColumnStretch(7, 1);

    auto *layout = new QVBoxLayout(header);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_title);
    layout->addLayout(grid);

    // Enter moves on from the date, warehouse, memo and handler, but stays in the supplier box,
    // where eventFilter opens the picker instead.
    entryFields({m_date, m_warehouse}, EnterKey::MovesOn);
    entryFields({m_supplier}, EnterKey::Stays);
    entryFields({m_memo, m_handler}, EnterKey::MovesOn);
    setTabOrder(m_date, m_supplier);
    setTabOrder(m_supplier, m_supplierButton);
    setTabOrder(m_supplierButton, m_warehouse);
    setTabOrder(m_warehouse, m_memo);
    setTabOrder(m_memo, m_handler);
    return header;
}

QWidget *TfrmStockCell::buildFooter()
{
    auto *footer = named<QWidget>("Panel2", this);
    m_stockFigure = footerField("EdtStockAmount", footer);
    m_totalQuantity = footerField("EdtTotalAmount", footer);
    m_totalMoney = footerField("EdtTotalMoney", footer);
    m_totalTaxMoney = footerField("EdtTotalTaxMoney", footer);
    auto *totals = new QHBoxLayout;
    totals->addWidget(new QLabel(QStringLiteral("当前库存余量："), footer));
    totals->addWidget(m_stockFigure);
    totals->addSpacing(16);
    totals->addWidget(new QLabel(QStringLiteral("合计数量："), footer));
    totals->addWidget(m_totalQuantity);
    totals->addWidget(new QLabel(QStringLiteral("合计金额："), footer));
    totals->addWidget(m_totalMoney);
    totals->addWidget(new QLabel(QStringLiteral("合计含税金额："), footer));
    totals->addWidget(m_totalTaxMoney);
    totals->addStretch();

    const auto button = [footer](const QString &text, const char *name) { return namedButton(text, name, footer); };
    QPushButton *modify = button(QStringLiteral("修  改"), "BtnModify");
    QPushButton *remove = button(QStringLiteral("删  除"), "BtnDelete");
    QPushButton *clear = button(QStringLiteral("清  除(F4)"), "BtnClear");
    QPushButton *exit = button(QStringLiteral("退 出"), "BtnExit");
    QPushButton *post = button(QStringLiteral("入  库(F5)"), "BtnInStock");
    QPushButton *saveDraftButton = button(QStringLiteral("存入草稿(F7)"), "BitBtn1");
    QPushButton *loadDraftButton = button(QStringLiteral("提取草稿(F8)"), "BitBtn2");
    QPushButton *contract = button(QStringLiteral("选择合同(F6)"), "BitBtn3");
    m_printBox = named<QCheckBox>("CheckBox1", footer, QStringLiteral("入库打印单据"));
    // A right click on the print box opens a menu holding the reprint action.
    m_printBox->setContextMenuPolicy(Qt::CustomContextMenu);
    auto *printMenu = named<QMenu>("PopupMenu2", footer);
    m_reprint = namedAction(printMenu, QStringLiteral("补打印"), "N1");
    connect(m_printBox, &QWidget::customContextMenuRequested, this,
            [this, printMenu](const QPoint &at) { printMenu->exec(m_printBox->mapToGlobal(at)); });
    connect(m_reprint, &QAction::triggered, this, &TfrmStockCell::printBill);
    // Only a user click writes the choice back to rkPrinter; clicked is not emitted by setChecked,
    // so the untick done in applyRights is not saved.
    connect(m_printBox, &QCheckBox::clicked, this, [this](bool ticked) {
        writeIniItem(QStringLiteral("system"), QStringLiteral("rkPrinter"), ticked ? QStringLiteral("1") : QStringLiteral("0"));
    });
    connect(modify, &QPushButton::clicked, this, &TfrmStockCell::openLinePicker);
    connect(remove, &QPushButton::clicked, this, &TfrmStockCell::deleteLine);
    connect(clear, &QPushButton::clicked, this, &TfrmStockCell::clearBill);
    connect(exit, &QPushButton::clicked, this, &QWidget::close);
    connect(post, &QPushButton::clicked, this, &TfrmStockCell::postBill);
    // The bool that saveDraft returns is dropped here.
    connect(saveDraftButton, &QPushButton::clicked, this, &TfrmStockCell::saveDraft);
    connect(loadDraftButton, &QPushButton::clicked, this, &TfrmStockCell::loadDraft);
    connect(contract, &QPushButton::clicked, this, &TfrmStockCell::loadContract);

    auto *layout = new QVBoxLayout(footer);
    layout->setContentsMargins(0, 4, 0, 4);
    layout->addLayout(totals);
    layout->addLayout(buttonRow({modify, remove, clear, exit, post, saveDraftButton, loadDraftButton, contract, m_printBox}, RowAlign::Spread));
    return footer;
}

// The rights for the purchase stock-in module are stored in the shared login state, replacing what
// was there. Without PRINT, both printing paths are disabled and the box is unticked.
void TfrmStockCell::applyRights()
{
    LoginState &login = *m_context.login;
    reportDataError(this, [&] { login.gModuleRights = getFormRights(*m_context.connection, login.FUserID, QStringLiteral("采购入库")); });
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

// Any nonzero flag allows price edits, while postBill passes on only whether the flag equals 1.
bool TfrmStockCell::mayChangePrices() const
{
    return m_context.login->FInStockChangePrice != 0;
}

bool TfrmStockCell::isPurchase() const
{
    return m_title->text().trimmed() == kPurchaseTitle;
}

// The prefix follows isPurchase; if the server call fails, m_billNumber keeps its previous value.
void TfrmStockCell::makeBillNumber()
{
    reportDataError(this, [this] {
        m_billNumber = newBillNumber(*m_context.connection, StockInPosting::prefix(isPurchase()), m_context.login->FUserID);
    });
}

// Lists and bill number are loaded on the first show only; later shows just pass to the base
// class.
void TfrmStockCell::showEvent(QShowEvent *event)
{
    TMDIChild::showEvent(event);
    if (m_shown)
        return;
    m_shown = true;
    loadLists();
    makeBillNumber();
    m_date->setFocus();
}

// A wait window stays up while the lookups run; any data error ends the whole block and is
// reported.
void TfrmStockCell::loadLists()
{
    WaitWindowScope wait(QStringLiteral("正在加载数据......"));
    StockInLookups lookups(*m_context.connection);
    reportDataError(this, [&] {
        const QList<QPair<QString, int>> warehouses = lookups.warehouses();
        // The warehouse box and its key list are cleared only when the server returns at least one
        // warehouse.
        if (!warehouses.isEmpty()) {
            m_warehouse->clear();
            m_warehouses.clear();
        }
        // The grid's pick lists start with an empty choice, then the warehouse names.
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
        // The handler defaults to the logged-in user's name.
        m_handler->setCurrentText(m_context.login->FUserName);
    });
}

// Suppliers are reloaded on every activation and show, so the name-to-key list picks up suppliers
// added elsewhere.
bool TfrmStockCell::event(QEvent *event)
{
    if (event->type() == QEvent::WindowActivate || event->type() == QEvent::Show)
        refreshSuppliers();
    return TMDIChild::event(event);
}

// An empty or failed result keeps the previous list.
void TfrmStockCell::refreshSuppliers()
{
    reportDataError(this, [this] {
        const QList<QPair<QString, int>> suppliers = StockInLookups(*m_context.connection).suppliers();
        if (!suppliers.isEmpty())
            m_suppliers = suppliers;
    });
}

// Compares each entry with the trimmed name, so the entries themselves must already be trimmed;
// with duplicates the first key wins, and 0 means not found.
int TfrmStockCell::keyIn(const QList<QPair<QString, int>> &list, const QString &name) const
{
    for (const auto &[entry, key] : list)
        if (entry == name.trimmed())
            return key;
    return 0;
}

// ---- the grid ----

StockInLine TfrmStockCell::lineAt(int row) const
{
    // Copies grid columns 1 to Count-1 of the row; row records where putLine writes the line back.
    StockInLine line;
    line.row = row;
    for (int column = 1; column < Count; ++column)
        line.setCell(column, m_grid->cell(column, row));
    return line;
}

// Only cells that differ are rewritten; a column missing from line.cells is written as empty text.
void TfrmStockCell::putLine(const StockInLine &line)
{
    for (int column = 1; column < Count; ++column)
        if (m_grid->cell(column, line.row) != line.cells.value(column))
            m_grid->setCell(column, line.row, line.cells.value(column));
}

// Only rows with a non-blank DrugId count, so a row holding just a typed number or name is left
// out of totals, checks and postings.
QList<StockInLine> TfrmStockCell::billLines() const
{
    QList<StockInLine> lines;
    for (int row = 1; row < m_grid->gridRowCount(); ++row)
        if (!m_grid->cell(DrugId, row).trimmed().isEmpty())
            lines << lineAt(row);
    return lines;
}

// A total field keeps its old text when columnTotal yields no value.
void TfrmStockCell::updateTotals()
{
    const QList<StockInLine> lines = billLines();
    const std::pair<int, QLineEdit *> totals[] = {{Quantity, m_totalQuantity}, {Amount, m_totalMoney}, {TaxAmount, m_totalTaxMoney}};
    for (const auto &[column, field] : totals)
        if (const std::optional<double> sum = StockInLineMath::columnTotal(lines, column))
            field->setText(generalNumberText(*sum));
}

// Runs on every cell selection. The stock figure changes only when the row's DrugId is a positive
// integer. Totals are refreshed each time. The drug lookup runs only for the number and name
// columns, and never while the picker is open.
void TfrmStockCell::selectCell(int column, int row)
{
    StockInLookups lookups(*m_context.connection);
    int key = 0;
    if (isDrugKey(m_grid->cell(DrugId, row), &key))
        reportDataError(this, [&] { m_stockFigure->setText(lookups.stockFigure(key)); });
    updateTotals();
    if ((column != DrugNo && column != DrugName) || m_inPicker)
        return;
    const QString number = m_grid->cell(DrugNo, row).trimmed();
    const QString name = m_grid->cell(DrugName, row).trimmed();
    m_grid->setSearchText(m_grid->cell(column, row).trimmed());
    StockInLookups::FoundDrug found;
    // Lookup order: by number when the number column is selected, by name when the name column is,
    // then by name when the number is empty. Example: number blank, name filled, number column
    // selected: the first two steps are skipped and the third searches by name.
    const bool ok = reportDataError(this, [&] {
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
        // A found drug with no shelf life stores "0"; fillDates uses this value when dates are
        // edited.
        m_lastShelfLife = found.shelfLife.isEmpty() ? QStringLiteral("0") : found.shelfLife;
        return;
    }
    // With no match, the picker searches by the name, or by the number when the name is blank, and
    // opens only if that text is not empty.
    m_grid->setSearchText(name.isEmpty() ? number : name);
    if (!m_grid->searchText().isEmpty())
        openLinePicker();
}

// Date columns are filled from the last shelf life, quantity and price columns are recalculated,
// and number or name edits set the picker's search text; the line is written back in every case.
void TfrmStockCell::cellEdited(int column, int row)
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

void TfrmStockCell::enterInGrid(int column, int row)
{
    // Date cells are normalized on Enter before the cursor moves.
    if (column == ManufacturerTime || column == ValidTime)
        m_grid->setCell(column, row, normalizeDateText(m_grid->cell(column, row).trimmed()));
    const auto next = [this](int c, int r) -> std::pair<int, int> {
        switch (c) {
        case DrugName: case Packing: case Manufacturer: return {ProducingArea, r};
        case ProducingArea: case PassNo: return {ManufacturerTime, r};
        case Price: case Amount: case TaxRate: return {TaxPrice, r};
        case TaxPrice: case TaxAmount: return {mayChangePrices() ? Retail : Quality, r};
        // Enter on the warehouse column starts the next row, or stays on the last row.
        case Cabinet: return {DrugNo, r + 1 < m_grid->gridRowCount() ? r + 1 : r};
        // Any other column moves one to the right, wrapping to the number column after the last
        // one.
        default: return {c + 1 < Count ? c + 1 : DrugNo, r};
        }
    };
    auto [c, r] = next(column, row);
    // Hidden columns are skipped; the guard caps this at Count steps so a run of hidden targets
    // cannot loop forever.
    for (int guard = 0; m_grid->isGridColumnHidden(c) && guard < Count; ++guard)
        std::tie(c, r) = next(c, r);
    m_grid->setCurrentGridCell(c, r);
    // The cell the grid actually made current is read back before the row checks.
    r = m_grid->currentGridRow();
    c = m_grid->currentGridColumn();
    // A row without a name sends the cursor to the number column; one with a name but no DrugId
    // sends it to the name column, so a line must be resolved before the cursor moves along it.
    if (m_grid->cell(DrugName, r).trimmed().isEmpty())
        c = DrugNo;
    if (m_grid->cell(DrugId, r).trimmed().isEmpty())
        c = m_grid->cell(DrugName, r).trimmed().isEmpty() ? DrugNo : DrugName;
    if (c != m_grid->currentGridColumn())
        m_grid->setCurrentGridCell(c, r);
}

// Does nothing on the header row or while a picker is already open; m_inPicker also keeps
// selectCell from starting lookups while this method moves the cursor.
void TfrmStockCell::openLinePicker()
{
    const int row = m_grid->currentGridRow();
    if (row < 1 || m_inPicker)
        return;
    m_inPicker = true;
    StockInLine line = lineAt(row);
    bool filled = false;
    StockInLookups lookups(*m_context.connection);
    // Contract-line mode opens the contract drug picker for the supplier in the box; a nonzero
    // gPickedDrugID after exec means a choice was made.
    if (m_contractMode->isEnabled()) {
        TfrmDruginfoSearch_cght picker(m_context, m_supplier->text(), this);
        picker.setSearchText(m_grid->searchText());
        picker.exec();
        QString contractNo;
        if (gPickedDrugID != 0)
            reportDataError(this, [&] { filled = lookups.fillFromContractLine(line, gPickedContractLineID, m_warehouse->currentText(), &contractNo); });
        if (filled) {
            // Contract lines clear the last shelf life.
            m_lastShelfLife.clear();
            // Only the first contract line fills the contract number; later lines leave it as it
            // is.
            if (m_contractNo->text().trimmed().isEmpty())
                m_contractNo->setText(contractNo);
        }
    } else {
        TfrmDruginfoSearch picker(m_context, this);
        picker.setSearchText(m_grid->searchText());
        picker.exec();
        if (gPickedDrugID != 0)
            reportDataError(this, [&] { filled = lookups.fillFromDrug(line, gPickedDrugID, m_warehouse->currentText(), &m_lastShelfLife); });
        // A drug without a shelf life stores "0", as selectCell does.
        if (filled && m_lastShelfLife.isEmpty())
            m_lastShelfLife = QStringLiteral("0");
    }
    if (filled) {
        putLine(line);
        // The cursor moves while m_inPicker is still true, so selectCell skips its drug lookup for
        // this move.
        m_grid->setCurrentGridCell(ProducingArea, row);
    }
    m_inPicker = false;
    if (filled)
        updateTotals();
}

// Clears the line only when the cursor is on the number or name column, as the status bar hint
// says.
void TfrmStockCell::deleteLine()
{
    const int column = m_grid->currentGridColumn();
    if (column == DrugNo || column == DrugName)
        m_grid->clearLine(m_grid->currentGridRow());
}

// Every row with a number or name is passed to resolveImportedKeys; the lines are written back
// only after it succeeds, so what it fills in reaches the grid, and the unknown rows it returns
// are listed in a message.
void TfrmStockCell::resolveImportedLines()
{
    QList<StockInLine> lines;
    for (int row = 1; row < m_grid->gridRowCount(); ++row)
        if (!m_grid->cell(DrugNo, row).trimmed().isEmpty() || !m_grid->cell(DrugName, row).trimmed().isEmpty())
            lines << lineAt(row);
    QList<int> unknown;
    if (!reportDataError(this, [&] { unknown = StockInLookups(*m_context.connection).resolveImportedKeys(lines); }))
        return;
    for (const StockInLine &line : lines)
        putLine(line);
    if (!unknown.isEmpty()) {
        QStringList rows;
        for (int row : unknown)
            rows << QString::number(row);
        MessageService::information(QStringLiteral("以下行的编号不是字典中的药品：") + rows.join(QLatin1Char(',')), QStringLiteral("提示"), this);
    }
}

void TfrmStockCell::toggleContractMode()
{
    m_contractMode->setEnabled(!m_contractMode->isEnabled());
}

// ---- the bill ----

StockInBill TfrmStockCell::gatherBill() const
{
    // Warehouse and supplier keys come from keyIn, so a name not in the lists gives 0; the memo is
    // the only text not trimmed, and the quantity total is the footer text as shown.
    StockInBill bill;
    bill.purchase = isPurchase();
    bill.warehouse = m_warehouse->currentText().trimmed();
    bill.warehouseId = keyIn(m_warehouses, bill.warehouse);
    bill.supplier = m_supplier->text().trimmed();
    bill.supplierId = keyIn(m_suppliers, bill.supplier);
    bill.date = m_date->date();
    bill.handler = m_handler->currentText().trimmed();
    bill.memo = m_memo->text();
    bill.contractNo = m_contractNo->text().trimmed();
    bill.contractLineMode = m_contractMode->isEnabled();
    bill.totalQuantity = m_totalQuantity->text();
    // The number of the draft loaded into the grid, empty when the grid did not come from a draft.
    bill.loadedDraft = m_loadedDraft;
    bill.lines = billLines();
    return bill;
}

// Shows the check's message, then moves focus to the box the check names, if any.
void TfrmStockCell::refuse(const StockInCheck &check)
{
    MessageService::information(check.message, QStringLiteral("提示"), this);
    switch (check.focus) {
    case StockInFocus::Warehouse: m_warehouse->setFocus(); break;
    case StockInFocus::Supplier: m_supplier->setFocus(); break;
    case StockInFocus::Handler: m_handler->setFocus(); break;
    case StockInFocus::None: break;
    }
}

// Empties lines, totals, stock figure, contract number and loaded draft; the date, supplier,
// warehouse, memo and handler boxes keep their values.
void TfrmStockCell::emptyBill()
{
    m_grid->clearLines();
    for (QLineEdit *field : {m_stockFigure, m_totalQuantity, m_totalMoney, m_totalTaxMoney})
        field->setText(QStringLiteral("0"));
    m_contractNo->clear();
    m_loadedDraft.clear();
}

void TfrmStockCell::postBill()
{
    QDateTime now;
    // Posting stops if the server time cannot be read; the check uses that time.
    if (!reportDataError(this, [&] { now = serverNow(*m_context.connection); }))
        return;
    // A supplier added since the window was activated is found too.
    if (keyIn(m_suppliers, m_supplier->text()) == 0)
        refreshSuppliers();
    StockInBill bill = gatherBill();
    const StockInCheck check = StockInPosting::checkPosting(bill, now);
    // The dates in bill.lines are copied back into the grid before the verdict is acted on, pass
    // or fail, so any change the check made to them shows in the grid.
    for (const StockInLine &line : std::as_const(bill.lines)) {
        m_grid->setCell(ManufacturerTime, line.row, line.cell(ManufacturerTime));
        m_grid->setCell(ValidTime, line.row, line.cell(ValidTime));
    }
    if (!check.ok) {
        refuse(check);
        return;
    }
    // A fresh number is fetched and the totals refreshed before the two confirmations; rejected
    // drugs need their own confirmation first.
    makeBillNumber();
    updateTotals();
    if (!check.rejectedList.isEmpty()
        && MessageService::box(check.rejectedList, QStringLiteral("发现入库单中有以下拒收药品(拒收药品会产生拒收单),单击确定继续？"),
                               MessageButtons::OkCancel, MessageIcon::Warning, this)
               != MsgOk)
        return;
    if (MessageService::box(QStringLiteral("确定将这批药品入库吗？按此确定后将不能对录入数据进行修改，请仔细核对？"), QStringLiteral("信息"),
                            MessageButtons::OkCancel, MessageIcon::Warning, this)
        != MsgOk)
        return;
    QString number;
    try {
        // On a DataError the message is shown and the bill stays in the grid; the returned number
        // replaces m_billNumber so printBill reads the posted lines.
        number = m_posting.post(bill, m_context.login->FInStockChangePrice == 1);
    } catch (const DataError &error) {
        MessageService::box(error.message(), QStringLiteral("提示"), MessageButtons::Ok, MessageIcon::Warning, this);
        return;
    }
    m_billNumber = number;
    // The totals are kept before emptyBill resets the footer to "0", for the print of this
    // posting.
    m_keptTaxTotal = m_totalTaxMoney->text();
    m_keptTotal = m_totalMoney->text();
    emptyBill();
    if (m_printBox->isChecked())
        printBill();
    else
        MessageService::information(QStringLiteral("本单据入库完毕！"), QStringLiteral("提示"), this);
}

// Returns true only when the draft was saved; closeEvent relies on this. Unlike postBill it keeps
// no totals and never prints.
bool TfrmStockCell::saveDraft()
{
    if (keyIn(m_suppliers, m_supplier->text()) == 0)
        refreshSuppliers();
    StockInBill bill = gatherBill();
    const StockInCheck check = StockInPosting::checkDraft(bill);
    if (!check.ok) {
        refuse(check);
        return false;
    }
    makeBillNumber();
    if (MessageService::box(QStringLiteral("确定将这批药品存入草稿吗？"), QStringLiteral("信息"), MessageButtons::OkCancel, MessageIcon::Warning, this)
        != MsgOk)
        return false;
    QString number;
    if (!reportDataError(this, [&] { number = m_posting.saveDraft(bill); }))
        return false;
    m_billNumber = number;
    emptyBill();
    MessageService::information(QStringLiteral("本单据已存入草稿！"), QStringLiteral("提示"), this);
    return true;
}

// The handler box is left alone, and an invalid loaded date keeps the current one; each line goes
// back to its own row.
void TfrmStockCell::putLoaded(const LoadedBill &loaded)
{
    m_contractNo->setText(loaded.contractNo);
    m_warehouse->setCurrentText(loaded.warehouse);
    if (loaded.date.isValid())
        m_date->setDate(loaded.date);
    m_supplier->setText(loaded.supplier);
    m_memo->setText(loaded.memo);
    for (const StockInLine &line : loaded.lines)
        putLine(line);
}

// Focuses the grid on the first row's number column and sends it a Tab key press, so the grid
// moves on from there as it would on Tab.
void TfrmStockCell::afterPicker()
{
    m_grid->setFocus();
    m_grid->setCurrentGridCell(DrugNo, 1);
    QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
    QApplication::sendEvent(m_grid, &tab);
}

// The draft picker lists drafts of the bill kind that isPurchase gives. The question about
// overwriting is asked only when the grid has content from row 1, column 1. The grid is cleared
// before loading, so a failed or too large draft leaves it empty.
void TfrmStockCell::loadDraft()
{
    TfrmInStockCaoGao picker(m_context, isPurchase(), this);
    picker.exec();
    if (picker.chosen()
        && (!GridHasContent(*m_grid, 1, 1)
            || MessageService::box(QStringLiteral("表内有数据，你确定要覆盖原来的数据?"), QStringLiteral("询问"), MessageButtons::YesNo,
                                   MessageIcon::Question, this)
                   == MsgYes)) {
        m_grid->clearLines();
        LoadedBill loaded;
        if (reportDataError(this, [&] { loaded = m_posting.loadDraft(picker.number(), m_context.login->gBillMaxRowLess1); })) {
            if (loaded.tooMany)
                MessageService::information(QStringLiteral("草稿中的记录数已超本单，不能加载！"), QStringLiteral("提示"), this);
            else if (loaded.found) {
                putLoaded(loaded);
                // The draft number is kept only when the draft was found and placed.
                m_loadedDraft = picker.number();
            }
        }
    }
    if (picker.chosen())
        afterPicker();
    // A new number is fetched even when the picker was cancelled.
    makeBillNumber();
}

// The contract chooser is filtered by the supplier text; the grid is emptied only after a contract
// is chosen, and the draft-size message is reused when the contract has more lines than the bill
// allows.
void TfrmStockCell::loadContract()
{
    TfrmInStockcght chooser(m_context, m_supplier->text(), this);
    chooser.exec();
    if (chooser.chosen()) {
        m_grid->clearLines();
        // The grid no longer holds a draft's lines: that draft stays saved.
        m_loadedDraft.clear();
        LoadedBill loaded;
        if (reportDataError(this, [&] { loaded = m_posting.loadContractLines(chooser.number(), m_context.login->gBillMaxRowLess1); })) {
            if (loaded.tooMany)
                MessageService::information(QStringLiteral("草稿中的记录数已超本单，不能加载！"), QStringLiteral("提示"), this);
            else if (loaded.found)
                putLoaded(loaded);
        }
        afterPicker();
    }
    makeBillNumber();
}

void TfrmStockCell::clearBill()
{
    // Asks first; only OK empties the bill.
    if (MessageService::box(QStringLiteral("确定清除录入数据？"), QStringLiteral("信息"), MessageButtons::OkCancel, MessageIcon::Warning, this) != MsgOk)
        return;
    emptyBill();
}

// Reads the view rows stored under m_billNumber. After a post that is the posted bill; after a
// draft save, load or new window it is a fresh number with no rows, which gives the message to
// print from the purchase query instead.
void TfrmStockCell::printBill()
{
    ClientDataSet lines(m_context.connection, QStringLiteral("UserQry"));
    lines.setCommandText(QStringLiteral("select * from viewStockNote where Instock_ID=") + sqlTextLiteral(m_billNumber));
    {
        // The wait cursor is restored whether or not the query opened.
        QApplication::setOverrideCursor(Qt::WaitCursor);
        const bool opened = reportDataError(this, [&] { lines.open(); });
        QApplication::restoreOverrideCursor();
        if (!opened)
            return;
    }
    if (lines.isEmpty()) {
        MessageService::information(QStringLiteral("不确定打印内容，请到统计查询-采购查询中打印单据！"), QStringLiteral("提示"), this);
        return;
    }
    PurchaseListInput input;
    input.lines = &lines;
    // Bills whose number starts with CR, in any case, get the purchase list title; all others get
    // the other stock-in title.
    input.titleWord = m_billNumber.left(2).toUpper() == QLatin1String("CR") ? QStringLiteral("采购清单") : QStringLiteral("其它入库清单");
    // The totals are those kept at the last post, not the current footer.
    input.total = m_keptTaxTotal;
    input.totalNoTax = m_keptTotal;
    input.companyName = m_context.login->gCompanyName;
    input.isShopman = m_context.login->FIsAdmin;
    // Falls back to 7 rows per note when there are no workstation settings.
    input.maxRow = m_context.settings ? m_context.settings->gNoteOutMaxRow : 7;
    PurchaseListPrint print(input);
    if (print.prepare())
        showReport(print.report());
}

// ---- keys, supplier box, closing ----

void TfrmStockCell::keyPressEvent(QKeyEvent *event)
{
    // F4 to F8 run the footer buttons' actions; other keys go to the base class.
    switch (event->key()) {
    case Qt::Key_F4: clearBill(); return;
    case Qt::Key_F5: postBill(); return;
    case Qt::Key_F6: loadContract(); return;
    case Qt::Key_F7: saveDraft(); return;
    case Qt::Key_F8: loadDraft(); return;
    default: TMDIChild::keyPressEvent(event);
    }
}

bool TfrmStockCell::eventFilter(QObject *watched, QEvent *event)
{
    // Only supplier box events are handled here; events of the contract label pass through to the
    // base class.
    if (watched == m_supplier) {
        if (event->type() == QEvent::MouseButtonDblClick) {
            pickSupplier();
            return true;
        }
        if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent *>(event)->key();
            // Enter is consumed so it opens the picker instead of reaching the supplier box.
            if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                pickSupplier();
                return true;
            }
        }
    }
    return TMDIChild::eventFilter(watched, event);
}

void TfrmStockCell::pickSupplier()
{
    pickSupplierInto(m_context, this, m_supplier);
    // A new supplier clears the last shelf life.
    m_lastShelfLife.clear();
}

void TfrmStockCell::leaveSupplier()
{
    const QString name = m_supplier->text().trimmed();
    // A blank box is accepted without a lookup.
    if (name.isEmpty())
        return;
    bool known = true;
    // If the lookup fails, known stays true and the typed name is kept; an unknown name empties
    // the box and its tooltip.
    reportDataError(this, [&] { known = StockInLookups(*m_context.connection).supplierExists(name); });
    m_lastShelfLife.clear();
    if (!known) {
        m_supplier->clear();
        m_supplier->setToolTip(QString());
    }
}

void TfrmStockCell::closeEvent(QCloseEvent *event)
{
    // A quantity total of "0" closes without asking, as after emptyBill or before any line was
    // totalled.
    if (m_totalQuantity->text().trimmed() == QLatin1String("0")) {
        TMDIChild::closeEvent(event);
        return;
    }
    // Three answers: save a draft and exit, discard and exit, or go back; anything else keeps the
    // window open.
    const int answer = ShowMsgBox(QStringLiteral("系统提示:\r       请 选 择 对 本 单 据 的 处 理 方 式 ！      "), QStringLiteral("QWN6100"),
                                  QString(), MsgBoxThreeButtons, 1, 30, QStringLiteral("退出并存入草稿"), QStringLiteral("放弃保存退出"),
                                  QStringLiteral("返   回"));
    if (answer == MsgNo) {
        // Staging rows under this number are left only by postings of older versions.
        reportDataError(this, [this] {
            m_context.connection->execute(QStringLiteral("CommandQry"),
                                          QStringLiteral("Delete from StockInfoTemp Where InStock_id=") + sqlTextLiteral(m_billNumber));
        });
        TMDIChild::closeEvent(event);
        return;
    }
    // Closes only when the draft was saved and emptyBill has reset the quantity to "0"; a refused
    // or cancelled draft keeps the window open.
    if (answer == MsgYes && saveDraft() && m_totalQuantity->text().trimmed() == QLatin1String("0")) {
        TMDIChild::closeEvent(event);
        return;
    }
    event->ignore();
}

} // namespace qwn
