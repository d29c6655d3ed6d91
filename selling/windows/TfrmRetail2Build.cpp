// The till's building: its sale and lock tabs, the entry boxes, the button bar with its menus,
// and the settings and rights that shape them.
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
#include "selling/TillItemEntry.h"
#include "selling/TillMemberCard.h"
#include "selling/TillReceipts.h"
#include "selling/TillSaleKeys.h"
#include "selling/TillWidgets.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QVBoxLayout>

namespace qwn {

namespace {

constexpr int kFallbackRowColour = 15399915;

// A colour stored as the old colour number: red in the low byte, blue in the third.
QColor colourNumber(int value)
{
    return QColor(value & 0xff, (value >> 8) & 0xff, (value >> 16) & 0xff);
}

} // namespace

void TfrmRetail2::buildSaleTab(QWidget *page)
{
    auto *top = new QHBoxLayout;
    top->addWidget(m_items->buildGroup(), 3);
    EdtItemNO = m_items->itemNo();
    m_saleOnly << m_items->saleOnly();
    top->addLayout(buildMemberAndTotals(page), 1);
    top->setAlignment(Qt::AlignTop);

    QWidget *stockPanel = m_items->buildStockList(page);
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
    m_items->stockGrid()->setRowColor([this, last = std::optional<Expiry>()](int row) mutable {
        const QString text = m_stock->text(row, m_stock->fieldIndex(QStringLiteral("ValidTime")));
        if (last && last->text == text && last->openedDay == FOpenedAt.date() && last->openedTime == FOpenedAt.time()
            && last->warnDays == m_warnDays)
            return last->colour;
        const QDateTime valid = dateTimeFromServerValue(text);
        QColor colour;
        if (valid.isValid() && FOpenedAt.isValid()) {
            if (valid < FOpenedAt)
                colour = QColor(Qt::red);
            else if (m_warnDays && nearExpiry(valid, FOpenedAt, *m_warnDays))
                colour = QColor(Qt::magenta);
        }
        last = Expiry{text, FOpenedAt.date(), FOpenedAt.time(), m_warnDays, colour};
        return colour;
    });

    DBGridBill = listGrid("DBGridBill", page, m_bill);
    DBGridBill->setColumns({GridColumn(QStringLiteral("DrugNo"), QStringLiteral("编号"), 90).withFooter(GridFooter::fixed(QStringLiteral("合 计"))),
                            GridColumn(QStringLiteral("DrugName"), QStringLiteral("通用名"), 180),
                            GridColumn(QStringLiteral("DrugSpec"), QStringLiteral("规格"), 100),
                            GridColumn(QStringLiteral("Manufacturer"), QStringLiteral("生产厂家"), 180),
                            GridColumn(QStringLiteral("PasselNo"), QStringLiteral("批次"), 100),
                            GridColumn(QStringLiteral("SaleAmount"), QStringLiteral("数量"), 70).withFooter(GridFooter::sum()),
                            GridColumn(QStringLiteral("OutPrice"), QStringLiteral("单价"), 70),
                            GridColumn(QStringLiteral("SaleMoney"), QStringLiteral("金额"), 80).withFooter(GridFooter::sum()),
                            GridColumn(QStringLiteral("Discount"), QStringLiteral("折扣"), 60)});

    QLabel *emptyStock = m_items->buildEmptyNotice(page);

    auto *middle = new QHBoxLayout;
    auto *lists = new QVBoxLayout;
    lists->addWidget(stockPanel);
    lists->addWidget(emptyStock);
    lists->addWidget(DBGridBill, 1);
    middle->addLayout(lists, 1);
    middle->addWidget(buildCashPanel());

    auto *layout = new QVBoxLayout(page);
    layout->addLayout(top);
    layout->addLayout(middle, 1);
    layout->addWidget(buildButtonBar());
    buildSettingsMenu();
    m_keys = std::make_unique<TillSaleKeys>(SaleTabBoxes{EdtItemNO, m_items->pyCode(), m_items->drugName(), m_items->amount(),
                                                        m_items->outPrice(), m_items->discount(), m_card->cardBox(), BtnAdd, m_items->stockGrid(),
                                                        DBGridBill, m_stock, m_bill, PanelCash},
                                           *m_items, *m_card, static_cast<TillKeyHost &>(*this), m_entry, m_return, m_selectType);
}

// The member box and the large totals beside the entry boxes.
QLayout *TfrmRetail2::buildMemberAndTotals(QWidget *page)
{
    m_card = std::make_unique<TillMemberCard>(m_till, *m_context.connection, static_cast<TillMemberHost &>(*this), m_bill, EdtItemNO,
                                              m_return, this);
    QGroupBox *member = m_card->buildGroup(page);
    connect(m_card->customerBox(), &QComboBox::currentTextChanged, this, [this, customers = m_card->customerBox()] {
        if (!m_closing)
            customers->setToolTip(customers->currentText().trimmed());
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

QWidget *TfrmRetail2::buildCashPanel()
{
    PanelCash = new TillCashPanel(*this, m_return, this);
    m_items->setCashPanel(PanelCash);
    connect(PanelCash, &TillCashPanel::closeClicked, this, [this] {
        hideCashPanel();
        EdtItemNO->setFocus();
    });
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
    const auto sale = [this](const char *text, const char *returnText) { return QString::fromUtf8(m_return ? returnText : text); };
    const BarButton actionButtons[] = {
        {"EdtCheckOut", sale("收银F8", "付款F8"), BarButton::Plain, [this] { EdtCheckOutClick(); }},
        {"BtnDruginfoDel", sale("退药(-)", "减药(-)"), BarButton::Plain, [this] { removeBillLine(); }},
        {"BtnDrugInfoAdd", QStringLiteral("添药(+)"), BarButton::Plain, [this] { m_items->addCheckedLine(); }},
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
             m_receipts->toggleHerbal();
         }},
        {"SpeedButtonSplit", QStringLiteral("&A"), BarButton::SaleOnly, [this] { PageControl1->setCurrentIndex(1); }},
    };
    for (const BarButton &entry : lastButtons)
        addBarButton(bar, switches, entry);
    switches->addStretch();
    addBarButton(bar, switches, {"SpeedButtonClose", QString(), BarButton::Plain, [this] { close(); }});

    BtnAdd = bar->findChild<QPushButton *>(QStringLiteral("BtnDrugInfoAdd"));
    BtnAdd->setFocusPolicy(Qt::StrongFocus);
    BtnPrescription = bar->findChild<QPushButton *>(QStringLiteral("SpeedButton11"));
    BtnDrawer = bar->findChild<QPushButton *>(QStringLiteral("SpeedButtonDrawer"));
    m_receipts = std::make_unique<TillReceipts>(m_till, m_context, m_bill, PanelCash, *m_card, sumCount, m_receiptDevice, m_receiptLayout,
                                                m_rowOut, m_return, this);
    m_receipts->setHerbalSwitches(m_herbalLabel, Pos_Out_ShouDing);
    m_receipts->buildMenus(bar->findChild<QPushButton *>(QStringLiteral("SpeedButtonReprint")), CheckBox1);
    auto *settingsButton = bar->findChild<QPushButton *>(QStringLiteral("SpeedButtonSettings"));
    m_settingsMenu = new QMenu(settingsButton);
    m_settingsMenu->setObjectName(QStringLiteral("PopupMenu1"));
    settingsButton->setMenu(m_settingsMenu);
    applyBarSettings();
    return bar;
}

QPushButton *TfrmRetail2::addBarButton(QWidget *bar, QHBoxLayout *row, const BarButton &entry)
{
    auto *button = namedButton(entry.text, entry.name, bar);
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
    row->addWidget(m_items->buildWarehouseSwitch(bar));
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
        connect(print, &QCheckBox::clicked, this, [](bool on) { storeTillSetting("System", "AutoPrint", on ? QStringLiteral("True") : QStringLiteral("False")); });
    connect(ckPasselNoManu, &QCheckBox::clicked, this, [](bool on) { storeTillSetting("System", "PasselNoManu", on ? QStringLiteral("是") : QStringLiteral("否")); });
    connect(Pos_Out_ShouDing, &QCheckBox::clicked, this, [](bool on) { storeTillSetting("System", "Pos_Out_ShouDing", on ? QStringLiteral("是") : QStringLiteral("否")); });
}

// Settings that shape the lists and switches.
void TfrmRetail2::applyBarSettings()
{
    const bool autoPrint = tillSetting("System", "AutoPrint") != QLatin1String("False");
    for (QCheckBox *print : {CheckBox1, m_splitSale->printSwitch()}) {
        print->setChecked(autoPrint);
        if (tillSetting("System", "mustOut") == QStringLiteral("是")) {
            print->setChecked(true);
            print->setEnabled(false);
        }
    }
    ckPasselNoManu->setChecked(tillSetting("System", "PasselNoManu") == QStringLiteral("是"));
    Pos_Out_ShouDing->setChecked(tillSetting("System", "Pos_Out_ShouDing") == QStringLiteral("是"));
    m_receipts->setHerbal(Pos_Out_ShouDing->isChecked() && !m_return);
    auto rowColour = [](const char *selector, const char *prefix) {
        const std::optional<int> index = wholeNumber(tillSetting("system", selector));
        std::optional<int> colour;
        if (index && *index >= 0 && *index <= 5)
            colour = wholeNumber(tillSetting("system", QStringLiteral("%1%2").arg(QLatin1String(prefix)).arg(*index + 1, 2, 10, QLatin1Char('0')).toLatin1().constData()));
        return colourNumber(colour.value_or(kFallbackRowColour));
    };
    DBGridBill->setAlternateRowColor(rowColour("setGC", "setGC"));
    m_items->stockGrid()->setAlternateRowColor(rowColour("setGC2", "setGC2"));
    m_splitSale->setRowColours(rowColour("setGC2", "setGC2"), rowColour("setGC", "setGC"));
    m_splitting->setRowColours(rowColour("setGC", "setGC"));
    if (tillSetting("system", "RetailInstockTotalVisible") == QLatin1String("0"))
        m_items->stockGrid()->setColumnVisible(5, false);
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
        const QString stored = tillSetting(item.section, item.key);
        // Missing or unreadable values take the default; only the opposite word switches.
        *item.field = item.defaultOn ? stored != item.off : stored == item.on;
        action->setChecked(*item.field);
        connect(action, &QAction::toggled, this, [this, item](bool on) {
            *item.field = on;
            storeTillSetting(item.section, item.key, on ? item.on : item.off);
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
    const int stored = wholeNumber(tillSetting("system", "ckNoLikeType")).value_or(1);
    m_entry.drugNoMatch = !m_return && stored >= 1 && stored <= 4 ? DrugNoMatch(stored) : DrugNoMatch::Whole;
    for (int tag = 1; tag <= 4; ++tag) {
        QAction *action = match->addAction(names.at(tag - 1));
        action->setObjectName(QStringLiteral("NMatch%1").arg(tag));
        action->setCheckable(true);
        action->setChecked(tag == int(m_entry.drugNoMatch));
        group->addAction(action);
        connect(action, &QAction::triggered, this, [this, tag] {
            m_entry.drugNoMatch = DrugNoMatch(tag);
            storeTillSetting("system", "ckNoLikeType", QString::number(tag));
        });
    }
    setContextMenuPolicy(Qt::CustomContextMenu);
    connect(this, &QWidget::customContextMenuRequested, this, [this](const QPoint &at) { m_settingsMenu->popup(mapToGlobal(at)); });
}

void TfrmRetail2::buildLockTab(QWidget *page)
{
    auto *lockButton = namedButton(QStringLiteral("←点击这里锁屏"), "SpeedButton1", page);
    connect(lockButton, &QPushButton::clicked, this, &TfrmRetail2::SpeedButton1Click);
    auto *layout = new QVBoxLayout(page);
    layout->addWidget(lockButton, 0, Qt::AlignLeft | Qt::AlignTop);
    layout->addStretch();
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

} // namespace qwn
