/*
 * Builds the seasonal quality check window, which has a check page and a table page. On the check
 * page, the lines due in the chosen month fill a tick list, and that month's inspections fill a
 * grid. The ticked lines are then recorded with one quality verdict and memo. m_checkMonth is the
 * shared state: it is set from the check chooser at construction and again on every monthChanged,
 * which also reloads both lists through listData. On the table page, the start month's table is
 * loaded into m_table, which also feeds the report, so a print shows whatever the last query
 * loaded.
 */
#include "gsp/TfrmStockSeasonCheck.h"

#include "common/ServerTime.h"
#include "common/WorkstationSettings.h"
#include "common/login/LoginState.h"
#include "common/widgets/FormKit.h"
#include "common/widgets/TfrmWaitForm.h"
#include "data/ClientDataSet.h"
#include "data/Field.h"
#include "gsp/MonthChooser.h"
#include "gsp/RegisterPrint.h"
#include "gsp/SeasonalCheck.h"
#include "gsp/TickList.h"
#include "platform/grid/DataGrid.h"
#include "platform/grid/GridColors.h"
#include "platform/services/MessageService.h"

#include <QComboBox>
#include <QEvent>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace qwn {

namespace {

// Passed with every due statement to TickList::load. Its six names line up, in order, with the six
// columns set on m_dueList in buildCheckPage.
const QStringList kDueFields{QStringLiteral("DrugName"),     QStringLiteral("DrugSpec"), QStringLiteral("PasselNO"),
                             QStringLiteral("Manufacturer"), QStringLiteral("DrugType"), QStringLiteral("DrugKind")};

// Without workstation settings the grid keeps its default footer and alternate-row colours.
// Otherwise both colours are converted from the stored Windows colour values.
void styleGrid(DataGrid *grid, const WindowContext &context)
{
    if (!context.settings)
        return;
    grid->setFooterColor(GridColors::fromWindowsColor(context.settings->gGridFooterColor));
    grid->setAlternateRowColor(GridColors::fromWindowsColor(context.settings->gGridAltRowColor));
}

} // namespace

// m_tableSource is built from *m_table in the initialiser list. This works only because m_table is
// declared before m_tableSource in the class, so reordering those members would hand the source an
// unset pointer.
TfrmStockSeasonCheck::TfrmStockSeasonCheck(const WindowContext &context, QWidget *parent)
    : TMDIChild(parent),
      m_context(context),
      m_due(new ClientDataSet(context.connection, QStringLiteral("CommandQry"), this)),
      m_inspected(new ClientDataSet(context.connection, QStringLiteral("UserQry"), this)),
      m_table(new ClientDataSet(context.connection, QStringLiteral("UsersQuery"), this)),
      m_tableSource(*m_table)
{
    setObjectName(QStringLiteral("frmStockSeasonCheck"));
    setWindowTitle(QStringLiteral("库存药品质量循季检"));
    m_inspected->setObjectName(QStringLiteral("UserQry"));
    m_table->setObjectName(QStringLiteral("UserQuery"));
    auto *pages = named<QTabWidget>("PageControl1", this);
    buildCheckPage(addPage(pages, "TabSheet1", QStringLiteral("库存药品质量循检")));
    buildTablePage(addPage(pages, "TabSheet2", QStringLiteral("库存药品循检表")));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(pages);
    m_report.setDataSource(QStringLiteral("frDBDataSet1"), &m_tableSource);

    // Both month choosers start from the server's date rather than the workstation clock.
    const QDate today = serverNow(*context.connection).date();
    m_checkChooser->setServerDate(today);
    m_startChooser->setServerDate(today);
    // Set here without calling listData, so the due list and the inspected grid stay empty until
    // the month is changed or a code is typed.
    m_checkMonth = m_checkChooser->firstDay();
    // The month is stored before the reload because listData builds both statements from
    // m_checkMonth.
    connect(m_checkChooser, &MonthChooser::monthChanged, this, [this] {
        m_checkMonth = m_checkChooser->firstDay();
        listData();
    });
}

