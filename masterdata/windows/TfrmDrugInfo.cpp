/*
 * Manages the drug dictionary in one MDI window with five tabs. On the first tab are the search
 * row, a category panel with three level grids and a tree, and the drug grid with its record
 * count. Searches, category choices and condition filters go through DrugDictionary on the shared
 * list dataset. Most of them run inside loadUnderWait, which shows a wait window, reports data
 * errors and then runs listOpened to put the grid on the dataset's current record. Rights read at
 * construction hide or disable the actions. The add, change and copy buttons each open a
 * TfrmAddDrugInfo built by newEditor. The options tab reads and writes DrugInfoOptions and can
 * show a pinyin regeneration batch.
 */
#include "masterdata/TfrmDrugInfo.h"

#include "common/LookupLists.h"
#include "common/ModuleRights.h"
#include "common/ServerTime.h"
#include "common/WorkstationCodes.h"
#include "common/WorkstationSettings.h"
#include "common/login/LoginState.h"
#include "common/widgets/FormKit.h"
#include "common/widgets/GridExport.h"
#include "common/widgets/TfrmConfiginfo.h"
#include "common/widgets/TfrmWaitForm.h"
#include "data/ClientDataSet.h"
#include "data/DataError.h"
#include "data/SocketConnection.h"
#include "masterdata/ApprovalHistoryTab.h"
#include "masterdata/CategoryTreeView.h"
#include "masterdata/DictionaryMaintenance.h"
#include "masterdata/FirstSaleApproval.h"
#include "masterdata/FirstSaleApprovalTab.h"
#include "masterdata/DrugPartTab.h"
#include "masterdata/DrugRecord.h"
#include "masterdata/TfrmAddDrugInfo.h"
#include "masterdata/TfrmInfo_S.h"
#include "platform/grid/DataGrid.h"
#include "platform/grid/GridPrinter.h"

#include <QButtonGroup>
#include <QElapsedTimer>
#include <QCheckBox>
#include <QComboBox>
#include <QSignalBlocker>
#include <QEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QApplication>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QShortcut>
#include <QSplitter>
#include <QTabWidget>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace qwn {

namespace {

// Serves as the window title and as the module name under which the rights are read.
const QString kModule = QStringLiteral("药品字典管理");
const QString kLoading = QStringLiteral("正在加载数据......");
// The label's text also acts as the search mode: switchNumberLabel toggles it between kNumberMode
// and kNameMode, and searchNumber compares against it.
const QString kNumberMode = QStringLiteral("编号或条码查(F3)");
const QString kNameMode = QStringLiteral("通用名(F3)");
// These are the row colours of the drug grid: kUnapproved for rows whose isChecked is 0, and
// kDisused for rows whose DisUse is 1.
const QColor kUnapproved(128, 0, 0);
const QColor kDisused(128, 128, 128);

QList<GridColumn> drugColumns()
{
    // Each entry is a field name, a UTF-8 title and a width in pixels, in the grid's column order.
    const std::tuple<const char *, const char *, int> columns[] = {
        {"DrugNo", "药品编号", 80},      {"Item_Code", "条型码", 120},     {"DrugName", "通用名", 130},
        {"SecondName", "商品名", 110},   {"DrugSpec", "规  格", 90},       {"DrugUnit", "单位", 40},
        {"Manufacturer", "生产企业", 160}, {"DrugType", "父种类", 70},      {"DrugType1", "子种类", 70},
        {"DrugType2", "孙种类", 70},     {"DrugKind", "类型", 60},         {"MedicamentType", "剂型", 60},
        {"Drugapply", "适应症状", 120},   {"DrugNation", "进口药品", 60},   {"IsSpecial", "特殊药品", 60},
        {"PassNo", "批准文号", 120},     {"ybbh", "医保编号", 80},         {"ybmc", "医保名称", 100},
        {"ybflag", "医保类型", 60},      {"zfbl", "自负比例", 60},         {"yplb", "医保类别", 60},
        {"lrrq", "录入日期", 90}};
    QList<GridColumn> list;
    for (const auto &[field, title, width] : columns)
        list << GridColumn(QLatin1String(field), QString::fromUtf8(title), width);
    return list;
}

} // namespace

