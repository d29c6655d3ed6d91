/*
 * Builds the sales-return window with three tabs: whole-pack returns picked from searched sales
 * lines, split-pack returns listed by sale day, and a query of posted return records with print
 * and export. Every read and post goes through m_returns, which opens one return bill in the
 * constructor and reuses it for each whole-pack return. The user, reason and supplier lists are
 * filled once; firstShown later sets every date from server time and restores the search type from
 * the ini file. m_filling is raised while the code itself sets controls, so the change handlers
 * that would start a search or query skip those changes. An event filter on every child handles
 * the keys and checks the return quantities when focus leaves them.
 */
#include "selling/TfrmQuitGoods.h"

#include "common/DataErrorText.h"
#include "common/IniFile.h"
#include "common/LookupLists.h"
#include "common/ResultValues.h"
#include "common/ServerTime.h"
#include "common/WorkstationSettings.h"
#include "common/login/LoginState.h"
#include "common/widgets/FormKit.h"
#include "common/widgets/GridExport.h"
#include "common/widgets/TfrmForm01.h"
#include "common/widgets/TfrmWaitForm.h"
#include "data/ClientDataSet.h"
#include "data/DataError.h"
#include "data/NumberText.h"
#include "data/SocketConnection.h"
#include "money/Money.h"
#include "platform/grid/DataGrid.h"
#include "platform/report/DataSetReportSource.h"
#include "platform/report/Report.h"
#include "platform/services/MessageService.h"
#include "selling/RetailTill.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTimeEdit>
#include <QToolButton>
#include <QVBoxLayout>

namespace qwn {

namespace {

// The order is significant: m_searchType indexes this list and is also cast to SaleSearch. Its
// five entries match the modulo 5 in nextSearchType.
const QStringList kSearchTypes = {QStringLiteral("拼音编码"), QStringLiteral("条形码"), QStringLiteral("药品编号"), QStringLiteral("通用名"),
                                  QStringLiteral("单据号")};
// kAll is the first entry of the cashier, operator and supplier lists. The supplier handler
// ignores it rather than searching on it.
const QString kAll = QStringLiteral("全部");

QLineEdit *field(const char *name, QWidget *parent, bool readOnly, const QString &text = QString())
{
    auto *box = named<QLineEdit>(name, parent, text);
    box->setReadOnly(readOnly);
    return box;
}

QDateTimeEdit *dateTimeBox(const char *name, QWidget *parent, const QString &format)
{
    auto *box = named<QDateTimeEdit>(name, parent);
    box->setCalendarPopup(true);
    box->setDisplayFormat(format);
    return box;
}

QDateEdit *dateBox(const char *name, QWidget *parent)
{
    auto *box = named<QDateEdit>(name, parent);
    box->setCalendarPopup(true);
    box->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    return box;
}

QComboBox *editableList(const char *name, QWidget *parent)
{
    auto *box = named<QComboBox>(name, parent);
    box->setEditable(true);
    return box;
}

// Label and control pairs in rows of a grid layout.
void addPair(QGridLayout *grid, int row, int column, const QString &label, QWidget *control, QWidget *parent)
{
    // column counts pairs, not grid columns: pair c uses grid columns 2c for the label and 2c+1
    // for the control.
    grid->addWidget(new QLabel(label, parent), row, column * 2);
    grid->addWidget(control, row, column * 2 + 1);
}

} // namespace

TfrmQuitGoods::TfrmQuitGoods(const WindowContext &context, QWidget *parent)
    : TMDIChild(parent), m_context(context), m_returns(*context.connection, context.login->FUserID, context.login->FUserName)
{
    setObjectName(QStringLiteral("frmQuitGoods"));
    setWindowTitle(QStringLiteral("销售退货处理"));
    m_sales = new ClientDataSet(this);
    m_parts = new ClientDataSet(this);
    m_records = new ClientDataSet(this);
    PageControl1 = named<QTabWidget>("PageControl1", this);
    buildWholePage(addPage(PageControl1, "TabSheet1", QStringLiteral("销售药品退货")));
    buildSplitPage(addPage(PageControl1, "TabSheet2", QStringLiteral("拆零药品退货")));
    buildQueryPage(addPage(PageControl1, "TabSheet3", QStringLiteral("销售退货查询")));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->addWidget(PageControl1);

    // The window's one return bill for every whole-pack return it posts.
    reportDataError(this, [this] { m_returns.startReturnBill(); });
    // fillLists has to come after the pages are built, because it fills combo boxes created there.
    fillLists();
    // The filter goes on every child existing at this point; widgets made later are not filtered.
    for (QWidget *child : findChildren<QWidget *>())
        child->installEventFilter(this);
    // The split tab (index 1) loads once, on its first showing. After that it reloads only on
    // refresh, a sale-date change, typed pinyin or a drug number.
    connect(PageControl1, &QTabWidget::currentChanged, this, [this](int index) {
        if (index == 1 && !m_splitLoaded)
            runSplit();
    });
}

// Long but flat: the page's controls are made and laid out in the order they stand on it.
void TfrmQuitGoods::buildWholePage(QWidget *page)
{
    auto *search = new QGridLayout;
    SearchType = named<QLabel>("SearchType", page, kSearchTypes.first());
    EdtPY_Code = named<QLineEdit>("EdtPY_Code", page);
    DtpSaleTime = dateTimeBox("DtpSaleTime", page, QStringLiteral("yyyy-MM-dd"));
    DtpSaleTime2 = dateBox("DtpSaleTime2", page);
    auto *today = namedButton(QStringLiteral("←显示当日"), "BtnToday", page);
    ReturnOp = named<QComboBox>("ReturnOp", page);
    search->addWidget(SearchType, 0, 0);
    search->addWidget(new QLabel(QStringLiteral("(F3切换)"), page), 0, 1);
    search->addWidget(EdtPY_Code, 0, 2);
    search->addWidget(new QLabel(QStringLiteral("销售日期从"), page), 0, 3);
    search->addWidget(DtpSaleTime, 0, 4);
    search->addWidget(new QLabel(QStringLiteral("至"), page), 0, 5);
    search->addWidget(DtpSaleTime2, 0, 6);
    search->addWidget(today, 0, 7);
    search->addWidget(new QLabel(QStringLiteral("退现金"), page), 0, 8);
    search->addWidget(ReturnOp, 0, 9);
    search->setColumnStretch(2, 1);
    // 显示当日 lists the sales of DtpSaleTime's day only, ignoring the search box and the end date.
    connect(today, &QPushButton::clicked, this, [this] { runSales(SalesReturn::dayStatement(DtpSaleTime->date())); });

    DBGrid2 = named<DataGrid>("DBGrid2", page);
    DBGrid2->setDataSet(m_sales);
    DBGrid2->setMultiSelect(false);
    DBGrid2->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGrid2->setColumns({GridColumn(QStringLiteral("AutoIndex"), QStringLiteral("流水号"), 60),
                         GridColumn(QStringLiteral("Sale_id"), QStringLiteral("单据号"), 175),
                         GridColumn(QStringLiteral("st"), QStringLiteral("销售时间"), 150),
                         GridColumn(QStringLiteral("CustomerName"), QStringLiteral("客户名称"), 90),
                         GridColumn(QStringLiteral("DrugNo"), QStringLiteral("编号"), 80),
                         GridColumn(QStringLiteral("DrugName"), QStringLiteral("通用名"), 150),
                         GridColumn(QStringLiteral("DrugSpec"), QStringLiteral("规格"), 90),
                         GridColumn(QStringLiteral("Manufacturer"), QStringLiteral("生产厂家"), 150),
                         GridColumn(QStringLiteral("SaleAmount"), QStringLiteral("销售数量"), 60),
                         GridColumn(QStringLiteral("DrugUnit"), QStringLiteral("单位"), 40),
                         GridColumn(QStringLiteral("OutPrice"), QStringLiteral("零售价"), 60),
                         GridColumn(QStringLiteral("Discount"), QStringLiteral("拆扣率"), 50),
                         GridColumn(QStringLiteral("TotalMoney"), QStringLiteral("金额"), 70),
                         GridColumn(QStringLiteral("UserName"), QStringLiteral("收银员"), 70),
                         GridColumn(QStringLiteral("CabinetName"), QStringLiteral("仓库"), 60),
                         GridColumn(QStringLiteral("DrugType"), QStringLiteral("类型"), 60),
                         GridColumn(QStringLiteral("DrugKind"), QStringLiteral("种类"), 60),
                         GridColumn(QStringLiteral("MedicamentType"), QStringLiteral("剂型"), 60),
                         GridColumn(QStringLiteral("ProducingArea"), QStringLiteral("产地"), 80),
                         GridColumn(QStringLiteral("Name"), QStringLiteral("供应商"), 120)});
    // Sales of the insurance program cannot be returned here; they stand out in red.
    DBGrid2->setRowColor([this](int row) {
        // A row is red when the result has a SaleOnce field and its trimmed text is anything other
        // than "8". Without that field no row is coloured.
        const int column = m_sales->fieldIndex(QStringLiteral("SaleOnce"));
        return column >= 0 && m_sales->text(row, column).trimmed() != QLatin1String("8") ? QColor(Qt::red) : QColor();
    });
    // Moving the current row fills the return group from the new line, except while runSales
    // itself is loading rows.
    connect(DBGrid2->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this] {
        if (!m_filling)
            takeSaleLine();
    });
    auto *status = new QLabel(QStringLiteral("说明：红色字体显示的为医保销售药品记录，在此不能退贷处理，只能到医保销售退货中插入医保卡来退货！"), page);
    status->setStyleSheet(QStringLiteral("color: red;"));

