/*
 * Runs the loss (报损) and overflow (报溢) bill dialog, which has two tabs. On the entry page, lines
 * are picked through a drug finder into m_userQuery and then posted as one bill. On the statistics
 * page, posted bills are searched into m_aQry and their lines into m_bQry. showEvent takes the
 * bill kind from the t001 text, loads the lookup lists, asks for a bill number and opens the entry
 * lines. EdtOKClick later turns those lines and the header boxes into a posted bill and starts the
 * next number. loadLists fills FCabinetMap, FUserMap and FEmployeeMap, which map shown names to
 * keys; currentHeader and btSearchClick read them, so the lists must be loaded before either runs.
 */
#include "inventory/TfrmLoseOver.h"

#include "common/BillNumber.h"
#include "common/IniFile.h"
#include "common/LookupLists.h"
#include "common/ServerTime.h"
#include "common/TextForms.h"
#include "common/login/LoginState.h"
#include "common/widgets/FormKit.h"
#include "data/ClientDataSet.h"
#include "data/SocketConnection.h"
#include "data/NumberText.h"
#include "masterdata/TfrmfindDrug.h"
#include "money/Money.h"
#include "platform/grid/DataGrid.h"
#include "platform/grid/GridColors.h"
#include "platform/grid/GridLineButtons.h"
#include "platform/grid/GridPrinter.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QShortcut>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace qwn {

namespace {

// In btSearchClick, kAll as the current text of a statistics drop-down means that filter is not
// chosen. The two bill texts are compared with the t001 text to decide the kind.
const QString kAll = QStringLiteral("全部");
const QString kLossBill = QStringLiteral("报损单");
const QString kOverflowBill = QStringLiteral("报溢单");

// Renders the stored Type_Flag value of the bill list through loseOverTypeText.
QString typeText(const QVariant &value)
{
    return loseOverTypeText(value.toString());
}

// The cursor shows the hourglass for the lifetime of the object.
struct BusyCursor
{
    // The destructor restores the cursor on every exit from the enclosing scope, including early
    // returns and stack unwinding, so the override never stays behind.
    BusyCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~BusyCursor() { QApplication::restoreOverrideCursor(); }
};

QComboBox *dropDown(const char *name, QWidget *parent)
{
    auto *box = named<QComboBox>(name, parent);
    box->setMinimumWidth(130);
    return box;
}

// Both statistics grids get the same export file name.
DataGrid *statisticsGrid(const char *name, QWidget *parent)
{
    auto *grid = named<DataGrid>(name, parent);
    grid->setExportFileName(QStringLiteral("Drugfile1"));
    return grid;
}

} // namespace

// The dialog falls back to the context's owner when no parent is given. The pages are built before
// the colour loop and the date setup because those use grids and date boxes that the builders
// create.
TfrmLoseOver::TfrmLoseOver(const WindowContext &context, QWidget *parent)
    : QDialog(parent ? parent : context.owner), m_context(context)
{
    setObjectName(QStringLiteral("frmLoseOver"));
    setWindowTitle(QStringLiteral("报损报溢管理"));
    setModal(true);
    resize(960, 600);

    // The text is read-only and holds the bill kind. As set here it matches neither kLossBill nor
    // kOverflowBill, so showEvent takes no bill number unless the text is replaced before the
    // window is shown.
    m_t001 = named<QLineEdit>("t001", this);
    m_t001->setReadOnly(true);
    m_t001->setText(QStringLiteral("报损单或报溢单"));
    m_t001->setMaximumWidth(160);
    m_t001->installEventFilter(this);
    auto *title = new QHBoxLayout;
    title->addWidget(m_t001);
    title->addStretch();

    m_pages = named<QTabWidget>("PageControl1", this);
    m_pages->addTab(buildEntryPage(), QStringLiteral("报损报溢单"));
    m_pages->addTab(buildStatisticsPage(), QStringLiteral("报损报溢统计"));

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(title);
    layout->addWidget(m_pages);

    // The footer and alternate-row colours from the settings go to the entry grid and to both
    // statistics grids.
    const GridColors colors = GridColors::fromSettings();
    for (DataGrid *grid : {m_dbGrid2, m_dbGridEh1, m_dbGridEh2}) {
        grid->setFooterColor(colors.footer);
        grid->setAlternateRowColor(colors.alternateRow);
    }
    // Local time is kept if asking the server fails; reportDataError shows the error and the
    // lambda leaves `now` unchanged.
    QDateTime now = QDateTime::currentDateTime();
    reportDataError(this, [&] { now = serverNow(*m_context.connection); });
    m_d1->setDateTime(now);
    m_d2->setDateTime(now);

    // The function keys of the bill act only while its page is shown.
    const auto key = [this](Qt::Key k, void (TfrmLoseOver::*action)()) {
        // The shortcuts belong to the whole dialog, so the check on entryPageActive is what keeps
        // F8 and F10–F12 from acting on the statistics page.
        auto *shortcut = new QShortcut(QKeySequence(k), this);
        connect(shortcut, &QShortcut::activated, this, [this, action] {
            if (entryPageActive())
                (this->*action)();
        });
    };
    key(Qt::Key_F10, &TfrmLoseOver::edtAddClick);
    key(Qt::Key_F11, &TfrmLoseOver::edtEditClick);
    key(Qt::Key_F12, &TfrmLoseOver::edtDeleteClick);
    key(Qt::Key_F8, &TfrmLoseOver::edtClearClick);

    // pickLine calls this only when it is set. The shared finder is reused once it exists and is
    // created with this window's connection, settings and owner only when none exists yet.
    pickBatch = [this](const FinderRequest &request, const QString &mode) {
        TfrmfindDrug *finder = TfrmfindDrug::shared();
        if (!finder)
            finder = TfrmfindDrug::createShared(*m_context.connection, *m_context.settings, m_context.owner);
        return finder->pick(request, mode);
    };
}