TfrmDrugInfo::TfrmDrugInfo(const WindowContext &context, QWidget *parent)
    : TMDIChild(parent),
      m_context(context),
      m_list(new ClientDataSet(context.connection, QStringLiteral("UserQry"), this)),
      m_dictionary(*m_list, *context.connection),
      m_levels{new ClientDataSet(context.connection, QStringLiteral("CommandQuery"), this),
               new ClientDataSet(context.connection, QStringLiteral("CommandQuery"), this),
               new ClientDataSet(context.connection, QStringLiteral("CommandQuery"), this)},
      m_categories(*m_levels[0], *m_levels[1], *m_levels[2])
{
    setObjectName(QStringLiteral("frmDrugInfo"));
    setWindowTitle(kModule);
    m_list->setObjectName(QStringLiteral("UserQry1"));
    m_levels[0]->setObjectName(QStringLiteral("parentQry"));
    m_levels[1]->setObjectName(QStringLiteral("sonQry"));
    m_levels[2]->setObjectName(QStringLiteral("grandsonQry"));

    m_pages = named<QTabWidget>("PageControl1", this);
    // The dictionary page must stay at index 0: ReloadCurrentTab, the F3 and F4 keys and
    // firstShown all treat index 0 as that page.
    m_pages->addTab(buildDictionaryPage(), QStringLiteral("药品字典"));
    m_approvalTab = new FirstSaleApprovalTab(context, m_pages);
    m_historyTab = new ApprovalHistoryTab(context, m_pages);
    m_pages->addTab(m_approvalTab, QStringLiteral("首营品种审批"));
    m_pages->addTab(m_historyTab, QStringLiteral("首营品种审批查询"));
    m_partTab = new DrugPartTab(context, m_pages);
    m_pages->addTab(m_partTab, QStringLiteral("拆零设置"));
    m_pages->addTab(buildOptionsPage(), QStringLiteral("参数设置"));
    connect(m_pages, &QTabWidget::currentChanged, this, &TfrmDrugInfo::ReloadCurrentTab);
    // This has to follow both buildDictionaryPage, which makes m_grid, and the creation of
    // m_partTab, whose unit grid it also sets up.
    setUpListPopups();
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->addWidget(m_pages);

    auto *f3 = new QShortcut(QKeySequence(Qt::Key_F3), this, this, &TfrmDrugInfo::switchNumberLabel);
    auto *f4 = new QShortcut(QKeySequence(Qt::Key_F4), this, this, [this] {
        if (m_pages->currentIndex() != 0)
            return;
        m_pinyin->setFocus();
        m_pinyin->selectAll();
    });
    // With this context the keys work only while focus is inside this window, so other MDI
    // children keep F3 and F4 for themselves.
    for (QShortcut *key : {f3, f4})
        key->setContext(Qt::WidgetWithChildrenShortcut);
    // The count is refreshed whenever the list dataset resets, and only while it is active, so a
    // closed list leaves the last text.
    connect(m_list, &ClientDataSet::reset, this, [this] {
        if (m_list->active())
            m_count->setText(QStringLiteral(" 当前显示的记录数为：") + QString::number(m_list->recordCount()));
    });

    // readOptions needs the option boxes and the type-search box, and applyRights needs the
    // buttons, so both run after the pages are built.
    readOptions();
    applyRights();
    enableRowButtons(false);
}

TfrmDrugInfo::~TfrmDrugInfo() = default;

QWidget *TfrmDrugInfo::buildDictionaryPage()
{
    auto *page = named<QWidget>("TabSheet1", this);
    auto *layout = new QVBoxLayout(page);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->addWidget(buildSearchRow(page));
    auto *splitter = new QSplitter(Qt::Horizontal, page);
    splitter->addWidget(buildCategoryPanel(page));
    // The grid is made here because the list panel below places m_grid.
    buildGrid(page);
    auto *listPanel = new QWidget(page);
    auto *listLayout = new QVBoxLayout(listPanel);
    listLayout->setContentsMargins(0, 0, 0, 0);
    listLayout->addWidget(m_grid, 1);
    auto *footer = named<QWidget>("PanelCount", listPanel);
    auto *footerRow = new QHBoxLayout(footer);
    footerRow->setContentsMargins(4, 0, 4, 0);
    m_count = named<QLabel>("lCount", footer, QStringLiteral(" 当前显示的记录数为："));
    auto *legend = named<QLabel>("lLegend", footer,
                                 QStringLiteral("红色字体为未签字药品记录，则必须要审批;医保类别，0-OTC，1-处方药"));
    legend->setStyleSheet(QStringLiteral("color: maroon"));
    footerRow->addWidget(m_count);
    footerRow->addStretch();
    footerRow->addWidget(legend);
    listLayout->addWidget(footer);
    splitter->addWidget(listPanel);
    splitter->setStretchFactor(1, 1);
    // These are starting widths in pixels; the stretch factor gives any extra width to the list
    // side.
    splitter->setSizes({260, 900});
    layout->addWidget(splitter, 1);
    return page;
}

