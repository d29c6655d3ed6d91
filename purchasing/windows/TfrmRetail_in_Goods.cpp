/*
 * Builds a sales-driven purchase plan for drugs sold in a date range, letting the user confirm
 * plan quantities one at a time or all at once and turn them into a purchase plan. The filter
 * widgets feed filter(), and listSql combines those filters with one of two base statements.
 * composeBases rebuilds both statements whenever a date changes. SalesDrivenPlan does the server
 * work (rebuild, confirm, auto-confirm, generate), and openList then rereads the grid. Each server
 * call runs inside reportDataError, and the list is reopened only when that call succeeded.
 */
#include "purchasing/TfrmRetail_in_Goods.h"

#include "common/LookupLists.h"
#include "common/ServerTime.h"
#include "common/WorkstationSettings.h"
#include "common/login/LoginState.h"
#include "common/widgets/FormKit.h"
#include "common/widgets/GridExport.h"
#include "common/widgets/TfrmInputDlg.h"
#include "common/widgets/TfrmWaitForm.h"
#include "data/ClientDataSet.h"
#include "data/NumberText.h"
#include "masterdata/CategoryNode.h"
#include "masterdata/CloseGlyph.h"
#include "masterdata/Tfrmseletreefl.h"
#include "platform/grid/DataGrid.h"
#include "platform/grid/GridColors.h"
#include "platform/grid/GridPrinter.h"
#include "purchasing/ListSearchBox.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <QStatusBar>
#include <QStyle>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace qwn {

namespace {

// The first item of every filter combo, so each filter starts unrestricted.
const QString kAll = QStringLiteral("全部");

// Field names and formats are read as Latin-1. Titles are read as UTF-8 because they are Chinese
// text.
GridColumn column(const char *field, const char *title, int width, const char *format = "")
{
    return GridColumn(QLatin1String(field), QString::fromUtf8(title), width, QLatin1String(format));
}

// Each combo starts with kAll as its only item. fillBoxes and the category cascade add the real
// values after it.
QComboBox *combo(const char *name, QWidget *parent)
{
    auto *box = named<QComboBox>(name, parent);
    box->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    box->setMinimumContentsLength(8);
    box->addItem(kAll);
    return box;
}

} // namespace

