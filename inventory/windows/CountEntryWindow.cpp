/*
 * A modal, maximized dialog where stock-take counts are entered in one of three forms: Way1, Way2
 * (a plain grid) or Temporary. Lines are loaded into the ClientDataSet m_lines, which the DataGrid
 * shows. Each edit sets the line's flag to 1 (drawn red), and save sends the flagged lines to
 * saveCounts, then reopens the set, which drops the marks. Reloads such as query, showCountedOnly
 * and accumulate refuse while marked lines exist, and closing offers to save them. The
 * non-temporary forms need an open stock-take record for the warehouse, found on first show. The
 * Temporary form works on a separate sheet that it generates, empties and renames, and that Way1's
 * 累加 merges into the stock take.
 */
#include "inventory/CountEntryWindow.h"

#include "common/LookupLists.h"
#include "common/WorkstationSettings.h"
#include "common/login/LoginState.h"
#include "common/widgets/FormKit.h"
#include "common/widgets/InputQuery.h"
#include "common/widgets/TfrmWaitForm.h"
#include "data/ClientDataSet.h"
#include "data/NumberText.h"
#include "masterdata/CategoryNode.h"
#include "masterdata/Tfrmseletreefl.h"
#include "platform/grid/DataGrid.h"
#include "platform/grid/GridColors.h"
#include "platform/grid/GridModel.h"
#include "platform/grid/GridPrinter.h"
#include "os/ShellOpen.h"
#include "platform/report/DataSetReportSource.h"
#include "platform/report/Report.h"
#include "platform/sheet/SheetError.h"
#include "platform/sheet/XlsxWriter.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateTime>
#include <QDir>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QScreen>
#include <QStandardPaths>
#include <QTabWidget>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

namespace qwn {

namespace {

const QString kAll = QStringLiteral("全部");
const QString kSaveFirst = QStringLiteral("请先保存数据！");
const QString kNotANumber = QStringLiteral("输入的不是一个有效的数量!");
const QString kTemplate = QStringLiteral("库存盘点录入表.frf");

// The caption order is the order in which F3 cycles m_searchType in cycleSearchType.
QString searchCaption(int type)
{
    static const QString captions[] = {QStringLiteral("拼音编码"), QStringLiteral("条形码"), QStringLiteral("药品编号"),
                                       QStringLiteral("通用名")};
    return captions[type % 4];
}

bool isEnter(int key)
{
    return key == Qt::Key_Return || key == Qt::Key_Enter;
}

// Temporary, and any value not listed, ends up with the last name.
QString windowName(CountEntryWindow::Form form)
{
    switch (form) {
    case CountEntryWindow::Form::Way1:
        return QStringLiteral("frmpd_inputtable2");
    case CountEntryWindow::Form::Way2:
        return QStringLiteral("frmpd_inputtable");
    case CountEntryWindow::Form::Temporary:
        break;
    }
    return QStringLiteral("frmpd_inputtable2_temp");
}

// The grid's lines for the count sheet. The per-drug view has no batch number or remark; the
// sheet prints those columns empty rather than failing.
class CountSheetSource : public DataSetReportSource
{
public:
    explicit CountSheetSource(ClientDataSet &lines) : DataSetReportSource(lines) {}

    // The name comparison is case-insensitive, so the template's field names may differ in case.
    bool hasField(const QString &name) const override { return DataSetReportSource::hasField(name) || isOptional(name); }
    QVariant fieldValue(const QString &name) const override
    {
        return DataSetReportSource::hasField(name) ? DataSetReportSource::fieldValue(name) : QVariant();
    }

private:
    static bool isOptional(const QString &name)
    {
        return name.compare(QLatin1String("PasselNO"), Qt::CaseInsensitive) == 0
               || name.compare(QLatin1String("Remark"), Qt::CaseInsensitive) == 0;
    }
};

} // namespace

CountEntryWindow::CountEntryWindow(const WindowContext &context, Form form, const QString &warehouse, QWidget *parent)
    : QDialog(parent ? parent : context.owner),
      m_context(context),
      m_form(form),
      m_warehouse(warehouse.trimmed()),
      m_lines(new ClientDataSet(context.connection, QStringLiteral("UserQry"), this))
{
    // Prompts and report previews go through these callables, and addToCount, enterInGrid,
    // renameCabinet and print call only them. Assigning other callables after construction changes
    // how those steps ask and show.
    askText = [](const QString &caption, const QString &prompt, QString &value, int mode) {
        return inputBoxEx(caption, prompt, QString(), value, mode);
    };
    showReport = [this](Report &report) { return report.previewModal(this); };
    setObjectName(windowName(form));
    setWindowTitle(form == Form::Temporary ? QStringLiteral("库存盘点临时录入表") : QStringLiteral("库存盘点录入表"));
    setModal(true);
    // A count sheet fills the screen: the whole width for its columns, the height for its lines.
    setWindowFlag(Qt::WindowMaximizeButtonHint);
    // Uses the available area of the parent's screen, or of the primary screen, and 1024x700 when
    // no screen is known.
    const QScreen *onScreen = parentWidget() ? parentWidget()->screen() : QGuiApplication::primaryScreen();
    resize(onScreen ? onScreen->availableGeometry().size() : QSize(1024, 700));
    setWindowState(Qt::WindowMaximized);

    auto *pages = named<QTabWidget>("PageControl1", this);
    QWidget *page = addPage(pages, "TabSheet1", QStringLiteral("实盘数录入表"));
    auto *pageLayout = new QVBoxLayout(page);
    pageLayout->addWidget(buildToolBar(page));
    pageLayout->addWidget(buildSearchGroup(page));
    pageLayout->addLayout(buildHeader(page));

    m_grid = named<DataGrid>("DBGrid2", page);
    m_grid->setSaveItem(DataGrid::SaveItem::SaveSelectionAs);
    m_grid->setExportFileName(QStringLiteral("盘点表(") + warehouseText() + QLatin1Char(')'));
    m_grid->printer()->setBeforeGridText(QStringLiteral("打印日期:%[Today]"));
    m_grid->printer()->setPageHeader(warehouseText() + QStringLiteral("盘点表(页:&[Page])"));
    if (form == Form::Way2) {
        // The plain grid: no footers, no alternate colours, the cell editor wherever the cursor is.
        m_grid->setAlternateRowColor(m_grid->palette().color(QPalette::Base));
        m_grid->setEditorAlwaysShown(true);
    } else {
        // The other forms freeze the first column. They take footer and alternate-row colours from
        // the workstation settings, when settings are present.
        m_grid->setFrozenColumns(1);
        if (context.settings) {
            m_grid->setFooterColor(GridColors::fromWindowsColor(context.settings->gGridFooterColor));
            m_grid->setAlternateRowColor(GridColors::fromWindowsColor(context.settings->gGridAltRowColor));
        }
    }
    m_grid->setDataSet(m_lines);
    // Needs m_clear and m_ignoreBatch, so it must run after the toolbar and header are built. The
    // export action is only created by buildPopup further down, and the null check in
    // setViewColumns skips it here.
    setViewColumns();
    m_grid->setRowColor([this](int row) {
        // The flag index is looked up on each call, because a reopened statement may not carry the
        // column. Lines without it are never red.
        const int flag = m_lines->fieldIndex(QStringLiteral("flag"));
        return flag >= 0 && m_lines->text(row, flag).trimmed() == QLatin1String("1") ? QColor(Qt::red) : QColor();
    });
    // commitCell validates counts before they are written and marks the line.
    m_grid->setCellCommit([this](int row, int column, const QString &text) { return commitCell(row, column, text); });
    connect(m_grid, &DataGrid::enterPressed, this, &CountEntryWindow::enterInGrid);
    // The filter catches keypad plus and Esc on the grid, where the count is kept.
    m_grid->installEventFilter(this);
    if (form == Form::Way2) {
        // Moving from one column to another, or a double click, marks the line under the cursor.
        connect(m_grid->selectionModel(), &QItemSelectionModel::currentChanged, this,
                [this](const QModelIndex &current, const QModelIndex &previous) {
                    // Only a column change within the same row marks the line. Moving to another
                    // row marks nothing.
                    if (current.isValid() && previous.isValid() && current.row() == previous.row()
                        && current.column() != previous.column())
                        markLine(current.row());
                });
        connect(m_grid, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex &index) { markLine(index.row()); });
    }
    buildPopup();
    pageLayout->addWidget(m_grid, 1);
    if (form == Form::Way2) {
        const QString note = QStringLiteral("注意：输入实盘数量后,回车键即可转入下一记录的录入！要使输入有效,记录必须变红,否则利用鼠双击记录变红标志！");
        pageLayout->addWidget(named<QLabel>("Label3", page, note));
    }

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(pages);
}