QWidget *TfrmStockSeasonCheck::buildCheckPage(QWidget *page)
{
    auto *content = named<QGroupBox>("GroupBox1", page);
    content->setTitle(QStringLiteral("循检内容"));
    auto *contentRow = new QHBoxLayout(content);
    m_checkChooser = new MonthChooser("CmbYear", "CmbMonth", content);
    m_quality = named<QComboBox>("EdtQuality", content);
    m_quality->setEditable(true);
    m_quality->addItems({QStringLiteral("合格"), QStringLiteral("不合格")});
    // Index -1 leaves the verdict blank, so startCheck refuses to record until one is picked or
    // typed.
    m_quality->setCurrentIndex(-1);
    m_quality->setMinimumContentsLength(8);
    m_memo = named<QLineEdit>("EdtMemo", content);
    m_pinyin = named<QLineEdit>("EdtPY_Code", content);
    m_pinyin->setMaximumWidth(120);
    auto *start = namedButton(QStringLiteral("开始循检"), "Button1", content);
    contentRow->addWidget(new QLabel(QStringLiteral("循检月份"), content));
    contentRow->addWidget(m_checkChooser);
    contentRow->addWidget(new QLabel(QStringLiteral("质量情况"), content));
    contentRow->addWidget(m_quality);
    contentRow->addWidget(new QLabel(QStringLiteral("备    注"), content));
    contentRow->addWidget(m_memo, 1);
    contentRow->addWidget(new QLabel(QStringLiteral("编音编码"), content));
    contentRow->addWidget(m_pinyin);
    contentRow->addWidget(start);

    auto *due = named<QGroupBox>("GroupBox2", page);
    due->setTitle(QStringLiteral("本月要循检的药品"));
    auto *tickAll = named<QRadioButton>("RBCheckAll", due, QStringLiteral("全选"));
    auto *tickNone = named<QRadioButton>("RBCheckNO", due, QStringLiteral("取消全选"));
    m_dueList = named<TickList>("List", due);
    m_dueList->setToolTip(QStringLiteral("选择需要循检的药品"));
    m_dueList->setColumns({QStringLiteral("通用名"), QStringLiteral("规格"), QStringLiteral("批号"), QStringLiteral("生产厂家"),
                           QStringLiteral("药品类型"), QStringLiteral("药品种类")},
                          {180, 110, 100, 200, 90, 90});
    auto *dueLayout = new QVBoxLayout(due);
    dueLayout->addLayout(buttonRow({tickAll, tickNone}, RowAlign::Centre));
    dueLayout->addWidget(m_dueList, 1);

    auto *done = named<QGroupBox>("GroupBox3", page);
    done->setTitle(QStringLiteral("本月已循检的药品"));
    m_inspectedGrid = named<DataGrid>("DBGrid1", done);
    m_inspectedGrid->setColumns({{QStringLiteral("DrugName"), QStringLiteral("通用名"), 150},
                                 {QStringLiteral("DrugSpec"), QStringLiteral("规格"), 90},
                                 {QStringLiteral("PasselNo"), QStringLiteral("批号"), 80},
                                 {QStringLiteral("ManuFacturer"), QStringLiteral("生厂厂家"), 150},
                                 {QStringLiteral("Quality"), QStringLiteral("质量情况"), 70},
                                 {QStringLiteral("Memo"), QStringLiteral("备注"), 120}});
    styleGrid(m_inspectedGrid, m_context);
    m_inspectedGrid->setDataSet(m_inspected);
    auto *doneLayout = new QVBoxLayout(done);
    doneLayout->addWidget(m_inspectedGrid);

    auto *lists = new QHBoxLayout;
    lists->addWidget(due, 1);
    lists->addWidget(done, 1);
    auto *layout = new QVBoxLayout(page);
    layout->addWidget(content);
    layout->addLayout(lists, 1);

    // Routes the code box's key releases to eventFilter, which runs searchPinyin.
    m_pinyin->installEventFilter(this);
    m_dueList->tickBy(tickAll, tickNone);
    connect(start, &QPushButton::clicked, this, &TfrmStockSeasonCheck::startCheck);
    return page;
}

QWidget *TfrmStockSeasonCheck::buildTablePage(QWidget *page)
{
    m_startChooser = new MonthChooser("CmbCYear", "CmbCMonth", page);
    auto *query = namedButton(QStringLiteral("查  询"), "Button3", page);
    auto *print = namedButton(QStringLiteral("打印报表▲"), "Button2", page);
    m_printMenu = named<QMenu>("PopupMenu1", print);
    QAction *quarterly = namedAction(m_printMenu, QStringLiteral("季度循检报表"), "N1");
    QAction *monthly = namedAction(m_printMenu, QStringLiteral("月循检报表"), "N2");
    auto *tools = new QHBoxLayout;
    tools->addWidget(new QLabel(QStringLiteral("选择启始月份"), page));
    tools->addWidget(m_startChooser);
    tools->addWidget(query);
    tools->addWidget(print);
    tools->addStretch(1);

    m_tableGrid = named<DataGrid>("DBGrid2", page);
    // Name and spec come from the A columns only. Then each quarter A to D adds batch,
    // manufacturer and quality, giving 2 + 4 × 3 = 14 columns.
    QList<GridColumn> columns{{QStringLiteral("A_DrugName"), QStringLiteral("品名"), 150}, {QStringLiteral("A_DrugSpec"), QStringLiteral("规格"), 90}};
    for (const char *quarter : {"A", "B", "C", "D"}) {
        const QString prefix = QLatin1String(quarter) + QLatin1Char('_');
        columns << GridColumn(prefix + QStringLiteral("PasselNo"), QStringLiteral("批号"), 80)
                << GridColumn(prefix + QStringLiteral("ManuFacturer"), QStringLiteral("厂家"), 120)
                << GridColumn(prefix + QStringLiteral("Quality"), QStringLiteral("质量情况"), 70);
    }
    m_tableGrid->setColumns(columns);
    styleGrid(m_tableGrid, m_context);
    m_tableGrid->setDataSet(m_table);

    auto *layout = new QVBoxLayout(page);
    layout->addLayout(tools);
    layout->addWidget(m_tableGrid, 1);

    connect(query, &QPushButton::clicked, this, &TfrmStockSeasonCheck::querySeasonTable);
    // The menu opens on the press, as a drop-down does.
    connect(print, &QPushButton::pressed, this, [this, print] {
        // Opens the menu just below the button's bottom-left corner.
        m_printMenu->popup(print->mapToGlobal(QPoint(0, print->height())));
        // Clears the pressed look so the button is not drawn held down while the menu shows.
        print->setDown(false);
    });
    connect(quarterly, &QAction::triggered, this, [this] { printSeasonTable(true); });
    connect(monthly, &QAction::triggered, this, [this] { printSeasonTable(false); });
    return page;
}

