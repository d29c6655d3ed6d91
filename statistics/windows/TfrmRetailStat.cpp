/*
 * The retail sales statistics window comes in two variants: the general sales query and a
 * cashier's own-sales view. Its tab pages share one record, m_shared, which holds the owner, the
 * context, the write-off and all-time boxes, pay ways, category and kind boxes, and a callback
 * that renames exports. The constructor builds the tabs, restores saved filters from the ini file,
 * sets every date picker to the server's date, and then either applies rights or hides money
 * columns from cashiers. firstShown reads the lookup lists. Only one of the four sale tabs is
 * attached at a time, and its result() is the window's result.
 */
#include "statistics/TfrmRetailStat.h"

#include "common/IniFile.h"
#include "common/LookupLists.h"
#include "common/login/LoginState.h"
#include "common/widgets/TfrmWaitForm.h"
#include "data/ClientDataSet.h"
#include "data/SocketConnection.h"
#include "platform/grid/DataGrid.h"
#include "statistics/RetailInsuranceTab.h"
#include "statistics/RetailLineTab.h"
#include "statistics/RetailOrdinaryTab.h"
#include "statistics/RetailSplitLineTab.h"
#include "statistics/RetailSplitSummaryTab.h"
#include "statistics/RetailSummaryTab.h"
#include "statistics/SalesStatisticsRules.h"
#include "statistics/FilterBoxes.h"
#include "statistics/FilterLists.h"
#include "statistics/ResultGrids.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QTabWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace qwn {

namespace {

using Rules = SalesStatisticsRules;

using namespace statisticsparts;

const QString kSection = QStringLiteral("System");

} // namespace

TfrmRetailStat::TfrmRetailStat(const WindowContext &context, QWidget *parent)
    : TfrmRetailStat(context, Variant::SalesQuery, parent)
{
}

TfrmRetailStat::TfrmRetailStat(const WindowContext &context, Variant variant, QWidget *parent)
    : StatisticsWindow(context, variant == Variant::CashierOwnSales ? EnterKey::MovesOn : EnterKey::Stays, parent),
      m_customerList(new ClientDataSet(context.connection, QStringLiteral("UsersQuery"), this))
{
    // Only the cashier variant makes Enter move on and drops the ordinary tab, and it starts on
    // the line tab rather than the summary.
    const bool cashier = variant == Variant::CashierOwnSales;
    m_shared.owner = this;
    m_shared.context = context;
    m_shared.cashierOnly = cashier;
    m_shared.updateExportNames = [this] { updateExportNames(); };
    setObjectName(cashier ? QStringLiteral("frmRetailStatSYY") : QStringLiteral("frmRetailStat"));
    setWindowTitle(cashier ? QStringLiteral("收银员销售明细查询") : QStringLiteral("销售查询"));

    m_shared.writeOff = filterBox("InCludeRtData", this, 5, Rules::writeOffItems());
    m_shared.writeOff->setMinimumContentsLength(12);
    m_shared.allTime = named<QCheckBox>("CheckAllTime", this, QStringLiteral("忽略具体时间"));
    m_pages = named<QTabWidget>("PageControl1", this);
    addTab(m_summary = new RetailSummaryTab(m_shared, this), QStringLiteral("药品销售统计"));
    addTab(m_lines = new RetailLineTab(m_shared, this), cashier ? QStringLiteral("药品销售明细查询") : QStringLiteral("药品销售明细"));
    addTab(m_splitSummary = new RetailSplitSummaryTab(m_shared, this), QStringLiteral("拆零药品销售统计"));
    addTab(m_splitLines = new RetailSplitLineTab(m_shared, this),
           cashier ? QStringLiteral("拆零药品销售明细查询") : QStringLiteral("拆零药品销售明细"));
    // The list is copied right after the four sale tabs are added, so it excludes the insurance
    // and ordinary tabs. tabChanged indexes it by page index 0 to 3, so these four must stay the
    // first pages.
    m_saleTabs = m_tabs;
    addTab(m_insurance = new RetailInsuranceTab(m_shared, this), QStringLiteral("医保统计"));
    // When the ordinary tab is not created, ordinaryResult returns null instead of touching it.
    if (!cashier)
        addTab(m_ordinary = new RetailOrdinaryTab(m_shared, this), QStringLiteral("普通统计"));

    auto *options = new QHBoxLayout;
    options->addWidget(m_shared.writeOff);
    options->addWidget(m_shared.allTime);
    options->addStretch();
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->addLayout(options);
    layout->addWidget(m_pages, 1);

    // Settings are restored before the signals are connected below, so restoring them does not
    // write them straight back to the ini file.
    restoreSettings();
    const QDate today = serverToday(this, *m_context.connection);
    for (QDateEdit *picker : findChildren<QDateEdit *>())
        picker->setDate(today);
    if (cashier) {
        hideMoneyColumnsFromCashiers();
        m_pages->setCurrentIndex(1);
    } else {
        m_pages->setCurrentIndex(0);
        applyRights();
    }
    // In the cashier variant this picks index 1, the line tab; tabChanged is not run yet and is
    // called from firstShown.
    m_attached = m_saleTabs.at(m_pages->currentIndex());
    updateExportNames();

    connect(m_summary, &RetailSummaryTab::periodChanged, this, &TfrmRetailStat::updateExportNames);
    connect(m_lines, &RetailLineTab::periodChanged, this, &TfrmRetailStat::updateExportNames);
    connect(m_shared.writeOff, &QComboBox::currentIndexChanged, this, &TfrmRetailStat::writeOffChanged);
    connect(m_shared.allTime, &QCheckBox::clicked, this, &TfrmRetailStat::timeOptionClicked);
    // This is connected after setCurrentIndex, so the index change above does not load data during
    // construction.
    connect(m_pages, &QTabWidget::currentChanged, this, &TfrmRetailStat::tabChanged);
}