// Long but flat: the controls are made and laid out in the order they stand on the screen.
TfrmRetail_in_Goods::TfrmRetail_in_Goods(const WindowContext &context, QWidget *parent)
    : TMDIChild(parent), m_context(context), m_plan(*context.connection), m_categories(this, *context.connection)
{
    setObjectName(QStringLiteral("frmRetail_In_Goods"));
    setWindowTitle(QStringLiteral("销售采购计划"));
    m_list = new ClientDataSet(context.connection, QStringLiteral("UserQry"), this);

    auto *pages = named<QTabWidget>("PageControl1", this);
    auto *page = named<QWidget>("TabSheet1", pages);
    pages->addTab(page, QStringLiteral("销售采购计划"));

    auto *rebuild = namedButton(QStringLiteral("重新加载"), "Button6", page);
    m_search = new ListSearchBox(page, "lEdtPY_Code", "lSearchType");
    // Setting this to false keeps the box from searching on every keystroke. The search callback
    // runs rebuild, which still asks for confirmation first.
    m_search->pinyinAtOnce = false;
    m_search->search = [this] { this->rebuild(); };
    auto *category = m_search->edit()->addAction(style()->standardIcon(QStyle::SP_DirOpenIcon), QLineEdit::TrailingPosition);
    category->setObjectName(QStringLiteral("lEdtPY_CodeButton"));
    category->setToolTip(QStringLiteral("选择分类"));
    auto *confirm = namedButton(QStringLiteral("修 改"), "btnLowEnter", page);
    auto *autoConfirm = namedButton(QStringLiteral("自动确认"), "SpeedButton4", page);
    auto *generate = namedButton(QStringLiteral("生成采购单"), "btcgjc", page);
    auto *print = namedButton(QStringLiteral("打 印"), "SpeedButton1", page);
    auto *exportButton = namedButton(QStringLiteral("导  出"), "Button1", page);
    m_d1 = namedDateEdit("D1", page);
    m_d2 = namedDateEdit("d2", page);
    m_cabinet = combo("CmbCabinet", page);
    m_kind = combo("CbxDrugkind", page);
    m_type1 = combo("CbxDrugType", page);
    m_type2 = combo("CbxDrugType1", page);
    m_ckAmount = named<QCheckBox>("ckAmount", page, QStringLiteral("销售量大于"));
    m_edtAmount = named<QSpinBox>("edtAmount", page);
    // The minimum-sales amount stays disabled until the checkbox is ticked (connected further
    // down). listSql passes the checkbox state and the value separately.
    m_edtAmount->setRange(0, 10000000);
    m_edtAmount->setEnabled(false);

    m_grid = named<DataGrid>("DBGrid2", page);
    m_grid->setDataSet(m_list);
    m_grid->setColumns({column("DrugNo", "编号", 80).withFooter(GridFooter::fixed(QStringLiteral("合计"))),
                        column("DrugName", "通用名", 160).withFooter(GridFooter::count()), column("DrugSpec", "规格", 100),
                        column("DrugUnit", "单位", 45), column("Manufacturer", "生产厂家", 180),
                        column("InstockTotal", "当前库存", 70), column("SaleAmount", "销售数量", 70), column("wcl", "比率(%)", 60),
                        column("Need", "计划量", 65), column("InputCount", "确认数量", 70)});
    // Colours a row red once its confirmed quantity is above zero. The field-index check covers a
    // list without an InputCount column, where fieldIndex is negative.
    m_grid->setRowColor([this](int row) {
        const int field = m_list->fieldIndex(QStringLiteral("InputCount"));
        return field >= 0 && m_list->value(row, field).toDouble() > 0 ? QColor(Qt::red) : QColor();
    });
    m_grid->setSaveItem(DataGrid::SaveItem::SaveSelectionAs);
    m_grid->setExportFileName(QStringLiteral("采购计划"));
    m_grid->setExportFormats({TableExport::Format::Xlsx, TableExport::Format::Txt, TableExport::Format::Csv,
                              TableExport::Format::Html, TableExport::Format::Rtf});
    // The header is used when the grid prints on its own. printGrid replaces it before its own
    // preview.
    m_grid->printer()->setPageHeader(QStringLiteral("库存药品输出(页:&[Page])"));
    if (context.settings) {
        m_grid->setFooterColor(GridColors::fromWindowsColor(context.settings->gGridFooterColor));
        m_grid->setAlternateRowColor(GridColors::fromWindowsColor(context.settings->gGridAltRowColor));
    }
    auto *status = named<QStatusBar>("StatusBar1", page);
    status->setSizeGripEnabled(false);
    status->showMessage(QStringLiteral("用鼠标点击要排序的字段名，即可按它来排序，再一次点击，可按它的反排序;比率=销售量÷(销售量+库存量)*100;"
                                       "计划量=销售量－库存量"));

    // Two rows of filters, so the window fits a small main window.
    auto *filters = new QGridLayout;
    // Eight cells laid out four per row: cell k goes to row k/4, with its label in column (k%4)*2
    // and the widget just to its right. For example, k=5 (种类) lands in row 1, label column 2,
    // widget column 3. Cells with no caption get no label.
    const QList<QPair<QString, QWidget *>> cells = {{QStringLiteral("销售日期从"), m_d1}, {QStringLiteral("至"), m_d2},
                                                     {QStringLiteral("仓库"), m_cabinet},     {QString(), m_ckAmount},
                                                     {QStringLiteral("类型"), m_kind},        {QStringLiteral("种类"), m_type1},
                                                     {QStringLiteral("二级分类"), m_type2},   {QString(), m_edtAmount}};
    for (int k = 0; k < cells.size(); ++k) {
        if (!cells.at(k).first.isEmpty())
            filters->addWidget(new QLabel(cells.at(k).first, page), k / 4, (k % 4) * 2, Qt::AlignRight);
        filters->addWidget(cells.at(k).second, k / 4, (k % 4) * 2 + 1);
    }
    // Stretches column 8, the one just past the last used column, so the filters stay packed to
    // the left.
    filters->setColumnStretch(8, 1);
    auto *bar = new QHBoxLayout;
    bar->addWidget(rebuild);
    bar->addSpacing(12);
    bar->addWidget(new QLabel(QStringLiteral("(F3切换)"), page));
    bar->addWidget(m_search->typeLabel());
    bar->addWidget(m_search->edit());
    for (QWidget *button : std::initializer_list<QWidget *>{confirm, autoConfirm, generate, print, exportButton})
        bar->addWidget(button);
    bar->addStretch();
    bar->addWidget(closeGlyph(this, page));
    auto *pageLayout = new QVBoxLayout(page);
    pageLayout->setContentsMargins(2, 2, 2, 2);
    pageLayout->addLayout(bar);
    pageLayout->addLayout(filters);
    pageLayout->addWidget(m_grid, 1);
    pageLayout->addWidget(status);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->addWidget(pages);

    QDate today = QDate::currentDate();
    // Both dates default to the server's date. If that call fails, the local date set just above
    // is kept.
    reportDataError(this, [&] { today = serverNow(*m_context.connection).date(); });
    m_d1->setDate(today);
    m_d2->setDate(today);
    fillBoxes();
    // Builds the base statements for the initial dates. The dateChanged connections below keep
    // them current afterwards.
    composeBases();

    connect(rebuild, &QPushButton::clicked, this, &TfrmRetail_in_Goods::rebuild);
    connect(category, &QAction::triggered, this, &TfrmRetail_in_Goods::pickCategory);
    connect(confirm, &QPushButton::clicked, this, &TfrmRetail_in_Goods::confirmQuantity);
    connect(m_grid, &QAbstractItemView::doubleClicked, this, &TfrmRetail_in_Goods::confirmQuantity);
    connect(autoConfirm, &QPushButton::clicked, this, &TfrmRetail_in_Goods::autoConfirm);
    connect(generate, &QPushButton::clicked, this, &TfrmRetail_in_Goods::generatePlan);
    connect(print, &QPushButton::clicked, this, &TfrmRetail_in_Goods::printGrid);
    connect(exportButton, &QPushButton::clicked, this, &TfrmRetail_in_Goods::exportGrid);
    connect(m_d1, &QDateEdit::dateChanged, this, &TfrmRetail_in_Goods::composeBases);
    connect(m_d2, &QDateEdit::dateChanged, this, &TfrmRetail_in_Goods::composeBases);
    connect(m_ckAmount, &QCheckBox::toggled, m_edtAmount, &QWidget::setEnabled);
    m_categories.link(m_type1, m_type2);
}