TfrmLoseOver::~TfrmLoseOver() = default;

// Long but flat: the page's controls are made and laid out in the order they stand on it.
QWidget *TfrmLoseOver::buildEntryPage()
{
    auto *page = named<QWidget>("TabSheet1", this);
    auto *header = new QGridLayout;
    m_edtCK = dropDown("edtCK", page);
    m_edtJSR = dropDown("edtJSR", page);
    m_edtSHR = named<QLineEdit>("edtSHR", page);
    m_edtSHR->setReadOnly(true);
    m_edtRemark = named<QLineEdit>("edtRemark", page);
    header->addWidget(new QLabel(QStringLiteral("仓 库"), page), 0, 0);
    header->addWidget(m_edtCK, 0, 1);
    header->addWidget(new QLabel(QStringLiteral("经手人"), page), 0, 2);
    header->addWidget(m_edtJSR, 0, 3);
    header->addWidget(new QLabel(QStringLiteral("审核人"), page), 0, 4);
    header->addWidget(m_edtSHR, 0, 5);
    header->addWidget(new QLabel(QStringLiteral("备 注"), page), 1, 0);
    header->addWidget(m_edtRemark, 1, 1, 1, 5);
    header->setColumnStretch(5, 1);
    // The four header boxes are registered together with EnterKey::Stays, the same setting the
    // statistics filters use.
    entryFields({m_edtCK, m_edtJSR, m_edtSHR, m_edtRemark}, EnterKey::Stays);

    m_userQuery = new ClientDataSet(m_context.connection, QStringLiteral("UserQry"), this);
    m_userQuery->setObjectName(QStringLiteral("UserQuery"));
    m_dbGrid2 = named<DataGrid>("DBGrid2", page);
    m_dbGrid2->setDataSet(m_userQuery);
    m_dbGrid2->setTitleSort(false);
    // The row-number column carries the fixed footer 合计. Amount and Money carry sum footers
    // formatted as 0.00.
    m_dbGrid2->setColumns({
        GridColumn::rowNumbers().withFooter(GridFooter::fixed(QStringLiteral("合计"))),
        GridColumn(QStringLiteral("DrugName"), QStringLiteral("通用名"), 200),
        GridColumn(QStringLiteral("DrugSpec"), QStringLiteral("规格"), 100),
        GridColumn(QStringLiteral("Amount"), QStringLiteral("数量"), 70).withFooter(GridFooter::sum(QStringLiteral("0.00"))),
        GridColumn(QStringLiteral("InPrice"), QStringLiteral("单价"), 150).withCurrencyDigits(9),
        GridColumn(QStringLiteral("Money"), QStringLiteral("金额"), 170, QString())
            .withCurrencyDigits(10)
            .withFooter(GridFooter::sum(QStringLiteral("0.00"))),
        GridColumn(QStringLiteral("Manufacturer"), QStringLiteral("生产厂家"), 180),
        GridColumn(QStringLiteral("Stock_ID"), QStringLiteral("Stock_ID")).hidden(),
    });
    // A double-click edits the current line only when the bill has lines; edtEditClick would
    // refuse an empty dataset anyway.
    connect(m_dbGrid2, &QAbstractItemView::doubleClicked, this, [this] {
        if (!m_userQuery->isEmpty())
            edtEditClick();
    });
    // The filter turns Enter in this grid into Tab; see eventFilter.
    m_dbGrid2->installEventFilter(this);
    // The +, … and − buttons sit on the grid's lines. pickLine and showEvent call place() after
    // the rows change.
    m_lineButtons = new GridLineButtons(m_dbGrid2, 1);
    m_lineButtons->addButton(QStringLiteral("+"), "LineAdd", [this] { edtAddClick(); });
    m_lineButtons->addButton(QStringLiteral("…"), "LineEdit", [this] { edtEditClick(); });
    m_lineButtons->addButton(QStringLiteral("−"), "LineDelete", [this] { edtDeleteClick(); });

    const auto button = [page](const QString &text, const char *name) { return namedButton(text, name, page); };
    QPushButton *add = button(QStringLiteral("增加(F10)"), "edtAdd");
    QPushButton *change = button(QStringLiteral("修改(F11)"), "edtEdit");
    QPushButton *remove = button(QStringLiteral("删除(F12)"), "edtDelete");
    QPushButton *clear = button(QStringLiteral("清除(F8)"), "edtClear");
    auto *print = named<QToolButton>("btPrint", page);
    print->setText(QStringLiteral("打印"));
    print->setPopupMode(QToolButton::InstantPopup);
    auto *printMenu = new QMenu(print);
    connect(namedAction(printMenu, QStringLiteral("损溢清单"), "N2"), &QAction::triggered, this, &TfrmLoseOver::printEntryLines);
    print->setMenu(printMenu);
    QPushButton *review = button(QStringLiteral("审核"), "SpeedButton4");
    QPushButton *post = button(QStringLiteral("单据确认"), "EdtOK");
    QPushButton *quit = button(QStringLiteral("退出"), "SpeedButton1");
    connect(add, &QPushButton::clicked, this, &TfrmLoseOver::edtAddClick);
    connect(change, &QPushButton::clicked, this, &TfrmLoseOver::edtEditClick);
    connect(remove, &QPushButton::clicked, this, &TfrmLoseOver::edtDeleteClick);
    connect(clear, &QPushButton::clicked, this, &TfrmLoseOver::edtClearClick);
    connect(review, &QPushButton::clicked, this, &TfrmLoseOver::SpeedButton4Click);
    connect(post, &QPushButton::clicked, this, &TfrmLoseOver::EdtOKClick);
    // 退出 goes through the overridden reject, so the unsaved-lines confirmation applies.
    connect(quit, &QPushButton::clicked, this, &TfrmLoseOver::reject);

    m_edtTotalAfter = named<QLineEdit>("EdtTotalAfter", page);
    m_edtTotalAfter->setReadOnly(true);
    m_edtTotalAfter->setText(QStringLiteral("0.00"));
    m_edtTotalAfter->setAlignment(Qt::AlignRight);
    m_edtTotalAfter->setMaximumWidth(140);
    // The number is taken when the bill is posted; it is shown then.
    m_postedBillNo = named<QLineEdit>("EdtPostedBillNo", page);
    m_postedBillNo->setReadOnly(true);
    m_postedBillNo->setMaximumWidth(200);
    auto *total = new QHBoxLayout;
    total->addWidget(add);
    total->addWidget(change);
    total->addWidget(remove);
    total->addWidget(clear);
    total->addStretch();
    total->addWidget(new QLabel(QStringLiteral("单据编号:"), page));
    total->addWidget(m_postedBillNo);
    total->addWidget(new QLabel(QStringLiteral("合计金额:"), page));
    total->addWidget(m_edtTotalAfter);

    auto *layout = new QVBoxLayout(page);
    layout->addLayout(header);
    layout->addLayout(total);
    layout->addWidget(m_dbGrid2, 1);
    layout->addLayout(buttonRow({print, review, post, quit}));
    return page;
}

