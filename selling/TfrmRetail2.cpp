/*
 * The point-of-sale window for retail sales and, when built with TillKind::Return, for returns. It
 * builds the sale tab, split-sale, splitting and lock tabs, and sends the work to a RetailTill or
 * ReturnTill that holds the open bill on the server. A sale runs: a code is looked up into
 * m_stock, the current stock row fills the entry boxes, BtnDrugInfoAddClick adds a line,
 * reloadLists and recalcTotals refresh m_bill and the totals, and EdtCheckOutClick posts, voices,
 * kicks the drawer, prints and starts a new bill. Keys go through the event filter to TillSaleKeys
 * or SplitSaleTab; switches write to the ini at once.
 */
#include "selling/TfrmRetail2.h"

#include "common/DataErrorText.h"
#include "common/IniFile.h"
#include "common/ServerTime.h"
#include "common/WorkstationSettings.h"
#include "common/login/LoginState.h"
#include "common/widgets/FormKit.h"
#include "common/widgets/InputQuery.h"
#include "common/widgets/TPasswordDlg.h"
#include "common/widgets/TfrmWaitForm.h"
#include "data/ClientDataSet.h"
#include "data/NumberText.h"
#include "data/SocketConnection.h"
#include "money/Money.h"
#include "platform/devices/CustomerDisplay.h"
#include "platform/devices/ReceiptDevice.h"
#include "platform/devices/VoiceCompanion.h"
#include "platform/grid/DataGrid.h"
#include "os/AppPath.h"
#include "os/ShellOpen.h"
#include "platform/report/DataSetReportSource.h"
#include "platform/report/Report.h"
#include "platform/report/ReportDesigner.h"
#include "platform/services/MessageService.h"
#include "selling/BatchPick.h"
#include "selling/ReturnTill.h"
#include "selling/TfrmChuFang.h"
#include "selling/TfrmGuadan.h"
#include "selling/SplitSaleTab.h"
#include "selling/SplittingTab.h"
#include "selling/Tfrmshopingsele.h"
#include "selling/TillCashPanel.h"
#include "selling/TillSaleKeys.h"
#include "selling/TillWidgets.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFile>
#include <QGridLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QScopedValueRollback>
#include <QUrl>
#include <QTabWidget>
#include <QThread>
#include <QTimer>
#include <QVBoxLayout>


namespace qwn {

namespace {

// The walk-in entry of CbxCustomer; showEvent always puts it first, and memberChosen and
// walkInChosen compare against this text.
const QString kWalkIn = QStringLiteral("普通客户");
// Pay way shown when the PayWay table has no rows; checkoutInput looks up no pay code for it.
const QString kNoPayWay = QStringLiteral("未设置");
// Colour number used when a row-colour setting is missing or its index lies outside 0 to 5.
constexpr int kFallbackRowColour = 15399915;

// The card reader as the point of sale read it last in this run; the return till reads no
// settings of its own and works with these (none yet: reader off, no prefix).
bool s_lastCardReaderOn = false;
QString s_lastCardPrefix;

// Gives nullopt when typedNumber reads no number from the box's text.
std::optional<double> boxNumber(const QLineEdit *box)
{
    return typedNumber(box->text());
}

// A colour stored as the old colour number: red in the low byte, blue in the third.
QColor colourNumber(int value)
{
    // Worked example: 0x010203 gives red 3, green 2, blue 1.
    return QColor(value & 0xff, (value >> 8) & 0xff, (value >> 16) & 0xff);
}

// Trims first; text toInt rejects, such as an empty string or "1.5", gives nullopt rather than 0,
// so callers can tell a missing setting from zero.
std::optional<int> wholeNumber(const QString &text)
{
    bool ok = false;
    const int value = text.trimmed().toInt(&ok);
    return ok ? std::optional<int>(value) : std::nullopt;
}

// A masked box shows "*" for every character.
void maskWithStars(QLineEdit *box)
{
    // Appended to the box's own style sheet so the rules already there are kept.
    box->setStyleSheet(box->styleSheet() + QStringLiteral(" QLineEdit { lineedit-password-character: 42; }"));
    box->setEchoMode(QLineEdit::Password);
    // A box not yet polished takes its mask character only from a style change.
    box->ensurePolished();
    QEvent styleChanged(QEvent::StyleChange);
    QCoreApplication::sendEvent(box, &styleChanged);
}

} // namespace

// The one-argument form always opens a sale till.
TfrmRetail2::TfrmRetail2(const WindowContext &context, QWidget *parent) : TfrmRetail2(context, TillKind::Sale, parent)
{
}

// m_till is a reference into m_tillOwner and m_split is built on m_till, so these members must be
// initialised in this order.
TfrmRetail2::TfrmRetail2(const WindowContext &context, TillKind kind, QWidget *parent)
    : TMDIChild(parent),
      m_context(context),
      m_return(kind == TillKind::Return),
      m_tillOwner(m_return ? std::make_unique<ReturnTill>(*context.connection, context.login->FUserID)
                           : std::make_unique<RetailTill>(*context.connection, context.login->FUserID)),
      m_till(*m_tillOwner),
      m_split(m_till, *context.connection)
{
    setObjectName(m_return ? QStringLiteral("frmReturnRetail2") : QStringLiteral("frmRetail2"));
    setWindowTitle(m_return ? QStringLiteral("药品零售退货管理(Pos)") : QStringLiteral("药品零售管理(Pos)"));
    // m_stock holds the last look-up and m_bill the open bill's lines (of both sale tabs); both
    // are children of the window.
    m_stock = new ClientDataSet(this);
    m_bill = new ClientDataSet(this);

    // The timers are made first and all stay stopped; Timer2 starts at the end of construction,
    // Timer1 on the first show.
    buildTimers();
    // Must run before buildSaleTab: m_selectType and m_return shape the keys handler and boxes,
    // m_rowOut the print menus.
    readCreateSettings();
    PageControl1 = named<QTabWidget>("PageControl1", this);
    QWidget *salePage = addPage(PageControl1, "TabSheet1", m_return ? QStringLiteral("药品零售退货") : QStringLiteral("药品零售"));
    // The split tabs first: the sale tab's settings reach their print box and lists too.
    m_splitSale = new SplitSaleTab(m_split, *context.connection, *context.login, *this, m_bill, PageControl1);
    PageControl1->addTab(m_splitSale, QStringLiteral("拆零销售"));
    m_splitting = new SplittingTab(m_split, *context.connection, *this, PageControl1);
    PageControl1->addTab(m_splitting, QStringLiteral("药品拆零"));
    buildSaleTab(salePage);
    buildLockTab(addPage(PageControl1, "TabSheet4", QStringLiteral("锁屏")));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->addWidget(PageControl1);

    // Step 2: the customer display, shared with the other selling windows while one holds it.
    m_display = CustomerDisplay::acquire(m_comPort, m_baudRate, ini("System", "ComPortDevice"));
    // Step 3.
    PageControl1->setCurrentIndex(3);
    // The server's time at opening; the expiry colours and warnColour compare batch dates against
    // it and stay off while it is invalid.
    reportDataError(this, [this] { FOpenedAt = serverNow(*m_context.connection); });
    if (m_return)
        static_cast<ReturnTill &>(m_till).setOpenedOn(FOpenedAt.date());
    // Step 4.
    BtnDrawer->setEnabled(m_cashBoxHand == QLatin1String("1"));
    // Step 5: the bill's number, reserved now because its lines carry it before posting.
    reportDataError(this, [this] { m_till.startBill(); });
    // Step 6.
    applyPriceRights();
    // Steps 7 and 8.
    m_refused = !setUpWarehouses();
    // Step 10.
    if (m_return)
        shapeAsReturnTill();
    else if (m_selectType == 2) {
        EdtPY_Code->hide();
        m_pyLabel->hide();
    }
    // The special rows show only in the sale till and only when the login's FBillPrintTotals is
    // set.
    PanelCash->specialRows()->setVisible(m_context.login->FBillPrintTotals && !m_return);
    Timer2->start();

    // Only children that exist now get the filter; widgets made later, such as the lock dialog,
    // get none.
    for (QWidget *child : findChildren<QWidget *>())
        child->installEventFilter(this);
    // Connected last, so the tab set during construction triggers no reload.
    connect(PageControl1, &QTabWidget::currentChanged, this, &TfrmRetail2::PageControl1Change);
    // PageControl1Change does nothing until this is set.
    m_built = true;
}

// Creation step 1: the timers, off.
void TfrmRetail2::buildTimers()
{
    Timer1 = named<QTimer>("Timer1", this);
    // Timer1, Timer2 and Timer_CarWay tick every 100 ms; PleaseWaitTimer once a second, which
    // idleTick counts against FIdleTicks.
    Timer1->setInterval(100);
    Timer2 = named<QTimer>("Timer2", this);
    Timer2->setInterval(100);
    Timer_CarWay = named<QTimer>("Timer_CarWay", this);
    Timer_CarWay->setInterval(100);
    PleaseWaitTimer = named<QTimer>("PleaseWaitTimer", this);
    PleaseWaitTimer->setInterval(1000);
    connect(Timer1, &QTimer::timeout, this, [this] {
        // Timer1 stops itself, so each start gives one return to the sale tab.
        Timer1->stop();
        // The tab timer only brings the sale tab back (from the lock tab): no tab change runs.
        {
            const QSignalBlocker quiet(PageControl1);
            PageControl1->setCurrentIndex(0);
        }
        reloadLists();
        EdtItemNO->setFocus();
    });
    connect(Timer2, &QTimer::timeout, this, [this] {
        // Timer2 polls: the stock panel shows while the look-up has rows and the cash panel is
        // hidden; its height is set to 45% of the window each time it reappears, e.g. 360 px in an
        // 800 px window.
        const bool show = !m_stock->isEmpty() && !PanelCash->isVisible();
        if (show && !PanelStock->isVisible()) {
            PanelStock->setFixedHeight(int(0.45 * height()));
            PanelStock->show();
        } else if (!show) {
            PanelStock->hide();
        }
    });
    // Timer_CarWay runs while the card box has focus after cardEntered starts it.
    connect(Timer_CarWay, &QTimer::timeout, this, &TfrmRetail2::cardTimerTick);
    connect(PleaseWaitTimer, &QTimer::timeout, this, &TfrmRetail2::idleTick);
}

TfrmRetail2::~TfrmRetail2() = default;

QString TfrmRetail2::ini(const char *section, const char *key) const
{
    // Values come back trimmed, so the comparisons in this file are against exact words such as
    // "1", "True" or "是".
    return readIniItem(QLatin1String(section), QLatin1String(key)).trimmed();
}

void TfrmRetail2::storeIni(const char *section, const char *key, const QString &value)
{
    writeIniItem(QLatin1String(section), QLatin1String(key), value);
}

void TfrmRetail2::readCreateSettings()
{
    // The workstation's devices and receipt texts as the main window read them at start-up.
    const WorkstationSettings settings =
        m_context.settings ? *m_context.settings : WorkstationSettings::load(IniFile(iniFileName()));
    m_receiptDevice = settings.gReceiptDevice;
    m_receiptLayout.feedLines = settings.gReceiptFeedLines;
    m_rowOut = settings.gRowOut;
    m_receiptLayout.printMemberInfo = settings.gPrintMemberInfo;
    m_receiptLayout.footers = {settings.FReceiptFooter1, settings.FReceiptFooter2, settings.FReceiptFooter3};
    m_cashBox = settings.FCashBox.trimmed();
    m_cashBoxHand = settings.FCashBoxHand.trimmed();
    m_comPort = settings.gComPort;
    m_baudRate = settings.gBaudRate;
    m_selectType = settings.gSelectType;
    m_likePrefix = settings.gLikePrefix;
    // A WarnDays value that is not a whole number switches off near-expiry colouring and
    // warnColour.
    m_warnDays = wholeNumber(settings.gWarnDays);
    // The return till always deletes a removed line and looks batches up in its own boxes.
    FRemoveAsNegativeLine = !m_return && ini("system", "SaleDelSaleRec") == QLatin1String("1");
    if (m_return)
        m_selectType = 1;
    const std::optional<int> decimals = wholeNumber(ini("System", "djjedot"));
    // Only 2, 3 or 4 decimals are taken; "5", "1" or an empty value give 2.
    m_receiptLayout.priceDecimals = decimals && *decimals >= 2 && *decimals <= 4 ? *decimals : 2;
}

void TfrmRetail2::buildSaleTab(QWidget *page)
{
    auto *top = new QHBoxLayout;
    // The entry group gets three parts of the width, the member box and totals one.
    top->addWidget(buildEntryGroup(), 3);
    top->addLayout(buildMemberAndTotals(page), 1);
    top->setAlignment(Qt::AlignTop);

    PanelStock = named<QWidget>("PanelStock", page);
    DBGridStock = listGrid("DBGridStock", PanelStock, m_stock);
    DBGridStock->setColumns({GridColumn(QStringLiteral("DrugNo"), QStringLiteral("编号"), 90),
                             GridColumn(QStringLiteral("DrugName"), QStringLiteral("通用名"), 180),
                             GridColumn(QStringLiteral("DrugSpec"), QStringLiteral("规格"), 100),
                             GridColumn(QStringLiteral("Manufacturer"), QStringLiteral("生产厂家"), 180),
                             GridColumn(QStringLiteral("PasselNO"), QStringLiteral("批次"), 100),
                             GridColumn(QStringLiteral("InstockTotal"), QStringLiteral("数量"), 70),
                             GridColumn(QStringLiteral("RetailMoney"), QStringLiteral("销售价格"), 80),
                             GridColumn(QStringLiteral("CabinetName"), QStringLiteral("仓库"), 80),
                             GridColumn(QStringLiteral("ValidTime"), QStringLiteral("有效期"), 100)});
    // Batches expiring within the warning days are fuchsia, expired ones red. The grid asks for
    // the colour of every cell it paints, a row's cells one after another, and reading a date text
    // is dear (a look-up paints hundreds of cells): the colour of the last expiry read is kept.
    struct Expiry
    {
        QString text;
        QDate openedDay;
        QTime openedTime;
        std::optional<int> warnDays;
        QColor colour;
    };
    // The cache key holds the opening time and warning days too, so a change of either repaints
    // with fresh colours; an invalid QColor leaves a row uncoloured.
    DBGridStock->setRowColor([this, last = std::optional<Expiry>()](int row) mutable {
        const QString text = m_stock->text(row, m_stock->fieldIndex(QStringLiteral("ValidTime")));
        if (last && last->text == text && last->openedDay == FOpenedAt.date() && last->openedTime == FOpenedAt.time()
            && last->warnDays == m_warnDays)
            return last->colour;
        const QDateTime valid = dateTimeFromServerValue(text);
        QColor colour;
        // An unreadable date or an unknown opening time leaves the row uncoloured; expiry is
        // tested first, so an expired batch is red even inside the warning days.
        if (valid.isValid() && FOpenedAt.isValid()) {
            if (valid < FOpenedAt)
                colour = QColor(Qt::red);
            else if (m_warnDays && nearExpiry(valid, FOpenedAt, *m_warnDays))
                colour = QColor(Qt::magenta);
        }
        last = Expiry{text, FOpenedAt.date(), FOpenedAt.time(), m_warnDays, colour};
        return colour;
    });
    auto *stockLayout = new QVBoxLayout(PanelStock);
    stockLayout->setContentsMargins(0, 0, 0, 0);
    stockLayout->addWidget(DBGridStock);
    PanelStock->hide();
    // A row the cashier moves to (mouse or keys in the list) is taken into the entry boxes, so the
    // price and name shown are always those of the batch the next line is made from.
    connect(DBGridStock->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this] {
        QWidget *focus = QApplication::focusWidget();
        // The handler stays out while lookUp or moveStockRow place the row themselves, when the
        // list is empty, off the sale tab, and while the cashier types in the code boxes.
        if (m_placingStockRow || m_stock->isEmpty() || PageControl1->currentIndex() != 0 || focus == EdtItemNO || focus == EdtPY_Code)
            return;
        takeStockRow();
    });

