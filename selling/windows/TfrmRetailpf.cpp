/*
 * Wholesale cash-sale window with two tabs. On the cash page, lines are picked through the drug
 * finder into the in-memory list m_lines. refreshLines copies that list into m_lineData for the
 * grid, and recomputeDue totals it. Checkout posts the list through m_sale under FCurBillID,
 * prints the wide receipt and/or the delivery record, and fetches a new bill number. On the query
 * page, posted bills are listed for a whole-day date range, and the lines of the current bill are
 * shown and printed as a delivery record or a sales list. Function keys reach the window through
 * an application-wide event filter, and most choices are saved to the System section of the ini
 * file.
 */
#include "selling/TfrmRetailpf.h"

#include "common/IniFile.h"
#include "common/LookupLists.h"
#include "common/ServerTime.h"
#include "common/WorkstationSettings.h"
#include "common/login/LoginState.h"
#include "common/widgets/FormKit.h"
#include "common/widgets/TfrmForm01.h"
#include "common/widgets/TfrmWaitForm.h"
#include "data/ClientDataSet.h"
#include "data/DataError.h"
#include "data/SocketConnection.h"
#include "masterdata/TfrmfindDrug.h"
#include "money/Money.h"
#include "platform/devices/CustomerDisplay.h"
#include "platform/devices/VoiceCompanion.h"
#include "platform/grid/DataGrid.h"
#include "platform/grid/GridLineButtons.h"
#include "platform/grid/GridColors.h"
#include "platform/grid/GridPrinter.h"
#include "platform/report/DataSetReportSource.h"
#include "platform/report/Report.h"
#include "selling/RetailTill.h"
#include "wire/ResultSet.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace qwn {

namespace {

// The query name given to the connection for the window's datasets and for its direct queries.
const QString kQuery = QStringLiteral("UserQry");
// The ini section from which every setting of this window is read and to which each one is
// written.
const QString kSystem = QStringLiteral("System");

// Shows a wait cursor for the scope's lifetime. The restore in the destructor also runs when the
// scope is left by an exception.
struct BusyCursor
{
    BusyCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~BusyCursor() { QApplication::restoreOverrideCursor(); }
};

// Grids are read-only and select whole rows. Footer and alternate-row colours are applied only
// when workstation settings exist; otherwise the grid keeps its own colours.
void colourGrid(DataGrid *grid, const WorkstationSettings *settings)
{
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    if (settings) {
        grid->setFooterColor(GridColors::fromWindowsColor(settings->gGridFooterColor));
        grid->setAlternateRowColor(GridColors::fromWindowsColor(settings->gGridAltRowColor));
    }
}

// The box is editable, so a name not in the loaded list can still be typed and printed.
QComboBox *listBox(const char *name, QWidget *parent)
{
    auto *box = named<QComboBox>(name, parent);
    box->setEditable(true);
    return box;
}

// A report's rows copied into a dataset of the window's own, with empty rows after them.
ResultSet withEmptyRows(const ResultSet &rows, int empty)
{
    // The copy gets one empty value column per source column before any row is appended. The
    // source rows then follow in order, and `empty` all-null rows come after them. For example, 7
    // rows with empty = 3 gives 10 rows.
    ResultSet copy;
    copy.columns = rows.columns;
    copy.setColumnData(std::vector<ValueColumn>(size_t(rows.columns.size())));
    for (int r = 0; r < rows.rowCount(); ++r)
        copy.appendValues(rows.row(r));
    QList<QVariant> blank;
    for (int c = 0; c < rows.columnCount(); ++c)
        blank << QVariant();
    for (int i = 0; i < empty; ++i)
        copy.appendValues(blank);
    return copy;
}

} // namespace

// m_sale works on the window's connection as the logged-in user.
TfrmRetailpf::TfrmRetailpf(const WindowContext &context) : m_context(context), m_sale(*context.connection, context.login->FUserID)
{
    setObjectName(QStringLiteral("frmRetailpf"));
    setWindowTitle(QStringLiteral("药品批发销售管理"));
    // Shared output for every report here: direct print or modal preview. A failed result is shown
    // as an error.
    outputReport = [this](Report &report, bool print) {
        const ReportResult result = print ? report.printDirect() : report.previewModal(this);
        if (!result.ok())
            MessageService::error(result.error(), QStringLiteral("错误"), this);
    };
    m_pages = named<QTabWidget>("PageControl1", this);
    QWidget *cash = addPage(m_pages, "TabSheet1", QStringLiteral("药品批发"));
    QWidget *queryPage = addPage(m_pages, "TabSheet2", QStringLiteral("销售清单查询"));
    auto *cashLayout = new QVBoxLayout(cash);
    cashLayout->setContentsMargins(2, 2, 2, 2);
    cashLayout->addWidget(buildCashPage());
    auto *queryLayout = new QVBoxLayout(queryPage);
    queryLayout->setContentsMargins(2, 2, 2, 2);
    queryLayout->addWidget(buildQueryPage());
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(m_pages);

    // The local clock is the fallback. Both server calls share one block, so if the server time
    // fails, no new bill number is fetched here either.
    QDateTime now = QDateTime::currentDateTime();
    reportDataError(this, [&] {
        now = serverNow(*context.connection);
        FCurBillID = m_sale.newBillNumber();
    });
    // The query range opens on yesterday through now.
    m_from->setDateTime(now.addDays(-1));
    m_to->setDateTime(now);
    bool ok = false;
    // Only 0, 1 or 2 is accepted. A missing, non-numeric or out-of-range value such as "5" selects
    // 0.
    const int filter = readIniItem(kSystem, QStringLiteral("InCludeRTData")).trimmed().toInt(&ok);
    // m_loading is cleared only after this. The index change this causes therefore neither writes
    // the setting back nor loads bill lines.
    m_writeOffs->setCurrentIndex(ok && filter >= 0 && filter < 3 ? filter : 0);
    m_loading = false;
    // Key presses reach the window before its controls.
    qApp->installEventFilter(this);
}

TfrmRetailpf::~TfrmRetailpf()
{
    // Removing the filter stops the application from calling into the destroyed window.
    qApp->removeEventFilter(this);
}