// Long but flat: the page's controls are made and laid out in the order they stand on it.
QWidget *TfrmLoseOver::buildStatisticsPage()
{
    auto *page = named<QWidget>("TabSheet2", this);
    // Both boxes show seconds because the search uses the full date and time.
    m_d1 = named<QDateTimeEdit>("D1", page);
    m_d2 = named<QDateTimeEdit>("D2", page);
    for (QDateTimeEdit *d : {m_d1, m_d2}) {
        d->setCalendarPopup(true);
        d->setDisplayFormat(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    }
    // Changing the date snaps D1 to the start of its day and D2 to the end of its day.
    // btSearchClick repeats this in case only the time was edited.
    connect(m_d1, &QDateTimeEdit::dateChanged, this, [this] { m_d1->setTime(QTime(0, 0)); });
    connect(m_d2, &QDateTimeEdit::dateChanged, this, [this] { m_d2->setTime(QTime(23, 59, 59)); });
    m_edtType = dropDown("edtType", page);
    m_edtBillNo = named<QLineEdit>("edtBillNo", page);
    m_edtCK2 = dropDown("edtCK2", page);
    m_edtSHR2 = dropDown("edtSHR2", page);
    m_edtJSR2 = dropDown("edtJSR2", page);
    m_ckOnly = named<QCheckBox>("ckOnly", page, QStringLiteral("选择仅查明细"));
    m_detailGroup = named<QGroupBox>("GroupBox3", page);
    m_edtDrugName = named<QLineEdit>("edtDrugName", m_detailGroup);
    m_ckHeBing = named<QCheckBox>("ckHeBing", m_detailGroup, QStringLiteral("合并统计"));
    auto *detail = new QHBoxLayout(m_detailGroup);
    detail->addWidget(new QLabel(QStringLiteral("品名"), m_detailGroup));
    detail->addWidget(m_edtDrugName);
    detail->addWidget(m_ckHeBing);
    m_detailGroup->hide();
    // The check box only shows or hides the detail group. btSearchClick reads ckOnly to choose
    // between the bill list and the detail query.
    connect(m_ckOnly, &QCheckBox::clicked, m_detailGroup, &QWidget::setVisible);
    entryFields({m_d1, m_d2, m_edtType, m_edtBillNo, m_edtCK2, m_edtSHR2, m_edtJSR2, m_edtDrugName}, EnterKey::Stays);

    auto *filters = new QGridLayout;
    filters->addWidget(new QLabel(QStringLiteral("统计时间从"), page), 0, 0);
    filters->addWidget(m_d1, 0, 1);
    filters->addWidget(new QLabel(QStringLiteral("至"), page), 0, 2);
    filters->addWidget(m_d2, 0, 3);
    filters->addWidget(new QLabel(QStringLiteral("单据类型"), page), 0, 4);
    filters->addWidget(m_edtType, 0, 5);
    filters->addWidget(new QLabel(QStringLiteral("单据编号"), page), 0, 6);
    filters->addWidget(m_edtBillNo, 0, 7);
    filters->addWidget(new QLabel(QStringLiteral("仓 库"), page), 1, 0);
    filters->addWidget(m_edtCK2, 1, 1);
    filters->addWidget(new QLabel(QStringLiteral("审核人"), page), 1, 2);
    filters->addWidget(m_edtSHR2, 1, 3);
    filters->addWidget(new QLabel(QStringLiteral("经手人"), page), 1, 4);
    filters->addWidget(m_edtJSR2, 1, 5);
    filters->addWidget(m_ckOnly, 1, 6);
    filters->addWidget(m_detailGroup, 1, 7);
    filters->setColumnStretch(8, 1);

    const auto button = [page](const QString &text, const char *name) { return namedButton(text, name, page); };
    QPushButton *search = button(QStringLiteral("查    询"), "btSearch");
    QPushButton *printLines = button(QStringLiteral("打印清单"), "btprn1");
    QPushButton *exportLines = button(QStringLiteral("导   出"), "btprn2");
    QPushButton *clearFilters = button(QStringLiteral("清除条件"), "SpeedButton2");
    QPushButton *printList = button(QStringLiteral("打印列表"), "SpeedButton5");
    QPushButton *quit = button(QStringLiteral("退   出"), "SpeedButton3");
    connect(search, &QPushButton::clicked, this, &TfrmLoseOver::btSearchClick);
    connect(printLines, &QPushButton::clicked, this, &TfrmLoseOver::printLineList);
    connect(exportLines, &QPushButton::clicked, this, &TfrmLoseOver::exportLineList);
    connect(clearFilters, &QPushButton::clicked, this, &TfrmLoseOver::SpeedButton2Click);
    connect(printList, &QPushButton::clicked, this, &TfrmLoseOver::printBillList);
    connect(quit, &QPushButton::clicked, this, &QDialog::close);
    m_lTimes = named<QLabel>("LTimes", page);

    // Both datasets use the same provider name; only the statements given in btSearchClick and
    // loadBillLines tell them apart.
    m_aQry = new ClientDataSet(m_context.connection, QStringLiteral("UsersQuery"), this);
    m_aQry->setObjectName(QStringLiteral("AQry"));
    m_bQry = new ClientDataSet(m_context.connection, QStringLiteral("UsersQuery"), this);
    m_bQry->setObjectName(QStringLiteral("BQry"));
    m_dbGridEh1 = statisticsGrid("DBGridEh1", page);
    m_dbGridEh1->setDataSet(m_aQry);
    m_dbGridEh1->setTitleSort(false);
    m_dbGridEh1->setColumns({
        GridColumn(QStringLiteral("BillNo"), QStringLiteral("单据编号"), 160).withFooter(GridFooter::fixed(QStringLiteral("合计"))),
        GridColumn(QStringLiteral("BillDateTime"), QStringLiteral("日期"), 90, QStringLiteral("yyyy-mm-dd")),
        GridColumn(QStringLiteral("Type_Flag"), QStringLiteral("报损溢"), 60).withText(typeText),
        GridColumn(QStringLiteral("bAmount"), QStringLiteral("数量"), 70).withFooter(GridFooter::sum()),
        GridColumn(QStringLiteral("Money"), QStringLiteral("金额"), 90, QStringLiteral("0.00"))
            .withFooter(GridFooter::sum(QStringLiteral("0.00"))),
        GridColumn(QStringLiteral("Remark"), QStringLiteral("备注"), 200),
    });
    m_dbGridEh2 = statisticsGrid("DBGridEh2", page);
    m_dbGridEh2->setDataSet(m_bQry);
    m_dbGridEh2->setColumns({
        GridColumn(QStringLiteral("BillDateTime"), QStringLiteral("日期"), 90, QStringLiteral("yyyy-mm-dd"))
            .withFooter(GridFooter::fixed(QStringLiteral("合计"))),
        GridColumn(QStringLiteral("DrugNo"), QStringLiteral("编号"), 90),
        GridColumn(QStringLiteral("DrugName"), QStringLiteral("品 名"), 150),
        GridColumn(QStringLiteral("MedicamentType"), QStringLiteral("剂 型"), 60),
        GridColumn(QStringLiteral("DrugSpec"), QStringLiteral("规格"), 90),
        GridColumn(QStringLiteral("Amount"), QStringLiteral("数量"), 60).withFooter(GridFooter::sum()),
        GridColumn(QStringLiteral("InPrice"), QStringLiteral("单价"), 70),
        GridColumn(QStringLiteral("Money"), QStringLiteral("金额"), 80, QStringLiteral("0.00"))
            .withFooter(GridFooter::sum(QStringLiteral("0.00"))),
        GridColumn(QStringLiteral("Manufacturer"), QStringLiteral("生产厂商"), 150),
        GridColumn(QStringLiteral("DrugUnit"), QStringLiteral("单位"), 45),
        GridColumn(QStringLiteral("PasselNO"), QStringLiteral("批号"), 90),
        GridColumn(QStringLiteral("UserName"), QStringLiteral("审核人"), 80),
        GridColumn(QStringLiteral("eUserName"), QStringLiteral("经手人"), 80),
    });
    // One printer for both grids: the buttons and the popup set its texts before each print.
    m_dbGridEh2->setPrinter(m_dbGridEh1->printer());
    // Each grid's own preview handler is detached and replaced by previewFocusedGrid. With the
    // printer shared, the header and date texts are then set before every preview.
    for (DataGrid *grid : {m_dbGridEh1, m_dbGridEh2}) {
        disconnect(grid->previewAction(), nullptr, grid, nullptr);
        connect(grid->previewAction(), &QAction::triggered, this, [this, grid] { previewFocusedGrid(grid); });
    }
    // Clicking a bill loads its lines. Key releases, handled in eventFilter, do the same after
    // arrow movement.
    connect(m_dbGridEh1, &QAbstractItemView::clicked, this, &TfrmLoseOver::loadBillLines);
    m_dbGridEh1->installEventFilter(this);

    auto *layout = new QVBoxLayout(page);
    layout->addLayout(filters);
    layout->addLayout(buttonRow({m_lTimes, search, printLines, exportLines, clearFilters, printList, quit}));
    layout->addWidget(m_dbGridEh1, 1);
    layout->addWidget(m_dbGridEh2, 1);
    return page;
}

// Spontaneous shows, such as restoring from minimized, return early. Only shows made by the
// program reload the lists, take a new bill number and reopen the entry lines. When the kind text
// is neither bill, FCurBillID stays empty and the entry statement is opened with the empty number.
void TfrmLoseOver::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (event->spontaneous())
        return;
    m_kindText = m_t001->text().trimmed();
    reportDataError(this, [this] { loadLists(); });
    FCurBillID.clear();
    if (m_kindText == kLossBill || m_kindText == kOverflowBill)
        reportDataError(this, [this] {
            FCurBillID
                = newBillNumber(*m_context.connection, loseOverPrefix(loseOverKindOf(m_kindText)), m_context.login->FUserID.trimmed());
        });
    if (entryPageActive())
        reportDataError(this, [this] { openEntryLines(); });
    m_lineButtons->place();
}

