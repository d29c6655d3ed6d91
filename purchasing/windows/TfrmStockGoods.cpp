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
#include "masterdata/CategoryPicks.h"
#include "masterdata/TfrmTypeSearch.h"
#include "masterdata/Tfrmseletreefl.h"
#include "platform/grid/DataGrid.h"
#include "platform/grid/GridColors.h"
#include "platform/grid/GridPrinter.h"
#include "platform/report/DataSetReportSource.h"
#include "platform/report/Report.h"
#include "purchasing/PlanningLookups.h"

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

const QString kAll = QStringLiteral("全部");
const QString kModule = QStringLiteral("药品采购管理");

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
    box->addItem(kAll);
    return box;
}

QString boxText(const QWidget *window, const char *name)
{
    if (!name)
        return QString();
    if (auto *box = window->findChild<QComboBox *>(QLatin1String(name)))
        return box->currentText();
    return window->findChild<QLineEdit *>(QLatin1String(name))->text();
}

} // namespace

TfrmStockGoods::TfrmStockGoods(const WindowContext &context, QWidget *parent) : TMDIChild(parent), m_context(context)
{
    setObjectName(QStringLiteral("frmStockGoods"));
    setWindowTitle(QStringLiteral("药品采购管理"));
    for (ClientDataSet **list : {&m_priceList, &m_shortList, &m_unsoldList, &m_catalogue})
        *list = new ClientDataSet(context.connection, QStringLiteral("UserQry"), this);
    m_printer = new GridPrinter(this);
    m_printer->setPageHeader(QStringLiteral("库存药品输出(页:&[Page])"));

    m_pages = named<QTabWidget>("PageControl1", this);
    m_pages->addTab(buildPriceTab(), QStringLiteral("药品采购管理"));
    m_pages->addTab(buildShortageTab(), QStringLiteral("库存不足药品"));
    m_pages->addTab(buildCatalogueTab(), QStringLiteral("药品字典药品采购"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->addWidget(m_pages);

    if (context.settings) {
        for (DataGrid *grid : {m_priceGrid, m_shortGrid, m_unsoldGrid, m_catalogueGrid}) {
            grid->setFooterColor(GridColors::fromWindowsColor(context.settings->gGridFooterColor));
            grid->setAlternateRowColor(GridColors::fromWindowsColor(context.settings->gGridAltRowColor));
        }
    }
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
    QLineEdit *box = searchBox(name, parent, false, query);
    auto *pick = box->addAction(style()->standardIcon(QStyle::SP_DirOpenIcon), QLineEdit::TrailingPosition);
    pick->setObjectName(QString::fromLatin1(name) + QStringLiteral("Button"));
    pick->setToolTip(QStringLiteral("选择分类"));
    connect(pick, &QAction::triggered, this, [this, box, query] {
        Tfrmseletreefl picker(*m_context.connection, *m_context.login, this);
        const QString code = picker.pick().value_or(CategoryNode()).code;
        box->setText(code);
        if (!code.isEmpty())
            (this->*query)();
    });
    return box;
}

void TfrmStockGoods::categoryBoxes(QComboBox *first, QComboBox *second)
{
    connect(first, &QComboBox::currentTextChanged, this, [this, second](const QString &name) {
        if (name == kAll) {
            second->clear();
            second->addItem(kAll);
            return;
        }
        QStringList names;
        if (!reportDataError(this, [&] { names = PlanningLookups::secondLevelCategories(*m_context.connection, m_typeCodes.value(name)); })
            || names.isEmpty())
            return;
        second->clear();
        second->addItem(kAll);
        second->addItems(names);
    });
}

QWidget *TfrmStockGoods::buildPriceTab()
{
    auto *page = named<QWidget>("TabSheet1", this);
    QLineEdit *pinyin = searchBox("EdtPY_Code", page, true, &TfrmStockGoods::comparePrices);
    QLineEdit *name = searchBox("EdtDrugName", page, false, &TfrmStockGoods::comparePrices);
    QLineEdit *drugNo = drugNoBox("edtDrugNo", page, &TfrmStockGoods::comparePrices);
    QComboBox *type1 = combo("CbxDrugType", page);
    QComboBox *type2 = combo("CbxDrugType1", page);
    QComboBox *kind = combo("CbxDrugkind", page);
    categoryBoxes(type1, type2);
    m_cblim = named<QComboBox>("cblim", page);
    m_cblim->addItems({QStringLiteral("100条内记录"), QStringLiteral("500条内记录"), QStringLiteral("1000条内记录"), QStringLiteral("1万条内记录")});
    auto *query = namedButton(QStringLiteral("查  询"), "BtnTotalSearch", page);
    auto *exportButton = namedButton(QStringLiteral("导  出"), "Button1", page);
    exportButton->setEnabled(false);
    m_priceGrid = makeGrid("DBGrid1", m_priceList, priceColumns(), page);

    auto *filters = new QGridLayout;
    const QList<QPair<QString, QWidget *>> cells = {{QStringLiteral("拼音代码"), pinyin}, {QStringLiteral("通用名"), name},
                                                     {QStringLiteral("编    号"), drugNo}, {QStringLiteral("限制查询"), m_cblim},
                                                     {QStringLiteral("类型"), type1},      {QStringLiteral("二级分类"), type2},
                                                     {QStringLiteral("种类"), kind}};
    for (int k = 0; k < cells.size(); ++k) {
        filters->addWidget(new QLabel(cells.at(k).first, page), k / 4, (k % 4) * 2, Qt::AlignRight);
        filters->addWidget(cells.at(k).second, k / 4, (k % 4) * 2 + 1);
    }
    filters->addLayout(buttonRow({query, exportButton}), 1, 6, 1, 2);
    auto *layout = new QVBoxLayout(page);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->addLayout(filters);
    layout->addWidget(m_priceGrid, 1);

    connect(query, &QPushButton::clicked, this, &TfrmStockGoods::comparePrices);
    connect(exportButton, &QPushButton::clicked, this, [this] { exportGrid(m_priceGrid); });
    return page;
}

QWidget *TfrmStockGoods::buildShortageTab()
{
    auto *page = named<QWidget>("TabSheet2", this);
    auto *check = namedButton(QStringLiteral("检  测"), "BtnLowLevel", page);
    m_withSupplier = named<QCheckBox>("CbxSupplyer", page, QStringLiteral("显示供应商"));
    m_ckLowLevel = named<QCheckBox>("ckLowLevel", page, QStringLiteral("自定义库存量小于"));
    m_edtLowLevel = named<QSpinBox>("edtLowLevel", page);
    m_edtLowLevel->setRange(1, 1000000);
    m_edtLowLevel->setValue(1);
    m_edtLowLevel->setEnabled(false);
    m_ckstop = named<QCheckBox>("ckstop", page, QStringLiteral("不包括"));
    m_months = named<QSpinBox>("SpinEdit1", page);
    m_months->setRange(1, 100);
    m_months->setValue(3);
    auto *print = namedButton(QStringLiteral("打印报表"), "SpeedButton2", page);
    print->setEnabled(false);
    auto *exportButton = namedButton(QStringLiteral("导  出"), "Button2", page);
    exportButton->setEnabled(false);
    m_shortGrid = makeGrid("DBGrid2", m_shortList, shortageColumns(), page);
    m_unsoldGrid = makeGrid("DBGridEh2", m_unsoldList, shortageColumns(), page);
    showSupplierColumns();

    auto *bar = new QHBoxLayout;
    for (QWidget *control : std::initializer_list<QWidget *>{check, m_withSupplier, m_ckLowLevel, m_edtLowLevel, m_ckstop, m_months})
        bar->addWidget(control);
    bar->addWidget(new QLabel(QStringLiteral("个月以上未销售"), page));
    bar->addWidget(print);
    bar->addWidget(exportButton);
    bar->addStretch();
    auto *splitter = named<QSplitter>("Splitter1", page, Qt::Vertical);
    splitter->addWidget(m_shortGrid);
    splitter->addWidget(m_unsoldGrid);
    auto *layout = new QVBoxLayout(page);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->addLayout(bar);
    layout->addWidget(splitter, 1);

    connect(check, &QPushButton::clicked, this, &TfrmStockGoods::checkShortage);
    connect(m_withSupplier, &QCheckBox::toggled, this, [this, print] {
        showSupplierColumns();
        print->setEnabled(false);
    });
    connect(m_ckLowLevel, &QCheckBox::toggled, m_edtLowLevel, &QWidget::setEnabled);
    const auto emptyBottom = [this] { m_unsoldList->close(); };
    connect(m_ckstop, &QCheckBox::toggled, this, emptyBottom);
    connect(m_months, &QSpinBox::valueChanged, this, emptyBottom);
    connect(print, &QPushButton::clicked, this, &TfrmStockGoods::printShortage);
    connect(exportButton, &QPushButton::clicked, this, [this] { exportGrid(m_shortGrid); });
    return page;
}

QWidget *TfrmStockGoods::buildCatalogueTab()
{
    auto *page = named<QWidget>("TabSheet3", this);
    QLineEdit *pinyin = searchBox("EdtPY_Code0", page, true, &TfrmStockGoods::queryCatalogue);
    QLineEdit *name = searchBox("EdtDrugName0", page, false, &TfrmStockGoods::queryCatalogue);
    QLineEdit *drugNo = drugNoBox("edtDrugNo0", page, &TfrmStockGoods::queryCatalogue);
    QComboBox *type1 = combo("CbxDrugType0", page);
    QComboBox *type2 = combo("CbxDrugType10", page);
    QComboBox *type3 = combo("CbxDrugType20", page);
    type3->setEditable(true);
    QComboBox *kind = combo("CbxDrugkind0", page);
    categoryBoxes(type1, type2);
    auto *pickType = namedButton(QStringLiteral("←种类选择"), "SpeedButton3", page);
    auto *query = namedButton(QStringLiteral("查  询"), "Button3", page);
    auto *print = namedButton(QStringLiteral("打  印"), "Button4", page);
    auto *exportButton = namedButton(QStringLiteral("导  出"), "Button5", page);
    exportButton->setEnabled(false);
    m_catalogueGrid = makeGrid("DBGridEh1", m_catalogue, catalogueColumns(), page);

    auto *filters = new QGridLayout;
    const QList<QPair<QString, QWidget *>> cells = {{QStringLiteral("拼音代码"), pinyin}, {QStringLiteral("通用名"), name},
                                                     {QStringLiteral("编    号"), drugNo}, {QStringLiteral("种类"), kind},
                                                     {QStringLiteral("类型"), type1},      {QStringLiteral("二级分类"), type2},
                                                     {QStringLiteral("三级分类"), type3}};
    for (int k = 0; k < cells.size(); ++k) {
        filters->addWidget(new QLabel(cells.at(k).first, page), k / 4, (k % 4) * 2, Qt::AlignRight);
        filters->addWidget(cells.at(k).second, k / 4, (k % 4) * 2 + 1);
    }
    filters->addLayout(buttonRow({pickType, query, print, exportButton}), 1, 6, 1, 2);
    auto *layout = new QVBoxLayout(page);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->addLayout(filters);
    layout->addWidget(m_catalogueGrid, 1);

    connect(pickType, &QPushButton::clicked, this, &TfrmStockGoods::pickType);
    connect(query, &QPushButton::clicked, this, &TfrmStockGoods::queryCatalogue);
    connect(print, &QPushButton::clicked, this, &TfrmStockGoods::printCatalogue);
    connect(exportButton, &QPushButton::clicked, this, [this] { exportGrid(m_catalogueGrid); });
    return page;
}

void TfrmStockGoods::fillBoxes()
{
    m_cblim->setCurrentIndex(0);
    QList<LookupEntry> types;
    QStringList kinds;
    if (!reportDataError(this, [&] {
            const LookupLists lists(*m_context.connection);
            types = lists.categories();
            kinds = LookupLists::trimmedNames(lists.kinds());
        }))
        return;
    if (!types.isEmpty()) {
        for (const char *name : {"CbxDrugType", "CbxDrugType1", "CbxDrugType0", "CbxDrugType10", "CbxDrugType20"}) {
            auto *box = findChild<QComboBox *>(QLatin1String(name));
            const QSignalBlocker quiet(box);
            box->clear();
            box->addItem(kAll);
        }
        for (const LookupEntry &type : types) {
            const QString name = type.name.trimmed();
            findChild<QComboBox *>(QStringLiteral("CbxDrugType"))->addItem(name);
            findChild<QComboBox *>(QStringLiteral("CbxDrugType0"))->addItem(name);
            m_typeCodes.insert(name, type.key.trimmed());
        }
    }
    if (!kinds.isEmpty()) {
        for (const char *name : {"CbxDrugkind", "CbxDrugkind0"}) {
            auto *box = findChild<QComboBox *>(QLatin1String(name));
            box->clear();
            box->addItem(kAll);
            box->addItems(kinds);
        }
    }
}

void TfrmStockGoods::applyRights()
{
    QString rights;
    reportDataError(this, [&] { rights = getFormRights(*m_context.connection, m_context.login->FUserID, kModule); });
    m_context.login->gModuleRights = rights;
    const bool print = rights.contains(QStringLiteral("PRINT"));
    const bool exp = rights.contains(QStringLiteral("EXP"));
    if (!print) {
        findChild<QPushButton *>(QStringLiteral("SpeedButton2"))->setVisible(false);
        findChild<QPushButton *>(QStringLiteral("Button4"))->setVisible(false);
    }
    if (!exp) {
        for (const char *name : {"Button1", "Button2", "Button5"})
            findChild<QPushButton *>(QLatin1String(name))->setEnabled(false);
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

DrugListFilter TfrmStockGoods::filterOf(const char *pinyin, const char *name, const char *drugNo, const char *type1,
                                        const char *type2, const char *type3, const char *kind) const
{
    DrugListFilter filter;
    filter.pinyin = boxText(this, pinyin);
    filter.drugName = boxText(this, name);
    filter.drugNo = boxText(this, drugNo);
    filter.type1 = boxText(this, type1);
    filter.type2 = boxText(this, type2);
    filter.type3 = boxText(this, type3);
    filter.kind = boxText(this, kind);
    filter.likePrefix = m_context.settings ? m_context.settings->gLikePrefix : QString();
    return filter;
}

bool TfrmStockGoods::openList(ClientDataSet *list, const QString &sql)
{
    list->close();
    list->setCommandText(sql);
    return reportDataError(this, [list] { list->open(); });
}

void TfrmStockGoods::comparePrices()
{
    static const int tops[] = {100, 500, 1000, 10000};
    QStringList fields;
    for (const GridColumn &column : m_priceGrid->columns())
        fields << column.fieldName;
    WaitWindowScope wait(QStringLiteral("正在加载数据......"));
    const QString sql = ShortageGuide::priceComparisonSql(
        fields, filterOf("EdtPY_Code", "EdtDrugName", "edtDrugNo", "CbxDrugType", "CbxDrugType1", nullptr, "CbxDrugkind"),
        m_context.login->FUserInvoiceNo, tops[qBound(0, m_cblim->currentIndex(), 3)]);
    if (openList(m_priceList, sql))
        findChild<QPushButton *>(QStringLiteral("Button1"))->setEnabled(true);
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
    if (check.splitBySales && !reportDataError(this, [&] { check.serverDate = serverNow(*m_context.connection).date(); }))
        return;
    if (!openList(m_shortList, ShortageGuide::shortageSql(check, false)))
        return;
    m_shortList->setIndexFieldNames(QStringLiteral("DrugNo"));
    if (check.splitBySales && openList(m_unsoldList, ShortageGuide::shortageSql(check, true)))
        m_unsoldList->setIndexFieldNames(QStringLiteral("DrugNo"));
    m_lastCheckWithSupplier = check.withSupplier;
    findChild<QPushButton *>(QStringLiteral("Button2"))->setEnabled(true);
    findChild<QPushButton *>(QStringLiteral("SpeedButton2"))->setEnabled(true);
}

void TfrmStockGoods::printShortage()
{
    printShortageTo([this](Report &report) { return report.previewModal(this); });
}

void TfrmStockGoods::printShortageTo(const std::function<ReportResult(Report &)> &output)
{
    if (!m_shortList->active())
        return;
    QDate today = QDate::currentDate();
    if (!reportDataError(this, [&] { today = serverNow(*m_context.connection).date(); }))
        return;
    DataSetReportSource source(*m_shortList);
    // The shortage template shows the cheapest purchase price and supplier where a list has them.
    source.setBlankFields({QStringLiteral("Inprice"), QStringLiteral("Name")});
    Report report;
    report.setDataSource(QStringLiteral("UserQry"), &source);
    report.setVariable(QStringLiteral("PrintTime"), today.toString(QStringLiteral("yyyy-MM-dd")));
    // The template of the variant the list was checked with, whatever the box shows now.
    ReportResult result = report.loadTemplate(m_lastCheckWithSupplier ? QStringLiteral("库存不足药品报表1.frf")
                                                                      : QStringLiteral("库存不足药品报表.frf"),
                                              Report::MissingTemplate::KeepLayout);
    if (result)
        result = output(report);
    if (!result)
        MessageService::error(result.error(), QStringLiteral("错误"), this);
}

void TfrmStockGoods::queryCatalogue()
{
    WaitWindowScope wait(QStringLiteral("正在加载数据......"));
    const QString sql = ShortageGuide::catalogueSql(
        filterOf("EdtPY_Code0", "EdtDrugName0", "edtDrugNo0", "CbxDrugType0", "CbxDrugType10", "CbxDrugType20", "CbxDrugkind0"));
    if (openList(m_catalogue, sql))
        findChild<QPushButton *>(QStringLiteral("Button5"))->setEnabled(true);
}

void TfrmStockGoods::pickType()
{
    std::optional<CategoryChoice> chosen;
    {
        TfrmTypeSearch picker(*m_context.connection, this);
        chosen = picker.pick();
    }
    const QString levels[] = {chosen ? chosen->level1 : kAll, chosen ? chosen->level2 : kAll, chosen ? chosen->level3 : kAll};
    const char *names[] = {"CbxDrugType0", "CbxDrugType10", "CbxDrugType20"};
    for (int level = 0; level < 3; ++level) {
        auto *box = findChild<QComboBox *>(QLatin1String(names[level]));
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
    m_printer->setPageHeader(m_context.login->gCompanyName + QStringLiteral("[药品采购目录]") + QStringLiteral("(页:&[Page])"));
    m_catalogueGrid->setFocus();
    m_catalogueGrid->preview();
}

void TfrmStockGoods::exportGrid(DataGrid *grid)
{
    exportAllRowsForAdmin(grid, *m_context.login, this);
}

} // namespace qwn