// Long but flat: the page's controls are made and laid out in the order they stand on it.
QWidget *TfrmRetailpf::buildCashPage()
{
    auto *page = new QWidget(this);
    auto *toolbar = named<QToolBar>("ToolBar1", page);
    // Adds a named toolbar action wired to one of the window's slots. These are the same slots the
    // F8, F10, F11 and F12 keys call in eventFilter.
    const auto tool = [&](const QString &text, const char *name, void (TfrmRetailpf::*slot)()) {
        QAction *action = toolbar->addAction(text);
        action->setObjectName(QString::fromUtf8(name));
        connect(action, &QAction::triggered, this, slot);
        return action;
    };
    tool(QStringLiteral("增加(F10)"), "ToolButton1", &TfrmRetailpf::addLine);
    tool(QStringLiteral("修改(F11)"), "ToolButton2", &TfrmRetailpf::changeLine);
    tool(QStringLiteral("删除(F12)"), "ToolButton3", &TfrmRetailpf::deleteLine);
    tool(QStringLiteral("清除(F8)"), "ToolButton4", &TfrmRetailpf::clearLines);
    auto *printMenu = named<QMenu>("PopupMenu1", page);
    QAction *salesList = namedAction(printMenu, QStringLiteral("销货清单"), "N1");
    // The second print item is made but disabled.
    namedAction(printMenu, QStringLiteral("出库随货记录"), "N2")->setEnabled(false);
    auto *printButton = named<QToolButton>("ToolButton5", page);
    printButton->setText(QStringLiteral("打印"));
    printButton->setMenu(printMenu);
    // InstantPopup opens the menu on a plain click; the button has no action of its own.
    printButton->setPopupMode(QToolButton::InstantPopup);
    toolbar->addWidget(printButton);
    QAction *exit = toolbar->addAction(QStringLiteral("退出"));
    exit->setObjectName(QStringLiteral("ToolButton6"));
    // Closing goes through closeEvent, which asks for confirmation while lines remain.
    connect(exit, &QAction::triggered, this, &QWidget::close);

    m_customer = named<QLineEdit>("CbxCustomer", page);
    // The customer name is set only through the picker. The event filter opens it on double-click
    // or Enter.
    m_customer->setReadOnly(true);
    m_customer->installEventFilter(this);
    auto *customerButton = named<QToolButton>("SpeedButton1", page);
    customerButton->setText(QStringLiteral("..."));
    connect(customerButton, &QToolButton::clicked, this, &TfrmRetailpf::pickCustomer);
    m_card = named<QLineEdit>("Edit6", page);
    // The code box shows the member code. Its tooltip holds the customer key that checkout parses
    // and posts.
    m_card->setReadOnly(true);
    m_warehouse = listBox("ck", page);
    m_category = named<QLineEdit>("splb", page);
    m_title = named<QLineEdit>("t001", page, QStringLiteral("XXX有限公司药品出库随货记录"));
    m_title->setReadOnly(true);
    // The title is saved under t001 when editing finishes. At first show, loadLists replaces the
    // text with m_sale.recordTitle().
    connect(m_title, &QLineEdit::editingFinished, this, [this] { writeSetting(QStringLiteral("t001"), m_title->text().trimmed()); });
    QFont titleFont = m_title->font();
    titleFont.setPointSize(13);
    titleFont.setBold(true);
    m_title->setFont(titleFont);
    m_title->setAlignment(Qt::AlignCenter);
    m_sender = listBox("fh", page);
    m_sendWarehouse = listBox("fhck", page);
    m_checker = listBox("ckfh", page);
    m_payee = listBox("skr", page);

    auto *header = new QGridLayout;
    header->addWidget(m_title, 0, 0, 1, 8);
    header->addWidget(new QLabel(QStringLiteral("购货单位名称:"), page), 1, 0);
    auto *customerRow = new QHBoxLayout;
    customerRow->setSpacing(0);
    customerRow->addWidget(m_customer, 1);
    customerRow->addWidget(customerButton);
    header->addLayout(customerRow, 1, 1, 1, 3);
    header->addWidget(new QLabel(QStringLiteral("购货单位码F7:"), page), 1, 4);
    header->addWidget(m_card, 1, 5);
    header->addWidget(new QLabel(QStringLiteral("仓库:"), page), 1, 6);
    header->addWidget(m_warehouse, 1, 7);
    header->addWidget(new QLabel(QStringLiteral("商品类别:"), page), 2, 0);
    header->addWidget(m_category, 2, 1);
    header->addWidget(new QLabel(QStringLiteral("发货:"), page), 2, 2);
    header->addWidget(m_sender, 2, 3);
    header->addWidget(new QLabel(QStringLiteral("发货仓库:"), page), 2, 4);
    header->addWidget(m_sendWarehouse, 2, 5);
    header->addWidget(new QLabel(QStringLiteral("出库复核:"), page), 2, 6);
    header->addWidget(m_checker, 2, 7);
    header->addWidget(new QLabel(QStringLiteral("收款人:"), page), 3, 0);
    header->addWidget(m_payee, 3, 1);
    // Only the field columns stretch, so the labels keep their natural width.
    for (int c : {1, 3, 5, 7})
        header->setColumnStretch(c, 1);

    m_lineData = new ClientDataSet(this);
    m_lineGrid = named<DataGrid>("DBGrid2", page);
    m_lineGrid->setDataSet(m_lineData);
    colourGrid(m_lineGrid, m_context.settings);
    // The field names match the columns refreshLines builds. Quantity and amount footers sum to
    // two decimals. The ids and the purchase price are carried but hidden.
    m_lineGrid->setColumns(
        {{QStringLiteral("No"), QStringLiteral("序号"), 40},
         GridColumn(QStringLiteral("DrugName"), QStringLiteral("通用名"), 160).withFooter(GridFooter::fixed(QStringLiteral("合计"))),
         {QStringLiteral("DrugSpec"), QStringLiteral("规格"), 100},
         GridColumn(QStringLiteral("SaleAmount"), QStringLiteral("数量"), 70).withFooter(GridFooter::sum(QStringLiteral("0.00"))),
         {QStringLiteral("OutPrice"), QStringLiteral("单价"), 70},
         GridColumn(QStringLiteral("SaleMoney"), QStringLiteral("金额"), 80).withFooter(GridFooter::sum(QStringLiteral("0.00"))),
         {QStringLiteral("Manufacturer"), QStringLiteral("生产厂家"), 180},
         GridColumn(QStringLiteral("Stock_ID"), QStringLiteral("Stock_ID")).hidden(),
         GridColumn(QStringLiteral("InPrice"), QStringLiteral("InPrice")).hidden(),
         GridColumn(QStringLiteral("Drug_ID"), QStringLiteral("Drug_ID")).hidden()});
    m_lineGrid->setFrozenColumns(1);
    // A double-click changes the current line only when there is one. An empty list ignores it.
    connect(m_lineGrid, &QAbstractItemView::doubleClicked, this, [this] {
        if (!m_lines.isEmpty())
            changeLine();
    });
    // Plus, ellipsis and minus on the current line's 通用名 cell, as the toolbar's add, change and delete.
    auto *lineButtons = new GridLineButtons(m_lineGrid, 1);
    lineButtons->addButton(QStringLiteral("+"), "LineAdd", [this] { addLine(); });
    lineButtons->addButton(QStringLiteral("…"), "LineEdit", [this] { changeLine(); });
    lineButtons->addButton(QStringLiteral("−"), "LineDelete", [this] { deleteLine(); });
    // One printer is attached to the line grid. The sales-list action previews that grid with a
    // header made from the title and the customer.
    m_linePrinter = new GridPrinter(this);
    m_lineGrid->setPrinter(m_linePrinter);
    connect(salesList, &QAction::triggered, this, [this] {
        m_linePrinter->setPageHeader(m_title->text().trimmed() + QStringLiteral("      购货单位:") + m_customer->text().trimmed());
        m_linePrinter->setPageFooter(QString(), QString(), QStringLiteral("页&[Page]"));
        m_linePrinter->preview(m_lineGrid);
    });

    m_due = named<QLineEdit>("EdtTotalAfter", page, QStringLiteral("0.00"));
    m_due->setReadOnly(true);
    m_cash = named<QLineEdit>("EdtXianjin", page, QStringLiteral("0.00"));
    m_cash->setToolTip(QStringLiteral("F5"));
    m_cash->installEventFilter(this);
    // Every change of the cash text, whether typed or set by code, is sent to the customer display
    // as the cash figure.
    connect(m_cash, &QLineEdit::textChanged, this, [this](const QString &text) { sendToDisplay(CustomerDisplay::kCash, text.trimmed()); });
    QPushButton *checkoutButton = namedButton(QStringLiteral("收 款(F9)"), "EdtCheckOut", page);
    connect(checkoutButton, &QPushButton::clicked, this, &TfrmRetailpf::checkout);
    m_printBox = named<QCheckBox>("CheckBox1", page, QStringLiteral("收款时打印输出"));
    // A right-click on the print box opens the format menu at the click point.
    m_printBox->setContextMenuPolicy(Qt::CustomContextMenu);
    auto *formatMenu = named<QMenu>("PopupMenu2", page);
    m_recordFormat = namedAction(formatMenu, QStringLiteral("收款票据格式输出"), "pos1");
    m_receiptFormat = namedAction(formatMenu, QStringLiteral("收款批发格式输出"), "trade2");
    m_recordFormat->setCheckable(true);
    m_receiptFormat->setCheckable(true);
    connect(m_printBox, &QWidget::customContextMenuRequested, this,
            [this, formatMenu](const QPoint &at) { formatMenu->exec(m_printBox->mapToGlobal(at)); });
    // The two format actions behave as an exclusive pair. The record format stores PrinterOutType
    // 1 and the receipt format stores 2.
    connect(m_recordFormat, &QAction::triggered, this, [this] {
        m_recordFormat->setChecked(true);
        m_receiptFormat->setChecked(false);
        writeSetting(QStringLiteral("PrinterOutType"), QStringLiteral("1"));
    });
    connect(m_receiptFormat, &QAction::triggered, this, [this] {
        m_receiptFormat->setChecked(true);
        m_recordFormat->setChecked(false);
        writeSetting(QStringLiteral("PrinterOutType"), QStringLiteral("2"));
    });
    connect(m_printBox, &QCheckBox::clicked, this,
            [this](bool on) { writeSetting(QStringLiteral("AutoPrint"), on ? QStringLiteral("True") : QStringLiteral("False")); });
    m_rowsPerPage = named<QSpinBox>("pvalue", page);
    m_rowsPerPage->setRange(1, 100);
    m_rowsPerPage->setValue(5);
    m_rowsPerPage->setToolTip(QStringLiteral("设置每页随货记录条数"));
    // The value is saved only after the first show. The default set here and the value
    // applySettings loads are never written back.
    connect(m_rowsPerPage, &QSpinBox::valueChanged, this, [this](int value) {
        if (m_shown)
            writeSetting(QStringLiteral("pValue"), QString::number(value));
    });
    m_formBox = named<QCheckBox>("ckBill", page, QStringLiteral("选择票据套打方式"));
    connect(m_formBox, &QCheckBox::clicked, this,
            [this](bool on) { writeSetting(QStringLiteral("BillOut"), on ? QStringLiteral("True") : QStringLiteral("False")); });

    auto *footer = new QHBoxLayout;
    footer->addWidget(new QLabel(QStringLiteral("应付金额："), page));
    footer->addWidget(m_due);
    footer->addWidget(new QLabel(QStringLiteral("现金(F5)"), page));
    footer->addWidget(m_cash);
    footer->addWidget(checkoutButton);
    footer->addSpacing(12);
    footer->addWidget(m_printBox);
    footer->addWidget(m_rowsPerPage);
    footer->addWidget(m_formBox);
    footer->addStretch();

    auto *layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(toolbar);
    layout->addLayout(header);
    layout->addWidget(m_lineGrid, 1);
    layout->addLayout(footer);
    refreshLines(-1);
    return page;
}