// Each list is rebuilt from one LookupLists read. A repeated name keeps the key of its last
// occurrence, because QHash::insert replaces.
void TfrmLoseOver::loadLists()
{
    SocketConnection &c = *m_context.connection;
    m_edtCK2->clear();
    m_edtCK2->addItem(kAll);
    m_edtCK->clear();
    FCabinetMap.clear();
    const LookupLists lists(c);
    // The entry box lists only warehouses. The statistics box has 全部 first, so its indexes are one
    // ahead of the entry box.
    for (const LookupEntry &cabinet : lists.warehouses()) {
        const QString name = cabinet.name.trimmed();
        m_edtCK->addItem(name);
        m_edtCK2->addItem(name);
        FCabinetMap.insert(name, cabinet.key.trimmed().toInt());
    }
    // The entry cabinet and handler start with no choice, so the user must pick them. The
    // statistics boxes are set to 全部 at the end.
    m_edtCK->setCurrentIndex(-1);
    m_edtSHR2->clear();
    m_edtSHR2->addItem(kAll);
    FUserMap.clear();
    // Reviewers for the statistics filter come from the users list and map to string keys in
    // FUserMap. Handlers come from the employees list and go to FEmployeeMap.
    for (const LookupEntry &user : lists.users()) {
        const QString name = user.name.trimmed();
        m_edtSHR2->addItem(name);
        FUserMap.insert(name, user.key.trimmed());
    }
    m_edtJSR->clear();
    m_edtJSR2->clear();
    m_edtJSR2->addItem(kAll);
    FEmployeeMap.clear();
    for (const LookupEntry &employee : lists.employees()) {
        const QString name = employee.name.trimmed();
        m_edtJSR->addItem(name);
        m_edtJSR2->addItem(name);
        FEmployeeMap.insert(name, employee.key.trimmed());
    }
    m_edtJSR->setCurrentIndex(-1);
    m_edtType->clear();
    m_edtType->addItems({kAll, kLossBill, kOverflowBill});
    for (QComboBox *box : {m_edtType, m_edtSHR2, m_edtJSR2, m_edtCK2})
        box->setCurrentIndex(0);
}