void TfrmStockSeasonCheck::firstShown()
{
    // The due list waits for a month to be chosen or a code typed.
    WaitWindowScope wait(QStringLiteral("正在加载数据......"));
    // Only the season table is loaded when the window first shows.
    querySeasonTable();
}

// Both loads run inside one reportDataError. If the due list fails, the inspected grid is not
// reopened.
void TfrmStockSeasonCheck::listData()
{
    reportDataError(this, [this] {
        // Loads the due list for the whole month, with no code filter.
        m_dueList->load(*m_due, SeasonalCheck::dueListStatement(m_checkMonth), kDueFields);
        m_inspected->close();
        m_inspected->setCommandText(SeasonalCheck::inspectedStatement(m_checkMonth));
        m_inspected->open();
    });
}

void TfrmStockSeasonCheck::searchPinyin()
{
    // A blank code leaves the current list alone. Emptying the box therefore does not bring back
    // the unfiltered list; changing the month does.
    if (m_pinyin->text().trimmed().isEmpty())
        return;
    reportDataError(this, [this] { m_dueList->load(*m_due, SeasonalCheck::dueListStatement(m_checkMonth, m_pinyin->text()), kDueFields); });
}

bool TfrmStockSeasonCheck::eventFilter(QObject *watched, QEvent *event)
{
    // Every key release in the code box runs a query, navigation keys included. The event still
    // goes on to the base filter, so the box receives the key as usual.
    if (watched == m_pinyin && event->type() == QEvent::KeyRelease)
        searchPinyin();
    return TMDIChild::eventFilter(watched, event);
}

void TfrmStockSeasonCheck::startCheck()
{
    // An empty due list records nothing and shows no message.
    if (m_dueList->rowCount() == 0)
        return;
    const QString quality = m_quality->currentText().trimmed();
    if (quality.isEmpty()) {
        MessageService::notice(QStringLiteral("质量情况不能为空！"), this);
        return;
    }
    QList<DueLine> lines;
    // Only cells 0 to 3 (name, spec, batch, manufacturer) are recorded. The type and kind columns
    // are for display only. With no rows ticked, an empty list is passed to SeasonalCheck::record.
    for (int row : m_dueList->tickedRows())
        lines << DueLine{m_dueList->cell(row, 0), m_dueList->cell(row, 1), m_dueList->cell(row, 2), m_dueList->cell(row, 3)};
    // The recorder is always the logged-in user, not a field on the form.
    const InspectionEntry entry{quality, m_memo->text(), m_context.login->FUserName};
    // The lists are reloaded only when the record call raised no error, so a failed save leaves
    // the ticks in place.
    if (!reportDataError(this, [&] { SeasonalCheck::record(*m_context.connection, m_checkMonth, lines, entry); }))
        return;
    listData();
}

void TfrmStockSeasonCheck::querySeasonTable()
{
    reportDataError(this, [this] {
        m_table->close();
        m_table->setCommandText(SeasonalCheck::seasonTableStatement(m_startChooser->firstDay()));
        m_table->open();
    });
}

bool TfrmStockSeasonCheck::printSeasonTable(bool quarterly)
{
    // The headings are derived from the table page's start month. The loop below reads entries 0
    // to 3, so it needs at least four headings.
    const QStringList headings = SeasonalCheck::quarterHeadings(m_startChooser->firstDay());
    m_report.clearVariables();
    const char *names[] = {"DateA", "DateB", "DateC", "DateD"};
    for (int i = 0; i < 4; ++i)
        m_report.setVariable(QString::fromLatin1(names[i]), headings[i]);
    // The flag picks the quarterly or the monthly layout. Both print the same m_table rows through
    // frDBDataSet1.
    return previewRegister(m_report, quarterly ? QStringLiteral("库存药品质量循季检.frf") : QStringLiteral("库存药品质量循月检.frf"),
                           m_context.mdiArea, this);
}

} // namespace qwn