// Long but flat: the page's controls are made and laid out in the order they stand on it.
QWidget *TfrmRetailpf::buildQueryPage()
{
    auto *page = new QWidget(this);
    m_from = named<QDateTimeEdit>("D1", page);
    m_to = named<QDateTimeEdit>("D2", page);
    for (QDateTimeEdit *box : {m_from, m_to}) {
        box->setCalendarPopup(true);
        box->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
        connect(box, &QDateTimeEdit::dateChanged, this, &TfrmRetailpf::setQueryTimes);
    }
    m_queryCustomer = named<QLineEdit>("CbxCustomer2", page);
    m_queryCustomer->setReadOnly(true);
    m_queryCustomer->installEventFilter(this);
    auto *customerButton = named<QToolButton>("SpeedButton2", page);
    customerButton->setText(QStringLiteral("..."));
    connect(customerButton, &QToolButton::clicked, this, &TfrmRetailpf::pickQueryCustomer);
    m_queryCard = named<QLineEdit>("Edit62", page);
    m_queryCard->setReadOnly(true);
    m_billNo = named<QLineEdit>("edtBillNo", page);
    m_writeOffs = named<QComboBox>("InCludeRtData", page);
    m_writeOffs->addItems({QStringLiteral("销售统计包括冲销数据"), QStringLiteral("销售统计不包括冲销数据"), QStringLiteral("销售统计冲销数据")});
    // Index 1 (excluding write-offs) is shown in black, and the other two in red. A user change is
    // saved, and the current bill's lines are reloaded with the new filter.
    connect(m_writeOffs, &QComboBox::currentIndexChanged, this, [this](int index) {
        QPalette palette = m_writeOffs->palette();
        palette.setColor(QPalette::Text, index == 1 ? Qt::black : Qt::red);
        palette.setColor(QPalette::ButtonText, index == 1 ? Qt::black : Qt::red);
        m_writeOffs->setPalette(palette);
        if (!m_loading)
            writeSetting(QStringLiteral("InCludeRTData"), QString::number(index));
        showBillLines();
    });
    m_insurance = named<QComboBox>("isYBSele", page);
    m_insurance->addItems({QStringLiteral("全部"), QStringLiteral("医保"), QStringLiteral("非医保")});
    QPushButton *search = namedButton(QStringLiteral("查    询"), "btSearch", page);
    QPushButton *record = namedButton(QStringLiteral("随货记录"), "btprn1", page);
    QPushButton *list = namedButton(QStringLiteral("销货清单"), "btprn2", page);
    QPushButton *clear = namedButton(QStringLiteral("清除条件"), "btClear", page);
    connect(search, &QPushButton::clicked, this, &TfrmRetailpf::query);
    connect(record, &QPushButton::clicked, this, &TfrmRetailpf::printRecord);
    connect(list, &QPushButton::clicked, this, &TfrmRetailpf::printSalesList);
    // Clearing leaves the dates, the write-off filter and the insurance filter as they are.
    connect(clear, &QPushButton::clicked, this, [this] {
        m_billNo->clear();
        m_queryCustomer->clear();
        m_queryCard->clear();
    });
    m_listRows = named<QSpinBox>("pValue2", page);
    m_listRows->setRange(1, 100);
    m_listRows->setValue(23);
    m_listRows->setToolTip(QStringLiteral("设置每页销货清单记录条数"));
    connect(m_listRows, &QSpinBox::valueChanged, this, [this](int value) {
        if (m_shown)
            writeSetting(QStringLiteral("pValue2"), QString::number(value));
    });
    m_counter = named<QLabel>("LTimes", page, QStringLiteral("计次:"));

    // Both datasets query through kQuery. Bills drive lines: showBillLines reloads m_billLines for
    // the current bill row.
    m_bills = new ClientDataSet(m_context.connection, kQuery, this);
    m_billLines = new ClientDataSet(m_context.connection, kQuery, this);
    m_billGrid = named<DataGrid>("DBGridEh1", page);
    m_billGrid->setDataSet(m_bills);
    colourGrid(m_billGrid, m_context.settings);
    m_billGrid->setColumns({{QStringLiteral("Sale_ID"), QStringLiteral("单据编号"), 160},
                            {QStringLiteral("Name"), QStringLiteral("购货单位"), 140},
                            {QStringLiteral("SaleTime"), QStringLiteral("销售日期"), 140, QStringLiteral("yyyy-mm-dd hh:nn:ss")},
                            {QStringLiteral("InsureID"), QStringLiteral("卡号"), 90}});
    m_billLineGrid = named<DataGrid>("DBGridEh2", page);
    m_billLineGrid->setDataSet(m_billLines);
    colourGrid(m_billLineGrid, m_context.settings);
    m_billLineGrid->setColumns(
        {GridColumn(QStringLiteral("DrugName"), QStringLiteral("品 名"), 140).withFooter(GridFooter::fixed(QStringLiteral("合计"))),
         {QStringLiteral("MedicamentType"), QStringLiteral("剂 型"), 50},
         {QStringLiteral("DrugSpec"), QStringLiteral("规格"), 90},
         {QStringLiteral("Manufacturer"), QStringLiteral("生产厂商"), 140},
         {QStringLiteral("DrugUnit"), QStringLiteral("单位"), 40},
         {QStringLiteral("PasselNO"), QStringLiteral("批号"), 80},
         GridColumn(QStringLiteral("SaleAmount"), QStringLiteral("数量"), 60).withFooter(GridFooter::sum()),
         {QStringLiteral("OutPrice"), QStringLiteral("供应价"), 60},
         GridColumn(QStringLiteral("tMoney"), QStringLiteral("金额"), 70).withFooter(GridFooter::sum()),
         {QStringLiteral("UserName"), QStringLiteral("操作"), 60},
         {QStringLiteral("SaleTime"), QStringLiteral("销售时间"), 130, QStringLiteral("yyyy-mm-dd hh:nn:ss")}});
    m_billLineGrid->setFrozenColumns(1);
    // After a reset the grid may hold a new selection model. The connection is made again each
    // time, and UniqueConnection stops repeated resets from adding duplicate slots.
    connect(m_bills, &ClientDataSet::reset, this, [this] {
        if (m_billGrid->selectionModel())
            connect(m_billGrid->selectionModel(), &QItemSelectionModel::currentRowChanged, this, &TfrmRetailpf::showBillLines,
                    Qt::UniqueConnection);
    });

    auto *conditions = new QGridLayout;
    conditions->addWidget(new QLabel(QStringLiteral("销售时间从"), page), 0, 0);
    conditions->addWidget(m_from, 0, 1);
    conditions->addWidget(new QLabel(QStringLiteral("至"), page), 0, 2);
    conditions->addWidget(m_to, 0, 3);
    conditions->addWidget(new QLabel(QStringLiteral("购货单位名称:"), page), 0, 4);
    auto *customerRow = new QHBoxLayout;
    customerRow->setSpacing(0);
    customerRow->addWidget(m_queryCustomer, 1);
    customerRow->addWidget(customerButton);
    conditions->addLayout(customerRow, 0, 5);
    conditions->addWidget(new QLabel(QStringLiteral("购货单位码F7:"), page), 0, 6);
    conditions->addWidget(m_queryCard, 0, 7);
    conditions->addWidget(new QLabel(QStringLiteral("单据编号  :"), page), 1, 0);
    conditions->addWidget(m_billNo, 1, 1);
    conditions->addWidget(m_writeOffs, 1, 2, 1, 2);
    conditions->addWidget(m_insurance, 1, 4);
    auto *buttons = new QHBoxLayout;
    for (QWidget *widget : std::initializer_list<QWidget *>{search, record, list, clear, m_listRows, m_counter})
        buttons->addWidget(widget);
    buttons->addStretch();
    conditions->addLayout(buttons, 1, 5, 1, 3);
    conditions->setColumnStretch(5, 1);

    auto *layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addLayout(conditions);
    layout->addWidget(m_billGrid, 2);
    layout->addWidget(m_billLineGrid, 3);
    return page;
}