// Reopening replaces whatever rows m_userQuery holds with what the statement returns for the
// current bill number. edtClearClick and the posting step rely on this to empty the bill.
void TfrmLoseOver::openEntryLines()
{
    m_userQuery->setCommandText(loseOverEntryStatement(FCurBillID));
    m_userQuery->open();
}

bool TfrmLoseOver::entryPageActive() const
{
    // Both conditions are needed: the first tab must be current and must not be hidden.
    return m_pages->currentIndex() == 0 && m_pages->isTabVisible(0);
}

void TfrmLoseOver::edtAddClick()
{
    pickLine(false);
}

void TfrmLoseOver::edtEditClick()
{
    if (!m_userQuery->active() || m_userQuery->isEmpty())
        return;
    pickLine(true);
}

// Adding and editing share this path; `editing` decides whether the picked values overwrite the
// current row or are appended.
void TfrmLoseOver::pickLine(bool editing)
{
    if (!m_userQuery->active())
        return;
    FinderRequest request{FCurBillID, editing};
    if (editing) {
        request.stockId = int(m_userQuery->fieldByName(QStringLiteral("Stock_ID")).asInteger());
        request.amount = m_userQuery->fieldByName(QStringLiteral("Amount")).asFloat();
        request.price = m_userQuery->fieldByName(QStringLiteral("InPrice")).asFloat();
    }
    // The other lines of the bill count as taken: the finder caps the line at what they leave.
    const int stock = m_userQuery->fieldIndex(QStringLiteral("Stock_ID"));
    const int amount = m_userQuery->fieldIndex(QStringLiteral("Amount"));
    for (int row = 0; row < m_userQuery->recordCount(); ++row) {
        if (!(editing && row == m_userQuery->recNo() - 1))
            request.otherLines[m_userQuery->value(row, stock).toInt()] += m_userQuery->value(row, amount).toDouble();
    }
    // Any kind text other than 报损单 opens the finder in overflow mode.
    const QString mode = m_kindText == kLossBill ? kCallerLossBill : kCallerOverflowBill;
    const std::optional<FinderChoice> picked = pickBatch ? pickBatch(request, mode) : std::nullopt;
    if (picked) {
        // The picked fields are written and posted to the dataset in one step. An error in any of
        // them is reported by reportDataError instead of leaving the dialog.
        reportDataError(this, [this, editing, &picked] {
            if (editing)
                m_userQuery->edit();
            else
                m_userQuery->append();
            m_userQuery->fieldByName(QStringLiteral("Stock_ID")).setAsInteger(picked->stockId);
            m_userQuery->fieldByName(QStringLiteral("DrugName")).setAsString(picked->drugName);
            m_userQuery->fieldByName(QStringLiteral("DrugSpec")).setAsString(picked->drugSpec);
            m_userQuery->fieldByName(QStringLiteral("Amount")).setAsFloat(picked->amount);
            m_userQuery->fieldByName(QStringLiteral("InPrice")).setAsFloat(picked->price);
            m_userQuery->fieldByName(QStringLiteral("Money")).setAsFloat(picked->money);
            m_userQuery->fieldByName(QStringLiteral("Manufacturer")).setAsString(picked->manufacturer);
            m_userQuery->post();
        });
    }
    // The total is refreshed even when the finder was cancelled, which also clears the posted bill
    // number.
    showTotal();
    m_lineButtons->place();
}