QWidget *TfrmDrugInfo::buildSearchRow(QWidget *page)
{
    auto *row = named<QWidget>("PanelSearch", page);
    m_pinyin = named<QLineEdit>("cPyCode", row);
    m_number = named<QLineEdit>("cNoItem", row);
    m_numberLabel = named<QLabel>("lNoItem", row, kNumberMode);
    // Every key release in the pinyin box runs a search; see eventFilter.
    m_pinyin->installEventFilter(this);
    entryFields({m_pinyin, m_number}, EnterKey::Stays);
    connect(m_number, &QLineEdit::returnPressed, this, &TfrmDrugInfo::searchNumber);
    auto *conditions = named<QToolButton>("SpeedButton5", row);
    conditions->setIcon(QIcon::fromTheme(QStringLiteral("edit-find")));
    conditions->setText(QStringLiteral("…"));
    conditions->setToolTip(QStringLiteral("查询条件"));
    connect(conditions, &QToolButton::clicked, this, &TfrmDrugInfo::SpeedButton5Click);

    auto *radios = named<QGroupBox>("rIsChecked", row);
    auto *radioRow = new QHBoxLayout(radios);
    radioRow->setContentsMargins(4, 0, 4, 0);
    m_approval = new QButtonGroup(radios);
    const QString captions[] = {QStringLiteral("选择全部"), QStringLiteral("签字药品"), QStringLiteral("未签字药品")};
    // The button ids 0, 1 and 2 become the DrugApproval value through approval(), so the order of
    // the captions matters.
    for (int k = 0; k < 3; ++k) {
        auto *radio = new QRadioButton(captions[k], radios);
        radio->setObjectName(QStringLiteral("rIsChecked%1").arg(k));
        radio->setChecked(k == 0);
        m_approval->addButton(radio, k);
        radioRow->addWidget(radio);
    }
    connect(m_approval, &QButtonGroup::idClicked, this,
            [this] { loadUnderWait([this] { m_dictionary.load(DrugDictionary::approvalStatement(approval())); }); });

    m_typeSearch = named<QCheckBox>("CheckBoxTree", row, QStringLiteral("按种类查找"));
    m_treeShown = named<QCheckBox>("CheckBox1", row, QStringLiteral("树状分类"));
    m_typeSearch->setChecked(true);
    m_treeShown->setChecked(true);
    connect(m_typeSearch, &QCheckBox::clicked, this, &TfrmDrugInfo::showCategoryPanel);
    connect(m_treeShown, &QCheckBox::clicked, this, [this](bool on) { m_treePanel->setVisible(on); });

    m_add = namedButton(QStringLiteral("空白新增(&A)"), "bAdd", row);
    m_change = namedButton(QStringLiteral("修  改(&C)"), "bConfig", row);
    m_copy = namedButton(QStringLiteral("复制新增(&B)"), "SpeedButton4", row);
    m_delete = namedButton(QStringLiteral("删  除(&D)"), "btnDelDruginfo", row);
    auto *all = namedButton(QStringLiteral("所有药品"), "BitBtn2", row);
    m_purge = namedButton(QStringLiteral("处  理"), "btnPrint", row);
    m_export = namedButton(QStringLiteral("输出Excel"), "Button6", row);
    auto *close = named<QToolButton>("SpeedButton10", row);
    close->setIcon(QIcon::fromTheme(QStringLiteral("window-close")));
    close->setText(QStringLiteral("关闭"));
    close->setToolTip(QStringLiteral("关闭"));
    connect(m_add, &QPushButton::clicked, this, &TfrmDrugInfo::addBlank);
    connect(m_change, &QPushButton::clicked, this, &TfrmDrugInfo::changeDrug);
    connect(m_copy, &QPushButton::clicked, this, &TfrmDrugInfo::copyDrug);
    connect(m_delete, &QPushButton::clicked, this, &TfrmDrugInfo::btnDelDruginfoClick);
    connect(all, &QPushButton::clicked, this, &TfrmDrugInfo::loadAll);
    connect(m_purge, &QPushButton::clicked, this, &TfrmDrugInfo::btnPrintClick);
    connect(m_export, &QPushButton::clicked, this, &TfrmDrugInfo::Button6Click);
    connect(close, &QToolButton::clicked, this, &QWidget::close);

    // Two rows, so that the window fits a screen 1024 wide: the searches, then the actions.
    auto *searches = new QHBoxLayout;
    searches->addWidget(new QLabel(QStringLiteral("拼音码(F4)"), row));
    m_pinyin->setFixedWidth(90);
    searches->addWidget(m_pinyin);
    searches->addWidget(m_numberLabel);
    m_number->setFixedWidth(110);
    searches->addWidget(m_number);
    searches->addWidget(conditions);
    searches->addWidget(radios);
    searches->addStretch();
    auto *actions = new QHBoxLayout;
    actions->addWidget(m_typeSearch);
    actions->addWidget(m_treeShown);
    actions->addStretch();
    for (QWidget *button : std::initializer_list<QWidget *>{m_add, m_change, m_copy, m_delete, all, m_purge, m_export, close})
        actions->addWidget(button);
    auto *layout = new QVBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addLayout(searches);
    layout->addLayout(actions);
    return row;
}