    DBGridBill = listGrid("DBGridBill", page, m_bill);
    // The footer shows a fixed label under the number and sums under quantity and money.
    DBGridBill->setColumns({GridColumn(QStringLiteral("DrugNo"), QStringLiteral("编号"), 90).withFooter(GridFooter::fixed(QStringLiteral("合 计"))),
                            GridColumn(QStringLiteral("DrugName"), QStringLiteral("通用名"), 180),
                            GridColumn(QStringLiteral("DrugSpec"), QStringLiteral("规格"), 100),
                            GridColumn(QStringLiteral("Manufacturer"), QStringLiteral("生产厂家"), 180),
                            GridColumn(QStringLiteral("PasselNo"), QStringLiteral("批次"), 100),
                            GridColumn(QStringLiteral("SaleAmount"), QStringLiteral("数量"), 70).withFooter(GridFooter::sum()),
                            GridColumn(QStringLiteral("OutPrice"), QStringLiteral("单价"), 70),
                            GridColumn(QStringLiteral("SaleMoney"), QStringLiteral("金额"), 80).withFooter(GridFooter::sum()),
                            GridColumn(QStringLiteral("Discount"), QStringLiteral("折扣"), 60)});

    // The small one-column list beside the drawer button: what the last look-up found.
    m_emptyStock = emptyListLabel("LabelNoStock", page);

    auto *middle = new QHBoxLayout;
    auto *lists = new QVBoxLayout;
    lists->addWidget(PanelStock);
    lists->addWidget(m_emptyStock);
    lists->addWidget(DBGridBill, 1);
    middle->addLayout(lists, 1);
    middle->addWidget(buildCashPanel());

    auto *layout = new QVBoxLayout(page);
    layout->addLayout(top);
    layout->addLayout(middle, 1);
    layout->addWidget(buildButtonBar());
    // Fills m_entry from the ini before TillSaleKeys is made with it.
    buildSettingsMenu();
    // The keys handler gets every entry box, both grids, both data sets and the cash panel, and
    // calls back into this window through TillKeyHost.
    m_keys = std::make_unique<TillSaleKeys>(SaleTabBoxes{EdtItemNO, EdtPY_Code, EdtDrugName, EdtAmount, EdtOutPrice, edtZK, Edit6, BtnAdd,
                                                        DBGridStock, DBGridBill, m_stock, m_bill, PanelCash},
                                           static_cast<TillKeyHost &>(*this), m_entry, m_return, m_selectType);
}

// The member box and the large totals beside the entry boxes.
QLayout *TfrmRetail2::buildMemberAndTotals(QWidget *page)
{
    auto *member = named<QGroupBox>("GroupBoxMember", page, QStringLiteral("会员"));
    auto *memberLayout = new QGridLayout(member);
    CbxCustomer = named<QComboBox>("CbxCustomer", member);
    Edit6 = named<QLineEdit>("Edit6", member);
    memberLayout->addWidget(new QLabel(QStringLiteral("会员"), member), 0, 0);
    memberLayout->addWidget(CbxCustomer, 0, 1);
    memberLayout->addWidget(new QLabel(QStringLiteral("会员号F7"), member), 1, 0);
    memberLayout->addWidget(Edit6, 1, 1);
    // Skipped while closing, when the combo may still change as widgets go.
    connect(CbxCustomer, &QComboBox::currentTextChanged, this, [this] {
        if (!m_closing)
            CbxCustomer->setToolTip(CbxCustomer->currentText().trimmed());
    });

    auto *displays = new QGridLayout;
    sumCount = totalLabel("sumCount", page, QStringLiteral("blue"));
    LblMoney = totalLabel("LblMoney", page, QStringLiteral("red"));
    lFU = totalLabel("lFU", page, QStringLiteral("green"));
    lZHAO = totalLabel("lZHAO", page, QStringLiteral("fuchsia"));
    // Two rows of two, so the entry area stays low and the lists keep their height.
    displays->addWidget(new QLabel(QStringLiteral("数量:"), page), 0, 0);
    displays->addWidget(sumCount, 0, 1);
    displays->addWidget(new QLabel(QStringLiteral("合计："), page), 0, 2);
    displays->addWidget(LblMoney, 0, 3);
    displays->addWidget(new QLabel(QStringLiteral("付:"), page), 1, 0);
    displays->addWidget(lFU, 1, 1);
    displays->addWidget(new QLabel(QStringLiteral("找:"), page), 1, 2);
    displays->addWidget(lZHAO, 1, 3);
    auto *right = new QVBoxLayout;
    right->addWidget(member);
    right->addLayout(displays);
    return right;
}

QWidget *TfrmRetail2::buildEntryGroup()
{
    auto *group = named<QGroupBox>("GroupBox1", this, QStringLiteral("按 [    ] 键开始添药"));
    group->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
    auto *grid = new QGridLayout(group);
    auto edit = [group](const char *name, const QString &text = QString()) { return tillEntryBox(name, group, text); };
    EdtItemNO = edit("EdtItemNO");
    // The trailing search icon runs the same look-up as barCodeEntered.
    QAction *pick = EdtItemNO->addAction(QIcon::fromTheme(QStringLiteral("edit-find")), QLineEdit::TrailingPosition);
    connect(pick, &QAction::triggered, this, &TfrmRetail2::barCodeEntered);
    EdtPY_Code = edit("EdtPY_Code");
    EdtDrugName = edit("EdtDrugName");
    EdtDrugSpec = edit("EdtDrugSpec");
    // Start values: amount 1, prices 0, discount 100; PageControl1Change and the reset paths put
    // these same values back.
    EdtAmount = edit("EdtAmount", QStringLiteral("1"));
    auto *amountButton = namedButton(QStringLiteral("↓"), "SpeedButtonAmount", group);
    connect(amountButton, &QPushButton::clicked, this, &TfrmRetail2::askAmount);
    EdtOutPrice = edit("EdtOutPrice", QStringLiteral("0"));
    checkTrade = named<QCheckBox>("checkTrade", group, QStringLiteral("贵宾价:"));
    edtTradePrice = edit("edtTradePrice", QStringLiteral("0"));
    checkTrade2 = named<QCheckBox>("checkTrade2", group, QStringLiteral("会员价:"));
    edtTradePrice2 = edit("edtTradePrice2", QStringLiteral("0"));
    edtZK = edit("edtZK", QStringLiteral("100"));
    // The two special prices exclude each other: checking one unchecks the other when that one is
    // enabled, and each price box opens only while its switch is on and the login allows that
    // price.
    connect(checkTrade, &QCheckBox::toggled, this, [this](bool on) {
        edtTradePrice->setEnabled(on && m_context.login->FAllowWholesalePrice);
        if (on && checkTrade2->isEnabled())
            checkTrade2->setChecked(false);
    });
    connect(checkTrade2, &QCheckBox::toggled, this, [this](bool on) {
        edtTradePrice2->setEnabled(on && m_context.login->FAllowMemberPrice);
        if (on && checkTrade->isEnabled())
            checkTrade->setChecked(false);
    });

    m_pyLabel = new QLabel(QStringLiteral("代 码(F4):"), group);
    grid->addWidget(new QLabel(QStringLiteral("条 码(F3):"), group), 0, 0);
    grid->addWidget(EdtItemNO, 0, 1);
    grid->addWidget(m_pyLabel, 0, 2);
    grid->addWidget(EdtPY_Code, 0, 3);
    grid->addWidget(new QLabel(QStringLiteral("通用名:"), group), 0, 4);
    grid->addWidget(EdtDrugName, 0, 5);
    grid->addWidget(new QLabel(QStringLiteral("规 格:"), group), 0, 6);
    grid->addWidget(EdtDrugSpec, 0, 7);
    grid->addWidget(new QLabel(m_return ? QStringLiteral("数 量(F6):") : QStringLiteral("数量(F6):"), group), 1, 0);
    auto *amountRow = new QHBoxLayout;
    amountRow->addWidget(EdtAmount);
    amountRow->addWidget(amountButton);
    grid->addLayout(amountRow, 1, 1);
    grid->addWidget(new QLabel(QStringLiteral("单价(F9):"), group), 1, 2);
    grid->addWidget(EdtOutPrice, 1, 3);
    grid->addWidget(checkTrade, 1, 4);
    grid->addWidget(edtTradePrice, 1, 5);
    grid->addWidget(checkTrade2, 1, 6);
    grid->addWidget(edtTradePrice2, 1, 7);
    auto *zkLabel = new QLabel(QStringLiteral("折  扣："), group);
    grid->addWidget(zkLabel, 1, 8);
    auto *zkRow = new QHBoxLayout;
    auto *percent = new QLabel(QStringLiteral("%"), group);
    zkRow->addWidget(edtZK);
    zkRow->addWidget(percent);
    grid->addLayout(zkRow, 1, 9);
    // Widgets in m_saleOnly are hidden by shapeAsReturnTill.
    m_saleOnly << zkLabel << edtZK << percent;
    return group;
}