QWidget *CountEntryWindow::buildToolBar(QWidget *page)
{
    auto *bar = new QWidget(page);
    auto *row = new QHBoxLayout(bar);
    row->setContentsMargins(0, 0, 0, 0);
    // The objectNames stay fixed. ToolButton1 is shared by 生成 and 累加, but no form creates both.
    m_save = namedButton(QStringLiteral("保 存"), "edtEdit", bar);
    m_clear = namedButton(QStringLiteral("清 除"), "edtClear", bar);
    m_print = named<QToolButton>("ToolButton5", bar);
    m_print->setText(QStringLiteral("打 印"));
    m_print->setPopupMode(QToolButton::InstantPopup); // a click on the button drops its menu
    // Matching the save button's width keeps the dropdown from shrinking to its text.
    m_print->setMinimumWidth(m_save->sizeHint().width());
    auto *printMenu = new QMenu(m_print);
    connect(namedAction(printMenu, QStringLiteral("打印(不包括库存数量)"), "N1"), &QAction::triggered, this, [this] { print(false); });
    connect(namedAction(printMenu, QStringLiteral("打印(包括库存数量)"), "N2"), &QAction::triggered, this, [this] { print(true); });
    m_print->setMenu(printMenu);
    auto *quit = namedButton(QStringLiteral("退 出"), "ToolButton4", bar);
    row->addWidget(m_save);
    // Temporary places 生成 and 清空 between save and clear, and only Way1 gets 累加 after print. The
    // pointers for buttons a form lacks are never set here.
    if (m_form == Form::Temporary) {
        m_generate = namedButton(QStringLiteral("生成"), "ToolButton1", bar);
        m_empty = namedButton(QStringLiteral("清空"), "ToolButton2", bar);
        row->addWidget(m_generate);
        row->addWidget(m_empty);
        connect(m_generate, &QPushButton::clicked, this, &CountEntryWindow::generate);
        connect(m_empty, &QPushButton::clicked, this, &CountEntryWindow::emptySheet);
    }
    row->addWidget(m_clear);
    row->addWidget(m_print);
    if (m_form == Form::Way1) {
        m_accumulate = namedButton(QStringLiteral("累加"), "ToolButton1", bar);
        row->addWidget(m_accumulate);
        connect(m_accumulate, &QPushButton::clicked, this, &CountEntryWindow::accumulate);
    }
    row->addWidget(quit);
    row->addStretch(1);
    connect(m_save, &QPushButton::clicked, this, &CountEntryWindow::save);
    connect(m_clear, &QPushButton::clicked, this, &CountEntryWindow::clearCounts);
    connect(quit, &QPushButton::clicked, this, &QDialog::reject);
    return bar;
}