TfrmRetail_in_Goods::~TfrmRetail_in_Goods() = default;

// All three lists load inside one reportDataError, so an error while reading one of them stops the
// rest from loading. Categories go only into the first category box. The second is filled through
// the cascade linked in the constructor.
void TfrmRetail_in_Goods::fillBoxes()
{
    reportDataError(this, [this] {
        const LookupLists lists(*m_context.connection);
        m_categories.addCategories(lists.categories(), {m_type1});
        m_cabinet->addItems(LookupLists::trimmedNames(lists.warehouses()));
        m_kind->addItems(LookupLists::trimmedNames(lists.kinds()));
    });
}

// Prepares both variants of the sales base, one split by warehouse, for the current date range.
// listSql and rebuild pick between them with perWarehouse for each filter.
void TfrmRetail_in_Goods::composeBases()
{
    m_baseAll = SalesDrivenPlan::salesBase(m_d1->date(), m_d2->date(), false);
    m_basePerWarehouse = SalesDrivenPlan::salesBase(m_d1->date(), m_d2->date(), true);
}

SalesPlanFilter TfrmRetail_in_Goods::filter() const
{
    SalesPlanFilter f;
    f.searchType = m_search->type();
    f.searchText = m_search->edit()->text();
    // Without workstation settings the LIKE prefix is empty.
    f.likePrefix = m_context.settings ? m_context.settings->gLikePrefix : QString();
    f.kind = m_kind->currentText();
    f.type1 = m_type1->currentText();
    f.type2 = m_type2->currentText();
    f.warehouse = m_cabinet->currentText();
    return f;
}

Sql TfrmRetail_in_Goods::listSql() const
{
    const SalesPlanFilter f = filter();
    return SalesDrivenPlan::listSql(SalesDrivenPlan::perWarehouse(f) ? m_basePerWarehouse : m_baseAll, f, m_ckAmount->isChecked(),
                                    m_edtAmount->value());
}

// Returns whether the list opened; an error is reported to the user. confirmQuantity uses the
// result before relocating.
bool TfrmRetail_in_Goods::openList(const Sql &sql)
{
    m_list->close();
    m_list->setCommandText(sql);
    return reportDataError(this, [this] { m_list->open(); });
}

// Rebuilds the plan on the server for the current filters, under a wait window. The list is
// reopened only when the rebuild succeeds, so a failed rebuild leaves the old list on screen.
void TfrmRetail_in_Goods::rebuild()
{
    if (!MessageService::confirm(QStringLiteral("重新加载将清除原已确认的数量，确定继续?")))
        return;
    WaitWindowScope wait(QStringLiteral("正在加载数据......"));
    const SalesPlanFilter f = filter();
    if (reportDataError(this, [&] { m_plan.rebuild(SalesDrivenPlan::perWarehouse(f) ? m_basePerWarehouse : m_baseAll, f); }))
        openList(listSql());
}