QWidget *TfrmRetail2::buildCashPanel()
{
    PanelCash = new TillCashPanel(*this, m_return, this);
    connect(PanelCash, &TillCashPanel::closeClicked, this, [this] {
        hideCashPanel();
        EdtItemNO->setFocus();
    });
    // The cash boxes live in the panel; the window keeps pointers to them for totals and checkout.
    EdtDiscount = PanelCash->discount();
    EdtTotalBefore = PanelCash->totalBefore();
    EdtTotalAfter = PanelCash->totalAfter();
    EdtXianjin = PanelCash->cash();
    EdtZhaohuai = PanelCash->change();
    edtPayWay = PanelCash->payWay();
    m_saleOnly << PanelCash->saleOnly();
    return PanelCash;
}

QWidget *TfrmRetail2::buildButtonBar()
{
    // Two rows: the actions, then the switches, so the till fits a small screen.
    auto *bar = named<QWidget>("PanelButtons", this);
    auto *rows = new QVBoxLayout(bar);
    rows->setContentsMargins(0, 0, 0, 0);
    auto *actions = new QHBoxLayout;
    auto *switches = new QHBoxLayout;
    rows->addLayout(actions);
    rows->addLayout(switches);
    // Picks the sale or the return caption by till kind.
    const auto sale = [this](const char *text, const char *returnText) { return QString::fromUtf8(m_return ? returnText : text); };
    // SaleOnly buttons are hidden in the return till, OffAtReturn ones disabled there; reprint and
    // settings have no click because buildBarMenus gives them menus.
    const BarButton actionButtons[] = {
        {"EdtCheckOut", sale("收银F8", "付款F8"), BarButton::Plain, [this] { EdtCheckOutClick(); }},
        {"BtnDruginfoDel", sale("退药(-)", "减药(-)"), BarButton::Plain, [this] { removeBillLine(); }},
        {"BtnDrugInfoAdd", QStringLiteral("添药(+)"), BarButton::Plain, [this] { addCheckedLine(); }},
        {"Button5", QStringLiteral("放弃(*)"), BarButton::SaleOnly, [this] { dropBill(); }},
        // The return till holds no bills.
        {"SpeedButton5", QStringLiteral("挂单(F10)"), BarButton::OffAtReturn, [this] { holdBill(); }},
        {"SpeedButton6", QStringLiteral("取单(F11)"), BarButton::OffAtReturn, [this] { takeHeldBill(); }},
        {"SpeedButton7", QStringLiteral("交班(F12)"), BarButton::Plain, [this] { handOver(); }},
        {"SpeedButtonReprint", sale("补打小票(&B)", "补打小票"), BarButton::Plain, {}},
        {"SpeedButtonSettings", sale("设 置(&S)", "设 置"), BarButton::Plain, {}},
        {"SpeedButton11", QStringLiteral("处方登记(&F)"), BarButton::SaleOnly, [this] { SpeedButton11Click(); }},
    };
    for (const BarButton &entry : actionButtons)
        addBarButton(bar, actions, entry);
    actions->addStretch();
    const BarButton switchButtons[] = {
        {"SpeedButton12", QStringLiteral("帖(&X)"), BarButton::SaleOnly, [this] { SpeedButton12Click(); }},
        {"SpeedButtonDrawer", QStringLiteral("F5"), BarButton::Plain, [this] { kickDrawerByHand(); }},
    };
    for (const BarButton &entry : switchButtons)
        addBarButton(bar, switches, entry);
    addBarSwitches(bar, switches);
    const BarButton lastButtons[] = {
        {"SpeedButtonHerbal", QStringLiteral("&Z"), BarButton::SaleOnly, [this] {
             // The herbal print format toggles, with its red label shown while on.
             m_herbal = !m_herbal;
             m_herbalLabel->setVisible(m_herbal);
         }},
        {"SpeedButtonSplit", QStringLiteral("&A"), BarButton::SaleOnly, [this] { PageControl1->setCurrentIndex(1); }},
    };
    for (const BarButton &entry : lastButtons)
        addBarButton(bar, switches, entry);
    switches->addStretch();
    // The close button has no caption.
    addBarButton(bar, switches, {"SpeedButtonClose", QString(), BarButton::Plain, [this] { close(); }});

    // Buttons are found again by object name, so these names must match the entries above.
    BtnAdd = bar->findChild<QPushButton *>(QStringLiteral("BtnDrugInfoAdd"));
    BtnAdd->setFocusPolicy(Qt::StrongFocus);
    BtnPrescription = bar->findChild<QPushButton *>(QStringLiteral("SpeedButton11"));
    BtnDrawer = bar->findChild<QPushButton *>(QStringLiteral("SpeedButtonDrawer"));
    // Menus are made before applyBarSettings, which enables or disables two of them.
    buildBarMenus(bar);
    applyBarSettings();
    return bar;
}

QPushButton *TfrmRetail2::addBarButton(QWidget *bar, QHBoxLayout *row, const BarButton &entry)
{
    auto *button = namedButton(entry.text, entry.name, bar);
    // Bar buttons take no focus, so clicking one leaves the cursor in the entry box.
    button->setFocusPolicy(Qt::NoFocus);
    row->addWidget(button);
    if (entry.click)
        connect(button, &QPushButton::clicked, this, entry.click);
    if (entry.shape == BarButton::SaleOnly)
        m_saleOnly << button;
    else if (entry.shape == BarButton::OffAtReturn)
        button->setEnabled(!m_return);
    return button;
}

void TfrmRetail2::addBarSwitches(QWidget *bar, QHBoxLayout *row)
{
    row->addWidget(new QLabel(QStringLiteral("当前销售仓:"), bar));
    CurStoreHouseSale = named<QComboBox>("CurStoreHouseSale", bar);
    CurStoreHouseSale->setFocusPolicy(Qt::NoFocus);
    row->addWidget(CurStoreHouseSale);
    connect(CurStoreHouseSale, &QComboBox::currentIndexChanged, this, [this](int index) {
        // An index outside the list, such as -1 from clearing, leaves the filter as it was.
        if (index < 0 || index >= FCabinetList.size())
            return;
        const int value = FCabinetList.at(index).value;
        // Value -100 filters by every allowed warehouse id, 0 gives "0", any other value that
        // warehouse's own id.
        FSaleCabinetFilter = value == -100 ? FAllowedCabinetIDs : value == 0 ? QStringLiteral("0") : QString::number(value);
    });
    CheckBox1 = named<QCheckBox>("CheckBox1", bar, m_return ? QStringLiteral("付款时打印小票") : QStringLiteral("收银时打印小票"));
    ckPasselNoManu = named<QCheckBox>("ckPasselNoManu", bar, QStringLiteral("批次厂商"));
    Pos_Out_ShouDing = named<QCheckBox>("Pos_Out_ShouDing", bar, QStringLiteral("锁定"));
    for (QCheckBox *box : {CheckBox1, ckPasselNoManu, Pos_Out_ShouDing}) {
        box->setFocusPolicy(Qt::NoFocus);
        row->addWidget(box);
    }
    m_herbalLabel = named<QLabel>("LabelHerbal", bar, QStringLiteral("中\n药\n格\n式\n打\n印\n输\n出"));
    m_herbalLabel->setStyleSheet(QStringLiteral("color: red;"));
    row->addWidget(m_herbalLabel);
    m_saleOnly << Pos_Out_ShouDing << m_herbalLabel;

    // The switches store themselves at once.
    for (QCheckBox *print : {CheckBox1, m_splitSale->printSwitch()})
        connect(print, &QCheckBox::clicked, this, [this](bool on) { storeIni("System", "AutoPrint", on ? QStringLiteral("True") : QStringLiteral("False")); });
    connect(ckPasselNoManu, &QCheckBox::clicked, this, [this](bool on) { storeIni("System", "PasselNoManu", on ? QStringLiteral("是") : QStringLiteral("否")); });
    connect(Pos_Out_ShouDing, &QCheckBox::clicked, this, [this](bool on) { storeIni("System", "Pos_Out_ShouDing", on ? QStringLiteral("是") : QStringLiteral("否")); });
}

void TfrmRetail2::buildBarMenus(QWidget *bar)
{
    auto *reprintButton = bar->findChild<QPushButton *>(QStringLiteral("SpeedButtonReprint"));
    m_reprintMenu = new QMenu(reprintButton);
    m_reprintMenu->setObjectName(QStringLiteral("PopupMenuReprint"));
    // Nine items reprint one to nine bills back, object names N11 to N19.
    for (int n = 1; n <= 9; ++n) {
        QAction *item = m_reprintMenu->addAction(QStringLiteral("前%1").arg(n));
        item->setObjectName(QStringLiteral("N1%1").arg(n));
        connect(item, &QAction::triggered, this, [this, n] { reprint(n); });
    }
    m_designReprint = m_reprintMenu->addAction(QStringLiteral("自定义"));
    m_designReprint->setObjectName(QStringLiteral("N1Design"));
    // Enabled later by applyBarSettings; hidden altogether in the return till.
    m_designReprint->setEnabled(false);
    m_designReprint->setVisible(!m_return);
    connect(m_designReprint, &QAction::triggered, this, [this] { openReceiptTemplate(QStringLiteral("电脑小票-补打印.frf"), true, true); });
    reprintButton->setMenu(m_reprintMenu);
    auto *settingsButton = bar->findChild<QPushButton *>(QStringLiteral("SpeedButtonSettings"));
    m_settingsMenu = new QMenu(settingsButton);
    m_settingsMenu->setObjectName(QStringLiteral("PopupMenu1"));
    settingsButton->setMenu(m_settingsMenu);

    m_printMenu = new QMenu(CheckBox1);
    m_printMenu->setObjectName(QStringLiteral("PopupMenuPrint"));
    // The print menu opens on a right-click of the print switch.
    CheckBox1->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(CheckBox1, &QWidget::customContextMenuRequested, this, [this](const QPoint &at) { m_printMenu->popup(CheckBox1->mapToGlobal(at)); });
    QAction *preview = namedAction(m_printMenu, QStringLiteral("pos收银小票预览"), "NPreview");
    connect(preview, &QAction::triggered, this, [this] { openReceiptTemplate(QStringLiteral("电脑小票.frf"), false); });
    QMenu *design = m_printMenu->addMenu(QStringLiteral("自定义"));
    design->menuAction()->setVisible(!m_return);
    connect(namedAction(design, QStringLiteral("普通"), "NDesignPlain"), &QAction::triggered, this,
            [this] { openReceiptTemplate(QStringLiteral("电脑小票.frf"), true); });
    connect(namedAction(design, QStringLiteral("会员"), "NDesignMember"), &QAction::triggered, this,
            [this] { openReceiptTemplate(QStringLiteral("电脑小票-会员.frf"), true); });
}

