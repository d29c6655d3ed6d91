/*
 * Runs a three-tab purchasing helper: a purchase-price comparison, a shortage check with an
 * optional split of drugs unsold for some months, and a catalogue query. Each tab's DataGrid is
 * bound by makeGrid to its own ClientDataSet, and all grids share one GridPrinter. The filter
 * boxes of a tab are read by filterOf into a DrugListFilter, and ShortageGuide builds the SQL that
 * openList runs. Print and export rights are read once, when the window is built. Export buttons
 * wait for a successful query. The shortage print uses the supplier variant that was last checked,
 * not the box's current state.
 */
#include "purchasing/TfrmStockGoods.h"

#include "common/LookupLists.h"
#include "common/ModuleRights.h"
#include "common/ServerTime.h"
#include "common/WorkstationSettings.h"
#include "common/login/LoginState.h"
#include "common/widgets/FormKit.h"
#include "common/widgets/GridExport.h"
#include "common/widgets/TfrmWaitForm.h"
#include "data/ClientDataSet.h"
#include "masterdata/CategoryChoice.h"
#include "masterdata/CategoryNode.h"
#include "masterdata/PickerSql.h"
#include "masterdata/TfrmTypeSearch.h"
#include "masterdata/Tfrmseletreefl.h"
#include "platform/grid/DataGrid.h"
#include "platform/grid/GridColors.h"
#include "platform/grid/GridPrinter.h"
#include "platform/report/DataSetReportSource.h"
#include "platform/report/Report.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <QSplitter>
#include <QStyle>
#include <QTabWidget>
#include <QVBoxLayout>