QWidget *CountEntryWindow::buildSearchGroup(QWidget *page)
{
    auto *group = named<QGroupBox>("GroupBox1", page);
    auto *row = new QHBoxLayout(group);
    m_searchTypeLabel = named<QLabel>("lSearchType", group, searchCaption(0));
    m_searchTypeLabel->setToolTip(QStringLiteral("(F3切换)"));
    m_search = named<QLineEdit>("lEdtPY_Code", group);
    m_search->setToolTip(QStringLiteral("(F3切换)"));
    // The event filter catches F3 and Enter while the line edit has focus, and its key releases
    // drive search-as-you-type.
    entryFields({m_search}, EnterKey::Stays);
    m_search->installEventFilter(this);
    row->addWidget(m_searchTypeLabel);
    row->addWidget(m_search);
    // The category picker and the zero-stock box exist only outside Way2. currentQuery and
    // enterInGrid test m_noZero before reading it.
    if (m_form != Form::Way2) {
        m_pick = named<QToolButton>("btnPickCategory", group);
        m_pick->setText(QStringLiteral("..."));
        connect(m_pick, &QToolButton::clicked, this, &CountEntryWindow::pickCategory);
        row->addWidget(m_pick);
    }
    m_drugType = named<QComboBox>("CbxDrugType", group);
    m_drugType1 = named<QComboBox>("CbxDrugType1", group);
    m_drugType1->setEditable(true);
    m_drugKind = named<QComboBox>("CbxDrugkind", group);
    for (QComboBox *box : {m_drugType, m_drugType1, m_drugKind})
        box->setMinimumWidth(110);
    const bool plain = m_form == Form::Way2;
    row->addWidget(new QLabel(plain ? QStringLiteral("药品种类") : QStringLiteral("药品类别"), group));
    row->addWidget(m_drugType);
    row->addWidget(m_drugType1);
    row->addWidget(new QLabel(QStringLiteral("药品种类"), group));
    row->addWidget(m_drugKind);
    m_query = namedButton(QStringLiteral("查 询"), "btnQuery", group);
    row->addWidget(m_query);
    if (m_form != Form::Way2) {
        m_noZero = named<QCheckBox>("ckNo0", group, QStringLiteral("不包括零库存"));
        row->addWidget(m_noZero);
        // Toggling the zero-stock box reloads at once, and like every query it is refused while
        // marked lines exist.
        connect(m_noZero, &QCheckBox::toggled, this, &CountEntryWindow::query);
    }
    row->addStretch(1);
    connect(m_query, &QPushButton::clicked, this, &CountEntryWindow::query);
    // activated fires only on a user's choice, so refilling the list does not reload sub-types.
    // showEvent calls categoryChosen itself.
    connect(m_drugType, &QComboBox::activated, this, &CountEntryWindow::categoryChosen);
    return group;
}

QLayout *CountEntryWindow::buildHeader(QWidget *page)
{
    auto *row = new QHBoxLayout;
    m_curTable = named<QLabel>("pd_CurTable", page, QStringLiteral("盘点表:"));
    QFont bold = m_curTable->font();
    bold.setBold(true);
    m_curTable->setFont(bold);
    row->addWidget(m_curTable);
    row->addSpacing(20);
    // Temporary picks the cabinet for generating from a list. The other forms show their fixed
    // warehouse read-only.
    if (m_form == Form::Temporary) {
        m_cabinets = named<QComboBox>("CmbCabinet", page);
        m_cabinets->setMinimumWidth(140);
        row->addWidget(m_cabinets);
    } else {
        row->addWidget(new QLabel(QStringLiteral("仓库："), page));
        auto *cabinet = named<QLineEdit>("edtSelect_CK", page, m_warehouse);
        cabinet->setReadOnly(true);
        row->addWidget(cabinet);
    }
    row->addWidget(new QLabel(QStringLiteral("货架号："), page));
    m_shelf = named<QLineEdit>("edtShelfNumber", page);
    entryFields({m_shelf}, EnterKey::Stays);
    m_shelf->installEventFilter(this);
    row->addWidget(m_shelf);
    m_ignoreBatch = named<QCheckBox>("ckNoPasselNo", page, QStringLiteral("忽略批次"));
    m_drugNos = named<QCheckBox>("ckDrugNos", page, QStringLiteral("编号查询"));
    m_drugNos2 = named<QCheckBox>("ckDrugNos2", page, QStringLiteral("编号查询2"));
    for (QCheckBox *box : {m_ignoreBatch, m_drugNos, m_drugNos2})
        row->addWidget(box);
    row->addStretch(1);
    // These two boxes exclude each other, but both may be off.
    connect(m_drugNos, &QCheckBox::toggled, this, [this](bool on) {
        if (on)
            m_drugNos2->setChecked(false);
    });
    connect(m_drugNos2, &QCheckBox::toggled, this, [this](bool on) {
        if (on)
            m_drugNos->setChecked(false);
    });
    // Ignoring batches switches between the per-batch and per-drug columns and statements, so both
    // the columns and the lines are rebuilt.
    connect(m_ignoreBatch, &QCheckBox::toggled, this, [this] {
        setViewColumns();
        query();
    });
    return row;
}

void CountEntryWindow::buildPopup()
{
    QMenu *popup = m_grid->popupMenu();
    // Export exists only in Way2. The counted-only entry changes its caption in Temporary, where
    // it lists lines with a count entered.
    if (m_form == Form::Way2) {
        m_exportAction = namedAction(popup, QStringLiteral("导出到Excel -->"), "actExportSheet");
        connect(m_exportAction, &QAction::triggered, this, &CountEntryWindow::exportToSpreadsheet);
    }
    const QString countedOnly = m_form == Form::Temporary ? QStringLiteral("仅显示已录入实盘数据的记录")
                                                          : QStringLiteral("仅显示库存量与实盘不符记录");
    connect(namedAction(popup, countedOnly, "actCountedOnly"), &QAction::triggered, this, &CountEntryWindow::showCountedOnly);
    if (m_form == Form::Temporary)
        connect(namedAction(popup, QStringLiteral("修改仓库名称"), "actRenameCabinet"), &QAction::triggered, this,
                &CountEntryWindow::renameCabinet);
}