// Settings that shape the lists and switches.
void TfrmRetail2::applyBarSettings()
{
    // Anything but "False" counts as on, so a missing key prints.
    const bool autoPrint = ini("System", "AutoPrint") != QLatin1String("False");
    for (QCheckBox *print : {CheckBox1, m_splitSale->printSwitch()}) {
        print->setChecked(autoPrint);
        // mustOut "是" forces printing on and locks the switch.
        if (ini("System", "mustOut") == QStringLiteral("是")) {
            print->setChecked(true);
            print->setEnabled(false);
        }
    }
    ckPasselNoManu->setChecked(ini("System", "PasselNoManu") == QStringLiteral("是"));
    Pos_Out_ShouDing->setChecked(ini("System", "Pos_Out_ShouDing") == QStringLiteral("是"));
    // The herbal format starts on only in the sale till, and only when the lock switch is checked.
    m_herbal = Pos_Out_ShouDing->isChecked() && !m_return;
    m_herbalLabel->setVisible(m_herbal);
    // With row output set the preview and design items are off.
    m_printMenu->setEnabled(!m_rowOut);
    m_designReprint->setEnabled(!m_rowOut);
    auto rowColour = [this](const char *selector, const char *prefix) {
        const std::optional<int> index = wholeNumber(ini("system", selector));
        std::optional<int> colour;
        if (index && *index >= 0 && *index <= 5)
            colour = wholeNumber(ini("system", QStringLiteral("%1%2").arg(QLatin1String(prefix)).arg(*index + 1, 2, 10, QLatin1Char('0')).toLatin1().constData()));
        return colourNumber(colour.value_or(kFallbackRowColour));
    };
    DBGridBill->setAlternateRowColor(rowColour("setGC", "setGC"));
    DBGridStock->setAlternateRowColor(rowColour("setGC2", "setGC2"));
    m_splitSale->setRowColours(rowColour("setGC2", "setGC2"), rowColour("setGC", "setGC"));
    m_splitting->setRowColours(rowColour("setGC", "setGC"));
    // Column 5 is InstockTotal; stockColumnShown reads its visibility for the amount check.
    if (ini("system", "RetailInstockTotalVisible") == QLatin1String("0"))
        DBGridStock->setColumnVisible(5, false);
}

void TfrmRetail2::buildSettingsMenu()
{
    struct Item
    {
        const char *name;
        QString text;
        const char *section;
        const char *key;
        QString on, off;
        bool defaultOn;
        bool *field;
    };
    // Each item ties a checkable action to a bool field, an ini key and the words stored for on
    // and off.
    const QList<Item> items = {
        {"N2", QStringLiteral("条码扫描自动添药"), "System", "ScanAddIt", QStringLiteral("是"), QStringLiteral("否"), true, &m_entry.autoAddOnScan},
        {"N3", QStringLiteral("收银结束保留显示金额"), "system", "DisplayNumAfterReTail", QStringLiteral("1"), QStringLiteral("0"), true,
         &m_displayAfterCheckout},
        {"N4", QStringLiteral("条码+代码(拼音码首位)"), "system", "ckFirst", QStringLiteral("1"), QStringLiteral("0"), true, &m_entry.codeFirst},
        {"N5", QStringLiteral("条码+编号"), "system", "ckDrugNo", QStringLiteral("1"), QStringLiteral("0"), true, &m_entry.drugNoFallback},
        {"N6", QStringLiteral("手动回车键"), "system", "ckHand", QStringLiteral("1"), QStringLiteral("0"), false, &m_entry.manualEnter},
    };
    for (const Item &item : items) {
        QAction *action = namedAction(m_settingsMenu, item.text, item.name);
        action->setCheckable(true);
        const QString stored = ini(item.section, item.key);
        // Missing or unreadable values take the default; only the opposite word switches.
        *item.field = item.defaultOn ? stored != item.off : stored == item.on;
        action->setChecked(*item.field);
        // The item is captured by value; its field pointer points into this window, so it lives as
        // long as the window.
        connect(action, &QAction::toggled, this, [this, item](bool on) {
            *item.field = on;
            storeIni(item.section, item.key, on ? item.on : item.off);
            if (m_return)
                EdtItemNO->setFocus();
        });
    }
    QMenu *match = m_settingsMenu->addMenu(QStringLiteral("编号查询设置"));
    match->setObjectName(QStringLiteral("N7"));
    // The return till's drug-number fallback always matches the whole number.
    match->menuAction()->setVisible(!m_return);
    auto *group = new QActionGroup(match);
    const QStringList names = {QStringLiteral("全匹配"), QStringLiteral("左匹配"), QStringLiteral("右匹配"), QStringLiteral("部分匹配")};
    // A missing value reads as 1.
    const int stored = wholeNumber(ini("system", "ckNoLikeType")).value_or(1);
    // A stored value outside 1 to 4 gives Whole, and the return till always uses Whole.
    m_drugNoMatch = !m_return && stored >= 1 && stored <= 4 ? DrugNoMatch(stored) : DrugNoMatch::Whole;
    for (int tag = 1; tag <= 4; ++tag) {
        QAction *action = match->addAction(names.at(tag - 1));
        action->setObjectName(QStringLiteral("NMatch%1").arg(tag));
        action->setCheckable(true);
        action->setChecked(tag == int(m_drugNoMatch));
        group->addAction(action);
        connect(action, &QAction::triggered, this, [this, tag] {
            m_drugNoMatch = DrugNoMatch(tag);
            storeIni("system", "ckNoLikeType", QString::number(tag));
        });
    }
    // A right-click anywhere on the window opens the same settings menu.
    setContextMenuPolicy(Qt::CustomContextMenu);
    connect(this, &QWidget::customContextMenuRequested, this, [this](const QPoint &at) { m_settingsMenu->popup(mapToGlobal(at)); });
}

void TfrmRetail2::buildLockTab(QWidget *page)
{
    auto *lockButton = namedButton(QStringLiteral("←点击这里锁屏"), "SpeedButton1", page);
    // The lock button opens the password dialog.
    connect(lockButton, &QPushButton::clicked, this, &TfrmRetail2::SpeedButton1Click);
    auto *layout = new QVBoxLayout(page);
    layout->addWidget(lockButton, 0, Qt::AlignLeft | Qt::AlignTop);
    layout->addStretch();
}

void TfrmRetail2::applyPriceRights()
{
    const LoginState &login = *m_context.login;
    // The special-price switches follow the login's rights; their boxes start disabled until a
    // switch is checked.
    checkTrade->setEnabled(login.FAllowWholesalePrice);
    edtTradePrice->setEnabled(false);
    checkTrade2->setEnabled(login.FAllowMemberPrice);
    edtTradePrice2->setEnabled(false);
    // Hiding prices applies only to the sale till.
    const bool pricesHidden = !m_return && ini("system", "RetailOutPricelVisible") == QLatin1String("0");
    if (!login.FAllowWholesalePrice || pricesHidden)
        maskWithStars(edtTradePrice);
    if (!login.FAllowMemberPrice || pricesHidden)
        maskWithStars(edtTradePrice2);
    if (pricesHidden) {
        maskWithStars(EdtOutPrice);
        // Column 6 is RetailMoney.
        DBGridStock->setColumnVisible(6, false);
    }
    // Without the right to change prices all four price boxes are read-only; updatePriceEditable
    // may reopen the unit price for a single batch.
    for (QLineEdit *box : {EdtOutPrice, edtTradePrice, edtTradePrice2, m_splitSale->priceBox()})
        box->setReadOnly(!login.FMayChangeSalePrice);
    // The discount box works only in the sale till and only with FAllowDiscount "1".
    edtZK->setEnabled(!m_return && login.FAllowDiscount == QLatin1String("1"));
}

void TfrmRetail2::shapeAsReturnTill()
{
    // Only whole packs are taken back here: the split-pack and lock pages stay in the layout
    // without a way to them.
    for (int page = 1; page < PageControl1->count(); ++page) {
        PageControl1->setTabVisible(page, false);
        PageControl1->setTabEnabled(page, false);
    }
    for (QWidget *widget : std::as_const(m_saleOnly))
        widget->hide();
}

bool TfrmRetail2::setUpWarehouses()
{
    SaleWarehouses warehouses;
    // A failed read refuses the till.
    const bool read = reportDataError(this, [&] {
        warehouses = RetailTill::saleWarehouses(
            m_context.connection->query(QStringLiteral("UserQry"), QStringLiteral("Select * from CaBinet")),
            m_context.login->FSaleWarehouses, m_context.login->FQueryWarehouses);
    });
    if (!read)
        return false;
    FCabinetList = warehouses.entries;
    FAllowedCabinetIDs = warehouses.allowedCabinetIds;
    // Signals are blocked so filling the combo does not set the filter through its handler; the
    // filter is set below.
    const QSignalBlocker block(CurStoreHouseSale);
    for (const SaleWarehouse &entry : FCabinetList)
        CurStoreHouseSale->addItem(entry.text);
    CurStoreHouseSale->setCurrentIndex(FCabinetList.isEmpty() ? -1 : 0);
    // No warehouse of the user's list exists: the list alone would name none to sell from.
    if (FCabinetList.isEmpty() || (FAllowedCabinetIDs.isEmpty() && FCabinetList.first().value == -100))
        return false;
    // A first entry of -100 filters by the allowed ids, any other first entry by "0".
    FSaleCabinetFilter = FCabinetList.first().value == -100 ? FAllowedCabinetIDs : QStringLiteral("0");
    return true;
}