// ---- showing ----

void TfrmRetailpf::showEvent(QShowEvent *event)
{
    // Loading happens on the first show only. Later shows just run the base handler.
    TMDIChild::showEvent(event);
    if (m_shown)
        return;
    WaitWindowScope wait(QStringLiteral("正在加载数据......"));
    refreshLines(-1);
    m_due->setText(QStringLiteral("0.00"));
    m_cash->setText(QStringLiteral("0.00"));
    // Settings are applied while m_shown is still false, so the spin boxes do not write their
    // loaded values back.
    applySettings();
    loadLists();
    m_customer->clear();
    m_queryCustomer->clear();
    m_shown = true;
}

void TfrmRetailpf::applySettings()
{
    // Each key is read trimmed from the System section.
    const auto ini = [](const char *key) { return readIniItem(kSystem, QString::fromUtf8(key)).trimmed(); };
    m_printBox->setChecked(ini("AutoPrint") == QLatin1String("True"));
    m_formBox->setChecked(ini("BillOut") == QLatin1String("True"));
    // Only "1" selects the record format. Any other value, empty included, selects the wide
    // receipt format.
    const bool record = ini("PrinterOutType") == QLatin1String("1");
    m_recordFormat->setChecked(record);
    m_receiptFormat->setChecked(!record);
    m_redisplay = ini("DisplayNumAfterReTail") == QLatin1String("1");
    bool ok1 = false, ok2 = false;
    const int rows = ini("pValue").toInt(&ok1);
    const int listRows = ini("pValue2").toInt(&ok2);
    // Both counts must parse, or both fall back to 5 and 23. For example, pValue = 8 with pValue2
    // missing gives 5 and 23.
    m_rowsPerPage->setValue(ok1 && ok2 ? rows : 5);
    m_listRows->setValue(ok1 && ok2 ? listRows : 23);
}