QWidget *TfrmDrugInfo::buildCategoryPanel(QWidget *page)
{
    m_categoryPanel = named<QWidget>("PanelType", page);
    auto *layout = new QVBoxLayout(m_categoryPanel);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *grids = new QHBoxLayout;
    grids->setSpacing(1);
    // The level numbers 1 to 3 index m_levels and m_levelGrids as level minus 1.
    grids->addWidget(addLevelGrid(m_categoryPanel, 1, "DBGrid2", QStringLiteral("种类")));
    grids->addWidget(addLevelGrid(m_categoryPanel, 2, "DBGrid3", QStringLiteral("子分类")));
    grids->addWidget(addLevelGrid(m_categoryPanel, 3, "DBGrid4", QStringLiteral("孙类")));
    layout->addLayout(grids, 1);

    m_treePanel = named<QWidget>("PanelTree", m_categoryPanel);
    auto *treeLayout = new QVBoxLayout(m_treePanel);
    treeLayout->setContentsMargins(0, 0, 0, 0);
    auto *expand = namedButton(QStringLiteral("展开类"), "Button4", m_treePanel);
    auto *collapse = namedButton(QStringLiteral("闭合类"), "Button5", m_treePanel);
    m_tree = named<QTreeWidget>("TreeView1", m_treePanel);
    m_tree->setHeaderHidden(true);
    m_tree->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_autoCode = named<QLabel>("lAutoCode", m_treePanel);
    connect(expand, &QPushButton::clicked, m_tree, &QTreeWidget::expandAll);
    connect(collapse, &QPushButton::clicked, m_tree, &QTreeWidget::collapseAll);
    // Moving through the tree loads the drugs of the node reached; see loadNode.
    connect(m_tree, &QTreeWidget::currentItemChanged, this, &TfrmDrugInfo::loadNode);
    treeLayout->addLayout(buttonRow({expand, collapse}, RowAlign::Spread));
    treeLayout->addWidget(m_tree, 1);
    treeLayout->addWidget(m_autoCode);
    layout->addWidget(m_treePanel, 1);
    return m_categoryPanel;
}

DataGrid *TfrmDrugInfo::addLevelGrid(QWidget *parent, int level, const char *name, const QString &title)
{
    auto *grid = named<DataGrid>(name, parent);
    grid->setDataSet(m_levels[level - 1]);
    grid->setColumns({{QStringLiteral("Name"), title, 80}});
    grid->setMultiSelect(false);
    grid->setTitleSort(false);
    grid->setContextMenuPolicy(Qt::NoContextMenu);
    m_levelGrids[level - 1] = grid;
    // A double-click on a level grid loads that level's drugs; a single move only moves the lower
    // levels.
    connect(grid, &DataGrid::doubleClicked, this, [this, level] { loadCategory(level); });
    // Moving in level 1 or 2 makes the next level follow; level 3 has none below it.
    if (level < 3) {
        connect(grid->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this, level] {
            reportDataError(this, [this, level] { level == 1 ? m_categories.followLevel1() : m_categories.followLevel2(); });
        });
    }
    return grid;
}

void TfrmDrugInfo::buildGrid(QWidget *page)
{
    m_grid = named<DataGrid>("DBGrid1", page);
    m_grid->setDataSet(m_list);
    m_grid->setColumns(drugColumns());
    // Drugs waiting for approval in maroon; drugs no longer used in grey, which wins.
    m_grid->setRowColor([this](int row) {
        // The field indexes are looked up on each row call and are -1 when the field is absent,
        // which then skips that test. DisUse is tested first, so a disused drug is grey even if
        // unapproved.
        const int disUse = m_list->fieldIndex(QStringLiteral("DisUse"));
        if (disUse >= 0 && m_list->text(row, disUse) == QLatin1String("1"))
            return kDisused;
        const int checked = m_list->fieldIndex(QStringLiteral("isChecked"));
        if (checked >= 0 && m_list->text(row, checked).trimmed() == QLatin1String("0"))
            return kUnapproved;
        return QColor();
    });
    m_grid->installEventFilter(this);
    m_grid->viewport()->installEventFilter(this);
    connect(m_grid, &QAbstractItemView::doubleClicked, this, [this] {
        // Double-click opens the editor only when the change action is allowed (not hidden by
        // applyRights) and a row exists.
        if (!m_change->isHidden() && m_dictionary.hasRows())
            changeDrug();
    });
}

QWidget *TfrmDrugInfo::buildOptionsPage()
{
    auto *page = named<QWidget>("TabSheet5", this);
    // This order matches the arrays in readOptions and Button2Click: index 1 is the type search
    // and index 5 is the list-after-add option.
    const std::pair<const char *, QString> boxes[] = {
        {"ckAddBlank", QStringLiteral("新增字典时以空白内容填写")},   {"ckTypeSearch", QStringLiteral("按种类查找")},
        {"ckAddIgnore", QStringLiteral("新增字典忽略审批")},         {"ckAddRepeat", QStringLiteral("忽略检查重复药品编号")},
        {"ckAddCheckType", QStringLiteral("新增药品忽略加入选择类")}, {"ckAddList", QStringLiteral("新增药品后列示同名记录")}};
    auto *group = named<QGroupBox>("GroupBoxOptions", page);
    auto *column = new QVBoxLayout(group);
    for (int k = 0; k < 6; ++k) {
        m_optionBoxes[k] = named<QCheckBox>(boxes[k].first, group, boxes[k].second);
        column->addWidget(m_optionBoxes[k]);
    }
    m_optionBoxes[5]->setEnabled(false); // shows the stored state only
    // Ticking it changes nothing visible until the options are saved.
    connect(m_optionBoxes[1], &QCheckBox::clicked, this, &TfrmDrugInfo::showCategoryPanel);
    auto *save = namedButton(QStringLiteral("保存参数"), "Button2", group);
    connect(save, &QPushButton::clicked, this, &TfrmDrugInfo::Button2Click);
    column->addWidget(save, 0, Qt::AlignLeft);
    auto *note = named<QLabel>("lApprovalNote", page,
                               QStringLiteral("用户新添加的药品都是未签字药品，都必须经过首营审批才能入库、销售。"));
    note->setWordWrap(true);

    // The pinyin batch hides behind a code typed into the box; only the button shows it is there.
    m_batchCode = named<QLineEdit>("Edit1", page);
    m_batchCode->setFixedWidth(120);
    m_batch = namedButton(QStringLiteral("pyconfig"), "Button1", page);
    m_batch->hide();
    m_progress = named<QProgressBar>("ProgressBar1", page);
    m_progress->setValue(0);
    connect(m_batchCode, &QLineEdit::textChanged, this,
            [this](const QString &text) { m_batch->setVisible(text.trimmed() == pinyinBatchCode()); });
    connect(m_batch, &QPushButton::clicked, this, &TfrmDrugInfo::Button1Click);
    auto *batchRow = new QHBoxLayout;
    batchRow->addWidget(m_batchCode);
    batchRow->addWidget(m_batch);
    batchRow->addWidget(m_progress, 1);

    auto *top = new QHBoxLayout;
    top->addWidget(group, 0, Qt::AlignTop);
    top->addWidget(note, 0, Qt::AlignTop);
    top->addStretch();
    auto *layout = new QVBoxLayout(page);
    layout->addLayout(top);
    layout->addStretch();
    layout->addLayout(batchRow);
    return page;
}