TfrmRetailStat::~TfrmRetailStat() = default;

void TfrmRetailStat::addTab(RetailStatTab *tab, const QString &caption)
{
    m_tabs << tab;
    m_pages->addTab(tab, caption);
}

ClientDataSet *TfrmRetailStat::result() const
{
    // m_attached is set in the constructor and then only replaced by tabChanged, so it always
    // points to one of the sale tabs.
    return m_attached->result();
}

ClientDataSet *TfrmRetailStat::insuranceResult() const
{
    return m_insurance->result();
}

ClientDataSet *TfrmRetailStat::ordinaryResult() const
{
    return m_ordinary ? m_ordinary->result() : nullptr;
}

void TfrmRetailStat::lineSearch()
{
    m_lines->search();
}

void TfrmRetailStat::applyRights()
{
    // Every tab gets the rights text; with no rights text the window stops here. Otherwise, any
    // page whose caption appears in the text is hidden, and the sale grids hide the columns it
    // names.
    const QString rights = moduleRights(this, m_context, QStringLiteral("药品销售查询"));
    for (RetailStatTab *tab : std::as_const(m_tabs))
        tab->applyRights(rights);
    if (rights.isEmpty())
        return;
    for (int tab = m_pages->count() - 1; tab >= 0; --tab) {
        if (rights.contains(m_pages->tabText(tab)))
            m_pages->setTabVisible(tab, false);
    }
    for (RetailStatTab *tab : std::as_const(m_saleTabs))
        hideRightsColumns(tab->grid(), rights);
}

void TfrmRetailStat::restoreSettings()
{
    QComboBox *writeOff = m_shared.writeOff;
    // The blocker keeps setCurrentIndex from emitting, so restoring the box does not count as a
    // change.
    const QSignalBlocker block(writeOff);
    const int item = Rules::writeOffItemFromText(readIniItem(kSection, QStringLiteral("InCludeRTData")));
    writeOff->setCurrentIndex(item);
    colourWriteOffBox(writeOff, item);

    // Any stored text other than exactly "False" leaves the box checked.
    m_shared.allTime->setChecked(readIniItem(kSection, QStringLiteral("CheckAllTime")) != QStringLiteral("False"));
    QList<QTime> times;
    // The four keys are the summary tab's start and end times, then the split summary's. A value
    // like 8:30:00 parses with the first format, while 8:30:00.500 needs the second.
    for (const char *key : {"CheckAllTimeStart", "CheckAllTimeEnd", "CheckAllTimePStart", "CheckAllTimePEnd"}) {
        const QString stored = readIniItem(kSection, QLatin1String(key)).trimmed();
        QTime time = QTime::fromString(stored, QStringLiteral("H:mm:ss"));
        if (!time.isValid())
            time = QTime::fromString(stored, QStringLiteral("H:mm:ss.zzz"));
        times << time;
    }
    const bool allRead = std::all_of(times.cbegin(), times.cend(), [](const QTime &t) { return t.isValid(); });
    // If even one time fails to parse, all four fall back to midnight and the end-of-day time, so
    // a pair is never half stored and half default.
    if (!allRead)
        times = {QTime(0, 0), Rules::endOfDayTime(), QTime(0, 0), Rules::endOfDayTime()};
    // The time edits are usable only while the all-time box is unchecked.
    const bool enabled = !m_shared.allTime->isChecked();
    m_summary->setTimes(times.at(0), times.at(1), enabled);
    m_splitSummary->setTimes(times.at(2), times.at(3), enabled);
}