void TfrmRetail2::showEvent(QShowEvent *event)
{
    TMDIChild::showEvent(event);
    if (m_refused) {
        // Without a sale warehouse the till cannot sell: say so and close.
        if (m_closing)
            return;
        // Set so a second show queues no second message and closeEvent asks nothing.
        m_closing = true;
        // Queued, so the message appears after the window is on screen.
        QTimer::singleShot(0, this, [this] {
            MessageService::box(QStringLiteral("你无权销售产品,或请管理员给你分配销售权限!"), QString(), MessageButtons::Ok,
                                MessageIcon::None, this);
            close();
        });
        return;
    }
    static const char *shownKey = "tillShown";
    // The loading runs once, on the first show; later shows skip it.
    if (property(shownKey).toBool())
        return;
    setProperty(shownKey, true);
    reportDataError(this, [this] {
        WaitWindowScope wait(QStringLiteral("正在加载数据......"));
        reloadLists();
        // Row-height settings read as 0 when missing or not whole numbers.
        FRowHeightMode = wholeNumber(ini("System", "posRowHeight")).value_or(0);
        FRowHeightValue = wholeNumber(ini("System", "setposRowHeight")).value_or(0);
        // No whole-number WaitTime switches the idle voice off.
        FIdleTicks = wholeNumber(ini("System", "WaitTime"));
        Timer1->start();
        startVoiceCompanion();
        CbxCustomer->clear();
        CbxCustomer->addItem(kWalkIn);
        CbxCustomer->setCurrentIndex(0);
        if (m_return) {
            // A member is chosen by card only, the card box never masked.
            gCardReaderOn = s_lastCardReaderOn;
            gCardPrefix = s_lastCardPrefix;
            gAnyReadCard = false;
            CbxCustomer->setEnabled(false);
            Edit6->setEchoMode(QLineEdit::Normal);
            setWalkIn();
            return;
        }
        // FPayWayList keeps "name=code" pairs in the combo's order; checkoutInput splits them at
        // the first "=".
        const ResultSet payWays = m_context.connection->query(QStringLiteral("UserQry"), QStringLiteral("select * from PayWay"));
        edtPayWay->clear();
        FPayWayList.clear();
        for (int row = 0; row < payWays.rowCount(); ++row) {
            const QString name = payWays.value(row, QStringLiteral("PayName")).toString().trimmed();
            edtPayWay->addItem(name);
            FPayWayList << name + QLatin1Char('=') + payWays.value(row, QStringLiteral("PayCode")).toString().trimmed();
        }
        // An empty pay-way table still leaves one entry to select.
        if (payWays.rowCount() == 0)
            edtPayWay->addItem(kNoPayWay);
        edtPayWay->setCurrentIndex(0);
        readCardReaderSettings();
        m_splitting->fillCabinets();
        setWalkIn();
    });
}

void TfrmRetail2::readCardReaderSettings()
{
    const ResultSet reader = m_context.connection->query(QStringLiteral("UserQry"), QStringLiteral("select * from hyCarWay"));
    const bool hasRow = reader.rowCount() > 0;
    // A flag is on for "1" or "true" in any case.
    auto flag = [&](const char *column) {
        const QString t = reader.value(0, QLatin1String(column)).toString().trimmed();
        return t == QLatin1String("1") || t.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0;
    };
    gCardReaderOn = hasRow && flag("CarWay");
    // Without a reader row the card delay is 3 ticks, about 300 ms at Timer_CarWay's interval.
    gCardReadDelay = hasRow ? reader.value(0, QStringLiteral("CarWay_Delay")).toInt() : 3;
    gAnyReadCard = hasRow && flag("AnyReadCar");
    // The prefix is kept only while the reader is on.
    gCardPrefix = gCardReaderOn ? reader.value(0, QStringLiteral("firststr")).toString() : QString();
    // Kept for the return till, which reads no settings of its own.
    s_lastCardReaderOn = gCardReaderOn;
    s_lastCardPrefix = gCardPrefix;
    // With a reader row the member is chosen by card only, so the combo is disabled.
    CbxCustomer->setEnabled(!hasRow);
    if (gCardReaderOn)
        maskWithStars(Edit6);
    else
        Edit6->setEchoMode(QLineEdit::Normal);
}

// ---- tabs ---------------------------------------------------------------------------------

void TfrmRetail2::PageControl1Change(int index)
{
    // Ignores changes made during construction.
    if (!m_built)
        return;
    {
        WaitWindowScope wait(QStringLiteral("正在加载数据......"));
        reloadLists();
        // Totals are recomputed for the sale and split-sale tabs only.
        if (index == 0 || index == 1)
            recalcTotals();
    }
    // Entering the sale tab clears the entry boxes and copies the print switch from the split-sale
    // tab, keeping the two in step.
    if (index == 0) {
        EdtPY_Code->clear();
        EdtItemNO->clear();
        EdtDrugName->clear();
        EdtDrugSpec->clear();
        EdtAmount->setText(QStringLiteral("1"));
        EdtOutPrice->setText(QStringLiteral("0"));
        edtTradePrice->setText(QStringLiteral("0"));
        edtTradePrice2->setText(QStringLiteral("0"));
        CheckBox1->setChecked(m_splitSale->printSwitch()->isChecked());
        hideCashPanel();
    } else if (index == 1) {
        m_splitSale->printSwitch()->setChecked(CheckBox1->isChecked());
        m_splitSale->enter();
    }
}

DataGrid *TfrmRetail2::currentBillGrid() const
{
    // Tab 1 uses the split-sale grid; every other tab the sale grid.
    return PageControl1->currentIndex() == 1 ? m_splitSale->billGrid() : DBGridBill;
}

void TfrmRetail2::backToSale()
{
    PageControl1->setCurrentIndex(0);
    EdtItemNO->setFocus();
}

QColor TfrmRetail2::warnColour(const ClientDataSet *rows, int row) const
{
    // No warning days, an unknown opening time or a row out of range gives an invalid colour; a
    // batch inside the warning days gives red.
    if (!m_warnDays || !FOpenedAt.isValid() || row < 0 || row >= rows->recordCount())
        return QColor();
    const QDateTime valid = dateTimeFromServerValue(rows->text(row, rows->fieldIndex(QStringLiteral("ValidTime"))));
    return nearExpiry(valid, FOpenedAt, *m_warnDays) ? QColor(Qt::red) : QColor();
}

// ---- look-ups ----------------------------------------------------------------------------

void TfrmRetail2::lookUp(StockLookUp kind, const QString &text)
{
    {
        // Stops the grid handler taking a row while the data set is replaced; the old value
        // returns at the end of the block.
        const QScopedValueRollback<bool> placing(m_placingStockRow, true);
        reportDataError(this, [&] {
            m_stock->setData(m_till.lookUp(kind, text, FSaleCabinetFilter, m_likePrefix, m_drugNoMatch));
        });
        // The first row becomes current, or none when nothing was found.
        DBGridStock->setCurrentRow(m_stock->isEmpty() ? -1 : 0);
    }
    m_emptyStock->setVisible(m_stock->isEmpty());
}

void TfrmRetail2::barCodeEntered()
{
    const QString code = EdtItemNO->text().trimmed();
    // Enter on an empty code box goes to paying.
    if (code.isEmpty()) {
        showCashPanel();
        return;
    }
    if (m_selectType == 2) {
        pickBatch(code);
        return;
    }
    // With codeFirst on, a code starting with anything but a digit is left alone here.
    if (m_entry.codeFirst && !code.at(0).isDigit())
        return;
    lookUp(StockLookUp::BarCode, code);
    // The drug number is tried only when the bar code finds nothing and the fallback is on.
    if (m_stock->isEmpty() && m_entry.drugNoFallback)
        lookUp(StockLookUp::DrugNo, code);
    // takeStockRow gives 0 only when a row filled the boxes; -1 means no row or a refusal.
    if (takeStockRow() != 0)
        return;
    if (m_entry.autoAddOnScan) {
        takeStockRow();
        BtnDrugInfoAddClick();
        EdtItemNO->setFocus();
        return;
    }
    // Without auto-add the code is cleared and, with manual Enter, the cursor waits in the amount
    // box.
    EdtItemNO->clear();
    if (m_entry.manualEnter) {
        EdtAmount->setFocus();
        EdtAmount->selectAll();
    }
}

std::optional<StockRow> TfrmRetail2::currentStockRow() const
{
    if (m_stock->isEmpty())
        return std::nullopt;
    // No current row (-1) counts as the first; the index is clamped to the last row.
    const int row = qMax(0, DBGridStock->currentRow());
    ResultSet one = const_cast<ClientDataSet *>(m_stock)->data();
    return StockRow::fromResult(one, qMin(row, one.rowCount() - 1));
}

bool TfrmRetail2::stockColumnShown() const
{
    // True while the InstockTotal column is shown.
    return !DBGridStock->isColumnHidden(5);
}

int TfrmRetail2::takeStockRow()
{
    const std::optional<StockRow> row = currentStockRow();
    if (!row) {
        EdtItemNO->clear();
        return -1;
    }
    // Boxes are cleared before the check, so a refused row leaves them empty.
    EdtPY_Code->clear();
    EdtDrugName->clear();
    EdtDrugSpec->clear();
    EdtOutPrice->setText(QStringLiteral("0"));
    edtTradePrice->setEnabled(checkTrade->isChecked() && checkTrade->isEnabled());
    edtTradePrice2->setEnabled(checkTrade2->isChecked() && checkTrade2->isEnabled());
    QString refusal;
    // The till judges the row against the server's time; a failed read or a non-empty refusal text
    // leaves the boxes empty.
    if (!reportDataError(this, [&] { refusal = m_till.refuseStockRow(*row, serverNow(*m_context.connection)); }))
        return -1;
    if (!refusal.isEmpty()) {
        MessageService::notice(refusal, this);
        EdtItemNO->setFocus();
        return -1;
    }
    EdtPY_Code->setText(row->pyCode);
    EdtDrugName->setText(row->drugName);
    CheckSaleAmount();
    EdtOutPrice->setText(generalNumberText(row->retailMoney));
    EdtDrugSpec->setText(row->drugSpec);
    // A return is paid out at the ordinary price where a batch has no special one.
    edtTradePrice->setText(generalNumberText(m_return && row->tradePrice == 0 ? row->retailMoney : row->tradePrice));
    edtTradePrice2->setText(generalNumberText(m_return && row->tradePrice2 == 0 ? row->retailMoney : row->tradePrice2));
    // The display shows the VIP price when that switch is checked, the unit price otherwise.
    display(CustomerDisplay::kUnitPrice, checkTrade->isChecked() ? edtTradePrice->text() : EdtOutPrice->text());
    return 0;
}

void TfrmRetail2::pickBatch(const QString &code)
{
    // The picker leaves its result in the gPicked globals; a stock id of 0 counts as nothing
    // picked.
    gPickedChangeSale.clear();
    Tfrmshopingsele picker(m_context, this);
    picker.setSearchText(code);
    picker.FCabinetFilter = FSaleCabinetFilter;
    picker.exec();
    EdtItemNO->clear();
    if (gPickedStockID == 0)
        return;
    EdtAmount->setText(QStringLiteral("1"));
    EdtOutPrice->setText(generalNumberText(gPickedRetailPrice));
    EdtDrugName->setText(gPickedDrugName);
    EdtDrugSpec->setText(gPickedDrugSpec);
    edtTradePrice->setText(generalNumberText(gPickedTradePrice));
    edtTradePrice2->setText(generalNumberText(gPickedTradePrice2));
    EdtAmount->setFocus();
    EdtAmount->selectAll();
}

// Gives 1 when the amount is accepted and -1 otherwise; with the batch picker the picked batch is
// checked.
int TfrmRetail2::CheckSaleAmount()
{
    if (m_selectType == 2)
        return CheckPickedAmount();
    const std::optional<StockRow> row = currentStockRow();
    if (!row)
        return -1;
    AmountCheck check;
    if (!reportDataError(this, [&] { check = m_till.checkSaleAmount(*row, EdtAmount->text(), stockColumnShown()); }))
        return -1;
    return amountChecked(check);
}

int TfrmRetail2::CheckPickedAmount()
{
    if (gPickedStockID == 0)
        return -1;
    AmountCheck check;
    if (!reportDataError(this, [&] { check = m_till.checkPickedAmount(BatchPick::pickedRow(), EdtAmount->text()); }))
        return -1;
    return amountChecked(check);
}

int TfrmRetail2::amountChecked(const AmountCheck &check)
{
    if (check.ok)
        return 1;
    MessageService::notice(check.message, this);
    // The box gets back the quantity text the check returned, selected for retyping.
    EdtAmount->setText(check.quantity);
    EdtAmount->setFocus();
    EdtAmount->selectAll();
    return -1;
}