void TfrmDrugInfo::readOptions()
{
    // The option values go into the boxes by the same index as the captions in buildOptionsPage.
    m_options = DrugInfoOptions::read();
    const bool values[] = {m_options.addBlank,  m_options.typeSearch,   m_options.addIgnore,
                           m_options.addRepeat, m_options.addCheckType, m_options.addList};
    for (int k = 0; k < 6; ++k)
        m_optionBoxes[k]->setChecked(values[k]);
    // The stored type-search option also sets the search-row box and the panel's visibility.
    setTypeSearch(m_options.typeSearch);
}

void TfrmDrugInfo::setTypeSearch(bool on)
{
    m_typeSearch->setChecked(on);
    showCategoryPanel();
}

void TfrmDrugInfo::showCategoryPanel()
{
    // Both check boxes route here, but only the search-row box decides the panel's visibility.
    m_categoryPanel->setVisible(m_typeSearch->isChecked());
}

void TfrmDrugInfo::Button2Click()
{
    // The write goes in the same index order as readOptions, so box k always maps to the same
    // option.
    bool *flags[] = {&m_options.addBlank,  &m_options.typeSearch,   &m_options.addIgnore,
                     &m_options.addRepeat, &m_options.addCheckType, &m_options.addList};
    for (int k = 0; k < 6; ++k)
        *flags[k] = m_optionBoxes[k]->isChecked();
    m_options.write();
    // After saving, the stored type-search choice also overrides the search-row box.
    setTypeSearch(m_options.typeSearch);
}

void TfrmDrugInfo::setUpListPopups()
{
    // The drug list and the unit list share one printer and save as the same kind of file.
    auto *printer = m_grid->printer();
    // One printer serves both grids, so the page header and rules set here apply to both.
    printer->setPageHeader(QStringLiteral("药品资料(页:&[Page])"));
    printer->setPageRules(true);
    for (DataGrid *grid : {m_grid, m_partTab->unitGrid()}) {
        grid->setPrinter(printer);
        grid->setSaveItem(DataGrid::SaveItem::SaveSelectionAs);
        grid->setExportFileName(QStringLiteral("药品资料"));
        grid->setExportFormats({TableExport::Format::Xlsx});
    }
}

void TfrmDrugInfo::applyRights()
{
    QString rights;
    // When the rights cannot be read, the method returns before changing any action.
    if (!reportDataError(this, [&] { rights = getFormRights(*m_context.connection, m_context.login->FUserID, kModule); }))
        return;
    // The rights text is kept on the shared login state.
    m_context.login->gModuleRights = rights;
    // Rights are matched as substrings of the rights text, such as PRINT, EXP, DELETE, CONFIG and
    // ADD.
    const auto has = [&rights](const char *word) { return rights.contains(QLatin1String(word)); };
    for (DataGrid *grid : {m_grid, m_partTab->unitGrid()}) {
        grid->previewAction()->setEnabled(has("PRINT"));
        grid->saveAction()->setEnabled(has("EXP"));
    }
    m_export->setVisible(has("EXP"));
    m_delete->setVisible(has("DELETE"));
    m_change->setVisible(has("CONFIG"));
    m_add->setVisible(has("ADD"));
    m_copy->setVisible(has("ADD"));
    const QList<GridColumn> columns = m_grid->columns();
    for (int k = 0; k < columns.size(); ++k) {
        // A drug column whose title appears in the rights text is hidden; for example, rights
        // containing 批准文号 hide that column.
        if (rights.contains(columns.at(k).title))
            m_grid->setColumnVisible(k, false);
    }
}

void TfrmDrugInfo::firstShown()
{
    reportDataError(this, [this] {
        WaitWindowScope wait(kLoading);
        m_categories.open();
        // The current type code and path are reset to their starting values; openEditor gives
        // FCurTypeCode to new drugs until a category is loaded.
        FCurTypeCode = QStringLiteral("00000");
        FCurTypePath.clear();
        FillWindowLists();
        loadCategoryTree(m_tree, *m_context.connection);
    });
    m_pages->setCurrentIndex(0);
}