void TfrmRetailStat::writeOffChanged(int item)
{
    // The index is stored as a number string, which restoreSettings turns back into an item with
    // writeOffItemFromText.
    writeIniItem(kSection, QStringLiteral("InCludeRTData"), QString::number(item));
    colourWriteOffBox(m_shared.writeOff, item);
}

void TfrmRetailStat::timeOptionClicked(bool on)
{
    writeIniItem(kSection, QStringLiteral("CheckAllTime"), on ? QStringLiteral("True") : QStringLiteral("False"));
    m_summary->enableTimes(!on);
    m_splitSummary->enableTimes(!on);
}

// The lists are read once the window shows; their errors are the user's to see.
void TfrmRetailStat::firstShown()
{
    readLists([this](SocketConnection &c) {
        // Only the cashier variant loads members by pinyin into the customer list used by the
        // summary and line tabs.
        if (cashierOnly()) {
            LookupLists(c).openMembersByPinyin(*m_customerList);
            m_summary->setCustomerList(m_customerList);
            m_lines->setCustomerList(m_customerList);
        }
        m_shared.payWays = PayWays::read(c);
        const QStringList users = operatorIds(c);
        for (RetailStatTab *tab : std::as_const(m_tabs))
            tab->fillLists(c, users);
        m_shared.categories.refill(c, m_shared.categoryBoxes);
        fillKinds(c, m_shared.kindBoxes);
    });
    // This runs explicitly because the page was chosen before currentChanged was connected.
    tabChanged(m_pages->currentIndex());
    m_shared.requeryAscending = false;
    for (RetailStatTab *tab : std::as_const(m_tabs))
        tab->resetChoices();
}

void TfrmRetailStat::tabChanged(int tab)
{
    // Only the summary pages, 0 and 2, carry the time edits that the all-time box controls.
    m_shared.allTime->setVisible(tab == 0 || tab == 2);
    if (cashierOnly()) {
        m_shared.writeOff->setVisible(tab != 2 && tab != 3);
        // In the cashier variant, line search is offered only while FSalesDivisor is zero.
        m_lines->enableSearch(m_context.login->FSalesDivisor == 0);
    } else {
        m_shared.writeOff->setVisible(tab == 0 || tab == 1);
        m_summary->clearCustomerBoxes();
        m_lines->clearCustomerBoxes();
    }
    // The wait window is shown even for pages 4 and 5, which return just below.
    WaitWindowScope wait(QStringLiteral("正在加载数据......"));
    // The insurance and ordinary pages are outside m_saleTabs, so on them the last sale tab stays
    // attached and result() keeps returning its data.
    if (tab < 0 || tab > 3)
        return;
    for (RetailStatTab *page : std::as_const(m_saleTabs))
        page->detach();
    m_attached = m_saleTabs.at(tab);
    m_attached->attach();
    updateExportNames();
    // The cashier's split-pack tabs show their lines as soon as they are chosen.
    if (cashierOnly() && tab == 2)
        m_splitSummary->search();
    else if (cashierOnly() && tab == 3)
        m_splitLines->search();
}

void TfrmRetailStat::updateExportNames()
{
    if (cashierOnly()) {
        for (DataGrid *grid : findChildren<DataGrid *>())
            grid->setExportFileName(QStringLiteral("Drugfile1"));
        return;
    }
    // For a company named X, grids export as 销售记录(X). The summary and line grids also get their
    // period inserted before the bracket.
    const QString company = QStringLiteral("(") + m_context.login->FCompanyName + QStringLiteral(")");
    for (DataGrid *grid : findChildren<DataGrid *>())
        grid->setExportFileName(QStringLiteral("销售记录") + company);
    m_summary->grid()->setExportFileName(QStringLiteral("销售记录") + m_summary->period() + company);
    m_lines->grid()->setExportFileName(QStringLiteral("销售明细") + m_lines->period() + company);
}

void TfrmRetailStat::hideMoneyColumnsFromCashiers()
{
    // Administrators keep every column.
    if (m_context.login->FIsAdmin)
        return;
    for (RetailStatTab *tab : std::as_const(m_saleTabs)) {
        DataGrid *grid = tab->grid();
        const QList<GridColumn> columns = grid->columns();
        // Columns are matched by their titles, profit (利润) and cost price (进价), and hidden by
        // position in that grid.
        for (int k = 0; k < columns.size(); ++k) {
            if (columns.at(k).title == QStringLiteral("利润") || columns.at(k).title == QStringLiteral("进价"))
                grid->setColumnVisible(k, false);
        }
    }
}

} // namespace qwn