void TfrmRetailpf::loadLists()
{
    // The title and every list load in one block. The first data error is reported and stops the
    // fills after it.
    reportDataError(this, [this] {
        SocketConnection &c = *m_context.connection;
        m_title->setText(m_sale.recordTitle());
        const auto fill = [](const QList<LookupEntry> &entries, std::initializer_list<QComboBox *> boxes) {
            for (QComboBox *box : boxes) {
                box->clear();
                box->addItems(LookupLists::trimmedNames(entries));
            }
        };
        const LookupLists lists(c);
        fill(lists.warehouses(), {m_warehouse, m_sendWarehouse});
        fill(lists.users(), {m_sender, m_checker, m_payee});
        // fill clears each box before adding. m_sender ends with the employee list only, replacing
        // the users just put into it.
        fill(lists.employees(), {m_sender});
    });
}

// ---- the cash sale's lines ----

void TfrmRetailpf::refreshLines(int current)
{
    // The dataset is rebuilt whole from m_lines each time. No counts from 1 in list order.
    ResultSet rows;
    for (const char *name :
         {"No", "DrugName", "DrugSpec", "SaleAmount", "OutPrice", "SaleMoney", "Manufacturer", "Stock_ID", "InPrice", "Drug_ID"})
        rows.columns.append({QString::fromUtf8(name), QString()});
    // The columns exist also when the list is empty.
    rows.setColumnData(std::vector<ValueColumn>(size_t(rows.columns.size())));
    int no = 0;
    for (const CashSaleLine &line : std::as_const(m_lines))
        rows.appendValues({++no, line.drugName, line.drugSpec, line.amount, line.price, line.money, line.manufacturer, line.stockId,
                           line.inPrice, line.drugId});
    m_lineData->setData(rows);
    // The current row is set only for an index inside the list. -1 and out-of-range values leave
    // the grid's own choice.
    if (current >= 0 && current < m_lines.size())
        m_lineGrid->setCurrentRow(current);
}

void TfrmRetailpf::recomputeDue()
{
    // The due is worked out from m_lines, not from the grid's footer, and is shown on the customer
    // display as well.
    m_due->setText(money::text(WholesaleCashSale::amountDue(m_lines)));
    sendToDisplay(CustomerDisplay::kAmountDue, m_due->text());
}

bool TfrmRetailpf::mayWholesale()
{
    // The cash sale is worked only through the keys, also while its page is hidden: it stays with
    // the logins whose menu rights enable the wholesale order ("批发销售", with the till's item).
    const QString flags = m_context.login->FUserMenuRights.trimmed();
    // The first two characters of the rights string must both be 'Y'. For example, "YN" or a
    // string shorter than two characters is refused with a message.
    const bool allowed = flags.size() >= 2 && flags.at(0) == QLatin1Char('Y') && flags.at(1) == QLatin1Char('Y');
    if (!allowed)
        MessageService::information(QStringLiteral("你无权操作本功能，请与系统管理员联系"), QStringLiteral("提示"), this);
    return allowed;
}

void TfrmRetailpf::pickLine(bool change)
{
    const int current = m_lineGrid->currentRow();
    // When changing a line, the finder starts from the current line's stock, amount and price.
    // Adding starts from an empty line.
    const CashSaleLine line = change && current >= 0 && current < m_lines.size() ? m_lines[current] : CashSaleLine();
    FinderRequest request{FCurBillID, change, line.stockId, line.amount, line.price, {}};
    // For each stock id, otherLines holds the amounts of every other line. For example, lines A:3
    // and B:2 on the same stock give 5 when adding, and 2 when changing line A.
    for (int row = 0; row < m_lines.size(); ++row) {
        if (!(change && row == current))
            request.otherLines[m_lines[row].stockId] += m_lines[row].amount;
    }
    // The shared finder is used when one exists. Otherwise a temporary one is made and destroyed
    // when this returns, using default settings if the context carries none.
    TfrmfindDrug *finder = TfrmfindDrug::shared();
    std::unique_ptr<TfrmfindDrug> own;
    WorkstationSettings fallback;
    if (!finder) {
        own = std::make_unique<TfrmfindDrug>(*m_context.connection, m_context.settings ? *m_context.settings : fallback, this);
        finder = own.get();
    }
    // If the finder returns nothing, the lines stay as they were, but the due is still recomputed
    // below.
    if (const std::optional<FinderChoice> choice = finder->pick(request, kCallerRetailpf)) {
        CashSaleLine picked;
        picked.stockId = choice->stockId;
        picked.drugId = choice->drugId;
        picked.drugName = choice->drugName;
        picked.drugSpec = choice->drugSpec;
        picked.manufacturer = choice->manufacturer;
        picked.amount = choice->amount;
        picked.price = choice->price;
        picked.inPrice = choice->inPrice;
        // The finder's amount, booked to the cent as the posted line will be read back.
        picked.money = WholesaleCashSale::lineMoney(choice->amount, choice->price);
        // The current row is checked again; if it is out of range, the choice is appended instead
        // of replacing a line.
        if (change && current >= 0 && current < m_lines.size()) {
            m_lines[current] = picked;
            refreshLines(current);
        } else {
            m_lines << picked;
            refreshLines(int(m_lines.size()) - 1);
        }
    }
    recomputeDue();
}

void TfrmRetailpf::addLine()
{
    // Adding is the only line action here that checks the menu rights.
    if (mayWholesale())
        pickLine(false);
}

void TfrmRetailpf::changeLine()
{
    // With no lines, change does nothing, so F11 and the grid buttons are ignored.
    if (!m_lines.isEmpty())
        pickLine(true);
}