void TfrmRetail2::updatePriceEditable()
{
    const std::optional<StockRow> row = m_selectType == 2 ? std::optional<StockRow>(BatchPick::pickedRow()) : currentStockRow();
    // The unit price opens for the login's right or for a batch whose changeSale is "是"; this runs
    // on each focus into amount or price.
    const bool editable = m_context.login->FMayChangeSalePrice || (row && row->changeSale == QStringLiteral("是"));
    EdtOutPrice->setReadOnly(!editable);
}

bool TfrmRetail2::askPriceWhenZero()
{
    const std::optional<double> price = boxNumber(EdtOutPrice);
    // A non-zero price passes without a question.
    if (price && *price != 0)
        return true;
    QString answer = QStringLiteral("0");
    // A non-numeric answer is written as "0"; a cancelled dialog leaves the box as it was.
    if (inputQueryEx(QStringLiteral("输入"), QStringLiteral("请输入单价:"), answer))
        EdtOutPrice->setText(typedNumber(answer) ? answer.trimmed() : QStringLiteral("0"));
    const std::optional<double> asked = boxNumber(EdtOutPrice);
    // A price still zero or unreadable refuses the line.
    if (!asked || *asked == 0) {
        MessageService::warning(QStringLiteral("销售价不能为零或空？"), QStringLiteral("警告"), this);
        EdtOutPrice->setFocus();
        return false;
    }
    return true;
}

bool TfrmRetail2::addCheckedLine()
{
    // Adds only when the amount check passes; the add repeats that check itself.
    return CheckSaleAmount() == 1 && BtnDrugInfoAddClick();
}

bool TfrmRetail2::BtnDrugInfoAddClick()
{
    // Through the batch picker the line comes from the picked batch, never from the stock list.
    const bool picked = m_selectType == 2;
    if (picked ? gPickedStockID == 0 : m_stock->isEmpty())
        return false;
    // The discount is checked only while its box is enabled: 85 passes, 120 or "abc" is refused.
    if (edtZK->isEnabled()) {
        const std::optional<double> zk = boxNumber(edtZK);
        if (!zk || *zk < 0 || *zk > 100) {
            MessageService::notice(QStringLiteral("输入折扣应为：1-100 的数，请重输!"), this);
            edtZK->setFocus();
            edtZK->selectAll();
            return false;
        }
    }
    if (CheckSaleAmount() != 1)
        return false;
    // Without a name in list mode the stock row one up is taken (row 0 stays at 0 and is retaken)
    // and the bill selection moves up one.
    if (!picked && (EdtPY_Code->text().isEmpty() || EdtDrugName->text().isEmpty())) {
        moveStockRow(-1);
        moveBillLine(-1);
    }
    if (EdtDrugName->text().isEmpty())
        return false;
    const std::optional<StockRow> row = picked ? std::optional<StockRow>(BatchPick::pickedRow()) : currentStockRow();
    if (!row)
        return false;
    // An unreadable price counts as 0 against the batch's purchase price; going below it needs OK.
    if (boxNumber(EdtOutPrice).value_or(0) < row->inPrice
        && MessageService::box(QStringLiteral("零销价低于进价，要继续销售按确定？"), QStringLiteral("警告"), MessageButtons::OkCancel,
                               MessageIcon::Warning, this)
            != MsgOk) {
        EdtOutPrice->setFocus();
        return false;
    }
    // The warehouse right is not checked while the combo shows that fixed entry text.
    if (CurStoreHouseSale->currentText() != QStringLiteral("单仓库操作")
        && !RetailTill::warehouseInList(row->cabinetName, m_context.login->FSaleWarehouses)) {
        MessageService::warning(QStringLiteral("你无权对此仓库中的药品进行销售，确实要销售，请与管理员联系！"), QStringLiteral("越权警告"), this);
        return false;
    }
    // Starts the idle count used by idleTick.
    PleaseWaitTimer->start();
    if (!askPriceWhenZero())
        return false;
    // A return line takes the bill's rate whatever the drug's no-discount flag.
    LinePriceInput input{EdtOutPrice->text(), edtTradePrice->text(), edtTradePrice2->text(), checkTrade->isChecked(),
                         checkTrade2->isChecked(), row->notZk && !m_return, edtZK->isEnabled(), edtZK->text(), EdtDiscount->text()};
    std::optional<LinePrices> prices;
    // No prices, or an error while working them out, adds no line.
    if (!reportDataError(this, [&] { prices = RetailTill::linePrices(input); }) || !prices)
        return false;
    try {
        m_till.addLine(*row, EdtAmount->text(), *prices, gCurCustomer.CustomerID);
    } catch (const DataError &e) {
        // The return till shows the error's own text; the sale till a fixed message.
        MessageService::notice(m_return ? dataErrorText(e) : QStringLiteral("可能是数据结构不配，请到系统参数设置中，升级最新的数据库结构!"), this);
        return false;
    }
    reloadLists();
    recalcTotals();
    EdtItemNO->clear();
    EdtPY_Code->clear();
    EdtDrugName->clear();
    EdtDrugSpec->clear();
    EdtAmount->setText(QStringLiteral("1"));
    EdtOutPrice->setText(QStringLiteral("0"));
    edtTradePrice->setText(QStringLiteral("0"));
    edtTradePrice2->setText(QStringLiteral("0"));
    EdtItemNO->setFocus();
    return true;
}

void TfrmRetail2::recalcTotals()
{
    // Totals come from every line of the bill; on the split-sale tab only that tab shows them.
    m_totals = RetailTill::totals(m_bill->data());
    if (PageControl1->currentIndex() == 1) {
        m_splitSale->showTotals(m_totals);
        return;
    }
    // An empty bill zeroes the two large labels and leaves the cash panel as it is.
    if (m_totals.lineCount == 0) {
        LblMoney->setText(QStringLiteral("0.00"));
        sumCount->setText(QStringLiteral("0.00"));
        return;
    }
    sumCount->setText(money::text(m_totals.itemCount));
    PanelCash->showTotals(m_totals);
    // The display gets the amount due from the panel's after-discount box.
    display(CustomerDisplay::kAmountDue, EdtTotalAfter->text());
    LblMoney->setText(EdtTotalAfter->text());
}

void TfrmRetail2::reloadLists()
{
    // Each reload drops the look-up, so the stock panel hides after a tab change or an added line.
    m_stock->setData(ResultSet());
    m_splitSale->clearLookUp();
    m_splitting->clearLookUp();
    m_emptyStock->hide();
    PanelStock->hide();
    // Tab 2 reloads the splitting pools; tab 1 the bill and its last line; the sale and lock tabs
    // reset the totals, reload the bill and select its last line (-1 when empty).
    switch (PageControl1->currentIndex()) {
    case 2:
        m_splitting->reloadPools();
        return;
    case 1:
        // Every line of the open bill, both kinds.
        reportDataError(this, [this] { m_bill->setData(m_till.billLines()); });
        m_splitSale->showLastLine();
        return;
    default:
        ResetTotalsDisplay();
        reportDataError(this, [this] { m_bill->setData(m_till.billLines()); });
        DBGridBill->setCurrentRow(m_bill->recordCount() - 1);
    }
}

void TfrmRetail2::ResetTotalsDisplay()
{
    PanelCash->clearTotals();
    for (QLabel *label : {sumCount, LblMoney})
        label->setText(QStringLiteral("0.00"));
    m_splitSale->clearTotals();
}

void TfrmRetail2::resetEntryBoxes(bool keepDiscount)
{
    EdtPY_Code->clear();
    EdtItemNO->clear();
    EdtDrugName->clear();
    EdtAmount->setText(QStringLiteral("1"));
    EdtOutPrice->setText(QStringLiteral("0"));
    // The discount goes back to 100 only when keepDiscount is false.
    if (!keepDiscount)
        edtZK->setText(QStringLiteral("100"));
    EdtItemNO->setFocus();
}

void TfrmRetail2::moveStockRow(int delta)
{
    if (m_stock->isEmpty())
        return;
    {
        // Clamped: with three rows, row 0 and delta -1 stays at 0; the handler is held off and the
        // row is taken once below.
        const QScopedValueRollback<bool> placing(m_placingStockRow, true);
        DBGridStock->setCurrentRow(qBound(0, DBGridStock->currentRow() + delta, m_stock->recordCount() - 1));
    }
    takeStockRow();
}

void TfrmRetail2::moveBillLine(int delta)
{
    if (m_bill->isEmpty())
        return;
    // Clamped to the first and last line.
    DBGridBill->setCurrentRow(qBound(0, DBGridBill->currentRow() + delta, m_bill->recordCount() - 1));
}

void TfrmRetail2::checkPriceOnLeaving(QLineEdit *box, Qt::FocusReason reason)
{
    // A message box or menu taking the focus is no leaving; an empty box counts as no price.
    if (m_closing || reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason || box->isReadOnly()
        || box->text().trimmed().isEmpty() || boxNumber(box))
        return;
    // A valid number, an empty box or a read-only box passes; otherwise the message names the box
    // and the cursor returns to it.
    const QString message = box == EdtOutPrice      ? QStringLiteral("单价输入的不是一个有效数，请重输!")
        : box == edtTradePrice                      ? QStringLiteral("批发价输入的不是一个有效数，请重输!")
                                                    : QStringLiteral("会员价输入的不是一个有效数，请重输!");
    MessageService::notice(message, this);
    box->setFocus();
    box->selectAll();
}

void TfrmRetail2::askAmount()
{
    // The return till asks with an empty answer and ignores an empty reply; the sale till writes
    // any accepted answer.
    QString answer = m_return ? QString() : EdtAmount->text();
    if (inputQueryEx(QStringLiteral("请输入数量"), QStringLiteral("数 量:  "), answer) && (!m_return || !answer.trimmed().isEmpty()))
        EdtAmount->setText(answer.trimmed());
    if (!m_return)
        return;
    // Only the return till moves on, to the price with manual Enter, else to the code box.
    QLineEdit *next = m_entry.manualEnter ? EdtOutPrice : EdtItemNO;
    next->setFocus();
}

// ---- the bill ----------------------------------------------------------------------------

void TfrmRetail2::removeBillLine()
{
    if (!m_bill->isEmpty()) {
        // The line comes from the grid of the current tab; no current row means the first.
        const int row = qMax(0, currentBillGrid()->currentRow());
        const ResultSet lines = m_bill->data();
        const QString name = lines.value(row, QStringLiteral("DrugName")).toString().trimmed();
        if (MessageService::box(QStringLiteral("你真的要删除[") + name + QStringLiteral("]吗？"), QStringLiteral("警告"),
                                MessageButtons::OkCancel, MessageIcon::Warning, this)
            == MsgOk) {
            reportDataError(this, [&] {
                // Temp_ID names the line; FRemoveAsNegativeLine is handed to the till with it.
                m_till.removeLine(lines.value(row, QStringLiteral("Temp_ID")).toInt(), FRemoveAsNegativeLine);
                m_bill->setData(m_till.billLines());
            });
            recalcTotals();
        }
    }
    // The split-sale tab is told afterwards, else the entry boxes reset, even when nothing was
    // removed.
    if (PageControl1->currentIndex() == 1) {
        m_splitSale->lineRemoved();
        return;
    }
    resetEntryBoxes();
}