void TfrmDrugInfo::FillWindowLists()
{
    SocketConnection &connection = *m_context.connection;
    const QStringList units = LookupLists::trimmedNames(LookupLists(connection).units());
    // The unit box is replaced only when the server returns units, so an empty answer keeps the
    // old items.
    if (!units.isEmpty()) {
        m_partTab->unitBox()->clear();
        m_partTab->unitBox()->addItems(units);
        m_partTab->unitBox()->setCurrentText(QString());
    }
    QComboBox *approver = m_approvalTab->approverBox();
    QComboBox *approverFilter = m_historyTab->approverBox();
    QComboBox *types = m_historyTab->typeBox();
    // Filling the history's filters is no change the user made: it queries nothing.
    const QSignalBlocker blockFilter(approverFilter);
    const QSignalBlocker blockTypes(types);
    types->clear();
    types->addItem(QStringLiteral("全部"));
    types->addItems(LookupLists::trimmedNames(LookupLists(connection).categories()));
    types->setCurrentIndex(0);
    const QList<LookupEntry> users = LookupLists(connection).users();
    // With no users, both approver boxes keep whatever they held before.
    if (users.isEmpty())
        return;
    approver->clear();
    approverFilter->clear();
    approverFilter->addItem(QStringLiteral("全部"));
    for (const LookupEntry &user : users) {
        // Each item shows the trimmed name and carries the trimmed key as its data.
        approver->addItem(user.name.trimmed(), user.key.trimmed());
        approverFilter->addItem(user.name.trimmed(), user.key.trimmed());
    }
    // The approval box starts with no approver, and the history filter starts on 全部.
    approver->setCurrentIndex(-1);
    approverFilter->setCurrentIndex(0);
}

void TfrmDrugInfo::ReloadCurrentTab()
{
    // The dictionary page reopens the categories; the approval and part tabs refresh themselves
    // through enter, and the others do nothing here.
    if (m_pages->currentIndex() == 0)
        loadUnderWait([this] { m_categories.open(); });
    else if (m_pages->currentWidget() == m_approvalTab)
        m_approvalTab->enter();
    else if (m_pages->currentWidget() == m_partTab)
        m_partTab->enter();
}

bool TfrmDrugInfo::eventFilter(QObject *watched, QEvent *event)
{
    // The pinyin box's filter is installed in buildSearchRow before buildGrid makes m_grid, so
    // m_grid can still be null when events arrive.
    const bool onGrid = m_grid && (watched == m_grid || watched == m_grid->viewport());
    if (watched == m_pinyin && event->type() == QEvent::KeyRelease)
        searchPinyin();
    else if (onGrid && (event->type() == QEvent::KeyRelease || event->type() == QEvent::MouseButtonRelease) && m_dictionary.hasRows())
        enableRowButtons(true);
    return TMDIChild::eventFilter(watched, event);
}

QString TfrmDrugInfo::likePrefix() const
{
    return m_context.settings ? m_context.settings->gLikePrefix : QString();
}

DrugApproval TfrmDrugInfo::approval() const
{
    // checkedId is -1 when no radio is checked, and qMax turns that into 0, the all-drugs choice.
    return DrugApproval(qMax(0, m_approval->checkedId()));
}

void TfrmDrugInfo::switchNumberLabel()
{
    if (m_pages->currentIndex() != 0)
        return;
    m_number->setFocus();
    m_number->selectAll();
    m_numberLabel->setText(m_numberLabel->text() == kNumberMode ? kNameMode : kNumberMode);
}

void TfrmDrugInfo::loadUnderWait(const std::function<void()> &load)
{
    // The wait window closes when the scope ends, before listOpened moves the grid; a load error
    // is reported and listOpened still runs.
    reportDataError(this, [&] {
        WaitWindowScope wait(kLoading);
        load();
    });
    listOpened();
}

void TfrmDrugInfo::listOpened()
{
    // recNo counts from 1 and grid rows from 0.
    if (m_dictionary.hasRows())
        m_grid->setCurrentRow(m_list->recNo() - 1);
}

void TfrmDrugInfo::enableRowButtons(bool on)
{
    for (QPushButton *button : {m_change, m_delete, m_copy})
        button->setEnabled(on);
}

void TfrmDrugInfo::searchNumber()
{
    bool searched = false;
    reportDataError(this, [&] {
        searched = m_numberLabel->text() == kNumberMode ? m_dictionary.searchNumber(approval(), m_number->text())
                                                         : m_dictionary.searchName(approval(), m_number->text());
    });
    // A search that did not run leaves the list and the buttons as they were.
    if (!searched)
        return;
    listOpened();
    // After a new result the row buttons wait for the user to pick a row.
    enableRowButtons(false);
}

void TfrmDrugInfo::searchPinyin()
{
    bool searched = false;
    reportDataError(this, [&] { searched = m_dictionary.searchPinyin(approval(), likePrefix(), m_pinyin->text()); });
    if (!searched)
        return;
    listOpened();
    enableRowButtons(false);
}