void TfrmRetailpf::deleteLine()
{
    // Nothing happens without a valid current row.
    const int current = m_lineGrid->currentRow();
    if (m_lines.isEmpty() || current < 0 || current >= m_lines.size())
        return;
    if (MessageService::box(QStringLiteral("你真的要删除[") + m_lines[current].drugName.trimmed() + QStringLiteral("]吗？"), QStringLiteral("警告"),
                            MessageButtons::OkCancel, MessageIcon::Warning, this)
        != MsgOk)
        return;
    m_lines.removeAt(current);
    // The row at the same index becomes current, or the new last one. For example, deleting index
    // 2 of 3 selects index 1, and deleting the only line gives -1.
    refreshLines(std::min(current, int(m_lines.size()) - 1));
    recomputeDue();
}

void TfrmRetailpf::clearLines()
{
    // Clearing asks once for the whole list, even when it is already empty.
    if (MessageService::box(QStringLiteral("你真的要清除销售列表中的数据吗？"), QStringLiteral("警告"), MessageButtons::OkCancel, MessageIcon::Warning, this)
        != MsgOk)
        return;
    m_lines.clear();
    refreshLines(-1);
    recomputeDue();
}

// ---- checkout ----

void TfrmRetailpf::checkout()
{
    // The steps are rights, then the shared check of lines, cash and customer, then an optional
    // on-account confirmation, then the final confirmation. Only then is the sale posted.
    if (!mayWholesale())
        return;
    // A refusal shows its message. Cash-related refusals also put the focus back in the cash box.
    const CashSaleCheck check = WholesaleCashSale::checkCheckout(m_lines, m_cash->text(), m_customer->text());
    if (check.outcome == CashSaleCheck::Refused) {
        MessageService::information(check.message, QStringLiteral("提示"), this);
        if (check.focusCash)
            m_cash->setFocus();
        return;
    }
    // An on-account case needs its own confirmation before the general one.
    if (check.outcome == CashSaleCheck::AskOnAccount
        && MessageService::box(check.message, QStringLiteral("信息"), MessageButtons::OkCancel, MessageIcon::Warning, this) != MsgOk)
        return;
    if (MessageService::box(QStringLiteral("确定收款吗？"), QStringLiteral("信息"), MessageButtons::OkCancel, MessageIcon::Warning, this) != MsgOk)
        return;
    // The bill number is kept because afterCheckout replaces FCurBillID. The record print below
    // still needs the posted number.
    const QString bill = FCurBillID;
    bool ok = false;
    // The customer key is parsed from the card box's tooltip. An empty or non-numeric tooltip
    // posts 0.
    const int customerKey = m_card->toolTip().trimmed().toInt(&ok);
    try {
        // Cash that does not parse is posted as 0.
        m_sale.post(bill, m_lines, ok ? customerKey : 0, typedNumber(m_cash->text()).value_or(0));
    } catch (const DataError &error) {
        // When posting fails, the lines, the bill number and the entries all stay, so checkout can
        // be tried again.
        MessageService::box(error.message(), QStringLiteral("提示"), MessageButtons::Ok, MessageIcon::Warning, this);
        return;
    }
    // The prints come after the commit; the receipt is composed from the lines as they were sold.
    if (m_printBox->isChecked() && m_receiptFormat->isChecked())
        printWideReceipt();
    m_lines.clear();
    refreshLines(-1);
    if (m_printBox->isChecked() && m_recordFormat->isChecked())
        printCheckoutRecord(bill);
    afterCheckout();
}

void TfrmRetailpf::afterCheckout()
{
    // The due and cash texts are kept before the reset so that, with the redisplay setting, they
    // stay in sight while the next sale starts.
    const QString due = m_due->text();
    const QString cash = m_cash->text();
    // If no new number can be fetched, the error is shown and FCurBillID keeps the posted bill's
    // number.
    reportDataError(this, [this] { FCurBillID = m_sale.newBillNumber(); });
    m_due->setText(QStringLiteral("0.00"));
    m_cash->setText(QStringLiteral("0.00"));
    m_customer->clear();
    m_card->clear();
    // The tooltip is cleared with the code, so the next checkout posts customer key 0 unless a
    // customer is picked.
    m_card->setToolTip(QString());
    if (m_redisplay) {
        m_due->setText(due);
        m_cash->setText(cash);
    }
}

void TfrmRetailpf::printWideReceipt()
{
    // The report's "UserQuery" source is the cash page's line dataset as it stands.
    DataSetReportSource source(*m_lineData);
    Report report;
    report.setDataSource(QStringLiteral("UserQuery"), &source);
    report.setVariable(QStringLiteral("收银员"), m_context.login->FUserID.trimmed());
    const ReportResult loaded = report.loadTemplate(QStringLiteral("电脑小票-宽.frf"), Report::MissingTemplate::KeepLayout);
    if (!loaded.ok()) {
        MessageService::error(loaded.error(), QStringLiteral("错误"), this);
        return;
    }
    outputReport(report, true);
}

void TfrmRetailpf::printCheckoutRecord(const QString &bill)
{
    ResultSet rows;
    // A failed query or a bill with no rows prints nothing.
    if (!reportDataError(this, [&] { rows = m_context.connection->query(kQuery, WholesaleCashSale::recordSql(bill)); })
        || rows.rowCount() == 0)
        return;
    const int perPage = m_rowsPerPage->value();
    // The last page is filled with empty rows for the report alone.
    ClientDataSet data;
    // The dataset gets the bill's rows plus filler rows computed from the row count and rows per
    // page. The total below uses only the real rows.
    data.setData(withEmptyRows(rows, WholesaleCashSale::fillerRows(rows.rowCount(), perPage)));
    DataSetReportSource source(data);
    Report report;
    report.setDataSource(QStringLiteral("UserQry"), &source);
    QDate today = QDate::currentDate();
    // The date comes from the server when it can be read, and otherwise from the local clock.
    reportDataError(this, [&] { today = serverNow(*m_context.connection).date(); });
    report.setVariable(QStringLiteral("药品出库随货记录"), m_title->text().trimmed());
    report.setVariable(QStringLiteral("年"), today.year());
    report.setVariable(QStringLiteral("月"), today.month());
    report.setVariable(QStringLiteral("日"), today.day());
    report.setVariable(QStringLiteral("总金额"), money::text(WholesaleCashSale::recordTotal(rows)));
    // The page count comes from the padded record count, so it covers the filler rows.
    report.setVariable(QStringLiteral("总张数"), WholesaleCashSale::pages(data.recordCount(), perPage));
    report.setVariable(QStringLiteral("setmaxrow"), perPage);
    // The category is a line edit and the others are combo boxes. qobject_cast decides which text
    // to read.
    const std::pair<const char *, QWidget *> boxes[] = {{"仓库", m_warehouse}, {"商品类别", m_category}, {"发货仓库", m_sendWarehouse},
                                                        {"发货", m_sender},    {"出库复核", m_checker},  {"收款人", m_payee}};
    for (const auto &[name, box] : boxes) {
        const auto *combo = qobject_cast<QComboBox *>(box);
        report.setVariable(QString::fromUtf8(name),
                           combo ? combo->currentText().trimmed() : static_cast<QLineEdit *>(box)->text().trimmed());
    }
    // When the form box is checked, the 票据 variant of the template is used for printing on
    // preprinted forms.
    const QString name = m_formBox->isChecked() ? QStringLiteral("药品出库随货记录-票据.frf") : QStringLiteral("药品出库随货记录.frf");
    const ReportResult loaded = report.loadTemplate(name, Report::MissingTemplate::KeepLayout);
    if (!loaded.ok()) {
        MessageService::error(loaded.error(), QStringLiteral("错误"), this);
        return;
    }
    // The checkout record is printed directly, with no preview.
    outputReport(report, true);
}