    auto *group = named<QGroupBox>("GroupBoxReturn", page, QStringLiteral("退货信息"));
    auto *grid = new QGridLayout(group);
    EdtDrugName = field("EdtDrugName", group, true);
    EdtDrugSpec = field("EdtDrugSpec", group, true);
    EdtSaleAmount = field("EdtSaleAmount", group, true, QStringLiteral("0"));
    EdtOutPrice = field("EdtOutPrice", group, true, QStringLiteral("0"));
    EdtReturnMoney = field("EdtReturnMoney", group, true, QStringLiteral("0"));
    EdtCabinetName = field("EdtCabinetName", group, true);
    edtopUserName = field("edtopUserName", group, true);
    // The return quantity is the only editable box in the group; the others are filled from the
    // line taken.
    EdtReturnNum = field("EdtReturnNum", group, false, QStringLiteral("0"));
    rtCase = editableList("rtCase", group);
    CmbSupplyer = named<QComboBox>("CmbSupplyer", group);
    addPair(grid, 0, 0, QStringLiteral("通用名"), EdtDrugName, group);
    addPair(grid, 0, 1, QStringLiteral("规格"), EdtDrugSpec, group);
    addPair(grid, 0, 2, QStringLiteral("数 量"), EdtSaleAmount, group);
    addPair(grid, 0, 3, QStringLiteral("单 价"), EdtOutPrice, group);
    addPair(grid, 1, 0, QStringLiteral("退货数量"), EdtReturnNum, group);
    addPair(grid, 1, 1, QStringLiteral("退还金额"), EdtReturnMoney, group);
    addPair(grid, 1, 2, QStringLiteral("退回仓库"), EdtCabinetName, group);
    addPair(grid, 1, 3, QStringLiteral("原收银员"), edtopUserName, group);
    addPair(grid, 2, 0, QStringLiteral("退货原因"), rtCase, group);
    // The label is kept as a member so that fillLists can hide it together with the supplier list.
    m_supplierLabel = new QLabel(QStringLiteral("供应商"), group);
    grid->addWidget(m_supplierLabel, 2, 2);
    grid->addWidget(CmbSupplyer, 2, 3);
    auto *returnButton = namedButton(QStringLiteral("销售退货"), "Button5", group);
    auto *quit = namedButton(QStringLiteral("退   出"), "Button6", group);
    grid->addLayout(buttonRow({returnButton, quit}), 2, 4, 1, 4);
    connect(returnButton, &QPushButton::clicked, this, &TfrmQuitGoods::Button5Click);
    connect(quit, &QPushButton::clicked, this, &QWidget::close);
    // textEdited fires only on typing, not on the setText calls in takeSaleLine, so the check sees
    // only what the user entered.
    connect(EdtReturnNum, &QLineEdit::textEdited, this, &TfrmQuitGoods::returnQuantityChanged);
    // Picking a supplier lists that supplier's sales for DtpSaleTime's day. 全部, empty text and the
    // changes fillLists makes under m_filling start no search.
    connect(CmbSupplyer, &QComboBox::currentTextChanged, this, [this](const QString &text) {
        if (!m_filling && !text.trimmed().isEmpty() && text != kAll)
            runSales(SalesReturn::supplierSql(DtpSaleTime->date(), text));
    });