void CountEntryWindow::setViewColumns()
{
    const bool perBatch = !ignoringBatches();
    // When batches are ignored, AutoID, trueAmount, PasselNO and Remark columns keep their place
    // but are bound to no field, since the per-drug view has no such fields.
    const auto field = [perBatch](const char *name) { return perBatch ? QString::fromLatin1(name) : QString(); };
    const bool footers = m_form != Form::Way2;
    GridColumn book(QStringLiteral("InStocktotal"), QStringLiteral("库存数量"), 74, QStringLiteral("0.00"));
    GridColumn count = GridColumn(field("trueAmount"), QStringLiteral("实盘数量"), 74).editing().styled(QColor(0, 0, 128), true);
    // Way2 has no footers. The other forms sum the book quantity and the count.
    if (footers) {
        book = book.withFooter(GridFooter::sum(QStringLiteral("0.00")));
        count = count.withFooter(GridFooter::sum());
    }
    QList<GridColumn> columns;
    // Only the temporary sheet spans dates and cabinets, so only it shows those two columns first.
    if (m_form == Form::Temporary)
        columns << GridColumn(QStringLiteral("save_date"), QStringLiteral("日期"), 80, QStringLiteral("yyyy-mm-dd"))
                << GridColumn(QStringLiteral("CabinetName"), QStringLiteral("仓库"), 80);
    columns << GridColumn(field("AutoID"), QStringLiteral("序号"), 50) << GridColumn(QStringLiteral("ShelfNumber"), QStringLiteral("货架号"), 60)
            << GridColumn(QStringLiteral("DrugNo"), QStringLiteral("编号"), 90) << GridColumn(QStringLiteral("DrugName"), QStringLiteral("通用名"), 170)
            << GridColumn(QStringLiteral("DrugSpec"), QStringLiteral("规格"), 110) << GridColumn(field("PasselNO"), QStringLiteral("批次"), 90)
            << GridColumn(QStringLiteral("Manufacturer"), QStringLiteral("生产厂家"), 170) << book << count
            << GridColumn(field("Remark"), QStringLiteral("备注"), 150).editing()
            << GridColumn(QStringLiteral("flag"), QStringLiteral("标志"), 30).hidden();
    m_grid->setColumns(columns);
    // Clearing and accumulating act on counts, which the per-drug view does not have.
    m_clear->setEnabled(perBatch && (m_form == Form::Temporary || m_recordId > 0));
    if (m_exportAction)
        m_exportAction->setEnabled(perBatch);
}

CountTable CountEntryWindow::table() const
{
    // Selects the table that save, clear, counted-only and drug-number lookups write to or read
    // from.
    return m_form == Form::Temporary ? CountTable::Temporary : CountTable::StockTake;
}

bool CountEntryWindow::ignoringBatches() const
{
    return m_ignoreBatch->isChecked();
}

QString CountEntryWindow::warehouseText() const
{
    // Temporary shows the fixed "..." in the export name, page header, close prompt and report
    // variable instead of the passed warehouse.
    return m_form == Form::Temporary ? QStringLiteral("...") : m_warehouse;
}

bool CountEntryWindow::hasMarkedLines() const
{
    // A closed set, or one without a flag column, has no marks.
    if (!m_lines->active())
        return false;
    const int flag = m_lines->fieldIndex(QStringLiteral("flag"));
    for (int row = 0; flag >= 0 && row < m_lines->recordCount(); ++row) {
        if (m_lines->text(row, flag).trimmed() == QLatin1String("1"))
            return true;
    }
    return false;
}

// Returns true, after telling the user to save first, when a reload would discard marked lines;
// callers then stop.
bool CountEntryWindow::refuseWhileMarked()
{
    if (!hasMarkedLines())
        return false;
    MessageService::notice(kSaveFirst, this);
    return true;
}

// ---- showing ----------------------------------------------------------------------------------

void CountEntryWindow::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Loading runs only on the first show, so showing the dialog again does not reload and lose
    // entered counts.
    if (m_shown)
        return;
    m_shown = true;
    SocketConnection &connection = *m_context.connection;
    // Temporary repairs and lists the cabinet names before loading. The other forms load only
    // through findRecord, which queries only when an open stock take exists.
    if (m_form == Form::Temporary) {
        QStringList cabinets;
        reportDataError(this, [&] {
            repairTemporaryCabinetNames(connection);
            cabinets = stockTakeCabinets(connection, true);
        });
        m_cabinets->clear();
        m_cabinets->addItems(cabinets);
        fillFilterLists();
        m_curTable->clear();
        query();
    } else {
        fillFilterLists();
        findRecord();
    }
    // Picks the first type, which is "全部" once the lists are filled, and refreshes the sub-type
    // box to match.
    m_drugType->setCurrentIndex(m_drugType->count() > 0 ? 0 : -1);
    categoryChosen();
    // The login setting can forbid ignoring batches; the box is then disabled.
    m_ignoreBatch->setEnabled(!m_context.login->FNoBatchStockTake);
}

void CountEntryWindow::fillFilterLists()
{
    SocketConnection &connection = *m_context.connection;
    reportDataError(this, [&] {
        const LookupLists lists(connection);
        const QList<LookupEntry> types = lists.categories();
        // Each list is replaced only when the lookup returns entries, so an empty result keeps
        // what was shown. m_typeCodes maps the trimmed names to the codes that categoryChosen
        // needs. The sub-type box gets only "全部" here.
        if (!types.isEmpty()) {
            m_typeCodes.clear();
            m_drugType->clear();
            m_drugType1->clear();
            m_drugType->addItem(kAll);
            m_drugType1->addItem(kAll);
            for (const LookupEntry &type : types) {
                m_drugType->addItem(type.name.trimmed());
                m_typeCodes.insert(type.name.trimmed(), type.key.trimmed());
            }
        }
        const QStringList kinds = LookupLists::trimmedNames(lists.kinds());
        if (!kinds.isEmpty()) {
            m_drugKind->clear();
            m_drugKind->addItem(kAll);
            m_drugKind->addItems(kinds);
        }
    });
}

void CountEntryWindow::findRecord()
{
    // Cleared first, so a failed or empty lookup leaves the window with no record, and query then
    // does nothing.
    m_recordId = 0;
    std::optional<StockTakeRecord> record;
    // On a data error the actions keep their state and nothing loads.
    if (!reportDataError(this, [&] { record = findOpenStockTake(*m_context.connection, m_warehouse); }))
        return;
    if (!record) {
        MessageService::notice(noStockTakeText(), this);
        enableActions(false);
        return;
    }
    m_recordId = record->autoId;
    m_curTable->setText(record->label());
    enableActions(true);
    query();
}

void CountEntryWindow::enableActions(bool on)
{
    // Clearing also requires the per-batch view, as in setViewColumns.
    for (QWidget *action : {static_cast<QWidget *>(m_query), static_cast<QWidget *>(m_save), static_cast<QWidget *>(m_print)})
        action->setEnabled(on);
    m_clear->setEnabled(on && !ignoringBatches());
}