// ---- customers ----

void TfrmRetailpf::pickCustomer()
{
    // The search is preset with the current name unless it is the walk-in customer. A cancelled
    // pick gives an empty row, which sets the walk-in name and clears the code and key.
    TfrmForm01 list(m_context.connection, this);
    list.setupMember(true);
    if (!WholesaleCashSale::isWalkIn(m_customer->text()))
        list.setSearchText(m_customer->text().trimmed());
    const PickListRow member = list.pick().value_or(PickListRow());
    m_card->setText(member.code());
    m_customer->setText(member.name().isEmpty() ? WholesaleCashSale::walkInCustomer() : member.name());
    // The key is stored in the code box's tooltip; checkout reads it from there.
    m_card->setToolTip(member.key().trimmed());
}

void TfrmRetailpf::pickQueryCustomer()
{
    TfrmForm01 list(m_context.connection, this);
    list.setupMember(true);
    // The typed name is searched first. When a customer of exactly that name exists, search type 2
    // is used instead of 0.
    const QString typed = m_queryCustomer->text().trimmed();
    list.setSearchText(typed);
    list.setSearchType(0);
    {
        const BusyCursor busy;
        bool exact = false;
        reportDataError(this, [&] {
            exact = m_sale.customerNamed(typed);
        });
        list.searchMemberFirst(typed);
        if (exact)
            list.setSearchType(2);
    }
    const PickListRow member = list.pick().value_or(PickListRow());
    m_queryCard->setText(member.code());
    // A cancelled pick clears both query fields.
    m_queryCustomer->setText(member.name());
}

// ---- the sales-list query ----

void TfrmRetailpf::setQueryTimes()
{
    // The blockers stop these time changes from coming back through the dateChanged connection to
    // this slot.
    const QSignalBlocker blockFrom(m_from);
    const QSignalBlocker blockTo(m_to);
    // The range covers whole days, from the start of the first to the last second of the second.
    m_from->setTime(QTime(0, 0, 0));
    m_to->setTime(QTime(23, 59, 59));
}

void TfrmRetailpf::query()
{
    setQueryTimes();
    const BusyCursor busy;
    // The lines are closed before their bills so nothing is left showing the old bill's lines.
    m_billLines->close();
    m_bills->close();
    WholesaleCashSale::QueryInput input;
    input.from = m_from->dateTime();
    input.to = m_to->dateTime();
    input.customer = m_queryCustomer->text();
    input.billNo = m_billNo->text();
    // No selection (-1) is treated as index 0, "全部".
    input.insurance = WholesaleCashSale::Insurance(std::max(0, m_insurance->currentIndex()));
    int count = 0;
    const bool ok = reportDataError(this, [&] {
        // The count is the first column of the first row. Count and bill list load in one block,
        // and a failure leaves both unchanged and skips the counter.
        count = m_context.connection->query(kQuery, WholesaleCashSale::countStatement(input)).value(0, 0).toInt();
        m_bills->setCommandText(WholesaleCashSale::billListStatement(input));
        m_bills->open();
    });
    if (!ok)
        return;
    m_counter->setText(WholesaleCashSale::counterText(count, m_bills->recordCount()));
    showBillLines();
}

void TfrmRetailpf::showBillLines()
{
    // During construction the filter's change arrives here before the window is loaded, and it is
    // ignored.
    if (m_loading)
        return;
    // Without an open, non-empty bill list, the lines are closed rather than left from an older
    // bill.
    if (!m_bills->active() || m_bills->isEmpty()) {
        m_billLines->close();
        return;
    }
    // With no current row, the first bill is used.
    const int row = std::max(0, m_billGrid->currentRow());
    const QString bill = m_bills->text(row, m_bills->fieldIndex(QStringLiteral("Sale_ID")));
    const BusyCursor busy;
    m_billLines->close();
    m_billLines->setCommandText(
        WholesaleCashSale::billLinesStatement(bill, WholesaleCashSale::WriteOffs(std::max(0, m_writeOffs->currentIndex()))));
    reportDataError(this, [this] { m_billLines->open(); });
}

void TfrmRetailpf::printRecord()
{
    if (!m_billLines->active() || m_billLines->isEmpty())
        return;
    const int perPage = m_rowsPerPage->value();
    DataSetReportSource source(*m_billLines);
    Report report;
    report.setDataSource(QStringLiteral("UserQry"), &source);
    QDate today = QDate::currentDate();
    reportDataError(this, [&] { today = serverNow(*m_context.connection).date(); });
    report.setVariable(QStringLiteral("药品出库随货记录"), m_title->text().trimmed());
    report.setVariable(QStringLiteral("年"), today.year());
    report.setVariable(QStringLiteral("月"), today.month());
    report.setVariable(QStringLiteral("日"), today.day());
    // The total is the sum of the tmoney field over the loaded lines.
    report.setVariable(QStringLiteral("总金额"), money::text(m_billLines->sum(QStringLiteral("tmoney"))));
    // The page count is computed from the lines and the record rows per page. No filler rows are
    // added here.
    report.setVariable(QStringLiteral("总张数"), WholesaleCashSale::pages(m_billLines->recordCount(), perPage));
    report.setVariable(QStringLiteral("setmaxrow"), perPage);
    report.setVariable(QStringLiteral("仓库"), m_warehouse->currentText().trimmed());
    report.setVariable(QStringLiteral("商品类别"), m_category->text().trimmed());
    report.setVariable(QStringLiteral("发货仓库"), m_sendWarehouse->currentText().trimmed());
    report.setVariable(QStringLiteral("发货"), m_sender->currentText().trimmed());
    report.setVariable(QStringLiteral("出库复核"), m_checker->currentText().trimmed());
    report.setVariable(QStringLiteral("收款人"), m_payee->currentText().trimmed());
    const QString name = m_formBox->isChecked() ? QStringLiteral("药品出库随货记录2-票据.frf") : QStringLiteral("药品出库随货记录2.frf");
    const ReportResult loaded = report.loadTemplate(name, Report::MissingTemplate::KeepLayout);
    if (!loaded.ok()) {
        MessageService::error(loaded.error(), QStringLiteral("错误"), this);
        return;
    }
    // Query-page prints are previewed, unlike the checkout prints.
    outputReport(report, false);
}