    auto *layout = new QVBoxLayout(page);
    layout->addLayout(search);
    layout->addWidget(DBGrid2, 1);
    layout->addWidget(status);
    layout->addWidget(group);
}

void TfrmQuitGoods::buildSplitPage(QWidget *page)
{
    auto *group = named<QGroupBox>("GroupBoxSplit", page, QStringLiteral("退货信息"));
    auto *grid = new QGridLayout(group);
    EdtPPY_Code = field("EdtPPY_Code", group, false);
    edtPDrugNo = field("edtPDrugNo", group, false);
    DtpPSaleTime = dateTimeBox("DtpPSaleTime", group, QStringLiteral("yyyy-MM-dd"));
    // The return time carries seconds, while the sale date shows only the day.
    DtpPReturnTime = dateTimeBox("DtpPReturnTime", group, QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    EdtPartName = field("EdtPartName", group, true);
    EdtPartSpec = field("EdtPartSpec", group, true);
    EdtPartAmount = field("EdtPartAmount", group, true, QStringLiteral("0"));
    EdtPOutPrice = field("EdtPOutPrice", group, true, QStringLiteral("0"));
    EdtPReturnMoney = field("EdtPReturnMoney", group, true, QStringLiteral("0"));
    EdtPReturnNum = field("EdtPReturnNum", group, false, QStringLiteral("0"));
    rtCasep = field("rtCasep", group, false);
    addPair(grid, 0, 0, QStringLiteral("拼音代码"), EdtPPY_Code, group);
    addPair(grid, 0, 1, QStringLiteral("编    号"), edtPDrugNo, group);
    addPair(grid, 0, 2, QStringLiteral("销售日期"), DtpPSaleTime, group);
    addPair(grid, 0, 3, QStringLiteral("退货日期"), DtpPReturnTime, group);
    addPair(grid, 1, 0, QStringLiteral("通用名"), EdtPartName, group);
    addPair(grid, 1, 1, QStringLiteral("规格"), EdtPartSpec, group);
    addPair(grid, 1, 2, QStringLiteral("数    量"), EdtPartAmount, group);
    addPair(grid, 1, 3, QStringLiteral("单价"), EdtPOutPrice, group);
    addPair(grid, 2, 0, QStringLiteral("退货数量"), EdtPReturnNum, group);
    addPair(grid, 2, 1, QStringLiteral("退还金额"), EdtPReturnMoney, group);
    addPair(grid, 2, 2, QStringLiteral("退货原因"), rtCasep, group);
    auto *returnButton = namedButton(QStringLiteral("退  货"), "Button7", group);
    auto *refresh = namedButton(QStringLiteral("刷 新"), "Button8", group);
    grid->addLayout(buttonRow({returnButton, refresh}), 2, 6, 1, 2);
    connect(returnButton, &QPushButton::clicked, this, &TfrmQuitGoods::Button7Click);
    connect(refresh, &QPushButton::clicked, this, [this] { runSplit(); });
    // A sale-date change reloads the split list unless the code itself set the date (firstShown,
    // takeSplitLine, Button7Click).
    connect(DtpPSaleTime, &QDateTimeEdit::dateChanged, this, [this] {
        if (!m_filling)
            runSplit();
    });
    // A typed non-number is rejected at once: the box goes back to "0" and keeps focus.
    connect(EdtPReturnNum, &QLineEdit::textEdited, this, [this](const QString &text) {
        if (typedNumber(text))
            return;
        MessageService::notice(QStringLiteral("不是一个有效的数字！"), this);
        EdtPReturnNum->setText(QStringLiteral("0"));
        EdtPReturnNum->setFocus();
    });

    DBGrid4 = named<DataGrid>("DBGrid4", page);
    DBGrid4->setDataSet(m_parts);
    DBGrid4->setMultiSelect(false);
    DBGrid4->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGrid4->setColumns({GridColumn(QStringLiteral("SaleTime"), QStringLiteral("销售时间"), 150),
                         GridColumn(QStringLiteral("DrugNo"), QStringLiteral("编号"), 80),
                         GridColumn(QStringLiteral("PartName"), QStringLiteral("通用名"), 150),
                         GridColumn(QStringLiteral("PartSpec"), QStringLiteral("规格"), 90),
                         GridColumn(QStringLiteral("DrugType"), QStringLiteral("类型"), 60),
                         GridColumn(QStringLiteral("DrugKind"), QStringLiteral("种类"), 60),
                         GridColumn(QStringLiteral("MedicamentType"), QStringLiteral("剂型"), 60),
                         GridColumn(QStringLiteral("PartUnit"), QStringLiteral("单位"), 40),
                         GridColumn(QStringLiteral("SaleAmount"), QStringLiteral("销售数量"), 60),
                         GridColumn(QStringLiteral("OutPrice"), QStringLiteral("零售价"), 60),
                         GridColumn(QStringLiteral("Discount"), QStringLiteral("拆扣率"), 50),
                         GridColumn(QStringLiteral("Money"), QStringLiteral("金额"), 70),
                         GridColumn(QStringLiteral("Manufacturer"), QStringLiteral("生产厂家"), 150),
                         GridColumn(QStringLiteral("Oper_ID"), QStringLiteral("操作员代码"), 70)});
    // Mouse releases in the split grid go to its viewport, so the filter sits there; eventFilter
    // takes the clicked line from it.
    DBGrid4->viewport()->installEventFilter(this);

    auto *layout = new QVBoxLayout(page);
    layout->addWidget(group);
    layout->addWidget(DBGrid4, 1);
}

// Long but flat: the page's controls are made and laid out in the order they stand on it.
void TfrmQuitGoods::buildQueryPage(QWidget *page)
{
    auto *filters = new QGridLayout;
    d1 = dateBox("d1", page);
    t1 = named<QTimeEdit>("t1", page);
    d2 = dateBox("d2", page);
    t2 = named<QTimeEdit>("t2", page);
    for (QTimeEdit *time : {t1, t2})
        time->setDisplayFormat(QStringLiteral("HH:mm:ss"));
    CheckBoxSaleTime = named<QCheckBox>("CheckBox1", page, QStringLiteral("销售时间"));
    d11 = dateBox("d11", page);
    d22 = dateBox("d22", page);
    // The sale-date range stays off until its checkbox is ticked.
    d11->setEnabled(false);
    d22->setEnabled(false);
    connect(CheckBoxSaleTime, &QCheckBox::toggled, this, [this](bool on) {
        d11->setEnabled(on);
        d22->setEnabled(on);
    });
    edtsyy = named<QComboBox>("edtsyy", page);
    edtXop = named<QComboBox>("edtXop", page);
    sRTCase = editableList("sRTCase", page);
    CbxCustomer2 = named<QLineEdit>("CbxCustomer2", page);
    // The customer box opens its pick list by its "..." button, a double click or Enter.
    auto *pick = named<QToolButton>("CbxCustomer2Button", page);
    pick->setText(QStringLiteral("..."));
    connect(pick, &QToolButton::clicked, this, &TfrmQuitGoods::pickCustomer);
    rtDrugName = named<QLineEdit>("rtDrugName", page);
    edtReMark = named<QLineEdit>("edtReMark", page);
    filters->addWidget(new QLabel(QStringLiteral("退货日期 从"), page), 0, 0);
    filters->addWidget(d1, 0, 1);
    filters->addWidget(t1, 0, 2);
    filters->addWidget(new QLabel(QStringLiteral("至"), page), 0, 3);
    filters->addWidget(d2, 0, 4);
    filters->addWidget(t2, 0, 5);
    filters->addWidget(CheckBoxSaleTime, 0, 6);
    filters->addWidget(d11, 0, 7);
    filters->addWidget(new QLabel(QStringLiteral("至"), page), 0, 8);
    filters->addWidget(d22, 0, 9);
    filters->addWidget(new QLabel(QStringLiteral("原收银员"), page), 1, 0);
    filters->addWidget(edtsyy, 1, 1, 1, 2);
    filters->addWidget(new QLabel(QStringLiteral("现操作员"), page), 1, 3);
    filters->addWidget(edtXop, 1, 4, 1, 2);
    filters->addWidget(new QLabel(QStringLiteral("原 因"), page), 1, 6);
    filters->addWidget(sRTCase, 1, 7, 1, 3);
    filters->addWidget(new QLabel(QStringLiteral("客户名称"), page), 2, 0);
    filters->addLayout(buttonRow({CbxCustomer2, pick}, RowAlign::Spread), 2, 1, 1, 2);
    filters->addWidget(new QLabel(QStringLiteral("通用名"), page), 2, 3);
    filters->addWidget(rtDrugName, 2, 4, 1, 2);
    filters->addWidget(new QLabel(QStringLiteral("打印摘要"), page), 2, 6);
    filters->addWidget(edtReMark, 2, 7, 1, 3);

    auto *queryButton = namedButton(QStringLiteral("查 询"), "BtnQuery", page);
    auto *printButton = namedButton(QStringLiteral("打 印"), "BtnPrint", page);
    BtnExport = namedButton(QStringLiteral("导  出"), "BtnExport", page);
    // Export starts disabled and is enabled only after a successful query. print tests the same
    // flag.
    BtnExport->setEnabled(false);
    auto *acceptance = named<QGroupBox>("GroupBoxAcceptance", page, QStringLiteral("退货药品质量验收记录"));
    auto *acceptanceButton = namedButton(QStringLiteral("打印验收记录"), "BtnPrintAcceptance", acceptance);
    auto *acceptanceLayout = new QHBoxLayout(acceptance);
    acceptanceLayout->addWidget(acceptanceButton);
    connect(queryButton, &QPushButton::clicked, this, &TfrmQuitGoods::query);
    connect(printButton, &QPushButton::clicked, this, [this] { print(QStringLiteral("药品退货记录.frf")); });
    connect(acceptanceButton, &QPushButton::clicked, this, [this] { print(QStringLiteral("退货药品质量验收记录.frf")); });
    connect(BtnExport, &QPushButton::clicked, this, &TfrmQuitGoods::exportRecords);
    // Changing any of the four dates reruns the query, except while firstShown sets them under
    // m_filling.
    for (QDateEdit *date : {d1, d2, d11, d22})
        connect(date, &QDateEdit::dateChanged, this, [this] {
            if (!m_filling)
                query();
        });
    // The acceptance group box sits in the button row next to the plain buttons.
    auto *buttons = buttonRow({queryButton, printButton, BtnExport, acceptance});

    DBGrid1 = named<DataGrid>("DBGrid1", page);
    DBGrid1->setDataSet(m_records);
    DBGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGrid1->setSaveItem(DataGrid::SaveItem::SaveSelectionAs);
    DBGrid1->setExportFileName(QStringLiteral("Drugfile1"));
    DBGrid1->setColumns(
        {GridColumn(QStringLiteral("RTDate"), QStringLiteral("退货时间"), 150).withFooter(GridFooter::fixed(QStringLiteral("合计"))),
         GridColumn(QStringLiteral("SaleDate"), QStringLiteral("销售时间"), 150),
         GridColumn(QStringLiteral("CustomerName"), QStringLiteral("客户名称"), 90),
         GridColumn(QStringLiteral("DrugName"), QStringLiteral("通用名"), 150),
         GridColumn(QStringLiteral("ProducingArea"), QStringLiteral("产地"), 100),
         GridColumn(QStringLiteral("DrugSpec"), QStringLiteral("规格"), 90),
         GridColumn(QStringLiteral("PasselNo"), QStringLiteral("批号"), 80),
         GridColumn(QStringLiteral("RtAmount"), QStringLiteral("退货数量"), 60).withFooter(GridFooter::sum()),
         GridColumn(QStringLiteral("OutPrice"), QStringLiteral("单价"), 60),
         GridColumn(QStringLiteral("RtMoney"), QStringLiteral("金额"), 70).withFooter(GridFooter::sum()),
         GridColumn(QStringLiteral("UserName"), QStringLiteral("操作"), 70),
         GridColumn(QStringLiteral("OPUserName"), QStringLiteral("原收银员"), 70),
         GridColumn(QStringLiteral("RTCase"), QStringLiteral("退货原因"), 100),
         GridColumn(QStringLiteral("PassNo"), QStringLiteral("批准文号"), 100),
         GridColumn(QStringLiteral("ValidTime"), QStringLiteral("有效期"), 90)});

    auto *layout = new QVBoxLayout(page);
    layout->addLayout(filters);
    layout->addLayout(buttons);
    layout->addWidget(DBGrid1, 1);
}

void TfrmQuitGoods::fillLists()
{
    // m_filling keeps the supplier combo's text-change handler from running searches while the
    // list is cleared and refilled.
    m_filling = true;
    reportDataError(this, [this] {
        SocketConnection &c = *m_context.connection;
        // 全部 goes in first, so index 0 selected below means no cashier or operator filter.
        edtsyy->addItem(kAll);
        edtXop->addItem(kAll);
        for (const LookupEntry &user : LookupLists(c).users()) {
            const QString name = user.name.trimmed();
            edtsyy->addItem(name);
            edtXop->addItem(name);
            // ReturnOp lists user keys, not names, so the login's user id can be found in it.
            ReturnOp->addItem(user.key.trimmed());
        }
        const int own = ReturnOp->findText(m_context.login->FUserID.trimmed());
        // The login's own key is preferred; otherwise the last user is used. With no users,
        // count()-1 is -1 and nothing is selected, so Button5Click asks for an operator.
        ReturnOp->setCurrentIndex(own >= 0 ? own : ReturnOp->count() - 1);
        for (const QString &name : LookupLists::trimmedNames(LookupLists(c).reasons())) {
            rtCase->addItem(name);
            sRTCase->addItem(name);
        }
        // No reason is preselected, so an untouched reason stays empty.
        rtCase->setCurrentIndex(-1);
        sRTCase->setCurrentIndex(-1);
        const QStringList suppliers = LookupLists::trimmedNames(LookupLists(c).suppliers());
        // The supplier list is replaced only when the lookup returned names.
        if (!suppliers.isEmpty()) {
            CmbSupplyer->clear();
            CmbSupplyer->addItem(kAll);
            CmbSupplyer->addItems(suppliers);
        }
    });
    // Both filters start on 全部, set outside the read so this holds even when it failed.
    edtsyy->setCurrentIndex(0);
    edtXop->setCurrentIndex(0);
    const bool admin = m_context.login->FIsAdmin;
    // The supplier filter and the supplier column are shown only to administrators.
    CmbSupplyer->setVisible(admin);
    m_supplierLabel->setVisible(admin);
    DBGrid2->setColumnVisible(DBGrid2->columnOfField(QStringLiteral("Name")), admin);
    m_filling = false;
}

void TfrmQuitGoods::firstShown()
{
    bool ok = false;
    // The last search type comes from the ini file; unparsable text gives 0. An out-of-range
    // number is kept, but showSearchType leaves the label unchanged.
    const int stored = readIniItem(QStringLiteral("searchF3"), QStringLiteral("QuitGoods")).trimmed().toInt(&ok);
    m_searchType = ok ? stored : 0;
    showSearchType();
    // m_filling stops the date-change handlers from reloading the split list and running the
    // record query while every date is set.
    m_filling = true;
    reportDataError(this, [this] {
        const QDateTime now = serverNow(*m_context.connection);
        // All eight date boxes take the same server time.
        for (QDateTimeEdit *box : {static_cast<QDateTimeEdit *>(DtpSaleTime), static_cast<QDateTimeEdit *>(DtpSaleTime2),
                                   DtpPSaleTime, DtpPReturnTime, static_cast<QDateTimeEdit *>(d1), static_cast<QDateTimeEdit *>(d2),
                                   static_cast<QDateTimeEdit *>(d11), static_cast<QDateTimeEdit *>(d22)})
            box->setDateTime(now);
    });
    // The return-time range defaults to the whole day, 00:00:00 to 23:59:59.
    t1->setTime(QTime(0, 0, 0));
    t2->setTime(QTime(23, 59, 59));
    m_filling = false;
    clearWholeGroup();
    EdtPY_Code->clear();
    clearSplitGroup();
}

// ---- whole packs ------------------------------------------------------------------------------

void TfrmQuitGoods::showSearchType()
{
    // An index outside the five types leaves the label as it was.
    if (m_searchType >= 0 && m_searchType < kSearchTypes.size())
        SearchType->setText(kSearchTypes.at(m_searchType));
}

void TfrmQuitGoods::nextSearchType()
{
    // The type is bounded to 0..4 and then steps one on, wrapping: 4 becomes 0 and 2 becomes 3. It
    // is saved so the window opens on it next time.
    m_searchType = (qBound(0, m_searchType, 4) + 1) % 5;
    showSearchType();
    writeIniItem(QStringLiteral("searchF3"), QStringLiteral("QuitGoods"), QString::number(m_searchType));
    EdtPY_Code->setFocus();
    EdtPY_Code->selectAll();
}

void TfrmQuitGoods::search(bool enter)
{
    const QString text = EdtPY_Code->text().trimmed();
    // Empty text never searches. Pinyin searches on every key release; the other types search only
    // on Enter.
    if (text.isEmpty() || (m_searchType != int(SaleSearch::PinYin) && !enter))
        return;
    const WorkstationSettings settings = m_context.settings ? *m_context.settings : WorkstationSettings::load(IniFile(iniFileName()));
    // The search covers the days from DtpSaleTime to DtpSaleTime2 and uses the workstation's
    // like-prefix setting.
    runSales(SalesReturn::searchStatement(SaleSearch(qBound(0, m_searchType, 4)), text, DtpSaleTime->date(), DtpSaleTime2->date(),
                                          settings.gLikePrefix));
}

void TfrmQuitGoods::runSales(const Sql &sql)
{
    // The statement is remembered so that Button5Click can rerun it after a return.
    m_lastSalesSql = sql;
    reportDataError(this, [&] {
        WaitWindowScope wait(QStringLiteral("正在加载数据......"));
        const ResultSet rows = m_returns.run(sql);
        // The flag hides the row change caused by loading, so takeSaleLine runs only once, below,
        // after the data is in place.
        m_filling = true;
        m_sales->setData(rows);
        DBGrid2->setCurrentRow(rows.rowCount() > 0 ? 0 : -1);
        m_filling = false;
    });
    // This is reset again because an error thrown inside the block skips the reset there.
    m_filling = false;
    takeSaleLine();
}

std::optional<SoldLine> TfrmQuitGoods::currentSale() const
{
    if (m_sales->isEmpty())
        return std::nullopt;
    const ResultSet rows = m_sales->data();
    // The current row is clamped into the data; with no current row (-1) the first line is used.
    return SoldLine::fromResult(rows, qBound(0, DBGrid2->currentRow(), rows.rowCount() - 1));
}

void TfrmQuitGoods::takeSaleLine()
{
    const std::optional<SoldLine> line = currentSale();
    if (!line)
        return;
    const ResultSet rows = m_sales->data();
    const int row = qBound(0, DBGrid2->currentRow(), rows.rowCount() - 1);
    EdtDrugName->setText(line->drugName);
    EdtDrugSpec->setText(line->drugSpec);
    // A following search starts on the day of the line taken.
    m_filling = true;
    DtpSaleTime->setDateTime(line->saleTime);
    m_filling = false;
    EdtSaleAmount->setText(plainNumberText(line->saleAmount));
    // The return quantity starts at the whole amount sold on the line.
    EdtReturnNum->setText(plainNumberText(line->saleAmount));
    EdtOutPrice->setText(plainNumberText(line->outPrice));
    // The return money starts as the line's TotalMoney with two decimals rather than being
    // recomputed.
    EdtReturnMoney->setText(plainNumberText(resultNumber(rows, row, "TotalMoney"), 2));
    EdtCabinetName->setText(rows.value(row, QStringLiteral("CabinetName")).toString().trimmed());
    edtopUserName->setText(line->cashierName);
}

void TfrmQuitGoods::clearWholeGroup()
{
    for (QLineEdit *box : {EdtDrugName, EdtDrugSpec, EdtCabinetName, edtopUserName})
        box->clear();
    for (QLineEdit *box : {EdtSaleAmount, EdtOutPrice, EdtReturnNum, EdtReturnMoney})
        box->setText(QStringLiteral("0"));
}

void TfrmQuitGoods::returnQuantityChanged()
{
    if (typedNumber(EdtReturnNum->text()))
        return;
    // Only non-numbers are refused here; the upper limit is checked when the box loses focus.
    MessageService::notice(QStringLiteral("输入的不是一个有效的数量,请得输！"), this);
    EdtReturnNum->setText(QStringLiteral("0"));
    EdtReturnNum->setFocus();
}

// Runs when the quantity box loses focus. It validates the quantity and recomputes the refund from
// the line's discount, the quantity and the price box. With no line taken there is nothing to
// check, so it returns true.
bool TfrmQuitGoods::returnQuantityLeft()
{
    const std::optional<SoldLine> line = currentSale();
    if (!line)
        return true;
    const std::optional<double> quantity = typedNumber(EdtReturnNum->text());
    if (!quantity) {
        MessageService::notice(QStringLiteral("输入的不是一个有效的数量,请重输!"), this);
        EdtReturnNum->setFocus();
        return false;
    }
    // Selling 3 and typing 5 shows the notice and puts 3 back in the box, leaving the money as it
    // was.
    if (*quantity > line->saleAmount) {
        MessageService::notice(QStringLiteral("退货数不能大于销售数！"), this);
        EdtReturnNum->setText(plainNumberText(line->saleAmount));
        return false;
    }
    EdtReturnMoney->setText(money::text(SalesReturn::refund(line->discount, *quantity, EdtOutPrice->text().toDouble())));
    return true;
}

void TfrmQuitGoods::Button5Click()
{
    const std::optional<SoldLine> line = currentSale();
    // The input is built before any check; with no line it carries an empty SoldLine.
    WholeReturnInput input{line.value_or(SoldLine()), EdtReturnNum->text().trimmed(), ReturnOp->currentText(), rtCase->currentText()};
    // The cash operator is checked before anything else, even when no line is taken.
    if (input.returnOp.trimmed().isEmpty()) {
        MessageService::notice(QStringLiteral("请选择退现金操作员！"), this);
        return;
    }
    // Without a taken line the button does nothing and shows no message.
    if (EdtDrugName->text().isEmpty() || !line)
        return;
    // A non-empty text from refuseWhole is the reason for refusing, and it is shown as is.
    if (const QString refusal = SalesReturn::refuseWhole(input); !refusal.isEmpty()) {
        MessageService::notice(refusal, this);
        return;
    }
    // The quantity is checked again here: it may not have left its box since it was typed.
    double quantity = 0;
    try {
        quantity = SalesReturn::returnQuantity(input.quantity, line->saleAmount, true);
    } catch (const DataError &e) {
        MessageService::notice(dataErrorText(e), this);
        EdtReturnNum->setFocus();
        return;
    }
    // The refund shown in the confirmation uses the line's own price, not the text in the price
    // box.
    const QString refund = money::text(SalesReturn::refund(line->discount, quantity, line->outPrice));
    EdtReturnMoney->setText(refund);
    const bool confirmed = MessageService::box(QStringLiteral("确定退掉[ '") + line->drugName + QStringLiteral("'") + QStringLiteral(" ]货吗？")
                                                   + QStringLiteral("\r退货数量：") + input.quantity + QStringLiteral("\r退还金额：") + refund,
                                               QStringLiteral("信息"), MessageButtons::OkCancel, MessageIcon::Warning, this)
        == MsgOk;
    if (confirmed) {
        // A partial return needs a second confirmation. Declining it leaves the group filled and
        // the list as it was.
        if (!SalesReturn::isWholeReturn(quantity, line->saleAmount)
            && MessageService::box(QStringLiteral("此批药品只退部分，以后部分就不能再退了，确定吗？"), QStringLiteral("信息"), MessageButtons::OkCancel,
                                   MessageIcon::Warning, this)
                != MsgOk)
            return;
        try {
            // A failed post is reported, and the group is still cleared and the list reloaded
            // below.
            m_returns.returnWhole(input);
        } catch (const DataError &e) {
            MessageService::error(dataErrorText(e), QStringLiteral("错误"), this);
        }
    }
    // Clearing and reloading happen whether or not the return was confirmed.
    clearWholeGroup();
    if (!m_lastSalesSql.isEmpty()) {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        runSales(m_lastSalesSql);
        QApplication::restoreOverrideCursor();
    }
}

// ---- split packs ------------------------------------------------------------------------------

void TfrmQuitGoods::runSplit(const QString &drugNo)
{
    // The flag is set before the read, so a failed first load is not retried by switching tabs.
    m_splitLoaded = true;
    reportDataError(this, [&] {
        WaitWindowScope wait(QStringLiteral("正在加载数据......"));
        // The list is filtered by the sale day and the typed pinyin; a drug number is passed only
        // from the Enter key in edtPDrugNo.
        m_parts->setData(m_returns.run(SalesReturn::splitListSql(DtpPSaleTime->date(), EdtPPY_Code->text(), drugNo)));
    });
}

void TfrmQuitGoods::takeSplitLine()
{
    if (m_parts->isEmpty())
        return;
    const ResultSet rows = m_parts->data();
    const int row = qBound(0, DBGrid4->currentRow(), rows.rowCount() - 1);
    const SoldPart line = SoldPart::fromResult(rows, row);
    // m_filling keeps the sale-date change below from reloading the list while a line is being
    // taken.
    m_filling = true;
    EdtPPY_Code->setText(rows.value(row, QStringLiteral("PY_Code")).toString().trimmed());
    EdtPartName->setText(line.partName);
    EdtPartSpec->setText(line.partSpec);
    DtpPSaleTime->setDateTime(line.saleTime);
    // The return time is refreshed from the server each time a line is taken.
    reportDataError(this, [this] { DtpPReturnTime->setDateTime(serverNow(*m_context.connection)); });
    EdtPartAmount->setText(plainNumberText(line.saleAmount));
    EdtPReturnNum->setText(plainNumberText(line.saleAmount));
    EdtPOutPrice->setText(plainNumberText(line.outPrice));
    // The return money starts as the line's Money with two decimals.
    EdtPReturnMoney->setText(plainNumberText(resultNumber(rows, row, "Money"), 2));
    edtPDrugNo->setText(rows.value(row, QStringLiteral("DrugNo")).toString().trimmed());
    m_filling = false;
}

void TfrmQuitGoods::clearSplitGroup()
{
    for (QLineEdit *box : {EdtPPY_Code, EdtPartName, EdtPartSpec})
        box->clear();
    for (QLineEdit *box : {EdtPartAmount, EdtPOutPrice, EdtPReturnNum, EdtPReturnMoney})
        box->setText(QStringLiteral("0"));
    reportDataError(this, [this] { DtpPReturnTime->setDateTime(serverNow(*m_context.connection)); });
}

// Unlike the whole-pack check, this check sets no upper limit on the quantity. It is validated
// even when the list is empty.
bool TfrmQuitGoods::splitQuantityLeft()
{
    const std::optional<double> quantity = typedNumber(EdtPReturnNum->text());
    if (!quantity) {
        MessageService::notice(QStringLiteral("输入的不是一个有效数量，请重输！"), this);
        EdtPReturnNum->setFocus();
        return false;
    }
    if (m_parts->isEmpty())
        return true;
    const ResultSet rows = m_parts->data();
    const SoldPart line = SoldPart::fromResult(rows, qBound(0, DBGrid4->currentRow(), rows.rowCount() - 1));
    EdtPReturnMoney->setText(money::text(SalesReturn::refund(line.discount, *quantity, EdtPOutPrice->text().toDouble())));
    return true;
}

void TfrmQuitGoods::Button7Click()
{
    // When split sales are recorded as ordinary sales, split returns have to be made on the
    // whole-pack tab instead.
    if (m_context.login->FRecordSplitSales) {
        MessageService::notice(QStringLiteral("请到《销售药品退货》中退货操作！"), this);
        return;
    }
    if (m_parts->isEmpty() || EdtPartName->text().isEmpty())
        return;
    const ResultSet rows = m_parts->data();
    const SoldPart line = SoldPart::fromResult(rows, qBound(0, DBGrid4->currentRow(), rows.rowCount() - 1));
    if (MessageService::box(QStringLiteral("确定对[") + EdtPartName->text() + QStringLiteral("]退货吗？"), QStringLiteral("信息"),
                            MessageButtons::OkCancel, MessageIcon::Warning, this)
        == MsgOk) {
        try {
            // The return carries the line, the typed quantity, the return time box and the
            // free-text reason.
            m_returns.returnSplit({line, EdtPReturnNum->text().trimmed(), DtpPReturnTime->dateTime(), rtCasep->text()});
        } catch (const DataError &e) {
            MessageService::error(dataErrorText(e), QStringLiteral("错误"), this);
        }
    }
    // The sale day is saved and set back under m_filling, so the reload below lists the same day
    // without a second load from the date handler.
    m_filling = true;
    const QDate day = DtpPSaleTime->date();
    clearSplitGroup();
    DtpPSaleTime->setDate(day);
    m_filling = false;
    runSplit();
}

// ---- return records ---------------------------------------------------------------------------

void TfrmQuitGoods::query()
{
    ReturnRecordQuery q;
    // Each end of the return range joins its date box with its time box.
    q.from = QDateTime(d1->date(), t1->time());
    q.to = QDateTime(d2->date(), t2->time());
    q.bySaleDate = CheckBoxSaleTime->isChecked();
    q.saleFrom = d11->date();
    q.saleTo = d22->date();
    q.cashier = edtsyy->currentText();
    q.operatorName = edtXop->currentText();
    q.reason = sRTCase->currentText();
    q.customer = CbxCustomer2->text();
    q.drugName = rtDrugName->text();
    const bool ran = reportDataError(this, [&] {
        WaitWindowScope wait(QStringLiteral("正在加载数据......"));
        m_records->setData(m_returns.run(SalesReturn::recordQuerySql(q)));
    });
    // Export is enabled only after a query ran without error; print relies on the same flag.
    if (ran)
        BtnExport->setEnabled(true);
}

void TfrmQuitGoods::pickCustomer()
{
    TfrmForm01 picker(m_context.connection, this);
    picker.setupMember(true);
    picker.setWindowTitle(QStringLiteral("会员/客户"));
    const QString typed = CbxCustomer2->text().trimmed();
    // 普通客户 stands for no customer and is not passed on as search text.
    if (!typed.isEmpty() && typed != QStringLiteral("普通客户"))
        picker.setSearchText(typed);
    const QString name = picker.pick().value_or(PickListRow()).name();
    // Cancelling or picking a nameless row sets 普通客户, and the record query reruns with the new
    // customer either way.
    CbxCustomer2->setText(name.isEmpty() ? QStringLiteral("普通客户") : name);
    query();
}

void TfrmQuitGoods::print(const QString &templateName)
{
    // Only the list as queried is printed; before the first query there is none.
    if (!BtnExport->isEnabled())
        return;
    Report report;
    // The source wraps the queried records and lives until the function returns, which covers the
    // modal preview.
    DataSetReportSource source(*m_records);
    report.setDataSource(QStringLiteral("UserQuery3"), &source);
    report.setVariable(QStringLiteral("摘要"), edtReMark->text().trimmed());
    report.setVariable(QStringLiteral("isShopMan"), m_context.login->FIsAdmin);
    report.loadTemplate(templateName, Report::MissingTemplate::KeepLayout);
    report.previewModal(this);
}

void TfrmQuitGoods::exportRecords()
{
    exportAllRowsForAdmin(DBGrid1, *m_context.login, this);
}

// ---- keys -------------------------------------------------------------------------------------

bool TfrmQuitGoods::eventFilter(QObject *watched, QEvent *event)
{
    // A double click in the customer box opens the picker instead of selecting text.
    if (event->type() == QEvent::MouseButtonDblClick && watched == CbxCustomer2) {
        pickCustomer();
        return true;
    }
    // The release reaches the filter after the press has already moved the grid's current row.
    // Returning false lets the grid handle the release too.
    if (event->type() == QEvent::MouseButtonRelease && watched == DBGrid4->viewport()) {
        takeSplitLine();
        return false;
    }
    if (event->type() == QEvent::FocusOut) {
        const Qt::FocusReason reason = static_cast<QFocusEvent *>(event)->reason();
        // Focus lost to another window or to a popup does not count as leaving the box, so
        // switching windows or opening a list runs no check.
        const bool leaving = reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason;
        if (leaving && watched == EdtReturnNum)
            returnQuantityLeft();
        else if (leaving && watched == EdtPReturnNum && !m_filling)
            splitQuantityLeft();
    }
    // Focus changes and every other non-key event end here with the base filter.
    if (event->type() != QEvent::KeyPress && event->type() != QEvent::KeyRelease)
        return TMDIChild::eventFilter(watched, event);
    auto *keyEvent = static_cast<QKeyEvent *>(event);
    const int key = keyEvent->key();
    const bool enter = key == Qt::Key_Return || key == Qt::Key_Enter;
    if (event->type() == QEvent::KeyRelease) {
        // Search-box releases run search, except for Escape, F3 and the arrows; whether Enter was
        // pressed decides whether non-pinyin types search.
        if (watched == EdtPY_Code && key != Qt::Key_Escape && key != Qt::Key_F3 && key != Qt::Key_Up && key != Qt::Key_Down
            && key != Qt::Key_Left && key != Qt::Key_Right)
            search(enter);
        else if (watched == EdtPPY_Code && !enter && !EdtPPY_Code->text().trimmed().isEmpty()) {
            QApplication::setOverrideCursor(Qt::WaitCursor);
            runSplit();
            QApplication::restoreOverrideCursor();
        }
        // Key releases are never consumed.
        return false;
    }
    // The filter sits on every child, so a key press bubbling up to a parent would be seen again.
    // It is handled only for the focused widget inside this window.
    if (watched != QApplication::focusWidget() || !isAncestorOf(static_cast<QWidget *>(watched)))
        return false;
    if (PageControl1->currentIndex() == 0 && key == Qt::Key_F3) {
        nextSearchType();
        return true;
    }
    // Up and Down outside the sales grid and outside combo boxes move the grid's current row,
    // clamped at both ends: Down on the last row stays there.
    if (PageControl1->currentIndex() == 0 && (key == Qt::Key_Up || key == Qt::Key_Down) && watched != DBGrid2
        && !DBGrid2->isAncestorOf(static_cast<QWidget *>(watched)) && !m_sales->isEmpty() && !qobject_cast<QComboBox *>(watched)) {
        DBGrid2->setCurrentRow(qBound(0, DBGrid2->currentRow() + (key == Qt::Key_Up ? -1 : 1), m_sales->recordCount() - 1));
        return true;
    }
    if (enter && watched == CbxCustomer2) {
        pickCustomer();
        return true;
    }
    // Enter in the drug number box lists that number's split sales; with empty text the key is
    // consumed without a search.
    if (enter && watched == edtPDrugNo) {
        if (!edtPDrugNo->text().trimmed().isEmpty())
            runSplit(edtPDrugNo->text());
        return true;
    }
    // Enter elsewhere moves focus like Tab, except in the search box, on buttons and in grids.
    if (enter && watched != EdtPY_Code && !qobject_cast<QPushButton *>(watched) && !qobject_cast<DataGrid *>(watched)) {
        focusNextChild();
        return true;
    }
    return false;
}

} // namespace qwn