// Clearing the posted number here keeps it on screen only until the bill's lines next change.
void TfrmLoseOver::showTotal()
{
    m_postedBillNo->clear();
    m_edtTotalAfter->setText(money::text(m_userQuery->sum(QStringLiteral("Money"))));
}

// The confirmation names the current row's drug, and deleteRecord removes that same current row.
void TfrmLoseOver::edtDeleteClick()
{
    if (!m_userQuery->active() || m_userQuery->isEmpty())
        return;
    const QString name = m_userQuery->fieldByName(QStringLiteral("DrugName")).asString();
    if (!MessageService::confirm(QStringLiteral("你真的要删除[") + name + QStringLiteral("]吗？"), QStringLiteral("警告"),
                                 MessageIcon::Warning, this))
        return;
    m_userQuery->deleteRecord();
    showTotal();
}

// The lines are cleared by reopening the entry statement rather than by deleting row by row.
void TfrmLoseOver::edtClearClick()
{
    if (!m_userQuery->active() || m_userQuery->isEmpty())
        return;
    if (!MessageService::confirm(QStringLiteral("你真的要清除列表中的数据吗？"), QStringLiteral("警告"), MessageIcon::Warning, this))
        return;
    reportDataError(this, [this] { openEntryLines(); });
    showTotal();
}

// The reviewer box is read-only, so this button is the only way to fill it, and it always fills it
// with the logged-in user's name.
void TfrmLoseOver::SpeedButton4Click()
{
    m_edtSHR->setText(m_context.login->FUserName);
}

// Rows with a stock id of 0 or less are dropped, so the count passed to loseOverRefusal is the
// count of kept lines.
QList<LoseOverLine> TfrmLoseOver::currentLines() const
{
    QList<LoseOverLine> lines;
    ClientDataSet *ds = m_userQuery;
    const int stock = ds->fieldIndex(QStringLiteral("Stock_ID"));
    const int amount = ds->fieldIndex(QStringLiteral("Amount"));
    const int price = ds->fieldIndex(QStringLiteral("InPrice"));
    const int money = ds->fieldIndex(QStringLiteral("Money"));
    for (int row = 0; row < ds->recordCount(); ++row) {
        LoseOverLine line;
        line.stockId = ds->value(row, stock).toInt();
        line.amount = ds->value(row, amount).toDouble();
        line.price = ds->value(row, price).toDouble();
        line.money = ds->value(row, money).toDouble();
        if (line.stockId > 0)
            lines << line;
    }
    return lines;
}