void TfrmRetail2::dropBill()
{
    if (!m_bill->isEmpty()
        && MessageService::box(QStringLiteral("你真的要取消本销售单吗？"), QStringLiteral("警告"), MessageButtons::OkCancel,
                               MessageIcon::Warning, this)
            == MsgOk) {
        reportDataError(this, [this] {
            // A new bill number starts; the dropped lines no longer show.
            m_till.startBill();
            m_bill->setData(m_till.billLines());
        });
        ResetTotalsDisplay();
        recalcTotals();
        resetEntryBoxes(false);
    }
    // The dose count returns to 1 whether or not the bill was dropped.
    FDoses = 1;
}

void TfrmRetail2::holdBill()
{
    if (m_bill->isEmpty()) {
        MessageService::notice(QStringLiteral("销售列表为空，不能进行挂单操作！"), this);
        return;
    }
    if (MessageService::box(QStringLiteral("确定要将此单挂起？"), QStringLiteral("信息"), MessageButtons::OkCancel, MessageIcon::Question, this)
        != MsgOk)
        return;
    // The held bill is put aside and the reload shows the bill the till now has open.
    reportDataError(this, [this] { m_till.holdBill(); });
    reloadLists();
}

void TfrmRetail2::takeHeldBill()
{
    // The dialog lists the bills held by this user; a taken value of 1 makes the till continue
    // that bill number.
    FHeldBillUser = m_context.login->FUserID;
    TfrmGuadan dialog(m_till, FHeldBillUser, this);
    dialog.exec();
    FHeldBillNo = dialog.FHeldBillNo;
    FHeldBillTaken = dialog.FHeldBillTaken;
    if (FHeldBillTaken == 1)
        m_till.setBillNo(FHeldBillNo);
    reloadLists();
    recalcTotals();
    EdtItemNO->setFocus();
}

void TfrmRetail2::SpeedButton11Click()
{
    TfrmChuFang dialog(*m_context.connection, this);
    // A false answer from prepareForSale opens no dialog.
    if (!dialog.prepareForSale(m_till.billNo()))
        return;
    dialog.setContentFromBill(m_bill->data());
    dialog.exec();
    EdtItemNO->setFocus();
    // A registration saved goes with the bill: the checkout follows at once.
    if (dialog.FSaveResult == 1)
        EdtCheckOutClick();
}

void TfrmRetail2::SpeedButton12Click()
{
    QString answer;
    // A cancelled dialog, an empty answer or an empty bill ends quietly.
    if (!inputQueryEx(QStringLiteral("请输入帖数"), QStringLiteral("数 量:  "), answer) || answer.trimmed().isEmpty() || m_bill->isEmpty())
        return;
    const std::optional<int> doses = wholeNumber(answer);
    // Doses must be a whole number of at least 1.
    if (!doses || *doses < 1) {
        MessageService::notice(QStringLiteral("数量输入的不是一个有效数量(整数)，请重输！"), this);
        return;
    }
    QString shortName;
    // The till gets the dose count in force and the new one; a returned name is a batch that falls
    // short.
    if (!reportDataError(this, [&] { shortName = m_till.setDoses(FDoses, *doses); }))
        return;
    reportDataError(this, [this] { m_bill->setData(m_till.billLines()); });
    // FDoses changes only after the till accepted the new count.
    FDoses = *doses;
    recalcTotals();
    if (!shortName.isEmpty())
        MessageService::notice(shortName + QStringLiteral("这批药品已不足销售!"), this);
}

void TfrmRetail2::SpeedButton1Click()
{
    // The lock dialog is made once and kept; unlocking starts Timer1, which returns to the sale
    // tab and reloads.
    if (!m_lock) {
        m_lock = new TPasswordDlg(this);
        connect(m_lock, &TPasswordDlg::unlocked, Timer1, qOverload<>(&QTimer::start));
    }
    m_lock->lockFor(m_context.login->FUserID);
    m_lock->exec();
}

void TfrmRetail2::handOver()
{
    if (!m_context.owner)
        return;
    // Triggers the owner window's enabled action with that exact text; no owner or no such action
    // does nothing.
    for (QAction *action : m_context.owner->findChildren<QAction *>()) {
        if (action->text() == QStringLiteral("收银员交班") && action->isEnabled()) {
            action->trigger();
            return;
        }
    }
}

// ---- cash and checkout -------------------------------------------------------------------

void TfrmRetail2::showCashPanel()
{
    PanelCash->show();
    PanelStock->hide();
    EdtXianjin->setFocus();
    EdtXianjin->selectAll();
}

void TfrmRetail2::hideCashPanel()
{
    PanelCash->hide();
}

void TfrmRetail2::cashConfirmed()
{
    // The paid and change labels keep the typed values only when m_displayAfterCheckout is on.
    const bool keep = m_displayAfterCheckout;
    lFU->setText(keep ? EdtXianjin->text() : QStringLiteral("0.00"));
    lZHAO->setText(keep ? EdtZhaohuai->text() : QStringLiteral("0.00"));
    if (PanelCash->leaveCash())
        EdtCheckOutClick();
}

void TfrmRetail2::closeLookUp()
{
    hideCashPanel();
    m_stock->setData(ResultSet());
    m_emptyStock->hide();
    PanelStock->hide();
}

bool TfrmRetail2::memberChosen() const
{
    // An empty text counts as walk-in here too, unlike walkInChosen.
    return !(CbxCustomer->currentText() == kWalkIn || CbxCustomer->currentText().isEmpty());
}

void TfrmRetail2::cashEntered()
{
    // Entering the cash box stops the idle count; with voice on, the amount due is stored under
    // MoneyPlay before the message is sent.
    PleaseWaitTimer->stop();
    if (ini("System", "VoicePlay") == QLatin1String("True")) {
        storeIni("system", "MoneyPlay", EdtTotalAfter->text());
        voice(int(VoiceMessage::AmountDue));
    }
}

void TfrmRetail2::EdtCheckOutClick()
{
    // A lone "*" or "-" in the card box is cleared before checkout.
    if (Edit6->text() == QLatin1String("*") || Edit6->text() == QLatin1String("-"))
        Edit6->clear();
    if (m_bill->isEmpty()) {
        MessageService::notice(m_return ? QStringLiteral("列表为空，不能进行结帐操作！") : QStringLiteral("销售列表为空，不能进行结帐操作！"), this);
        hideCashPanel();
        EdtItemNO->setFocus();
        return;
    }
    // The first call only opens the panel when no cash is typed yet (none or 0); a later call goes
    // on.
    if (!PanelCash->isVisible()) {
        showCashPanel();
        if (PanelCash->typedCash().value_or(0) == 0)
            return;
    } else {
        EdtXianjin->setFocus();
    }
    const std::optional<double> cash = PanelCash->typedCash();
    // Unreadable cash is left to the panel's own handling and ends the checkout.
    if (!cash) {
        PanelCash->leaveCash();
        return;
    }
    // The panel decides whether the cash covers the bill, allowing hanging only for FAllowHang 1.
    if (!PanelCash->cashAccepted(*cash, m_context.login->FAllowHang == 1))
        return;
    if (MessageService::box(m_return ? QStringLiteral("确定付款吗？") : QStringLiteral("确定收银吗？"), QStringLiteral("信息"),
                            MessageButtons::OkCancel, MessageIcon::Question, this)
        != MsgOk) {
        // Cancelling keeps the bill; the panel hides, the pay way and dose count reset.
        finishCheckout(false);
        return;
    }
    PleaseWaitTimer->stop();
    // The idle count is set to its limit: with 30 ticks the first tick after a restart counts 31
    // and voices at once.
    m_idleCounter = FIdleTicks.value_or(0);

    // The receipt shows the bill as it stands on the screen now; the serial comes from the posting.
    RawReceipt receipt = composeReceipt();
    FReceiptSerial.clear();
    try {
        // An error leaves the bill open, with no voice, drawer or receipt.
        FReceiptSerial = m_till.checkout(checkoutInput());
    } catch (const DataError &e) {
        MessageService::error(dataErrorText(e), QStringLiteral("错误"), this);
        return;
    }
    receipt.serial = FReceiptSerial;

    // After the commit: voice, drawer, receipt.
    if (ini("System", "VoicePlay") == QLatin1String("True")) {
        // The cash and the change as the checkout booked them, to the cent: the change box still
        // holds the plain difference shown while the cash was typed.
        storeIni("system", "CashMoneyPlay", money::text(*cash));
        storeIni("system", "ReturnMoneyPlay", money::text(RetailTill::change(*cash, PanelCash->amountDue())));
        voice(int(VoiceMessage::CheckedOut));
    }
    if (m_cashBox == QLatin1String("1")) {
        // The drawer opens only for cash box setting "1", with a 100 ms pause before printing.
        kickDrawer();
        QThread::msleep(100);
    }
    if (CheckBox1->isChecked())
        printReceipt(receipt);
    finishCheckout(true);
}

CheckoutInput TfrmRetail2::checkoutInput() const
{
    CheckoutInput input;
    input.totalBefore = EdtTotalBefore->text();
    input.discount = EdtDiscount->text();
    input.totalAfter = EdtTotalAfter->text();
    input.cash = EdtXianjin->text();
    // No selected pay way counts as the first.
    input.payWayIndex = qMax(0, edtPayWay->currentIndex());
    // The code is found by name in FPayWayList; no match, or the no-pay-way entry, leaves it
    // unset.
    if (edtPayWay->currentText() != kNoPayWay) {
        for (const QString &entry : std::as_const(FPayWayList)) {
            if (entry.section(QLatin1Char('='), 0, 0) == edtPayWay->currentText()) {
                input.payCode = entry.section(QLatin1Char('='), 1);
                break;
            }
        }
    }
    // The member's ledger row and balances belong to the member applied to the bill; a card typed
    // but never confirmed names nobody and books nothing.
    input.member = gCurCustomer.CustomerID != 0;
    input.customerId = gCurCustomer.CustomerID;
    // The serial is read only in the sale till and only with the login's FBillAddSerial.
    input.readSerial = m_context.login->FBillAddSerial && !m_return;
    input.recordSplitSales = m_context.login->FRecordSplitSales;
    return input;
}

void TfrmRetail2::finishCheckout(bool posted)
{
    if (posted) {
        // A new bill starts before the reload, so the reload shows it empty.
        reportDataError(this, [this] { m_till.startBill(); });
        // The shown figures are kept here because the reload clears them.
        const QStringList kept = {sumCount->text(), EdtTotalBefore->text(), EdtTotalAfter->text(), EdtXianjin->text(), EdtZhaohuai->text()};
        FLastDoses = FDoses;
        reloadLists();
        EdtPY_Code->clear();
        EdtDrugName->clear();
        EdtDrugSpec->clear();
        EdtAmount->setText(QStringLiteral("1"));
        EdtOutPrice->setText(QStringLiteral("0"));
        EdtItemNO->setFocus();
        Edit6->clear();
        CbxCustomer->setCurrentIndex(CbxCustomer->findText(kWalkIn));
        EdtDiscount->setText(QStringLiteral("100"));
        edtZK->setText(QStringLiteral("100"));
        checkTrade2->setChecked(false);
        setWalkIn();
        if (m_displayAfterCheckout) {
            sumCount->setText(kept.at(0));
            EdtTotalBefore->setText(kept.at(1));
            EdtTotalAfter->setText(kept.at(2));
            EdtXianjin->setText(kept.at(3));
            EdtZhaohuai->setText(kept.at(4));
            LblMoney->setText(kept.at(2));
        }
    }
    // These run after a cancel too: first pay way, panel hidden, doses 1.
    edtPayWay->setCurrentIndex(0);
    hideCashPanel();
    FDoses = 1;
}

// ---- member card -------------------------------------------------------------------------