// Only the Temporary form calls this, since it alone has these widgets. Having no lines disables
// the actions and shows the cabinet list so a sheet can be generated. Lines present hide the list,
// because the cabinet is fixed by the generated sheet. m_empty is switched on here and otherwise
// left as it is.
void CountEntryWindow::temporaryTableState(bool hasLines)
{
    enableActions(hasLines);
    if (hasLines)
        m_empty->setEnabled(true);
    m_generate->setEnabled(!hasLines);
    m_cabinets->setVisible(!hasLines);
}

// ---- querying ---------------------------------------------------------------------------------

CountQuery CountEntryWindow::currentQuery() const
{
    CountQuery q;
    q.searchType = CountSearch(m_searchType);
    q.searchText = m_search->text();
    // With no settings the prefix is empty.
    q.likePrefix = m_context.settings ? m_context.settings->gLikePrefix : QString();
    q.drugType = m_drugType->currentText();
    q.drugType1 = m_drugType1->currentText();
    q.drugKind = m_drugKind->currentText();
    q.shelfNumber = m_shelf->text();
    // Way2 has no zero-stock box and so never excludes zero stock.
    q.noZeroStock = m_noZero && m_noZero->isChecked();
    q.ignoreBatch = ignoringBatches();
    return q;
}

void CountEntryWindow::query()
{
    // Temporary first checks that its sheet has lines; with none it closes the grid, shows the
    // hint to generate and stops.
    if (m_form == Form::Temporary) {
        int count = 0;
        if (!reportDataError(this, [&] { count = temporaryLineCount(*m_context.connection); }))
            return;
        temporaryTableState(count > 0);
        if (count == 0) {
            m_lines->close();
            MessageService::notice(QStringLiteral("库存盘点临时表中无数据,请先<生成>数据!"), this);
            return;
        }
    } else if (m_recordId == 0) {
        return;
    }
    // The table-state check runs before the mark check, so the buttons follow the sheet even when
    // the reload is refused.
    if (refuseWhileMarked())
        return;
    WaitWindowScope wait(QStringLiteral("正在加载数据......"));
    openLines(m_form == Form::Temporary ? temporaryLinesStatement(currentQuery())
                                        : countLinesStatement(currentQuery(), m_recordId, m_warehouse));
}

void CountEntryWindow::openLines(const Sql &statement)
{
    // A failure is reported inside reportDataError, and the set stays as the open call left it.
    reportDataError(this, [&] {
        m_lines->setCommandText(statement);
        m_lines->open();
    });
}

void CountEntryWindow::reopenLines()
{
    // The stored values replace the window's copy and its marks.
    try {
        // Reopens the last command text, so the same filter is shown again. A failure is not
        // reported.
        m_lines->open();
    } catch (const DataError &) {
        // A failure leaves the grid closed.
    }
}

void CountEntryWindow::categoryChosen()
{
    const QString type = m_drugType->currentText();
    // "全部" needs no lookup: it only makes sure the sub-type box offers and shows "全部".
    if (type.isEmpty() || type == kAll) {
        if (m_drugType1->findText(kAll) < 0)
            m_drugType1->addItem(kAll);
        m_drugType1->setCurrentText(kAll);
        return;
    }
    QStringList subTypes;
    // A name missing from m_typeCodes looks up an empty code. On an error or an empty result the
    // sub-type box keeps its old entries.
    if (!reportDataError(this, [&] { subTypes = drugSubTypeList(*m_context.connection, m_typeCodes.value(type)); }))
        return;
    if (subTypes.isEmpty())
        return;
    m_drugType1->clear();
    m_drugType1->addItem(kAll);
    m_drugType1->addItems(subTypes);
}

void CountEntryWindow::cycleSearchType()
{
    // Cycles 0, 1, 2, 3 and back to 0. Selecting the text lets the next keystrokes replace the old
    // search.
    m_searchType = (m_searchType + 1) % 4;
    m_searchTypeLabel->setText(searchCaption(m_searchType));
    m_search->selectAll();
}

void CountEntryWindow::searchKeyReleased(int key)
{
    // Navigation keys and F3 never trigger a search.
    if (key == Qt::Key_Escape || key == Qt::Key_F3 || key == Qt::Key_Left || key == Qt::Key_Right || key == Qt::Key_Up
        || key == Qt::Key_Down)
        return;
    // With the pinyin search each released key reloads while text is present. Other kinds search
    // only on Enter, and Enter with empty text also reloads.
    if ((!m_search->text().isEmpty() && m_searchType == int(CountSearch::PinYin)) || isEnter(key))
        query();
}

void CountEntryWindow::pickCategory()
{
    Tfrmseletreefl picker(*m_context.connection, *m_context.login, this);
    const std::optional<CategoryNode> node = picker.pick();
    if (!node)
        return;
    // The category's drugs are those whose number starts with its code: one search by drug number.
    const int previous = m_searchType;
    m_search->setText(node->code);
    m_searchType = int(CountSearch::DrugNo);
    m_searchTypeLabel->setText(searchCaption(m_searchType));
    query();
    m_search->clear();
    m_searchType = previous;
    m_searchTypeLabel->setText(searchCaption(previous));
}

// ---- counting ---------------------------------------------------------------------------------

bool CountEntryWindow::commitCell(int row, int column, const QString &text)
{
    // Only the count column is checked. A blank count passes unchanged and empties the cell.
    const QString fieldName = m_grid->columns().at(column).fieldName;
    QString value = text;
    if (fieldName.compare(QLatin1String("trueAmount"), Qt::CaseInsensitive) == 0 && !text.trimmed().isEmpty()) {
        double number = 0;
        // Any sign is accepted, so a negative count is stored. The accepted number is rewritten in
        // generalNumberText's form before it is written.
        if (!readPlainNumberText(text, &number, NumberSign::Any)) {
            MessageService::warning(kNotANumber, QStringLiteral("警告"), this);
            return false;
        }
        value = generalNumberText(number);
    }
    // When the model refuses the write, the line stays unmarked.
    if (!m_grid->gridModel()->writeCell(row, column, value))
        return false;
    // A remark typed alone is marked too, so 保 存 keeps it.
    markLine(row);
    return true;
}