namespace qwn {

namespace {

// The first item of every filter combo, and what pickType puts back when nothing is chosen.
const QString kAll = QStringLiteral("全部");
// The module whose rights applyRights reads.
const QString kModule = QStringLiteral("药品采购管理");

// Field and format are Latin-1 while the title is UTF-8, so the Chinese titles come through
// intact.
GridColumn column(const char *field, const char *title, int width, const char *format = "")
{
    return GridColumn(QLatin1String(field), QString::fromUtf8(title), width, QLatin1String(format));
}

QList<GridColumn> priceColumns()
{
    return {column("InStocktime", "入库时间", 130, "yyyy-mm-dd hh:nn:ss"),
            column("DrugNo", "编号", 80),
            column("DrugName", "通用名", 150),
            column("DrugSpec", "规格", 90),
            column("InPrice", "进价", 65, "0.0000"),
            column("shlv", "税率", 45),
            column("hshj", "含税价", 65, "0.0000"),
            column("DrugType", "类型", 70),
            column("DrugKind", "种类", 70),
            column("MedicamentType", "剂型", 60),
            column("DrugUnit", "单位", 45),
            column("Manufacturer", "生产厂家", 160),
            column("Supplyer", "供应商", 160)};
}

QList<GridColumn> shortageColumns()
{
    // Shared by the shortage and unsold grids; the Name and InPrice columns are shown or hidden by
    // showSupplierColumns.
    return {column("DrugNo", "编号", 80),
            column("DrugName", "通用名", 160),
            column("DrugSpec", "规格", 100),
            column("Manufacturer", "生产厂家", 180),
            column("DrugUnit", "单位", 45),
            column("InstockTotal", "现库存", 65),
            column("LowLevel", "最少库存", 65),
            column("Name", "供应商", 180),
            column("InPrice", "最低进价", 70, "0.0000")};
}

QList<GridColumn> catalogueColumns()
{
    return {column("DrugNo", "编号", 80),
            column("DrugName", "通用名", 160),
            column("DrugSpec", "规格", 100),
            column("DrugType", "类型", 70),
            column("DrugKind", "种类", 70),
            column("MedicamentType", "剂型", 60),
            column("DrugUnit", "单位", 45),
            column("Manufacturer", "生产厂家", 180),
            column("", "数 量", 60),
            column("", "备 注", 120)};
}

QComboBox *combo(const char *name, QWidget *parent)
{
    auto *box = named<QComboBox>(name, parent);
    box->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    box->setMinimumContentsLength(8);
    // Every combo starts with the "all" item, so a filter can be left open before the lists are
    // loaded.
    box->addItem(kAll);
    return box;
}

} // namespace

TfrmStockGoods::TfrmStockGoods(const WindowContext &context, QWidget *parent)
    : TMDIChild(parent), m_context(context), m_categories(this, *context.connection)
{
    setObjectName(QStringLiteral("frmStockGoods"));
    setWindowTitle(QStringLiteral("药品采购管理"));
    // The four lists are made before the tabs because makeGrid binds each grid to one of them.
    for (ClientDataSet **list : {&m_priceList, &m_shortList, &m_unsoldList, &m_catalogue})
        *list = new ClientDataSet(context.connection, QStringLiteral("UserQry"), this);
    m_printer = new GridPrinter(this);
    // The default page header; printCatalogue replaces it on the shared printer.
    m_printer->setPageHeader(QStringLiteral("库存药品输出(页:&[Page])"));

    m_pages = named<QTabWidget>("PageControl1", this);
    m_pages->addTab(buildPriceTab(), QStringLiteral("药品采购管理"));
    m_pages->addTab(buildShortageTab(), QStringLiteral("库存不足药品"));
    m_pages->addTab(buildCatalogueTab(), QStringLiteral("药品字典药品采购"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->addWidget(m_pages);

    // Without workstation settings the grids keep their default colours.
    if (context.settings) {
        for (DataGrid *grid : {m_priceGrid, m_shortGrid, m_unsoldGrid, m_catalogueGrid}) {
            grid->setFooterColor(GridColors::fromWindowsColor(context.settings->gGridFooterColor));
            grid->setAlternateRowColor(GridColors::fromWindowsColor(context.settings->gGridAltRowColor));
        }
    }
    // Both run last because they need every combo, button and grid to exist.
    fillBoxes();
    applyRights();
}

TfrmStockGoods::~TfrmStockGoods() = default;

DataGrid *TfrmStockGoods::makeGrid(const char *name, ClientDataSet *list, const QList<GridColumn> &columns, QWidget *parent)
{
    auto *grid = named<DataGrid>(name, parent);
    grid->setDataSet(list);
    grid->setColumns(columns);
    grid->setPrinter(m_printer);
    grid->setSaveItem(DataGrid::SaveItem::SaveSelectionAs);
    // Every grid exports under the same default file name.
    grid->setExportFileName(QStringLiteral("Drugfile1"));
    grid->setExportFormats({TableExport::Format::Xlsx, TableExport::Format::Txt, TableExport::Format::Csv,
                            TableExport::Format::Html, TableExport::Format::Rtf});
    return grid;
}

QLineEdit *TfrmStockGoods::searchBox(const char *name, QWidget *parent, bool atEveryKey, void (TfrmStockGoods::*query)())
{
    auto *box = named<QLineEdit>(name, parent);
    entryFields({box}, EnterKey::Stays);
    if (atEveryKey) {
        // Fires only on user edits, not on programmatic setText, and blank text never queries.
        connect(box, &QLineEdit::textEdited, this, [this, box, query] {
            if (!box->text().trimmed().isEmpty())
                (this->*query)();
        });
    }
    connect(box, &QLineEdit::returnPressed, this, [this, box, query] {
        if (!box->text().trimmed().isEmpty())
            (this->*query)();
    });
    return box;
}

QLineEdit *TfrmStockGoods::drugNoBox(const char *name, QWidget *parent, void (TfrmStockGoods::*query)())
{
    // Number boxes never query on each key, only on Return or after a category pick.
    QLineEdit *box = searchBox(name, parent, false, query);
    auto *pick = box->addAction(style()->standardIcon(QStyle::SP_DirOpenIcon), QLineEdit::TrailingPosition);
    pick->setObjectName(QString::fromLatin1(name) + QStringLiteral("Button"));
    pick->setToolTip(QStringLiteral("选择分类"));
    connect(pick, &QAction::triggered, this, [this, box, query] {
        Tfrmseletreefl picker(*m_context.connection, *m_context.login, this);
        // A cancelled pick still writes the code of a default-constructed node into the box; the
        // query runs only when that code is not empty.
        const QString code = picker.pick().value_or(CategoryNode()).code;
        box->setText(code);
        if (!code.isEmpty())
            (this->*query)();
    });
    return box;
}

QWidget *TfrmStockGoods::buildPriceTab()
{
    auto *page = named<QWidget>("TabSheet1", this);
    DrugFilterBoxes &f = m_priceFilter;
    // The pinyin box queries on every key, while name and number wait for Return.
    f.pinyin = searchBox("EdtPY_Code", page, true, &TfrmStockGoods::comparePrices);
    f.name = searchBox("EdtDrugName", page, false, &TfrmStockGoods::comparePrices);
    f.drugNo = drugNoBox("edtDrugNo", page, &TfrmStockGoods::comparePrices);
    f.type1 = combo("CbxDrugType", page);
    f.type2 = combo("CbxDrugType1", page);
    f.kind = combo("CbxDrugkind", page);
    // Links the first-level type combo to the second-level one.
    m_categories.link(f.type1, f.type2);
    m_cblim = named<QComboBox>("cblim", page);
    // The four entries match, by position, the row limits in comparePrices.
    m_cblim->addItems({QStringLiteral("100条内记录"), QStringLiteral("500条内记录"), QStringLiteral("1000条内记录"), QStringLiteral("1万条内记录")});
    auto *query = namedButton(QStringLiteral("查  询"), "BtnTotalSearch", page);
    m_priceExport = namedButton(QStringLiteral("导  出"), "Button1", page);
    // Stays disabled until a comparison query succeeds.
    m_priceExport->setEnabled(false);
    m_priceGrid = makeGrid("DBGrid1", m_priceList, priceColumns(), page);

    auto *filters = new QGridLayout;
    const QList<QPair<QString, QWidget *>> cells = {{QStringLiteral("拼音代码"), f.pinyin}, {QStringLiteral("通用名"), f.name},
                                                     {QStringLiteral("编    号"), f.drugNo}, {QStringLiteral("限制查询"), m_cblim},
                                                     {QStringLiteral("类型"), f.type1},      {QStringLiteral("二级分类"), f.type2},
                                                     {QStringLiteral("种类"), f.kind}};
    for (int k = 0; k < cells.size(); ++k) {
        // Four label-and-box pairs per row: pair 5 lands in row 1, label column 2, box column 3,
        // and the buttons take columns 6–7 of row 1 after the seventh pair.
        filters->addWidget(new QLabel(cells.at(k).first, page), k / 4, (k % 4) * 2, Qt::AlignRight);
        filters->addWidget(cells.at(k).second, k / 4, (k % 4) * 2 + 1);
    }
    filters->addLayout(buttonRow({query, m_priceExport}), 1, 6, 1, 2);
    auto *layout = new QVBoxLayout(page);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->addLayout(filters);
    layout->addWidget(m_priceGrid, 1);

    connect(query, &QPushButton::clicked, this, &TfrmStockGoods::comparePrices);
    connect(m_priceExport, &QPushButton::clicked, this, [this] { exportGrid(m_priceGrid); });
    return page;
}

QWidget *TfrmStockGoods::buildShortageTab()
{
    auto *page = named<QWidget>("TabSheet2", this);
    auto *check = namedButton(QStringLiteral("检  测"), "BtnLowLevel", page);
    m_withSupplier = named<QCheckBox>("CbxSupplyer", page, QStringLiteral("显示供应商"));
    m_ckLowLevel = named<QCheckBox>("ckLowLevel", page, QStringLiteral("自定义库存量小于"));
    m_edtLowLevel = named<QSpinBox>("edtLowLevel", page);
    // Starts disabled and is enabled only while its check box is ticked.
    m_edtLowLevel->setRange(1, 1000000);
    m_edtLowLevel->setValue(1);
    m_edtLowLevel->setEnabled(false);
    m_ckstop = named<QCheckBox>("ckstop", page, QStringLiteral("不包括"));
    m_months = named<QSpinBox>("SpinEdit1", page);
    m_months->setRange(1, 100);
    m_months->setValue(3);
    m_shortagePrint = namedButton(QStringLiteral("打印报表"), "SpeedButton2", page);
    m_shortagePrint->setEnabled(false);
    m_shortageExport = namedButton(QStringLiteral("导  出"), "Button2", page);
    m_shortageExport->setEnabled(false);
    m_shortGrid = makeGrid("DBGrid2", m_shortList, shortageColumns(), page);
    // The upper grid lists the shortage and the lower one the unsold drugs, with the same columns.
    m_unsoldGrid = makeGrid("DBGridEh2", m_unsoldList, shortageColumns(), page);
    // Applies the check box's starting state to both grids.
    showSupplierColumns();

    auto *bar = new QHBoxLayout;
    for (QWidget *control : std::initializer_list<QWidget *>{check, m_withSupplier, m_ckLowLevel, m_edtLowLevel, m_ckstop, m_months})
        bar->addWidget(control);
    bar->addWidget(new QLabel(QStringLiteral("个月以上未销售"), page));
    bar->addWidget(m_shortagePrint);
    bar->addWidget(m_shortageExport);
    bar->addStretch();
    auto *splitter = named<QSplitter>("Splitter1", page, Qt::Vertical);
    splitter->addWidget(m_shortGrid);
    splitter->addWidget(m_unsoldGrid);
    auto *layout = new QVBoxLayout(page);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->addLayout(bar);
    layout->addWidget(splitter, 1);

    connect(check, &QPushButton::clicked, this, &TfrmStockGoods::checkShortage);
    connect(m_withSupplier, &QCheckBox::toggled, this, [this] {
        showSupplierColumns();
        // Printing is disabled until the next check, because the template follows the variant that
        // was actually checked.
        m_shortagePrint->setEnabled(false);
    });
    connect(m_ckLowLevel, &QCheckBox::toggled, m_edtLowLevel, &QWidget::setEnabled);
    const auto emptyBottom = [this] { m_unsoldList->close(); };
    // Changing the unsold criteria closes the lower list, so it never shows results for old
    // criteria.
    connect(m_ckstop, &QCheckBox::toggled, this, emptyBottom);
    connect(m_months, &QSpinBox::valueChanged, this, emptyBottom);
    connect(m_shortagePrint, &QPushButton::clicked, this, &TfrmStockGoods::printShortage);
    connect(m_shortageExport, &QPushButton::clicked, this, [this] { exportGrid(m_shortGrid); });
    return page;
}

QWidget *TfrmStockGoods::buildCatalogueTab()
{
    auto *page = named<QWidget>("TabSheet3", this);
    DrugFilterBoxes &f = m_catalogueFilter;
    f.pinyin = searchBox("EdtPY_Code0", page, true, &TfrmStockGoods::queryCatalogue);
    f.name = searchBox("EdtDrugName0", page, false, &TfrmStockGoods::queryCatalogue);
    f.drugNo = drugNoBox("edtDrugNo0", page, &TfrmStockGoods::queryCatalogue);
    f.type1 = combo("CbxDrugType0", page);
    f.type2 = combo("CbxDrugType10", page);
    f.type3 = combo("CbxDrugType20", page);
    // The third level is editable from the start and is not linked to the others.
    f.type3->setEditable(true);
    f.kind = combo("CbxDrugkind0", page);
    m_categories.link(f.type1, f.type2);
    auto *pickType = namedButton(QStringLiteral("←种类选择"), "SpeedButton3", page);
    auto *query = namedButton(QStringLiteral("查  询"), "Button3", page);
    m_cataloguePrint = namedButton(QStringLiteral("打  印"), "Button4", page);
    m_catalogueExport = namedButton(QStringLiteral("导  出"), "Button5", page);
    m_catalogueExport->setEnabled(false);
    m_catalogueGrid = makeGrid("DBGridEh1", m_catalogue, catalogueColumns(), page);

    auto *filters = new QGridLayout;
    const QList<QPair<QString, QWidget *>> cells = {{QStringLiteral("拼音代码"), f.pinyin}, {QStringLiteral("通用名"), f.name},
                                                     {QStringLiteral("编    号"), f.drugNo}, {QStringLiteral("种类"), f.kind},
                                                     {QStringLiteral("类型"), f.type1},      {QStringLiteral("二级分类"), f.type2},
                                                     {QStringLiteral("三级分类"), f.type3}};
    for (int k = 0; k < cells.size(); ++k) {
        filters->addWidget(new QLabel(cells.at(k).first, page), k / 4, (k % 4) * 2, Qt::AlignRight);
        filters->addWidget(cells.at(k).second, k / 4, (k % 4) * 2 + 1);
    }
    filters->addLayout(buttonRow({pickType, query, m_cataloguePrint, m_catalogueExport}), 1, 6, 1, 2);
    auto *layout = new QVBoxLayout(page);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->addLayout(filters);
    layout->addWidget(m_catalogueGrid, 1);

    connect(pickType, &QPushButton::clicked, this, &TfrmStockGoods::pickType);
    connect(query, &QPushButton::clicked, this, &TfrmStockGoods::queryCatalogue);
    connect(m_cataloguePrint, &QPushButton::clicked, this, &TfrmStockGoods::printCatalogue);
    connect(m_catalogueExport, &QPushButton::clicked, this, [this] { exportGrid(m_catalogueGrid); });
    return page;
}

void TfrmStockGoods::fillBoxes()
{
    // Selects the 100-row limit.
    m_cblim->setCurrentIndex(0);
    QList<LookupEntry> types;
    QStringList kinds;
    // On a data error every combo keeps only its "all" item.
    if (!reportDataError(this, [&] {
            const LookupLists lists(*m_context.connection);
            types = lists.categories();
            kinds = LookupLists::trimmedNames(lists.kinds());
        }))
        return;
    if (!types.isEmpty()) {
        for (QComboBox *box : {m_priceFilter.type1, m_priceFilter.type2, m_catalogueFilter.type1, m_catalogueFilter.type2,
                               m_catalogueFilter.type3}) {
            // Signals are blocked so the linked combos do not react while being emptied.
            const QSignalBlocker quiet(box);
            box->clear();
            box->addItem(kAll);
        }
        // Categories go only into the first-level boxes; the second level follows through the
        // link.
        m_categories.addCategories(types, {m_priceFilter.type1, m_catalogueFilter.type1});
    }
    if (!kinds.isEmpty()) {
        for (QComboBox *box : {m_priceFilter.kind, m_catalogueFilter.kind}) {
            box->clear();
            box->addItem(kAll);
            box->addItems(kinds);
        }
    }
}

void TfrmStockGoods::applyRights()
{
    QString rights;
    // If the rights cannot be read, the string stays empty, which hides printing and disables
    // export; the string is also stored in the shared login state.
    reportDataError(this, [&] { rights = getFormRights(*m_context.connection, m_context.login->FUserID, kModule); });
    m_context.login->gModuleRights = rights;
    // Each right is a substring test on the rights string.
    const bool print = rights.contains(QStringLiteral("PRINT"));
    const bool exp = rights.contains(QStringLiteral("EXP"));
    if (!print) {
        m_shortagePrint->setVisible(false);
        m_cataloguePrint->setVisible(false);
    }
    if (!exp) {
        for (QPushButton *button : {m_priceExport, m_shortageExport, m_catalogueExport})
            button->setEnabled(false);
    }
    for (DataGrid *grid : {m_priceGrid, m_shortGrid, m_unsoldGrid, m_catalogueGrid}) {
        grid->previewAction()->setEnabled(print);
        grid->saveAction()->setEnabled(exp);
    }
}

void TfrmStockGoods::showSupplierColumns()
{
    const bool shown = m_withSupplier->isChecked();
    for (DataGrid *grid : {m_shortGrid, m_unsoldGrid}) {
        grid->setColumnVisible(grid->columnOfField(QStringLiteral("Name")), shown);
        grid->setColumnVisible(grid->columnOfField(QStringLiteral("InPrice")), shown);
    }
}

DrugListFilter TfrmStockGoods::filterOf(const DrugFilterBoxes &boxes) const
{
    DrugListFilter filter;
    filter.pinyin = boxes.pinyin->text();
    filter.drugName = boxes.name->text();
    filter.drugNo = boxes.drugNo->text();
    filter.type1 = boxes.type1->currentText();
    filter.type2 = boxes.type2->currentText();
    // Only the catalogue tab has a third level; the price filter passes an empty string.
    filter.type3 = boxes.type3 ? boxes.type3->currentText() : QString();
    filter.kind = boxes.kind->currentText();
    // The LIKE prefix comes from workstation settings and is empty without them.
    filter.likePrefix = m_context.settings ? m_context.settings->gLikePrefix : QString();
    return filter;
}

bool TfrmStockGoods::openList(ClientDataSet *list, const Sql &sql)
{
    // Closed before the command changes; the result tells the caller whether the open succeeded.
    list->close();
    list->setCommandText(sql);
    return reportDataError(this, [list] { list->open(); });
}

void TfrmStockGoods::comparePrices()
{
    // Row limits by the limit combo's index, clamped so that no selection (-1) gives 100 and index
    // 3 gives 10000.
    static const int tops[] = {100, 500, 1000, 10000};
    QStringList columns;
    // The query selects exactly the fields the price grid shows.
    for (const GridColumn &column : m_priceGrid->columns())
        columns << column.fieldName;
    // The wait window stays up until the function returns.
    WaitWindowScope wait(QStringLiteral("正在加载数据......"));
    Sql sql;
    if (!reportDataError(this, [&] {
            sql = ShortageGuide::priceComparisonSql(Sql::names(columns), filterOf(m_priceFilter),
                                                    m_context.login->FUserInvoiceNo, tops[qBound(0, m_cblim->currentIndex(), 3)]);
        }))
        return;
    if (openList(m_priceList, sql))
        m_priceExport->setEnabled(true);
}

void TfrmStockGoods::checkShortage()
{
    WaitWindowScope wait(QStringLiteral("正在检测数据......"));
    ShortageCheck check;
    check.withSupplier = m_withSupplier->isChecked();
    check.customLevel = m_ckLowLevel->isChecked();
    check.level = m_edtLowLevel->value();
    check.splitBySales = m_ckstop->isChecked();
    check.months = m_months->value();
    // The server date is read only when the unsold split is wanted, and a failure stops the check.
    if (check.splitBySales && !reportDataError(this, [&] { check.serverDate = serverNow(*m_context.connection).date(); }))
        return;
    if (!openList(m_shortList, ShortageGuide::shortageSql(check, false)))
        return;
    // Both lists are indexed by drug number.
    m_shortList->setIndexFieldNames(QStringLiteral("DrugNo"));
    // The lower list is opened only for the split; otherwise it stays as it was.
    if (check.splitBySales && openList(m_unsoldList, ShortageGuide::shortageSql(check, true)))
        m_unsoldList->setIndexFieldNames(QStringLiteral("DrugNo"));
    // Remembered so a later print uses the template of this check, whatever the box shows by then.
    m_lastCheckWithSupplier = check.withSupplier;
    m_shortageExport->setEnabled(true);
    // Print and export open up only after the shortage list has opened.
    m_shortagePrint->setEnabled(true);
}

void TfrmStockGoods::printShortage()
{
    printShortageTo([this](Report &report) { return report.previewModal(this); });
}

void TfrmStockGoods::printShortageTo(const std::function<ReportResult(Report &)> &output)
{
    // Nothing is printed until a shortage list is open.
    if (!m_shortList->active())
        return;
    QDate today = QDate::currentDate();
    // The print date is the server's date, for example "2024-03-05" in yyyy-MM-dd; if it cannot be
    // read, nothing is printed.
    if (!reportDataError(this, [&] { today = serverNow(*m_context.connection).date(); }))
        return;
    DataSetReportSource source(*m_shortList);
    // The shortage template shows the cheapest purchase price and supplier where a list has them.
    source.setBlankFields({QStringLiteral("Inprice"), QStringLiteral("Name")});
    Report report;
    // The template reads its lines under the name UserQry.
    report.setDataSource(QStringLiteral("UserQry"), &source);
    report.setVariable(QStringLiteral("PrintTime"), today.toString(QStringLiteral("yyyy-MM-dd")));
    // The template of the variant the list was checked with, whatever the box shows now.
    ReportResult result = report.loadTemplate(m_lastCheckWithSupplier ? QStringLiteral("库存不足药品报表1.frf")
                                                                      : QStringLiteral("库存不足药品报表.frf"),
                                              Report::MissingTemplate::KeepLayout);
    // The output runs only when the template loaded, and an error from either step is shown.
    if (result)
        result = output(report);
    if (!result)
        MessageService::error(result.error(), QStringLiteral("错误"), this);
}

void TfrmStockGoods::queryCatalogue()
{
    WaitWindowScope wait(QStringLiteral("正在加载数据......"));
    const Sql sql = ShortageGuide::catalogueSql(filterOf(m_catalogueFilter));
    if (openList(m_catalogue, sql))
        m_catalogueExport->setEnabled(true);
}

void TfrmStockGoods::pickType()
{
    std::optional<CategoryChoice> chosen;
    {
        // Scoped so the picker is gone before the combos are touched.
        TfrmTypeSearch picker(*m_context.connection, this);
        chosen = picker.pick();
    }
    // With no choice, all three levels go back to "all".
    const QString levels[] = {chosen ? chosen->level1 : kAll, chosen ? chosen->level2 : kAll, chosen ? chosen->level3 : kAll};
    QComboBox *const boxes[] = {m_catalogueFilter.type1, m_catalogueFilter.type2, m_catalogueFilter.type3};
    for (int level = 0; level < 3; ++level) {
        QComboBox *box = boxes[level];
        // A level missing from a combo is typed in instead, which makes that combo editable.
        const int index = box->findText(levels[level]);
        if (index >= 0) {
            box->setCurrentIndex(index);
        } else {
            box->setEditable(true);
            box->setEditText(levels[level]);
        }
    }
}

void TfrmStockGoods::printCatalogue()
{
    // Overwrites the shared printer's header, so it also applies to later prints from the other
    // grids.
    m_printer->setPageHeader(m_context.login->gCompanyName + QStringLiteral("[药品采购目录]") + QStringLiteral("(页:&[Page])"));
    m_catalogueGrid->setFocus();
    m_catalogueGrid->preview();
}

void TfrmStockGoods::exportGrid(DataGrid *grid)
{
    // Export goes through the shared helper with the current login.
    exportAllRowsForAdmin(grid, *m_context.login, this);
}

} // namespace qwn
