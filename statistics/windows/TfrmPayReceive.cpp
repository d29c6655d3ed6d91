/*
 * A window for what members owe, with two tabs. The first lists members and their receivable
 * total. A search box filters it by one of three keys that F3 cycles through, and clicking a row
 * copies that member into the receipt boxes. 收款 then posts a cash receipt through m_logic and
 * reloads the list. The second tab lists receipts, either for the member at the list's cursor or
 * for a date range. takeMember must set m_memberId before receive will post, and clearBoxes sets
 * it back to 0.
 */
#include "statistics/TfrmPayReceive.h"

#include "common/ServerTime.h"
#include "common/WorkstationSettings.h"
#include "common/login/LoginState.h"
#include "common/widgets/FormKit.h"
#include "common/widgets/TfrmWaitForm.h"
#include "data/ClientDataSet.h"
#include "platform/grid/DataGrid.h"
#include "platform/grid/GridColors.h"
#include "platform/grid/GridPrinter.h"

#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QTabWidget>
#include <QVBoxLayout>

namespace qwn {

namespace {

// Text shown in the wait window while a list loads.
const QString kLoading = QStringLiteral("正在加载数据......");
// Text that clearBoxes and takeMember put in the receivable and cash boxes.
const QString kZero = QStringLiteral("0.00");
// m_type indexes this list for the search label and is also passed to
// MemberReceipts::searchStatement, so the label order and the search kind must stay matched.
const QStringList kSearchTypes = {QStringLiteral("拼音编码"), QStringLiteral("会员卡号"), QStringLiteral("会员姓名")};

// Field names and formats are read as Latin-1, but titles are read as UTF-8 because they hold
// Chinese text. An omitted format is empty.
GridColumn column(const char *field, const char *title, int width, const char *format = "")
{
    return GridColumn(QLatin1String(field), QString::fromUtf8(title), width, QLatin1String(format));
}

// Builds the boxes that only takeMember fills, so the user can read them but not type into them.
QLineEdit *readOnlyBox(const char *name, QWidget *parent)
{
    auto *box = named<QLineEdit>(name, parent);
    box->setReadOnly(true);
    return box;
}

} // namespace

// m_logic dereferences context.connection, so the context must carry a connection. Both tabs are
// built before the dates and clearBoxes are touched, because m_from, m_to, m_search and the boxes
// only exist once the tabs are built.
TfrmPayReceive::TfrmPayReceive(const WindowContext &context, QWidget *parent)
    : StatisticsWindow(context, EnterKey::Stays, parent), m_logic(*context.connection)
{
    setObjectName(QStringLiteral("frmPayReceive"));
    setWindowTitle(QStringLiteral("应收应付管理"));
    m_members = new ClientDataSet(context.connection, QStringLiteral("UserQry"), this);
    m_receipts = new ClientDataSet(context.connection, QStringLiteral("UsersQuery"), this);
    m_pages = named<QTabWidget>("PageControl1", this);
    m_pages->addTab(buildMemberTab(), QStringLiteral("会员应收应付"));
    m_pages->addTab(buildReceiptTab(), QStringLiteral("收款记录"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->addWidget(m_pages);
    // Settings are optional. Without them the grids keep their default footer and alternate-row
    // colours.
    for (DataGrid *grid : {m_memberGrid, m_receiptGrid}) {
        if (context.settings) {
            grid->setFooterColor(GridColors::fromWindowsColor(context.settings->gGridFooterColor));
            grid->setAlternateRowColor(GridColors::fromWindowsColor(context.settings->gGridAltRowColor));
        }
        grid->setMultiSelect(false);
        grid->setSaveItem(DataGrid::SaveItem::SaveSelectionAs);
        grid->setExportFileName(QStringLiteral("OutFileName"));
        grid->setExportFormats({TableExport::Format::Xlsx, TableExport::Format::Txt, TableExport::Format::Csv,
                                TableExport::Format::Html, TableExport::Format::Rtf});
        // The print header is set each time the popup opens, so it reflects the current dates and
        // the current grid.
        connect(grid->popupMenu(), &QMenu::aboutToShow, this, [this, grid] { preparePreview(grid); });
    }
    // The local date stands unless the server time can be read; reportDataError reports a failure
    // and leaves the local value.
    QDate today = QDate::currentDate();
    reportDataError(this, [&] { today = serverNow(*m_context.connection).date(); });
    m_from->setDate(today);
    m_to->setDate(today);
    clearBoxes();
    // The index is set before loading so that loadCurrentTab sees the clicked tab. Clicking the
    // tab that is already current reloads it too.
    connect(m_pages, &QTabWidget::tabBarClicked, this, [this](int index) {
        m_pages->setCurrentIndex(index);
        loadCurrentTab();
    });
}

TfrmPayReceive::~TfrmPayReceive() = default;

QWidget *TfrmPayReceive::buildMemberTab()
{
    auto *page = named<QWidget>("TabSheet1", this);
    auto *group = named<QGroupBox>("GroupBox1", page, QStringLiteral("收款情况"));
    m_cardNo = readOnlyBox("EdtInSureID", group);
    m_name = readOnlyBox("EdtName", group);
    m_receivable = readOnlyBox("EdtReceive", group);
    m_cash = named<QLineEdit>("EdtCash", group);
    auto *receive = namedButton(QStringLiteral("收  款"), "Button1", group);
    auto *boxes = new QGridLayout(group);
    // Four label/box pairs fill row 0. Pair k takes columns 2k and 2k+1; for example, 收 现 金 (k=3)
    // goes to columns 6 and 7, and the button takes column 8.
    const QList<QPair<QString, QWidget *>> cells = {{QStringLiteral("会员卡员"), m_cardNo}, {QStringLiteral("会员名称"), m_name},
                                                     {QStringLiteral("应收款项"), m_receivable}, {QStringLiteral("收 现 金"), m_cash}};
    for (int k = 0; k < cells.size(); ++k) {
        boxes->addWidget(new QLabel(cells.at(k).first, group), 0, k * 2, Qt::AlignRight);
        boxes->addWidget(cells.at(k).second, 0, k * 2 + 1);
    }
    boxes->addWidget(receive, 0, 8);

    m_searchType = named<QLabel>("SearchType", page, kSearchTypes.first());
    m_search = named<QLineEdit>("EdtPY_Code", page);
    m_search->setMaximumWidth(240);
    auto *all = namedButton(QStringLiteral("显示全部"), "Button3", page);
    entryFields({m_cash, m_search}, EnterKey::Stays);
    // The search box filter drives search() on key release. The cash box filter checks the amount
    // on focus-out.
    m_search->installEventFilter(this);
    m_cash->installEventFilter(this);

    m_memberGrid = named<DataGrid>("DBGrid1", page);
    m_memberGrid->setDataSet(m_members);
    m_memberGrid->setColumns({column("Name", "会员名", 120).withFooter(GridFooter::fixed(QStringLiteral("合计"))),
                              column("InsureID", "会员卡号", 110), column("Discount", "折扣率", 60), column("Address", "地址", 220),
                              column("Tel", "电话", 110), column("Receive", "应收款", 150, "0.00").withCurrencyDigits().withFooter(GridFooter::sum())});
    // The filter sits on the viewport because mouse events reach it there; a release copies the
    // clicked member into the boxes.
    m_memberGrid->viewport()->installEventFilter(this);

    auto *bar = new QHBoxLayout;
    bar->addWidget(new QLabel(QStringLiteral("(F3切换)"), page));
    bar->addWidget(m_searchType);
    bar->addWidget(m_search);
    bar->addWidget(all);
    bar->addStretch();
    auto *layout = new QVBoxLayout(page);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->addWidget(group);
    layout->addLayout(bar);
    layout->addWidget(m_memberGrid, 1);

    connect(receive, &QPushButton::clicked, this, &TfrmPayReceive::receive);
    connect(all, &QPushButton::clicked, this, &TfrmPayReceive::showAll);
    connect(m_memberGrid, &QAbstractItemView::doubleClicked, this, &TfrmPayReceive::showMemberReceipts);
    return page;
}

QWidget *TfrmPayReceive::buildReceiptTab()
{
    auto *page = named<QWidget>("TabSheet3", this);
    auto *group = named<QGroupBox>("GroupBox3", page, QStringLiteral("查询条件"));
    m_from = named<QDateEdit>("DtpStartPayTime", group);
    m_to = named<QDateEdit>("DtpEndPayTime", group);
    for (QDateEdit *date : {m_from, m_to}) {
        date->setCalendarPopup(true);
        date->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    }
    auto *query = namedButton(QStringLiteral("查 询"), "Button2", group);
    auto *back = namedButton(QStringLiteral("返 回"), "BitBtn1", group);
    auto *row = new QHBoxLayout(group);
    row->addWidget(new QLabel(QStringLiteral("收款时间"), group));
    row->addWidget(m_from);
    row->addWidget(new QLabel(QStringLiteral("至"), group));
    row->addWidget(m_to);
    row->addWidget(query);
    row->addWidget(back);
    row->addStretch();
    m_receiptGrid = named<DataGrid>("DBGrid3", page);
    m_receiptGrid->setDataSet(m_receipts);
    m_receiptGrid->setColumns({column("InsureID", "卡号", 120), column("ReceiveDate", "收款日期", 100, "yyyy-mm-dd"),
                               column("ReceiveMoney", "收款金额", 90, "0.00").withFooter(GridFooter::sum()),
                               column("UserName", "收款", 90)});
    auto *layout = new QVBoxLayout(page);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->addWidget(group);
    layout->addWidget(m_receiptGrid, 1);
    connect(query, &QPushButton::clicked, this, &TfrmPayReceive::receiptsByDate);
    connect(back, &QPushButton::clicked, this, [this] { m_pages->setCurrentIndex(0); });
    return page;
}

void TfrmPayReceive::firstShown()
{
    loadCurrentTab();
}

// Replaces the list's query and reopens it. The returned value is what reportDataError returns for
// the open.
bool TfrmPayReceive::openList(ClientDataSet *list, const Sql &sql)
{
    list->close();
    list->setCommandText(sql);
    return reportDataError(this, [list] { list->open(); });
}

void TfrmPayReceive::clearBoxes()
{
    m_search->clear();
    m_cardNo->clear();
    m_name->clear();
    m_receivable->setText(kZero);
    m_cash->setText(kZero);
    // A zero id makes receive() refuse to post until a member is clicked again.
    m_memberId = 0;
}

// Tab 0 clears the boxes and reloads every member. Tab 1 loads the receipts of the row at the
// member list's cursor, which Up/Down can move, and not of m_memberId. If the member list is
// closed or empty, the receipt list is left unchanged.
void TfrmPayReceive::loadCurrentTab()
{
    WaitWindowScope wait(kLoading);
    if (m_pages->currentIndex() == 0) {
        clearBoxes();
        openList(m_members, MemberReceipts::allMembersSql());
    } else if (m_members->active() && !m_members->isEmpty()) {
        openList(m_receipts, MemberReceipts::receiptsOfMemberSql(int(m_members->fieldByName(QStringLiteral("Customer_ID")).asInteger())));
    }
}

void TfrmPayReceive::showAll()
{
    WaitWindowScope wait(kLoading);
    openList(m_members, MemberReceipts::allMembersSql());
}

// Navigation keys and an empty box never query. Kind 0 queries on every other key release, while
// kinds 1 and 2 query only on Enter. For example, typing "zs" under kind 0 runs two queries; under
// kind 1 it runs none until Enter is pressed.
void TfrmPayReceive::search(int key)
{
    if (key == Qt::Key_Escape || key == Qt::Key_F3 || key == Qt::Key_Left || key == Qt::Key_Right || key == Qt::Key_Up
        || key == Qt::Key_Down || m_search->text().trimmed().isEmpty())
        return;
    if (m_type != 0 && key != Qt::Key_Return && key != Qt::Key_Enter)
        return;
    // The LIKE prefix comes from settings and is empty when there are none.
    openList(m_members, MemberReceipts::searchStatement(m_type, m_search->text(), m_context.settings ? m_context.settings->gLikePrefix : QString()));
}

// Copies the current member row into the boxes, with the receivable formatted to two decimals, and
// resets the cash box to 0.00.
void TfrmPayReceive::takeMember()
{
    if (!m_members->active() || m_members->isEmpty())
        return;
    m_memberId = int(m_members->fieldByName(QStringLiteral("Customer_ID")).asInteger());
    m_cardNo->setText(m_members->fieldByName(QStringLiteral("InsureID")).asString().trimmed());
    m_name->setText(m_members->fieldByName(QStringLiteral("Name")).asString().trimmed());
    m_receivable->setText(m_members->fieldByName(QStringLiteral("Receive")).asBoxText(2));
    m_cash->setText(kZero);
}

// Switching to index 1 first makes loadCurrentTab take its receipts branch.
void TfrmPayReceive::showMemberReceipts()
{
    m_pages->setCurrentIndex(1);
    loadCurrentTab();
}

// Requires a clicked member and an amount that checkAmount accepts, then asks for confirmation.
// After a successful post, the boxes are cleared and the full member list is reloaded, which drops
// any search filter. A failed post leaves the boxes filled so the user can try again.
void TfrmPayReceive::receive()
{
    if (m_name->text().trimmed().isEmpty() || m_memberId == 0)
        return;
    double amount = 0;
    switch (MemberReceipts::checkAmount(m_cash->text(), &amount)) {
    case MemberReceipts::Amount::NotANumber:
        MessageService::notice(QStringLiteral("输入的不是一个有效数量，请重输！"), this);
        m_cash->setFocus();
        return;
    case MemberReceipts::Amount::NotPositive:
        MessageService::notice(QStringLiteral("收款金额必须大于零！"), this);
        m_cash->setFocus();
        return;
    case MemberReceipts::Amount::Valid:
        break;
    }
    if (!MessageService::confirm(QStringLiteral("确定此次收款吗？"), QStringLiteral("信息"), MessageIcon::Warning, this))
        return;
    // The receipt is recorded under the logged-in user's name.
    if (!reportDataError(this, [&] { m_logic.receive(m_memberId, m_cardNo->text(), amount, m_context.login->FUserName); }))
        return;
    clearBoxes();
    openList(m_members, MemberReceipts::allMembersSql());
}

void TfrmPayReceive::receiptsByDate()
{
    openList(m_receipts, MemberReceipts::receiptsSql(m_from->date(), m_to->date()));
}

// The member grid gets a fixed title. The receipt grid's title includes the date range taken from
// the two date boxes.
void TfrmPayReceive::preparePreview(DataGrid *grid)
{
    QDate today = QDate::currentDate();
    // The print date uses the server date and falls back to the local date.
    reportDataError(this, [&] { today = serverNow(*m_context.connection).date(); });
    const QString centre = grid == m_memberGrid
        ? QStringLiteral("应 收 款")
        : QStringLiteral("应收款【收款记录】\n") + m_from->date().toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral("至")
            + m_to->date().toString(QStringLiteral("yyyy-MM-dd"));
    grid->printer()->setPageHeader(QString(), centre, QStringLiteral("-&[Page]-"));
    grid->printer()->setBeforeGridText(QStringLiteral("打印时间:") + today.toString(QStringLiteral("yyyy-MM-dd")));
}

// Only tab 0 handles F3 and Up/Down; every other key goes to the base class.
void TfrmPayReceive::keyPressEvent(QKeyEvent *event)
{
    if (m_pages->currentIndex() == 0) {
        if (event->key() == Qt::Key_F3) {
            // Cycles 0→1→2→0; for example, m_type 2 becomes (2+1)%3 = 0.
            m_type = (m_type + 1) % 3;
            m_searchType->setText(kSearchTypes.at(m_type));
            m_search->setFocus();
            m_search->selectAll();
            return;
        }
        if ((event->key() == Qt::Key_Up || event->key() == Qt::Key_Down) && m_members->active() && !m_members->isEmpty()) {
            // Moves the list only; the receipt boxes keep the member clicked last.
            const int row = m_members->recNo() - 1 + (event->key() == Qt::Key_Up ? -1 : 1);
            if (row >= 0 && row < m_members->recordCount())
                m_memberGrid->setCurrentRow(row);
            return;
        }
    }
    TMDIChild::keyPressEvent(event);
}

// Key releases in the search box run search(). Auto-repeat releases are skipped, so a held key
// queries once.
bool TfrmPayReceive::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_search && event->type() == QEvent::KeyRelease && !static_cast<QKeyEvent *>(event)->isAutoRepeat()) {
        search(static_cast<QKeyEvent *>(event)->key());
    } else if (watched == m_search && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Up || key == Qt::Key_Down || key == Qt::Key_F3) {
            keyPressEvent(static_cast<QKeyEvent *>(event));
            return true;
        }
    } else if (watched == m_cash && event->type() == QEvent::FocusOut) {
        // Focus-out only rejects text that is not a number; a zero or negative amount is caught in
        // receive().
        if (MemberReceipts::checkAmount(m_cash->text(), nullptr) == MemberReceipts::Amount::NotANumber) {
            MessageService::notice(QStringLiteral("输入的不是一个有效数量，请重输！"), this);
            m_cash->setFocus();
        }
    } else if (watched == m_memberGrid->viewport() && event->type() == QEvent::MouseButtonRelease) {
        takeMember();
    }
    // Events not consumed above, including the ones handled here, still go on to the base class.
    return TMDIChild::eventFilter(watched, event);
}

} // namespace qwn