void TfrmRetail_in_Goods::pickCategory()
{
    Tfrmseletreefl picker(*m_context.connection, *m_context.login, this);
    // A cancelled pick yields an empty code, which still clears the search box but triggers no
    // rebuild.
    const QString code = picker.pick().value_or(CategoryNode()).code;
    m_search->edit()->setText(code);
    if (!code.isEmpty())
        rebuild();
}

void TfrmRetail_in_Goods::confirmQuantity()
{
    if (!m_list->active() || m_list->isEmpty())
        return;
    // Reads the drug, its sold quantity and its plan quantity from the current row. The plan
    // quantity becomes the default text in the input dialog.
    const int drugId = int(m_list->fieldByName(QStringLiteral("Drug_ID")).asInteger());
    const double sold = m_list->fieldByName(QStringLiteral("saleAmount")).asFloat();
    const QString typed = TfrmInputDlg::ask(this, QStringLiteral("输入窗"), QStringLiteral("修改数量: "),
                                            m_list->fieldByName(QStringLiteral("Need")).asBoxText().trimmed());
    SalesDrivenPlan::Typed outcome = SalesDrivenPlan::Typed::Empty;
    if (!reportDataError(this, [&] { outcome = m_plan.confirm(drugId, typed, sold); }))
        return;
    // Empty input changes nothing. Text that is not a number is rejected with a notice. Only a
    // written quantity reloads the list.
    if (outcome == SalesDrivenPlan::Typed::NotANumber) {
        MessageService::notice(QStringLiteral("输入的不是数量！"), this);
        return;
    }
    // Reopens the same statement and moves back to the edited drug, so the cursor stays on it
    // after the reload.
    if (outcome == SalesDrivenPlan::Typed::Written && openList(m_list->command()))
        m_list->locate(QStringLiteral("Drug_ID"), drugId);
}

void TfrmRetail_in_Goods::autoConfirm()
{
    // Requires an open list, because the confirmation question and the statement both describe
    // what is on screen.
    if (!m_list->active()) {
        MessageService::notice(QStringLiteral("请先加载数据！"), this);
        return;
    }
    QString question = QStringLiteral("自动确认销售日期为：从") + m_d1->date().toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral("至")
        + m_d2->date().toString(QStringLiteral("yyyy-MM-dd"));
    // Each active restriction adds a line to the question: the sales threshold, then the search
    // type and its text.
    if (m_ckAmount->isChecked())
        question += QLatin1Char('\r') + QStringLiteral("并且，销售量大于") + QString::number(m_edtAmount->value());
    if (!m_search->edit()->text().trimmed().isEmpty())
        question += QLatin1Char('\r') + QStringLiteral("并且，") + m_search->typeCaption() + QStringLiteral("类似：") + m_search->edit()->text();
    question += QLatin1Char('?');
    if (!MessageService::confirm(question)
        || !MessageService::confirm(QStringLiteral("自动生成确认数量,将覆盖原先被修改的确认数量，确定继续吗?")))
        return;
    // The statement is built once and used for both the automatic confirmation and the reload, so
    // the reloaded list matches what was confirmed.
    const Sql sql = listSql();
    WaitWindowScope wait(QStringLiteral("正在自动生成确认数量......"));
    if (reportDataError(this, [&] { m_plan.autoConfirm(sql); }))
        openList(sql);
}

void TfrmRetail_in_Goods::generatePlan()
{
    if (!MessageService::confirm(QStringLiteral("确定生成药品采购数量单?")))
        return;
    // The wait window sits in its own scope so it closes before the completion notice appears.
    bool done = false;
    {
        WaitWindowScope wait(QStringLiteral("正在生成药品采购数量单......"));
        done = reportDataError(this, [this] { m_plan.generatePlan(); });
    }
    if (done)
        MessageService::notice(QStringLiteral("药品采购数量单已生成，请到计划采购单中<加载数据>后查看!"), this);
}

void TfrmRetail_in_Goods::printGrid()
{
    // Only administrators may print; everyone else gets a notice and nothing is shown.
    if (!m_context.login->FIsAdmin) {
        MessageService::notice(QStringLiteral("对不起！权限不够，不能执行本操作"), this);
        return;
    }
    m_grid->printer()->setPageHeader(QStringLiteral("采购计划(页:&[Page])"));
    m_grid->setFocus();
    m_grid->preview();
}

void TfrmRetail_in_Goods::exportGrid()
{
    exportAllRowsForAdmin(m_grid, *m_context.login, this);
}

void TfrmRetail_in_Goods::keyPressEvent(QKeyEvent *event)
{
    // F3 cycles the search type and is consumed. Every other key goes to the base class.
    if (event->key() == Qt::Key_F3) {
        m_search->cycleType();
        return;
    }
    TMDIChild::keyPressEvent(event);
}

} // namespace qwn