// A name missing from the maps, including an empty choice, gives QHash's default: 0 for the
// cabinet and an empty string for the handler.
LoseOverHeader TfrmLoseOver::currentHeader() const
{
    LoseOverHeader h;
    h.cabinetName = m_edtCK->currentText().trimmed();
    h.cabinetId = FCabinetMap.value(h.cabinetName);
    h.handlerName = m_edtJSR->currentText().trimmed();
    h.handlerId = FEmployeeMap.value(h.handlerName);
    h.reviewerName = m_edtSHR->text().trimmed();
    h.userId = m_context.login->FUserID.trimmed();
    h.remark = m_edtRemark->text().trimmed();
    return h;
}

// Posting needs the entry page and an open dataset. The steps run in order: validation,
// confirmation, posting, then a fresh bill number.
void TfrmLoseOver::EdtOKClick()
{
    if (!entryPageActive() || !m_userQuery->active())
        return;
    const QList<LoseOverLine> lines = currentLines();
    const LoseOverHeader header = currentHeader();
    // When posting is refused, the message is shown and focus moves to the box named in the
    // refusal; other refusals move no focus.
    if (const auto refusal = loseOverRefusal(int(lines.size()), header)) {
        MessageService::notice(refusal->text, this);
        if (refusal->focus == LoseOverBox::Cabinet)
            m_edtCK->setFocus();
        else if (refusal->focus == LoseOverBox::Handler)
            m_edtJSR->setFocus();
        else if (refusal->focus == LoseOverBox::Reviewer)
            m_edtSHR->setFocus();
        return;
    }
    if (!MessageService::confirm(QStringLiteral("确定本单据？"), QStringLiteral("信息"), MessageIcon::Warning, this))
        return;
    const LoseOverKind kind = loseOverKindOf(m_kindText);
    QString number;
    // When posting fails, the current bill number and its lines are kept so the user can retry.
    if (!reportDataError(this, [&] { number = postLoseOverBill(*m_context.connection, kind, lines, header); }))
        return;
    m_postedBillNo->setText(number);
    // The next bill: the header boxes stay, the total box shows the posted total until a line is picked.
    reportDataError(this, [this, kind] {
        FCurBillID = newBillNumber(*m_context.connection, loseOverPrefix(kind), m_context.login->FUserID.trimmed());
        openEntryLines();
    });
}

// QDialog routes Esc and a visible dialog's close event through reject. The confirmation therefore
// also covers the title-bar close and the statistics page's 退出, which calls close().
void TfrmLoseOver::reject()
{
    if (m_userQuery->active() && !m_userQuery->isEmpty()
        && !MessageService::confirm(QStringLiteral("单据中有数据,确实要退出？"), QStringLiteral("警告"), MessageIcon::Warning, this))
        return;
    QDialog::reject();
}

void TfrmLoseOver::keyPressEvent(QKeyEvent *event)
{
    // Up and Down move the line cursor while the grid itself has no focus.
    if ((event->key() == Qt::Key_Up || event->key() == Qt::Key_Down) && entryPageActive() && !m_dbGrid2->hasFocus()) {
        m_dbGrid2->moveCurrentRow(event->key() == Qt::Key_Up ? -1 : 1);
        return;
    }
    QDialog::keyPressEvent(event);
}

// The t001 text is saved to the System/t001 ini item each time that box loses focus.
bool TfrmLoseOver::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_t001 && event->type() == QEvent::FocusOut)
        writeIniItem(QStringLiteral("System"), QStringLiteral("t001"), m_t001->text());
    if (watched == m_dbGrid2 && event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        // Enter is swallowed and replaced by Tab, so the grid moves to the next cell instead of
        // the key reaching the dialog.
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
            QApplication::sendEvent(m_dbGrid2, &tab);
            return true;
        }
    }
    // The lines are loaded on a queued call, after the grid has finished handling the key and
    // moved its current row.
    if (watched == m_dbGridEh1 && event->type() == QEvent::KeyRelease)
        QMetaObject::invokeMethod(this, &TfrmLoseOver::loadBillLines, Qt::QueuedConnection);
    return QDialog::eventFilter(watched, event);
}