void TfrmDrugInfo::loadAll()
{
    // The callback repaints the grid while the full list loads.
    loadUnderWait([this] { m_dictionary.load(DrugDictionary::everyDrugStatement(), [this] { m_grid->repaint(); }); });
}

void TfrmDrugInfo::SpeedButton5Click()
{
    SocketConnection &connection = *m_context.connection;
    // The unit box is refreshed before the conditions dialog, and only when units come back.
    const QStringList units = LookupLists::trimmedNames(LookupLists(connection).units());
    if (!units.isEmpty()) {
        m_partTab->unitBox()->clear();
        m_partTab->unitBox()->addItems(units);
        m_partTab->unitBox()->setCurrentText(QString());
    }
    std::unique_ptr<TfrmInfo_S> dialog;
    const bool made = reportDataError(this, [&] {
        dialog = std::make_unique<TfrmInfo_S>(connection, this);
        const LookupLists lists(connection);
        dialog->setKinds(LookupLists::trimmedNames(lists.kinds()));
        dialog->setZones(LookupLists::trimmedNames(lists.zones()));
    });
    if (!made)
        return;
    // Cancelling, or accepting with an empty filter, leaves the list unchanged.
    if (dialog->exec() != QDialog::Accepted || dialog->filter().isEmpty())
        return;
    const Sql filter = dialog->filter();
    loadUnderWait([&] { m_dictionary.applyConditions(approval(), filter); });
    enableRowButtons(false);
}

void TfrmDrugInfo::loadCategory(int level)
{
    QString code, path;
    // With nothing chosen at that level, neither the list nor the current type changes.
    if (!m_categories.chosen(level, &code, &path))
        return;
    loadUnderWait([&] { m_dictionary.load(DrugDictionary::categoryStatement(code)); });
    // The code and path are kept even if the load failed; openEditor uses the code as the type of
    // new drugs.
    FCurTypeCode = code;
    FCurTypePath = path;
}

void TfrmDrugInfo::loadNode()
{
    QTreeWidgetItem *node = m_tree->currentItem();
    if (!node)
        return;
    // Unlike most loads here, a data error is swallowed: the list and the auto-code label stay as
    // they were.
    try {
        WaitWindowScope wait(kLoading);
        m_autoCode->setText(m_dictionary.loadNode(*m_context.login, categoryNodeKey(node)));
    } catch (const DataError &) {
        // The list stays as it was.
    }
    listOpened();
}

void TfrmDrugInfo::LoadDrugIntoEditor(TfrmAddDrugInfo *editor)
{
    if (!m_dictionary.hasRows())
        return;
    // Loading a row into an editor also turns on the change, delete and copy buttons.
    enableRowButtons(true);
    editor->fill(DrugRecord::fromCurrentRow(*m_list));
    editor->setStored(StoredDrug::fromCurrentRow(*m_list));
}

TfrmAddDrugInfo *TfrmDrugInfo::newEditor()
{
    auto *editor = new TfrmAddDrugInfo(*m_context.connection, *m_context.login, this);
    editor->FOpenMode = 1;
    editor->setOpenerList(m_list);
    editor->setDictionaryDeleteButton(m_delete);
    // If the editor's lists cannot be filled, the editor is deleted and the caller gets nullptr.
    if (!reportDataError(this, [editor] { editor->FillNewDrugFormLists(); })) {
        delete editor;
        return nullptr;
    }
    // Every opening loads the current row when one exists, including a blank add.
    LoadDrugIntoEditor(editor);
    return editor;
}

void TfrmDrugInfo::openEditor(Opening how)
{
    TfrmAddDrugInfo *editor = newEditor();
    if (!editor)
        return;
    const bool change = how == Opening::Change;
    // Add and copy take the entry date from the server's clock; if it cannot be read, the editor
    // is deleted and not shown.
    if (!change && !reportDataError(this, [&] { editor->setEntryDate(serverNow(*m_context.connection).date()); })) {
        delete editor;
        return;
    }
    editor->setSaveMode(change ? DrugSaveMode::Change : DrugSaveMode::Add);
    editor->setStateText(change ? QStringLiteral("修改中...") : QStringLiteral("添加中..."));
    // For a blank add, BtnRepeatClick runs after the current row was loaded by newEditor.
    if (how == Opening::Blank)
        editor->BtnRepeatClick();
    // A change keeps the row's own TypeID; add and copy use the category loaded last.
    editor->setTypeCode(change ? m_list->fieldByName(QStringLiteral("TypeID")).asString().trimmed() : FCurTypeCode);
    if (how == Opening::Blank)
        editor->setTopPanelText(QString());
    editor->setAddNextShown(!change);
    editor->exec();
    // exec blocks until the editor closes, and then the grid follows the list's current record.
    listOpened();
}

void TfrmDrugInfo::addBlank()
{
    openEditor(Opening::Blank);
}

void TfrmDrugInfo::changeDrug()
{
    if (m_dictionary.hasRows())
        openEditor(Opening::Change);
}

void TfrmDrugInfo::copyDrug()
{
    // There is no row check here; LoadDrugIntoEditor skips the loading when the list is empty.
    openEditor(Opening::Copy);
}