void TfrmRetail2::setWalkIn()
{
    // Clears the applied member and the member's points and consumption.
    gCurCustomer = CustomerData();
    FMemberPoints = 0;
    FMemberCountPoint = 0;
    FMemberConsume = 0;
}

void TfrmRetail2::cardEntered()
{
    if (m_return)
        return;
    // With any-card reading on, a card is refused once the bill has lines.
    if (gAnyReadCard && !m_bill->isEmpty()) {
        MessageService::information(QStringLiteral("表中已有数据，不能再刷卡!"), QStringLiteral("提示"), this);
        EdtItemNO->setFocus();
        return;
    }
    // Restarts the tick count each time the card box takes the focus.
    if (gCardReaderOn) {
        m_cardTicks = 0;
        Timer_CarWay->start();
    }
}

void TfrmRetail2::cardTimerTick()
{
    if (!Edit6->hasFocus() || !gCardReaderOn)
        return;
    // An empty box selects walk-in in the combo without repricing.
    if (Edit6->text().isEmpty()) {
        CbxCustomer->setCurrentIndex(CbxCustomer->findText(kWalkIn));
        return;
    }
    // Text still there after gCardReadDelay ticks (the third with the default 3) is dropped and
    // walk-in applied.
    if (++m_cardTicks >= gCardReadDelay) {
        Edit6->clear();
        CbxCustomer->setCurrentIndex(CbxCustomer->findText(kWalkIn));
        CbxCustomerChange();
        EdtItemNO->setFocus();
        EdtItemNO->selectAll();
    }
}

void TfrmRetail2::refuseCard(const QString &message)
{
    // The box is emptied and walk-in applied, repricing any lines, before the cursor returns.
    MessageService::box(message, QStringLiteral("提示"), MessageButtons::Ok, MessageIcon::Warning, this);
    Edit6->clear();
    CbxCustomer->setCurrentIndex(CbxCustomer->findText(kWalkIn));
    CbxCustomerChange();
    Edit6->setFocus();
}

void TfrmRetail2::cardKey(QKeyEvent *event)
{
    // The Control key with the reader on counts as an unknown card.
    if (event->key() == Qt::Key_Control && gCardReaderOn) {
        refuseCard(QStringLiteral("查无此会员卡!"));
        return;
    }
    const QString prefix = gCardPrefix.trimmed();
    const QString text = Edit6->text().trimmed();
    // The prefix is stripped by length only: prefix "AB" and text "AB1234" give "1234"; text no
    // longer than the prefix is refused.
    if (text.size() <= prefix.size()) {
        refuseCard(QStringLiteral("查无此会员卡!"));
        return;
    }
    const QString card = text.mid(prefix.size());
    Edit6->setText(card);
    // A disabled card is refused there already; say it once, and let the refusal make the bill a
    // walk-in bill again (a member applied before leaves the lines at member prices otherwise).
    if (!CbxCustomerChange()) {
        CbxCustomerChange();
        Edit6->setFocus();
        return;
    }
    if (card.isEmpty())
        return;
    // Once applied, the member's row is read again for the card's own checks and its points.
    ResultSet row;
    if (!reportDataError(this, [&] { row = m_till.memberByCard(card); }))
        return;
    if (row.rowCount() == 0) {
        refuseCard(QStringLiteral("此会员卡号不能使用!"));
        return;
    }
    if (row.value(0, QStringLiteral("Useable")).toString().trimmed() != QLatin1String("1")) {
        refuseCard(QStringLiteral("此会员卡未启用或被禁用!"));
        return;
    }
    FMemberPoints = row.value(0, QStringLiteral("ConsumePoint")).toInt();
    FMemberCountPoint = row.value(0, QStringLiteral("CountPoint")).toInt();
    FMemberConsume = row.value(0, QStringLiteral("Consume")).toDouble();
    EdtItemNO->setFocus();
    EdtItemNO->selectAll();
}

bool TfrmRetail2::CbxCustomerChange()
{
    CbxCustomer->setToolTip(CbxCustomer->currentText().trimmed());
    const QString card = Edit6->text().trimmed();
    bool refusedDisabled = false;
    reportDataError(this, [&] {
        // An empty card makes the bill a walk-in bill.
        if (card.isEmpty()) {
            setWalkIn();
            return;
        }
        const ResultSet row = m_till.memberByCard(card);
        // An unknown card is dropped quietly to walk-in; a disabled one is reported after the
        // data-error scope.
        if (row.rowCount() == 0) {
            Edit6->clear();
            CbxCustomer->setCurrentIndex(CbxCustomer->findText(kWalkIn));
            setWalkIn();
        } else if (row.value(0, QStringLiteral("Useable")).toString().trimmed() != QLatin1String("1")) {
            refusedDisabled = true;
        } else {
            FMemberPoints = row.value(0, QStringLiteral("ConsumePoint")).toInt();
            FMemberCountPoint = row.value(0, QStringLiteral("CountPoint")).toInt();
            FMemberConsume = row.value(0, QStringLiteral("Consume")).toDouble();
            gCurCustomer = {row.value(0, QStringLiteral("Customer_ID")).toInt(), row.value(0, QStringLiteral("InsureID")).toString().trimmed(),
                            row.value(0, QStringLiteral("Name")).toString().trimmed(),
                            row.value(0, QStringLiteral("DisCount")).toDouble()};
            // Signals are held off while the combo changes; entry 1 always holds the current
            // member's name and is reused for the next member.
            const QSignalBlocker block(CbxCustomer);
            if (CbxCustomer->count() < 2)
                CbxCustomer->addItem(gCurCustomer.Name);
            else
                CbxCustomer->setItemText(1, gCurCustomer.Name);
            CbxCustomer->setCurrentIndex(1);
        }
    });
    if (refusedDisabled) {
        MessageService::information(QStringLiteral("此会员卡未启用或被禁用!"), QStringLiteral("提示"), this);
        Edit6->clear();
        CbxCustomer->setCurrentIndex(CbxCustomer->findText(kWalkIn));
        setWalkIn();
        return false;
    }
    // The discount box takes the customer's discount, the CustomerData default for walk-in.
    EdtDiscount->setText(generalNumberText(gCurCustomer.Discount));
    const bool member = !walkInChosen();
    // Existing lines are repriced for the member or walk-in before the bill is reloaded.
    if (!m_bill->isEmpty())
        reportDataError(this, [&] { m_till.repriceForCustomer(member, gCurCustomer.CustomerID, EdtDiscount->text()); });
    reportDataError(this, [this] { m_bill->setData(m_till.billLines()); });
    // Member price is switched on for a member only where that switch is enabled.
    checkTrade2->setChecked(member && checkTrade2->isEnabled());
    recalcTotals();
    display(CustomerDisplay::kAmountDue, EdtTotalAfter->text());
    EdtItemNO->setFocus();
    EdtItemNO->selectAll();
    return true;
}

bool TfrmRetail2::walkInChosen() const
{
    return CbxCustomer->currentText() == kWalkIn;
}

// ---- devices -----------------------------------------------------------------------------

void TfrmRetail2::display(char kind, const QString &value)
{
    // Without a customer display nothing is sent.
    if (m_display)
        m_display->send(kind, value);
}

void TfrmRetail2::kickDrawer()
{
    writeToReceiptDevice(m_receiptDevice, cashDrawerKick());
}

void TfrmRetail2::kickDrawerByHand()
{
    // Only for hand drawer setting "1".
    if (m_cashBoxHand == QLatin1String("1"))
        kickDrawer();
}

void TfrmRetail2::voice(int message)
{
    sendVoiceMessage(VoiceMessage(message));
}

void TfrmRetail2::startVoiceCompanion()
{
    // The companion program starts only when its window is not found.
    if (!findVoiceWindow())
        qwn::startVoiceCompanion(appPath() + kVoiceCompanionProgram);
}

void TfrmRetail2::idleTick()
{
    // Runs only with voice on and a whole-number WaitTime.
    if (ini("System", "VoicePlay") != QLatin1String("True") || !FIdleTicks)
        return;
    if (++m_idleCounter > *FIdleTicks) {
        m_idleCounter = 0;
        voice(int(VoiceMessage::PleaseWait));
    }
}

// ---- keys --------------------------------------------------------------------------------

bool TfrmRetail2::eventFilter(QObject *watched, QEvent *event)
{
    // The keys of the focused control on the sale tab and on the split-sale tab.
    if ((event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease) && PageControl1
        && (PageControl1->currentIndex() == 0 || PageControl1->currentIndex() == 1) && watched == QApplication::focusWidget()
        && isAncestorOf(QApplication::focusWidget())) {
        // Only events of the focused widget inside this window reach the key handlers, so an event
        // seen by its parents is handled once.
        auto *key = static_cast<QKeyEvent *>(event);
        auto *focus = static_cast<QWidget *>(watched);
        const bool sale = PageControl1->currentIndex() == 0;
        // A key press is consumed as the handler decides; a release is never consumed.
        if (event->type() == QEvent::KeyPress)
            return sale ? m_keys->keyPress(focus, key) : m_splitSale->keyPress(focus, key);
        if (sale)
            m_keys->keyRelease(focus, key);
        else
            m_splitSale->keyRelease(focus, key);
        return false;
    }
    // The splitting tab sees every other event first and may consume it.
    if (m_splitting->filterKey(watched, event))
        return true;
    if (event->type() == QEvent::FocusOut && !m_closing) {
        const Qt::FocusReason reason = static_cast<QFocusEvent *>(event)->reason();
        // A message box or menu taking the focus is no leaving.
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason) {
            m_splitSale->boxLeft(watched);
            m_splitting->boxLeft(watched);
        }
    }
    if (event->type() == QEvent::FocusIn)
        m_splitSale->boxEntered(watched);
    // Each focus event reaches the handler of its box: card, cash, amount and price.
    if (watched == Edit6 && event->type() == QEvent::FocusIn)
        cardEntered();
    else if (watched == Edit6 && event->type() == QEvent::FocusOut)
        Timer_CarWay->stop();
    else if (watched == EdtXianjin && event->type() == QEvent::FocusIn)
        cashEntered();
    else if (watched == EdtXianjin && event->type() == QEvent::FocusOut && PanelCash->isVisible())
        PanelCash->leaveCash();
    else if ((watched == EdtAmount || watched == EdtOutPrice) && event->type() == QEvent::FocusIn)
        updatePriceEditable();
    else if ((watched == EdtOutPrice || watched == edtTradePrice || watched == edtTradePrice2) && event->type() == QEvent::FocusOut)
        checkPriceOnLeaving(static_cast<QLineEdit *>(watched), static_cast<QFocusEvent *>(event)->reason());
    return TMDIChild::eventFilter(watched, event);
}

// ---- closing -----------------------------------------------------------------------------

void TfrmRetail2::closeEvent(QCloseEvent *event)
{
    // The return till closes without a question; an unpaid return bill's lines stay where they are.
    if (!m_closing && !m_return && !m_bill->isEmpty()
        && MessageService::box(QStringLiteral("销售一列表中有数据,退出后,放弃本销售单并且将保存到临时库中,确定退出吗?"), QStringLiteral("提示"),
                               MessageButtons::OkCancel, MessageIcon::Question, this)
            != MsgOk) {
        // The window stays open and the bill untouched.
        event->ignore();
        return;
    }
    // Set before teardown, so focus-out checks and the combo's tooltip handler stay out.
    m_closing = true;
    // Releases this window's hold on the shared customer display.
    m_display.reset();
    closeVoiceCompanion();
    PleaseWaitTimer->stop();
    Timer2->stop();
    TMDIChild::closeEvent(event);
}

} // namespace qwn