void CountEntryWindow::markLine(int row)
{
    // A line without AutoID, as in the per-drug view, is never marked, so save can never send it.
    if (!m_lines->active() || row < 0 || row >= m_lines->recordCount() || m_lines->fieldIndex(QStringLiteral("AutoID")) < 0)
        return;
    // setRecNo counts from 1, so the grid's row 0 is record 1.
    m_lines->setRecNo(row + 1);
    m_lines->edit();
    m_lines->fieldByName(QStringLiteral("flag")).setAsInteger(1);
    m_lines->post();
}

void CountEntryWindow::setCount(int row, const QString &count)
{
    // Unlike markLine this has no guard; addToCount has already checked the row and the count
    // field.
    m_lines->setRecNo(row + 1);
    m_lines->edit();
    m_lines->fieldByName(QStringLiteral("trueAmount")).setAsString(count);
    m_lines->fieldByName(QStringLiteral("flag")).setAsInteger(1);
    m_lines->post();
}

void CountEntryWindow::enterInGrid()
{
    if (!m_lines->active() || m_lines->isEmpty())
        return;
    const bool plain = m_form == Form::Way2;
    // The non-plain forms step down to the next line before anything else. Way2 steps only after
    // marking, at the end.
    if (!plain)
        m_grid->moveCurrentRow(1);
    if (m_drugNos->isChecked() || m_drugNos2->isChecked()) {
        // 编号查询2 saves first, since the lines are about to be replaced. A failed save stops here,
        // keeping the marks.
        if (m_drugNos2->isChecked() && !save())
            return;
        QString number;
        const QString pad(12, QLatin1Char(' '));
        if (askText(QStringLiteral("请输入编号") + pad, QStringLiteral("输入编号:") + pad, number, plain ? InputBold : 2)
            && !number.trimmed().isEmpty()) {
            // 编号查询 jumps to the number within the loaded lines. 编号查询2 loads only that number's
            // lines, and Way2 then never excludes zero stock.
            if (m_drugNos->isChecked()) {
                if (!findDrugNumber(number))
                    MessageService::notice(QStringLiteral("查无此编号！"), this);
            } else {
                openLines(drugLinesStatement(table(), ignoringBatches(), number.trimmed(), m_recordId, m_warehouse,
                                             !plain && m_noZero && m_noZero->isChecked()));
            }
        }
        // In Way2 the line under the cursor is marked after the lookup, whatever its result.
        if (plain)
            markLine(m_grid->currentRow());
        return;
    }
    if (plain) {
        markLine(m_grid->currentRow());
        m_grid->moveCurrentRow(1);
    }
}

bool CountEntryWindow::findDrugNumber(const QString &number)
{
    // Numbers may be stored padded with blanks: the whole number is compared, without case.
    const int column = m_lines->fieldIndex(QStringLiteral("DrugNo"));
    for (int row = 0; column >= 0 && row < m_lines->recordCount(); ++row) {
        // The first matching line wins, and the cursor keeps its current column.
        if (m_lines->text(row, column).trimmed().compare(number.trimmed(), Qt::CaseInsensitive) == 0) {
            const QModelIndex current = m_grid->currentIndex();
            m_grid->setCurrentIndex(m_grid->gridModel()->index(row, current.isValid() ? current.column() : 0));
            return true;
        }
    }
    return false;
}

void CountEntryWindow::addToCount()
{
    const int row = m_grid->currentRow();
    // Adding needs a current line, the per-batch view and a count field.
    if (row < 0 || ignoringBatches() || m_lines->fieldIndex(QStringLiteral("trueAmount")) < 0)
        return;
    const QString old = m_lines->text(row, m_lines->fieldIndex(QStringLiteral("trueAmount"))).trimmed();
    QString typed;
    // The prompt shows the old value, so the user adds to it rather than retyping it.
    if (!askText(QStringLiteral("请输入累加数量(原值:") + old + QStringLiteral("+)"), QStringLiteral("输入累加数量:"), typed, InputAlert)
        || typed.trimmed().isEmpty())
        return;
    double added = 0;
    if (!readPlainNumberText(typed, &added, NumberSign::Any)) {
        MessageService::warning(kNotANumber, QStringLiteral("警告"), this);
        return;
    }
    // Over 9999 asks again; any answer but Yes drops the addition.
    if (added > 9999
        && MessageService::box(QStringLiteral("输入的累加值确认是:") + typed, QStringLiteral("提示"), MessageButtons::YesNo,
                               MessageIcon::Warning, this) != MsgYes)
        return;
    double before = 0;
    // A blank old count counts as 0. An old 3 plus a typed 2.5 stores 5.5, and a negative entry
    // subtracts.
    if (!old.isEmpty())
        readNumberText(old, &before);
    setCount(row, generalNumberText(before + added));
}

bool CountEntryWindow::save()
{
    // Nothing loaded counts as saved, so enterInGrid and confirmClose go on.
    if (!m_lines->active() || m_lines->isEmpty())
        return true;
    WaitWindowScope wait(QStringLiteral("正在保存数据......"));
    QList<CountEdit> edits;
    const ResultSet rows = m_lines->data();
    const int flag = rows.columnIndex(QStringLiteral("flag"));
    const int id = rows.columnIndex(QStringLiteral("AutoID"));
    const int count = rows.columnIndex(QStringLiteral("trueAmount"));
    const int remark = rows.columnIndex(QStringLiteral("Remark"));
    // Without AutoID, as in the per-drug view, nothing is collected. A null count is not copied
    // into the edit, and a remark is sent only where the column exists.
    for (int row = 0; id >= 0 && row < rows.rowCount(); ++row) {
        if (rows.value(row, flag).toString().trimmed() != QLatin1String("1"))
            continue;
        CountEdit edit;
        edit.autoId = rows.value(row, id).toInt();
        if (!rows.isNull(row, count))
            edit.count = rows.value(row, count).toDouble();
        edit.remark = remark >= 0 ? rows.value(row, remark).toString().trimmed() : QString();
        edits << edit;
    }
    // A data error returns false with the lines and marks kept. Otherwise the set is reopened even
    // when nothing was sent, which drops the marks.
    if (!edits.isEmpty() && !reportDataError(this, [&] { saveCounts(*m_context.connection, table(), edits); }))
        return false;
    reopenLines();
    return true;
}