void TfrmDrugInfo::btnDelDruginfoClick()
{
    if (!m_dictionary.hasRows())
        return;
    const QString name = m_list->fieldByName(QStringLiteral("DrugName")).asString().trimmed();
    if (MessageService::box(QStringLiteral("你真的要删除[") + name + QStringLiteral("]吗？"), QStringLiteral("警告"),
                            MessageButtons::OkCancel, MessageIcon::Warning, this)
        != MsgOk)
        return;
    // The default is overwritten by removeCurrent; on a data error the method returns before the
    // switch.
    DrugDictionary::Removal removal = DrugDictionary::Removal::Removed;
    if (!reportDataError(this, [&] { removal = m_dictionary.removeCurrent(); }))
        return;
    // Each refusal names why the drug stays and keeps the list and buttons unchanged; only Removed
    // re-syncs the grid.
    switch (removal) {
    case DrugDictionary::Removal::StockedIn:
        MessageService::notice(QStringLiteral("此药品有过入库操作，不能被删除！"), this);
        return;
    case DrugDictionary::Removal::InStock:
        MessageService::notice(QStringLiteral("库存中有此药品的记录，不能被删除！"), this);
        return;
    case DrugDictionary::Removal::SplitPack:
        MessageService::notice(QStringLiteral("此药品有拆零单位，不能被删除！"), this);
        return;
    case DrugDictionary::Removal::Removed:
        break;
    }
    listOpened();
    enableRowButtons(false);
}

void TfrmDrugInfo::btnPrintClick()
{
    // Only an administrator login can start the purge.
    if (!m_context.login->FIsAdmin) {
        MessageService::notice(QStringLiteral("对不起!,只有高级管理员才能操作,你无权对字典处理操作!"), this);
        return;
    }
    // Yes runs the backup and stops, No goes on to the purge, and Cancel or closing stops.
    const int backup = MessageService::box(QStringLiteral("提醒:先进行数据备份,已备份或不需要备份请按<否>?"), QStringLiteral("警告!"),
                                           MessageButtons::YesNoCancel, MessageIcon::Warning, this);
    if (backup == MsgYes) {
        // The purge itself waits for another click, after the backup.
        if (m_context.backup)
            m_context.backup();
        return;
    }
    if (backup != MsgNo)
        return;
    const QString warning = QStringLiteral(
        "删除与库存中药品无关联的药品记录,建议待所有药品已入库(并必须保留完整的采购记录),认为药品字典中无用的记录太多,可以考虑处理,平常不可以随意处理!确实要处理?");
    if (MessageService::box(warning, QStringLiteral("警告!"), MessageButtons::YesNo, MessageIcon::Warning, this) != MsgYes)
        return;
    // After both questions, the administrator must be confirmed once more before anything is
    // deleted.
    if (!confirmAdministrator(this, QStringLiteral("请输入并验证（处理字典）"), QStringLiteral("此用户不是高级管理员不能进行此操作！")))
        return;
    bool purged = false;
    try {
        WaitWindowScope wait(QStringLiteral("数据处理中......"));
        // purged becomes true only if purgeDictionary returns without a DataError.
        purgeDictionary(*m_context.connection);
        purged = true;
    } catch (const DataError &) {
        // Reported below as 数据处理出错.
    }
    MessageService::notice(purged ? QStringLiteral("数据处理完毕!") : QStringLiteral("数据处理出错!"), this);
}

void TfrmDrugInfo::Button6Click()
{
    exportAllRowsForAdmin(m_grid, *m_context.login, this);
}

void TfrmDrugInfo::Button1Click()
{
    // The maximum is at least 1 because a QProgressBar with minimum and maximum both 0 shows a
    // busy indicator, not progress.
    const int rows = m_list->active() ? m_list->recordCount() : 0;
    m_progress->setValue(0);
    m_progress->setMaximum(qMax(rows, 1));
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // The window repaints between rows; what the user types or clicks waits for the batch's end.
    // The progress bar and the list's row follow the batch a few times a second: painting them
    // after every row would cost more than writing it.
    int done = 0;
    QElapsedTimer shown;
    shown.start();
    const auto afterRow = [&] {
        ++done;
        // The progress bar and the grid update at most once per 100 ms; for example, 5000 rows
        // written in 2 s give about 20 updates.
        if (shown.elapsed() >= 100) {
            m_progress->setValue(done);
            m_grid->setCurrentRow(m_list->recNo() - 1);
            shown.restart();
        }
        // Paint and timer events still run between rows, but input is held until the batch ends.
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    };
    // The done-message shows only if no DataError stopped the batch; the bar still shows how many
    // rows were done.
    const bool finished = reportDataError(this, [&] { regeneratePinyinCodes(*m_list, *m_context.connection, afterRow); });
    m_progress->setValue(done);
    listOpened(); // the list stands on the last row written
    QApplication::restoreOverrideCursor();
    if (finished)
        MessageService::notice(QStringLiteral("拼音自动生成完成！"), this);
    // After the message is closed, the bar returns to 0 for the next run.
    m_progress->setValue(0);
}

} // namespace qwn