void TfrmRetailpf::printSalesList()
{
    if (!m_billLines->active() || m_billLines->isEmpty())
        return;
    const int perPage = m_listRows->value();
    // The customer and the sale date come from the current line, or from the first line if none is
    // current.
    const int row = std::max(0, m_billLineGrid->currentRow());
    const QDateTime sold = m_billLines->value(row, m_billLines->fieldIndex(QStringLiteral("SaleTime"))).toDateTime();
    DataSetReportSource source(*m_billLines);
    Report report;
    report.setDataSource(QStringLiteral("UserQry"), &source);
    const QString company = m_context.login->FCompanyName;
    report.setVariable(QStringLiteral("setmaxrow"), perPage);
    report.setVariable(QStringLiteral("销售清单"), QString(company + QStringLiteral("销货清单")));
    report.setVariable(QStringLiteral("购货单位"), m_billLines->text(row, m_billLines->fieldIndex(QStringLiteral("Name"))).trimmed());
    // The date is written as year, month and day numbers without zero padding, joined by 年, 月 and
    // 日.
    report.setVariable(QStringLiteral("年月日"),
                       QString(QString::number(sold.date().year()) + QStringLiteral("年") + QString::number(sold.date().month())
                               + QStringLiteral("月") + QString::number(sold.date().day()) + QStringLiteral("日")));
    report.setVariable(QStringLiteral("销货单位名称"), company);
    // The sales list is paged by its own row count, m_listRows, not by the record's.
    report.setVariable(QStringLiteral("总张数"), WholesaleCashSale::pages(m_billLines->recordCount(), perPage));
    const ReportResult loaded = report.loadTemplate(QStringLiteral("销售清单.frf"), Report::MissingTemplate::KeepLayout);
    if (!loaded.ok()) {
        MessageService::error(loaded.error(), QStringLiteral("错误"), this);
        return;
    }
    outputReport(report, false);
}

// ---- keys, boxes, closing ----

void TfrmRetailpf::sendToDisplay(char kind, const QString &value)
{
    // The window never opens the display: it speaks through the one a till holds open.
    if (std::shared_ptr<CustomerDisplay> display = CustomerDisplay::held())
        display->send(kind, value);
}

// Every setting of this window goes to the System section.
void TfrmRetailpf::writeSetting(const QString &key, const QString &value)
{
    writeIniItem(kSystem, key, value);
}

// Valid cash does nothing. Otherwise a message is shown, and the focus is sent back to the cash
// box from the event loop after the current focus change has finished.
void TfrmRetailpf::cashLeft()
{
    if (typedNumber(m_cash->text()))
        return;
    MessageService::information(QStringLiteral("现金支付不是一个有效数,请重输！"), QStringLiteral("提示"), this);
    QTimer::singleShot(0, m_cash, [this] { m_cash->setFocus(); });
}

bool TfrmRetailpf::eventFilter(QObject *watched, QEvent *event)
{
    auto *widget = qobject_cast<QWidget *>(watched);
    // Only key presses in widgets inside this window are handled. Other windows' keys pass through
    // untouched.
    if (event->type() == QEvent::KeyPress && widget && widget->window() == window() && isAncestorOf(widget)) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        switch (key) {
        case Qt::Key_F5: m_cash->setFocus(); return true;
        case Qt::Key_F7: m_card->setFocus(); return true;
        case Qt::Key_F8: clearLines(); return true;
        case Qt::Key_F9: checkout(); return true;
        case Qt::Key_F10: addLine(); return true;
        case Qt::Key_F11: changeLine(); return true;
        case Qt::Key_F12: deleteLine(); return true;
        case Qt::Key_Up:
        case Qt::Key_Down:
            // Up and Down move the line grid's row from other controls, but only while the cash
            // page is shown and lines exist.
            if (!m_lines.isEmpty() && !m_lineGrid->hasFocus() && m_pages->currentIndex() == 0) {
                m_lineGrid->moveCurrentRow(key == Qt::Key_Up ? -1 : 1);
                return true;
            }
            break;
        default: break;
        }
    }
    // Enter in the line grid moves on as Tab does.
    if (watched == m_lineGrid && event->type() == QEvent::KeyPress
        && (static_cast<QKeyEvent *>(event)->key() == Qt::Key_Return || static_cast<QKeyEvent *>(event)->key() == Qt::Key_Enter)) {
        // A synthetic Tab is sent to the grid in place of Enter.
        QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
        QCoreApplication::sendEvent(m_lineGrid, &tab);
        return true;
    }
    if (watched == m_customer || watched == m_queryCustomer) {
        const bool open
            = event->type() == QEvent::MouseButtonDblClick
              || (event->type() == QEvent::KeyPress
                  && (static_cast<QKeyEvent *>(event)->key() == Qt::Key_Return || static_cast<QKeyEvent *>(event)->key() == Qt::Key_Enter));
        if (open) {
            // Double-click or Enter on a name box opens that box's picker.
            watched == m_customer ? pickCustomer() : pickQueryCustomer();
            return true;
        }
    }
    if (watched == m_cash) {
        // With voice playback on, the due is stored under MoneyPlay before the voice message is
        // sent, each time the cash box gains focus.
        if (event->type() == QEvent::FocusIn && readIniItem(kSystem, QStringLiteral("VoicePlay")).trimmed() == QLatin1String("True")) {
            writeSetting(QStringLiteral("MoneyPlay"), m_due->text().trimmed());
            sendVoiceMessage(VoiceMessage::AmountDue);
        }
        // The check runs only while the window is visible.
        if (event->type() == QEvent::FocusOut && isVisible())
            cashLeft();
        if (event->type() == QEvent::KeyPress
            && (static_cast<QKeyEvent *>(event)->key() == Qt::Key_Return || static_cast<QKeyEvent *>(event)->key() == Qt::Key_Enter)) {
            // Enter with invalid cash warns; with valid cash it starts checkout.
            if (!typedNumber(m_cash->text()))
                cashLeft();
            else
                checkout();
            return true;
        }
    }
    return TMDIChild::eventFilter(watched, event);
}

void TfrmRetailpf::closeEvent(QCloseEvent *event)
{
    // Closing with unsold lines needs confirmation. A cancel keeps the window open.
    if (!m_lines.isEmpty()
        && MessageService::box(QStringLiteral("销售列表中有数据,确实要退出？"), QStringLiteral("警告"), MessageButtons::OkCancel,
                               MessageIcon::Warning, this)
               != MsgOk) {
        event->ignore();
        return;
    }
    // The voice companion is closed before the window closes.
    closeVoiceCompanion();
    TMDIChild::closeEvent(event);
}

} // namespace qwn