void CountEntryWindow::clearCounts()
{
    if (!m_lines->active() || m_lines->isEmpty() || ignoringBatches())
        return;
    if (!MessageService::confirm(QStringLiteral("你真的要清除当前所有显示的实盘数量,重新输入数据吗？"), QStringLiteral("警告"),
                                 MessageIcon::Warning, this))
        return;
    QList<int> ids;
    const int flag = m_lines->fieldIndex(QStringLiteral("flag"));
    const int id = m_lines->fieldIndex(QStringLiteral("AutoID"));
    const int count = m_lines->fieldIndex(QStringLiteral("trueAmount"));
    for (int row = 0; row < m_lines->recordCount(); ++row) {
        // Only lines whose flag reads "0" and whose count is null are left out. Every other line's
        // id is sent for clearing.
        if (m_lines->text(row, flag).trimmed() == QLatin1String("0") && m_lines->value(row, count).isNull())
            continue;
        ids << m_lines->value(row, id).toInt();
    }
    {
        WaitWindowScope wait(QStringLiteral("正在处理中......"));
        // The wait window's cancel request is passed in as the stop check. The scope ends before
        // the reload, so the wait window is gone by then.
        reportDataError(this, [&] { qwn::clearCounts(*m_context.connection, table(), ids, [&] { return wait.cancelRequested(); }); });
    }
    // The marks of cleared lines mean nothing now: the query shows what is stored.
    m_lines->close();
    query();
}

// ---- closing ----------------------------------------------------------------------------------

bool CountEntryWindow::confirmClose()
{
    // Only a loaded set without marks closes silently. With no lines loaded the three-way prompt
    // still appears.
    if (m_lines->active() && !hasMarkedLines())
        return true;
    const int answer = MessageService::showMsgBox(QStringLiteral("系统提示\n") + warehouseText() +
                                                      QStringLiteral(": 库 存 对 当 前 所 作 的 操 作 如 下 选 择! "),
                                                  QStringLiteral("QWN6100"), QString(), MsgBoxThreeButtons, 1, 30,
                                                  QStringLiteral("退出并保存数据"), QStringLiteral("退出不保存数据"),
                                                  QStringLiteral("返   回"));
    // 退出不保存数据 closes without saving. 返 回 and any other answer keep the window open.
    if (answer == MsgYes)
        return save(); // a save that failed keeps the window and its counts
    return answer == MsgNo;
}

void CountEntryWindow::reject()
{
    // m_closing stops a second prompt while QDialog::reject is running.
    if (m_closing || !confirmClose())
        return;
    m_closing = true;
    QDialog::reject();
    m_closing = false;
}

void CountEntryWindow::closeEvent(QCloseEvent *event)
{
    // The window's close button goes through reject too, so it asks the same question. The event
    // is ignored because reject hides the dialog itself when it agrees.
    event->ignore();
    reject();
}

void CountEntryWindow::keyPressEvent(QKeyEvent *event)
{
    // Esc stops a running export; it never closes the window and its counts.
    if (event->key() == Qt::Key_Escape) {
        m_stopExport = true;
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

bool CountEntryWindow::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        if (watched == m_search && key->key() == Qt::Key_F3) {
            cycleSearchType();
            return true;
        }
        if (watched == m_shelf && isEnter(key->key()) && !m_shelf->text().trimmed().isEmpty()) {
            query();
            return true;
        }
        if (watched == m_grid) {
            // Esc only raises the stop flag and still reaches the grid. Keypad plus is taken for
            // addToCount outside Way2.
            if (key->key() == Qt::Key_Escape)
                m_stopExport = true;
            if (m_form != Form::Way2 && key->key() == Qt::Key_Plus && (key->modifiers() & Qt::KeypadModifier)) {
                addToCount();
                return true;
            }
        }
    } else if (event->type() == QEvent::KeyRelease && watched == m_search) {
        const auto *key = static_cast<QKeyEvent *>(event);
        if (!key->isAutoRepeat())
            searchKeyReleased(key->key());
    }
    return QDialog::eventFilter(watched, event);
}

// ---- printing and the popup -------------------------------------------------------------------

void CountEntryWindow::print(bool withStock)
{
    if (!m_lines->active())
        return;
    // Way2 and the per-batch view print the 库存盘点录入表.frf template. Without the template nothing
    // prints and no message appears.
    if (m_form == Form::Way2 || !ignoringBatches()) {
        if (!Report::templateExists(kTemplate))
            return;
        Report report;
        // The source lives on the stack and must outlive showReport, which runs before the
        // function returns.
        CountSheetSource source(*m_lines);
        report.setDataSource(QStringLiteral("UserQuery"), &source);
        // isShopman carries withStock, the choice between the two print menu entries.
        report.setVariable(QStringLiteral("isShopman"), withStock);
        report.setVariable(QStringLiteral("单位名称"), m_context.login->gCompanyName);
        report.setVariable(QStringLiteral("仓库"), warehouseText().trimmed());
        report.setVariable(QStringLiteral("打印人"), m_context.login->FUserName);
        ReportResult result = report.loadTemplate(kTemplate, Report::MissingTemplate::KeepLayout);
        if (result.ok())
            result = showReport(report);
        if (!result.ok())
            MessageService::error(result.error(), QStringLiteral("错误"), this);
        return;
    }
    // The per-drug view prints the grid itself, with or without the book quantity.
    const int book = m_grid->columnOfField(QStringLiteral("InStocktotal"));
    const int width = m_grid->columnWidth(book);
    m_grid->setColumnWidth(book, withStock ? 74 : 0);
    m_grid->setFocus(Qt::OtherFocusReason);
    m_grid->preview();
    if (!withStock)
        m_grid->setColumnWidth(book, width);
}

void CountEntryWindow::showCountedOnly()
{
    // Lists of counted lines need per-batch data, an open stock take unless the form is Temporary,
    // and no unsaved marks.
    if (ignoringBatches()) {
        MessageService::notice(QStringLiteral("忽略批次下不能进行本项操作！"), this);
        return;
    }
    if ((m_form != Form::Temporary && m_recordId == 0) || refuseWhileMarked())
        return;
    openLines(countedOnlyStatement(table(), m_recordId, m_warehouse));
}