// The times are forced again because dateChanged fires only when the date changes, not the time.
void TfrmLoseOver::btSearchClick()
{
    m_d1->setTime(QTime(0, 0));
    m_d2->setTime(QTime(23, 59, 59));
    BusyCursor busy;
    LoseOverFilter filter;
    filter.from = m_d1->dateTime();
    filter.to = m_d2->dateTime();
    filter.typeText = m_edtType->currentText();
    filter.billNumber = m_edtBillNo->text().trimmed();
    // The 全部 choice clears the chosen flag. The id looked up for 全部 is then not used by the
    // condition's filter.
    filter.cabinetChosen = m_edtCK2->currentText() != kAll;
    filter.cabinetId = FCabinetMap.value(m_edtCK2->currentText());
    filter.reviewerChosen = m_edtSHR2->currentText() != kAll;
    filter.reviewerId = FUserMap.value(m_edtSHR2->currentText());
    filter.handlerChosen = m_edtJSR2->currentText() != kAll;
    filter.handlerId = FEmployeeMap.value(m_edtJSR2->currentText());
    const Sql condition = loseOverCondition(filter);
    reportDataError(this, [&] {
        // The bill-list search closes the detail dataset and updates the count label. The
        // detail-only search leaves the bill list and the count untouched.
        if (!m_ckOnly->isChecked()) {
            m_bQry->close();
            m_aQry->setCommandText(loseOverBillListStatement(condition));
            m_aQry->open();
            m_lTimes->setText(QStringLiteral("计次:") + QString::number(m_aQry->recordCount()));
        } else {
            m_bQry->setCommandText(loseOverDetailStatement(condition, m_edtDrugName->text().trimmed(), m_ckHeBing->isChecked()));
            m_bQry->open();
        }
    });
}

// An empty or closed bill list closes the detail dataset so that no stale lines stay shown.
void TfrmLoseOver::loadBillLines()
{
    if (!m_aQry->active() || m_aQry->isEmpty()) {
        m_bQry->close();
        return;
    }
    BusyCursor busy;
    const QString number = m_aQry->fieldByName(QStringLiteral("BillNo")).asString().trimmed();
    reportDataError(this, [&] {
        m_bQry->setCommandText(loseOverBillLinesStatement(number));
        m_bQry->open();
    });
}

// Only the type, reviewer, handler and cabinet boxes and the bill number are reset. The dates, the
// drug name and the check boxes keep their values.
void TfrmLoseOver::SpeedButton2Click()
{
    for (QComboBox *box : {m_edtType, m_edtSHR2, m_edtJSR2, m_edtCK2})
        box->setCurrentIndex(0);
    m_edtBillNo->clear();
}

QString TfrmLoseOver::periodText() const
{
    return momentText(m_d1->dateTime()) + QStringLiteral("至") + momentText(m_d2->dateTime());
}

// The page header puts the kind text, handler and reviewer on every page; preview prints from the
// entry grid.
void TfrmLoseOver::printEntryLines()
{
    GridPrinter *printer = m_dbGrid2->printer();
    printer->setPageHeader(m_t001->text() + QStringLiteral("      经手人:") + m_edtJSR->currentText() + QStringLiteral("  审核人:")
                           + m_edtSHR->text());
    printer->setPageFooter(QString(), QString(), QStringLiteral("页&[Page]"));
    printer->preview(m_dbGrid2);
}

void TfrmLoseOver::printLineList()
{
    if (!m_bQry->active() || m_bQry->isEmpty())
        return;
    const QString type = m_edtType->currentText();
    // The title starts from the chosen type, or 报损溢单 for 全部. The bill list's current bill number
    // and date are appended whenever that list has rows, even if the details came from a
    // detail-only search.
    QString title = type == kAll ? QStringLiteral("报损溢单：") : type + QStringLiteral("：");
    if (m_aQry->active() && !m_aQry->isEmpty())
        title += m_aQry->fieldByName(QStringLiteral("BillNo")).asString().trimmed() + QLatin1Char('\n')
                 + momentText(m_aQry->fieldByName(QStringLiteral("BillDateTime")).asDateTime());
    QString today;
    // If server time cannot be read, today stays empty and the print-time line shows only its
    // label.
    reportDataError(this, [&] { today = serverNow(*m_context.connection).date().toString(QStringLiteral("yyyy-MM-dd")); });
    GridPrinter *printer = m_dbGridEh2->printer();
    printer->setPageHeader(QString(), title, QStringLiteral("-&[Page]-"));
    printer->setBeforeGridText(QStringLiteral("打印时间:") + today);
    printer->preview(m_dbGridEh2);
}

void TfrmLoseOver::printBillList()
{
    if (!m_aQry->active() || m_aQry->isEmpty())
        return;
    previewFocusedGrid(m_dbGridEh1);
}

// Because the two grids share one printer, the header naming the detail or statistics table must
// be set before every preview.
void TfrmLoseOver::previewFocusedGrid(DataGrid *grid)
{
    const QString list = grid == m_dbGridEh2 ? QStringLiteral("【损益明细表】") : QStringLiteral("【损益统计表】");
    QString today;
    reportDataError(this, [&] { today = serverNow(*m_context.connection).date().toString(QStringLiteral("yyyy-MM-dd")); });
    GridPrinter *printer = grid->printer();
    printer->setPageHeader(QString(), m_context.login->gCompanyName + list + QLatin1Char('\n') + periodText(), QStringLiteral("-&[Page]-"));
    printer->setBeforeGridText(QStringLiteral("打印时间:") + today);
    printer->preview(grid);
}

// The detail grid is focused and all its rows are selected before saveAs; the selection is cleared
// afterwards.
void TfrmLoseOver::exportLineList()
{
    m_dbGridEh2->setFocus();
    m_dbGridEh2->selectAllRows();
    m_dbGridEh2->saveAs();
    m_dbGridEh2->clearSelection();
}

} // namespace qwn
