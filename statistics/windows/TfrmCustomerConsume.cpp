/*
 * Finds members and shows their bills and bill lines over two tabs, and reprints a bill. The
 * member tab searches into m_userQry as keys are released in the search box. The search type lives
 * in the "tag" property of the label beside it, and F3 cycles it. Choosing a member switches to
 * the bill tab and reads that member's bills by Customer_ID into m_aQry. A click or an Up/Down
 * release on the bill grid then reads that bill's lines into m_bQry by Sale_ID. reprint is for
 * admins only: it reads the bill into m_pQry and previews the 销售开单.frf template, with totals taken
 * from the lines in m_bQry.
 */
#include "statistics/TfrmCustomerConsume.h"

#include "common/WorkstationSettings.h"
#include "common/login/LoginState.h"
#include "common/widgets/FormKit.h"
#include "common/widgets/TfrmWaitForm.h"
#include "data/ClientDataSet.h"
#include "platform/grid/DataGrid.h"
#include "platform/grid/GridColors.h"
#include "platform/report/DataSetReportSource.h"
#include "platform/report/Report.h"
#include "statistics/MemberConsumption.h"
#include "statistics/StatisticsGridColumns.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>
#include <QVBoxLayout>

namespace qwn {

namespace {

using namespace statgrid;

// The same wait text is used for tab changes and for showing all members.
const QString kLoading = QStringLiteral("正在加载数据......");

// Returns and lines of negative quantity stand out in red with white text.
void redWhenNegative(DataGrid *grid, ClientDataSet *data, const QString &field)
{
    // The column index is looked up on each call, so the test still holds after the dataset
    // reopens. A missing field never colours a row.
    const auto negative = [data, field](int row) {
        const int column = data->fieldIndex(field);
        return column >= 0 && data->value(row, column).toDouble() < 0;
    };
    // Rows that are not negative get a default-constructed, invalid QColor for both background and
    // text.
    grid->setRowBackground([negative](int row) { return negative(row) ? QColor(Qt::red) : QColor(); });
    grid->setRowColor([negative](int row) { return negative(row) ? QColor(Qt::white) : QColor(); });
}

// Restores the cursor when the scope ends, on every return path, so no early return can leave the
// wait cursor set.
class BusyCursor
{
public:
    BusyCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~BusyCursor() { QApplication::restoreOverrideCursor(); }
};

} // namespace

// All four datasets are owned by the window; the bills, lines and reprint datasets share one
// provider name.
TfrmCustomerConsume::TfrmCustomerConsume(const WindowContext &context, QWidget *parent)
    : TMDIChild(parent),
      m_context(context),
      m_userQry(new ClientDataSet(context.connection, QStringLiteral("UserQry"), this)),
      m_aQry(new ClientDataSet(context.connection, QStringLiteral("UsersQuery"), this)),
      m_bQry(new ClientDataSet(context.connection, QStringLiteral("UsersQuery"), this)),
      m_pQry(new ClientDataSet(context.connection, QStringLiteral("UsersQuery"), this))
{
    setObjectName(QStringLiteral("frmCustomerConsume"));
    setWindowTitle(QStringLiteral("客户/会员消费信息"));
    m_pages = named<QTabWidget>("PageControl1", this);
    m_pages->addTab(buildMemberTab(), QStringLiteral("客户/会员"));
    m_pages->addTab(buildBillTab(), QStringLiteral("消费信息"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->addWidget(m_pages);

    // This runs after both tabs are built, because the three grids are created in buildMemberTab
    // and buildBillTab.
    const GridColors colors = GridColors::fromSettings();
    for (DataGrid *grid : {m_memberGrid, m_billGrid, m_lineGrid}) {
        grid->setFooterColor(colors.footer);
        grid->setAlternateRowColor(colors.alternateRow);
    }
    // The window opens on the member tab, which is where keyPressEvent handles F3 and Up/Down.
    m_pages->setCurrentIndex(0);
    // Show and tab changes only flash the wait window; the member list starts empty.
    connect(m_pages, &QTabWidget::currentChanged, this, [] { WaitWindowScope wait(kLoading); });
}

QWidget *TfrmCustomerConsume::buildMemberTab()
{
    auto *page = named<QWidget>("TabSheet1", this);
    m_search = named<QLineEdit>("EdtPY_Code", page);
    m_search->installEventFilter(this);
    // The window filters this box's key releases; each one may run search.
    entryFields({m_search}, EnterKey::Stays);
    m_searchType = named<QLabel>("SearchType", page, MemberConsumption::searchTypeCaption(MemberConsumption::ByPinyin));
    // The label's tag holds the current search type; searchType reads it and nextSearchType
    // rewrites it together with the caption.
    m_searchType->setProperty("tag", int(MemberConsumption::ByPinyin));
    m_memberGrid = named<DataGrid>("DBGrid1", page);
    m_memberGrid->setDataSet(m_userQry);
    m_memberGrid->setColumns({titled("Name", "会员名", 120), column("InsureID", "会员卡号", 100), column("Discount", "折扣率", 60),
                              column("Address", "地址", 220), column("Tel", "电话", 120),
                              summed("Consume", "总消费金额", 100)});
    QPushButton *all = namedButton(QStringLiteral("显示全部"), "Button3", page);
    QPushButton *bills = namedButton(QStringLiteral("消费记录"), "Button2", page);
    QPushButton *close = namedButton(QStringLiteral("退 出"), "Button1", page);

    auto *searchRow = new QHBoxLayout;
    searchRow->addWidget(m_searchType);
    searchRow->addWidget(m_search, 1);
    searchRow->addWidget(new QLabel(QStringLiteral("(F3切换)"), page));
    searchRow->addSpacing(20);
    searchRow->addWidget(all);
    searchRow->addWidget(bills);
    searchRow->addWidget(close);
    searchRow->addStretch(2);
    auto *layout = new QVBoxLayout(page);
    layout->addLayout(searchRow);
    layout->addWidget(m_memberGrid, 1);

    connect(all, &QPushButton::clicked, this, &TfrmCustomerConsume::showAll);
    connect(bills, &QPushButton::clicked, this, &TfrmCustomerConsume::showBills);
    connect(close, &QPushButton::clicked, this, &QWidget::close);
    // A double click on a member does the same as the 消费记录 button.
    connect(m_memberGrid, &QAbstractItemView::doubleClicked, this, &TfrmCustomerConsume::showBills);
    return page;
}

QWidget *TfrmCustomerConsume::buildBillTab()
{
    auto *page = named<QWidget>("TabSheet3", this);
    m_billGrid = named<DataGrid>("DBGridEh1", page);
    m_billGrid->setDataSet(m_aQry);
    m_billGrid->setColumns({titled("Sale_ID", "单据编号", 150), column("Name", "客户/会员", 120),
                            column("SaleTime", "销售日期", 100, "yyyy-mm-dd"), column("InsureID", "卡号", 100),
                            summed("TotalMoney", "消费金", 90)});
    // Single selection keeps the highlighted bill the one whose lines are shown.
    m_billGrid->setMultiSelect(false);
    // Bills turn red on a negative total, lines on a negative quantity.
    redWhenNegative(m_billGrid, m_aQry, QStringLiteral("TotalMoney"));
    m_billGrid->installEventFilter(this);
    m_lineGrid = named<DataGrid>("DBGridEh2", page);
    m_lineGrid->setDataSet(m_bQry);
    m_lineGrid->setColumns({titled("DrugName", "品 名", 140), column("MedicamentType", "剂 型", 60), column("DrugSpec", "规格", 90),
                            column("Manufacturer", "生产厂商", 150), column("DrugUnit", "单位", 40), column("PasselNO", "批号", 80),
                            summed("SaleAmount", "数量", 60, ""), column("OutPrice", "供应价", 70, "0.00"),
                            summed("tMoney", "金额", 80), column("UserName", "操作", 70),
                            column("SaleTime", "销售时间", 140, "yyyy-mm-dd hh:nn:ss")});
    m_lineGrid->setFrozenColumns(1);
    redWhenNegative(m_lineGrid, m_bQry, QStringLiteral("SaleAmount"));
    m_times = named<QLabel>("LTimes", page, QStringLiteral("计次:"));
    QPushButton *back = namedButton(QStringLiteral("返 回"), "BitBtn1", page);
    QPushButton *show = namedButton(QStringLiteral("显示清单"), "btnDisp", page);
    QPushButton *print = namedButton(QStringLiteral("打 印"), "BitBtn2", page);

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(m_times);
    buttons->addStretch();
    buttons->addWidget(back);
    buttons->addWidget(show);
    buttons->addWidget(print);
    auto *layout = new QVBoxLayout(page);
    layout->addWidget(m_billGrid, 1);
    layout->addWidget(m_lineGrid, 1);
    layout->addLayout(buttons);

    // 返 回 only switches tabs; the bill and line lists stay as they were.
    connect(back, &QPushButton::clicked, this, [this] { m_pages->setCurrentIndex(0); });
    connect(show, &QPushButton::clicked, this, &TfrmCustomerConsume::showLines);
    connect(print, &QPushButton::clicked, this, &TfrmCustomerConsume::reprint);
    // A click loads the clicked bill's lines. Keyboard moves are handled in eventFilter.
    connect(m_billGrid, &QAbstractItemView::clicked, this, &TfrmCustomerConsume::showLines);
    return page;
}

int TfrmCustomerConsume::searchType() const
{
    // A missing or unreadable tag reads as 0.
    return m_searchType->property("tag").toInt();
}

void TfrmCustomerConsume::openQuery(ClientDataSet *dataSet, const Sql &sql)
{
    // The lambda captures by reference, which is sound only because reportDataError runs it before
    // returning, as every use in this file relies on.
    reportDataError(this, [&] {
        dataSet->close();
        dataSet->setCommandText(sql);
        dataSet->open();
    });
}

void TfrmCustomerConsume::search(bool enterPressed)
{
    // Pinyin searches run on every key; the other types query only on Enter, so typing a card
    // number does not query once per digit.
    const int type = searchType();
    if (type != MemberConsumption::ByPinyin && !enterPressed)
        return;
    // Without workstation settings the LIKE prefix is empty.
    const QString prefix = m_context.settings ? m_context.settings->gLikePrefix : QString();
    const Sql sql = MemberConsumption::searchStatement(type, m_search->text(), prefix);
    // An empty statement leaves the member list as it was.
    if (!sql.isEmpty())
        openQuery(m_userQry, sql);
}

void TfrmCustomerConsume::showAll()
{
    WaitWindowScope wait(kLoading);
    openQuery(m_userQry, MemberConsumption::allMembersStatement());
}

void TfrmCustomerConsume::showBills()
{
    // Switching tabs here also fires currentChanged, which flashes the wait window.
    m_pages->setCurrentIndex(1);
    BusyCursor busy;
    // The previous bill's lines are cleared before the bill list changes, so no lines from another
    // member remain.
    m_bQry->close();
    reportDataError(this, [this] {
        // The member id is read inside the guarded block, so a failure there is reported like a
        // failure to open.
        const int member = m_userQry->fieldByName(QStringLiteral("Customer_ID")).asInteger();
        m_aQry->close();
        m_aQry->setCommandText(MemberConsumption::billsStatement(member));
        m_aQry->open();
    });
    // The count is that of the bills read, or 0 when opening failed and left the dataset closed.
    m_times->setText(QStringLiteral("计次:") + QString::number(m_aQry->active() ? m_aQry->recordCount() : 0));
}

void TfrmCustomerConsume::showLines()
{
    if (!m_aQry->active() || m_aQry->isEmpty()) {
        m_bQry->close();
        return;
    }
    BusyCursor busy;
    openQuery(m_bQry, MemberConsumption::linesStatement(m_aQry->fieldByName(QStringLiteral("Sale_ID")).asString()));
}

void TfrmCustomerConsume::reprint()
{
    // Only admins may reprint; everyone else gets the notice and nothing is read.
    if (!m_context.login->FIsAdmin) {
        MessageService::notice(QStringLiteral("对不起！权限不够，不能执行本操作"), this);
        return;
    }
    if (!m_aQry->active() || m_aQry->isEmpty())
        return;
    const QString bill = m_aQry->fieldByName(QStringLiteral("Sale_ID")).asString().trimmed();
    {
        BusyCursor busy;
        // The cursor scope closes before any message below, so the notices never show with a wait
        // cursor. A failed read returns here.
        if (!reportDataError(this, [&] {
                m_pQry->close();
                m_pQry->setCommandText(MemberConsumption::reprintStatement(bill));
                m_pQry->open();
            }))
            return;
    }
    // An empty result means the bill's lines are gone from the ledger, so there is nothing to
    // print.
    if (m_pQry->isEmpty()) {
        MessageService::notice(QStringLiteral("销售明细已被删除，不能打印！"), this);
        return;
    }
    // The totals are those of the lines shown: none before a bill was chosen.
    const bool shown = m_bQry->active();
    // The source is declared before the report and so outlives it; the report never holds a
    // dangling source.
    DataSetReportSource source(*m_pQry);
    Report report;
    // The sales order's template reads its lines as UserQry.
    report.setDataSource(QStringLiteral("UserQry"), &source);
    // The same source is also registered under DBUserQuery, for templates that read it by that
    // name.
    report.setDataSource(QStringLiteral("DBUserQuery"), &source);
    report.setVariable(QStringLiteral("标题"), MemberConsumption::reprintTitle(m_context.login->gCompanyName, bill));
    report.setVariable(QStringLiteral("合计数量"), shown ? m_bQry->sum(QStringLiteral("SaleAmount")) : 0.0);
    report.setVariable(QStringLiteral("合计金额"), shown ? m_bQry->sum(QStringLiteral("tmoney")) : 0.0);
    // A missing template is an error here, not an empty report. The preview runs only if loading
    // succeeded, and either failure reaches the error box.
    ReportResult result = report.loadTemplate(QStringLiteral("销售开单.frf"), Report::MissingTemplate::Fail);
    if (result)
        result = report.previewModal(this);
    if (!result)
        MessageService::error(result.error(), QStringLiteral("错误"), this);
}

void TfrmCustomerConsume::nextSearchType()
{
    const int type = MemberConsumption::nextSearchType(searchType());
    m_searchType->setProperty("tag", type);
    m_searchType->setText(MemberConsumption::searchTypeCaption(type));
    // Selecting all the text lets the next keys replace the old search text for the new type.
    m_search->setFocus();
    m_search->selectAll();
}

// The window sees the keys of the member tab first: F3 changes the search type, Up and Down move
// the member list while the focus is elsewhere.
void TfrmCustomerConsume::keyPressEvent(QKeyEvent *event)
{
    // These keys are handled only on the member tab; on the bill tab they go to the base class.
    if (m_pages->currentIndex() == 0) {
        if (event->key() == Qt::Key_F3) {
            nextSearchType();
            return;
        }
        const bool upDown = event->key() == Qt::Key_Up || event->key() == Qt::Key_Down;
        // Up and Down move the member list while focus is elsewhere, such as the search box, and
        // only when the list has rows.
        if (upDown && !m_memberGrid->hasFocus() && m_userQry->active() && !m_userQry->isEmpty()) {
            m_memberGrid->moveCurrentRow(event->key() == Qt::Key_Up ? -1 : 1);
            return;
        }
    }
    TMDIChild::keyPressEvent(event);
}

bool TfrmCustomerConsume::eventFilter(QObject *watched, QEvent *event)
{
    // Enter is passed as a flag. Escape, arrows and F3 never search, so switching types or moving
    // the list does not query again.
    if (event->type() == QEvent::KeyRelease && watched == m_search) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        const bool enter = key == Qt::Key_Return || key == Qt::Key_Enter;
        const bool ignored = key == Qt::Key_Escape || key == Qt::Key_Left || key == Qt::Key_Right || key == Qt::Key_Up
                             || key == Qt::Key_Down || key == Qt::Key_F3;
        if (!ignored)
            search(enter);
    }
    // Only Up and Down reload the lines; clicks are handled through the clicked signal.
    if (event->type() == QEvent::KeyRelease && watched == m_billGrid) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Up || key == Qt::Key_Down)
            showLines();
    }
    // No key is consumed here; each event still reaches its box or grid.
    return TMDIChild::eventFilter(watched, event);
}

} // namespace qwn