void CountEntryWindow::exportToSpreadsheet()
{
    if (!m_lines->active() || ignoringBatches())
        return;
    m_stopExport = false;
    m_grid->setFocus(Qt::OtherFocusReason);
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    const QList<GridColumn> columns = m_grid->columns();
    XlsxWriter sheet(QStringLiteral("DBGrid2"));
    // Row 0 holds the column titles, and data row r goes to sheet row r+1.
    for (int c = 0; c < columns.size(); ++c)
        sheet.setText(0, c, columns.at(c).title);
    // Counts and dates go in as numbers and dates, by the kinds of their fields.
    const GridModel *model = m_grid->gridModel();
    QList<TableExport::Column> kinds;
    for (int c = 0; c < columns.size(); ++c)
        kinds.append(model->exportColumn(c));
    for (int row = 0; row < m_lines->recordCount() && !m_stopExport; ++row) {
        for (int c = 0; c < columns.size(); ++c) {
            const int field = m_lines->fieldIndex(columns.at(c).fieldName);
            // Unbound columns and null values leave the cell blank.
            if (field < 0 || m_lines->value(row, field).isNull())
                continue;
            // Text-kind columns always go in as grid text. Other values go in as numbers or dates
            // by the type exportValue gives, and anything else is written as text.
            const QVariant value = kinds.at(c).kind == TableExport::Column::Kind::Text ? QVariant() : model->exportValue(row, c);
            if (value.typeId() == QMetaType::Double)
                sheet.setNumber(row + 1, c, value.toDouble(), kinds.at(c).sheetFormat);
            else if (value.typeId() == QMetaType::QDateTime)
                sheet.setDateTime(row + 1, c, value.toDateTime(), kinds.at(c).sheetFormat);
            else
                sheet.setText(row + 1, c, m_lines->text(row, field));
        }
        // Letting events run lets Esc raise m_stopExport. Stopping keeps the rows already written
        // and still saves the file.
        QCoreApplication::processEvents();
    }
    sheet.fitColumns();
    const QString folder = exportFolder.isEmpty() ? QStandardPaths::writableLocation(QStandardPaths::TempLocation) : exportFolder;
    // The name carries the time down to the millisecond, so repeated exports do not overwrite one
    // another.
    const QString path = QDir(folder).filePath(QStringLiteral("盘点表-%1.xlsx").arg(QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMddhhmmsszzz"))));
    bool written = true;
    try {
        sheet.save(path);
    } catch (const SheetError &e) {
        written = false;
        QGuiApplication::restoreOverrideCursor();
        MessageService::error(e.message(), QStringLiteral("错误"), this);
    }
    // The cursor override is restored on both paths; on success only after the file has been
    // handed to the shell.
    if (written) {
        shellOpen(QUrl::fromLocalFile(path));
        QGuiApplication::restoreOverrideCursor();
    }
}

// ---- the stock-take and the temporary sheet ---------------------------------------------------

void CountEntryWindow::accumulate()
{
    SocketConnection &connection = *m_context.connection;
    // Merging needs an open stock take, no unsaved marks and at least one counted line on the
    // temporary sheet, then the user's Yes.
    if (m_recordId == 0) {
        MessageService::notice(noStockTakeText(), this);
        return;
    }
    if (refuseWhileMarked())
        return;
    int counted = 0;
    if (!reportDataError(this, [&] { counted = countedTemporaryLines(connection); }))
        return;
    if (counted == 0) {
        MessageService::notice(QStringLiteral("盘点临时录入表中无数据或无录入<实盘数量>!"), this);
        return;
    }
    if (MessageService::box(QStringLiteral("注意：盘点临时录入表中的数据调入并累加后系统会清除临时表中的相应记录;\n"
                                           "你真的要调入【盘点临时录入表】中的数据并【累加】到当前仓库盘点中？\""),
                            QStringLiteral("询问"), MessageButtons::YesNo, MessageIcon::Question, this) != MsgYes)
        return;
    // The reload after the merge shows the accumulated counts; a failed merge reloads nothing.
    if (!reportDataError(this, [&] { mergeTemporarySheet(connection, m_recordId, m_warehouse); }))
        return;
    query();
}

void CountEntryWindow::generate()
{
    if (!MessageService::question(QStringLiteral("开始盘点,确定要盘点?"), QStringLiteral("提示"), this))
        return;
    bool done = false;
    {
        // The wait window closes before the success message, because its scope ends first.
        WaitWindowScope wait(QStringLiteral("正在保存数据......"));
        done = reportDataError(this, [&] {
            // The sheet is built for the chosen cabinet, with the user's id and the login's
            // no-batch setting.
            generateTemporarySheet(*m_context.connection, m_cabinets->currentText().trimmed(), m_context.login->FUserID,
                                   m_context.login->FNoBatchStockTake);
        });
    }
    if (!done)
        return;
    MessageService::information(QStringLiteral("库存盘点临时表已生成!"), QStringLiteral("提示"), this);
    // The reload finds the new lines and switches the buttons to the has-lines state.
    query();
}

void CountEntryWindow::emptySheet()
{
    if (!MessageService::confirm(QStringLiteral("你真的要清空当前所有的内容？"), QStringLiteral("警告"), MessageIcon::Warning, this))
        return;
    if (!reportDataError(this, [&] { emptyTemporarySheet(*m_context.connection); }))
        return;
    // Closed first so no marks block the reload, which then finds an empty sheet and shows the
    // hint to generate.
    m_lines->close();
    query();
}

void CountEntryWindow::renameCabinet()
{
    QString name;
    const QString pad(12, QLatin1Char(' '));
    // A cancelled prompt or a blank name changes nothing.
    if (!askText(QStringLiteral("请输入仓库名称") + pad, QStringLiteral("输入仓库名称:") + pad, name, 2) || name.trimmed().isEmpty())
        return;
    if (!reportDataError(this, [&] { renameTemporaryCabinet(*m_context.connection, name.trimmed()); }))
        return;
    query();
}

} // namespace qwn
