/*
 * Builds the till's bar of buttons and switches and wires each one to the parts it was handed by
 * reference. build() lays out two rows from tables of BarButton entries, which addBarButton turns
 * into buttons; some are kept in members through their member pointer, and those the return till
 * lacks are collected in m_saleOnly. addSwitches then adds the checkboxes, applySettings checks
 * them from the stored till settings, and buildSettingsMenu reads the entry settings into the
 * shared TillEntrySettings and the display flag. The order inside build() matters, because menus
 * and settings are applied only once the buttons and boxes they touch exist.
 */
#include "selling/TillButtonBar.h"

#include "common/widgets/FormKit.h"
#include "selling/TillActions.h"
#include "selling/TillBillCommands.h"
#include "selling/TillDevices.h"
#include "selling/TillEntrySettings.h"
#include "selling/TillItemEntry.h"
#include "selling/TillReceipts.h"
#include "selling/TillWidgets.h"

#include <QAction>
#include <QActionGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QVBoxLayout>

namespace qwn {

// The parts are held by reference, so each must live as long as the bar.
TillButtonBar::TillButtonBar(TillActions &actions, TillItemEntry &items, TillBillCommands &bills, TillReceipts &receipts,
                             TillDevices &devices, TillEntrySettings &settings, bool &displayAfterCheckout, QCheckBox *splitPrintSwitch,
                             bool returnTill, QWidget *window)
    : m_actions(actions),
      m_items(items),
      m_bills(bills),
      m_receipts(receipts),
      m_devices(devices),
      m_settings(settings),
      m_displayAfterCheckout(displayAfterCheckout),
      m_splitPrint(splitPrintSwitch),
      m_return(returnTill),
      m_window(window)
{
}

QWidget *TillButtonBar::build()
{
    // Two rows: the actions, then the switches, so the till fits a small screen.
    auto *bar = named<QWidget>("PanelButtons", m_window);
    auto *rows = new QVBoxLayout(bar);
    rows->setContentsMargins(0, 0, 0, 0);
    auto *actions = new QHBoxLayout;
    auto *switches = new QHBoxLayout;
    rows->addLayout(actions);
    rows->addLayout(switches);
    // Picks the caption by till: the first text at the sale till, the second at the return till.
    const auto sale = [this](const char *text, const char *returnText) { return QString::fromUtf8(m_return ? returnText : text); };
    // Filled through the entries' member pointers; these two buttons have no click of their own
    // and get their menus after the rows are built.
    QPushButton *reprint = nullptr;
    QPushButton *settings = nullptr;
    const BarButton actionButtons[] = {
        {"EdtCheckOut", sale("收银F8", "付款F8"), BarButton::Plain, [this] { m_actions.checkOut(); }},
        {"BtnDruginfoDel", sale("退药(-)", "减药(-)"), BarButton::Plain, [this] { m_actions.removeBillLine(); }},
        {"BtnDrugInfoAdd", QStringLiteral("添药(+)"), BarButton::Plain, [this] { m_items.addCheckedLine(); }, &m_add},
        {"Button5", QStringLiteral("放弃(*)"), BarButton::SaleOnly, [this] { m_actions.dropBill(); }},
        // The return till holds no bills.
        {"SpeedButton5", QStringLiteral("挂单(F10)"), BarButton::OffAtReturn, [this] { m_bills.holdBill(); }},
        {"SpeedButton6", QStringLiteral("取单(F11)"), BarButton::OffAtReturn, [this] { m_bills.takeHeldBill(); }},
        {"SpeedButton7", QStringLiteral("交班(F12)"), BarButton::Plain, [this] { m_bills.handOver(); }},
        {"SpeedButtonReprint", sale("补打小票(&B)", "补打小票"), BarButton::Plain, {}, &reprint},
        {"SpeedButtonSettings", sale("设 置(&S)", "设 置"), BarButton::Plain, {}, &settings},
        {"SpeedButton11", QStringLiteral("处方登记(&F)"), BarButton::SaleOnly, [this] { m_bills.registerPrescription(); }},
    };
    // Every entry becomes a button in the first row, and the stretch after them keeps the row
    // packed to the left.
    for (const BarButton &entry : actionButtons)
        addBarButton(bar, actions, entry);
    actions->addStretch();
    const BarButton switchButtons[] = {
        {"SpeedButton12", QStringLiteral("帖(&X)"), BarButton::SaleOnly, [this] { m_bills.askDoses(); }},
        {"SpeedButtonDrawer", QStringLiteral("F5"), BarButton::Plain, [this] { m_devices.kickDrawerByHand(); }, &m_drawer},
    };
    for (const BarButton &entry : switchButtons)
        addBarButton(bar, switches, entry);
    // The look-up strip is built only at the sale till; TillItemEntry checks whether it exists
    // before switching its page.
    if (!m_return)
        switches->addWidget(m_items.buildLookUpStrip(bar));
    // The warehouse switch and the checkboxes come after the look-up strip and before the last two
    // buttons.
    addSwitches(bar, switches);
    const BarButton lastButtons[] = {
        {"SpeedButtonHerbal", QStringLiteral("&Z"), BarButton::SaleOnly, [this] { m_receipts.toggleHerbal(); }},
        {"SpeedButtonSplit", QStringLiteral("&A"), BarButton::SaleOnly, [this] { m_actions.showSplitSale(); }},
    };
    for (const BarButton &entry : lastButtons)
        addBarButton(bar, switches, entry);
    switches->addStretch();
    // The close button has no caption and closes the whole window, not just the bar.
    addBarButton(bar, switches, {"SpeedButtonClose", QString(), BarButton::Plain, [this] { m_window->close(); }});

    // m_add was filled by addBarButton through its member pointer, which gave it NoFocus; the add
    // button alone is made focusable again.
    m_add->setFocusPolicy(Qt::StrongFocus);
    // These need the herbal label, the lock and the print box that addSwitches created, so they
    // come after the rows.
    m_receipts.setHerbalSwitches(m_herbalLabel, m_herbalLock);
    m_receipts.buildMenus(reprint, m_print);
    // Checks the switches from the stored values; setChecked emits no clicked signal, so nothing
    // is stored back.
    applySettings();
    buildSettingsMenu(settings);
    return bar;
}

// Makes one button from a table entry. The button takes no focus, so a click leaves the keyboard
// focus in the entry box it was in; with this as the connection's context, the click stops
// reaching its lambda once the bar is gone.
QPushButton *TillButtonBar::addBarButton(QWidget *bar, QHBoxLayout *row, const BarButton &entry)
{
    auto *button = namedButton(entry.text, entry.name, bar);
    button->setFocusPolicy(Qt::NoFocus);
    row->addWidget(button);
    if (entry.member)
        *entry.member = button;
    if (entry.click)
        connect(button, &QPushButton::clicked, this, entry.click);
    // SaleOnly buttons are only collected here, and hiding them is left to whoever reads
    // saleOnly(). OffAtReturn buttons stay visible but are disabled at the return till.
    if (entry.shape == BarButton::SaleOnly)
        m_saleOnly << button;
    else if (entry.shape == BarButton::OffAtReturn)
        button->setEnabled(!m_return);
    return button;
}

// Adds the item entry's warehouse switch and the three checkboxes, each captioned by till where
// the captions differ.
void TillButtonBar::addSwitches(QWidget *bar, QHBoxLayout *row)
{
    row->addWidget(new QLabel(QStringLiteral("当前销售仓:"), bar));
    row->addWidget(m_items.buildWarehouseSwitch(bar));
    m_print = named<QCheckBox>("CheckBox1", bar, m_return ? QStringLiteral("付款时打印小票") : QStringLiteral("收银时打印小票"));
    m_batchAndMaker = named<QCheckBox>("ckPasselNoManu", bar, QStringLiteral("批次厂商"));
    m_herbalLock = named<QCheckBox>("Pos_Out_ShouDing", bar, QStringLiteral("锁定"));
    for (QCheckBox *box : {m_print, m_batchAndMaker, m_herbalLock}) {
        box->setFocusPolicy(Qt::NoFocus);
        row->addWidget(box);
    }
    m_herbalLabel = named<QLabel>("LabelHerbal", bar, QStringLiteral("中\n药\n格\n式\n打\n印\n输\n出"));
    m_herbalLabel->setStyleSheet(QStringLiteral("color: red;"));
    row->addWidget(m_herbalLabel);
    // The herbal lock and its red label join the widgets the return till lacks.
    m_saleOnly << m_herbalLock << m_herbalLabel;

    // The switches store themselves at once.
    for (QCheckBox *print : {m_print, m_splitPrint})
        connect(print, &QCheckBox::clicked, this, [](bool on) { storeTillSetting("System", "AutoPrint", on ? QStringLiteral("True") : QStringLiteral("False")); });
    // These two store their own words rather than the True or False of AutoPrint; like AutoPrint,
    // they store only on the cashier's click.
    connect(m_batchAndMaker, &QCheckBox::clicked, this, [](bool on) { storeTillSetting("System", "PasselNoManu", on ? QStringLiteral("是") : QStringLiteral("否")); });
    connect(m_herbalLock, &QCheckBox::clicked, this, [](bool on) { storeTillSetting("System", "Pos_Out_ShouDing", on ? QStringLiteral("是") : QStringLiteral("否")); });
}

// Settings that shape the switches.
void TillButtonBar::applySettings()
{
    // Anything but the exact word False counts as on, so a missing setting leaves printing on.
    const bool autoPrint = tillSetting("System", "AutoPrint") != QLatin1String("False");
    for (QCheckBox *print : {m_print, m_splitPrint}) {
        print->setChecked(autoPrint);
        // A mustOut value of 是 overrides the stored choice, leaving each print box checked and
        // disabled.
        if (tillSetting("System", "mustOut") == QStringLiteral("是")) {
            print->setChecked(true);
            print->setEnabled(false);
        }
    }
    m_batchAndMaker->setChecked(tillSetting("System", "PasselNoManu") == QStringLiteral("是"));
    m_herbalLock->setChecked(tillSetting("System", "Pos_Out_ShouDing") == QStringLiteral("是"));
    // The herbal format starts on only at the sale till with the lock checked; the return till
    // never starts with it.
    m_receipts.setHerbal(m_herbalLock->isChecked() && !m_return);
}

// Hangs the settings menu on the settings button: five checkable entries tied to fields that the
// entry and the till read, and a submenu for how drug numbers match.
void TillButtonBar::buildSettingsMenu(QPushButton *settingsButton)
{
    m_settingsMenu = new QMenu(settingsButton);
    m_settingsMenu->setObjectName(QStringLiteral("PopupMenu1"));
    settingsButton->setMenu(m_settingsMenu);
    // One checkable entry: where its value is stored, the words it stores for on and off, its
    // state when neither word decides it, and the field it drives.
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
        {"N2", QStringLiteral("条码扫描自动添药"), "System", "ScanAddIt", QStringLiteral("是"), QStringLiteral("否"), true, &m_settings.autoAddOnScan},
        {"N3", QStringLiteral("收银结束保留显示金额"), "system", "DisplayNumAfterReTail", QStringLiteral("1"), QStringLiteral("0"), true,
         &m_displayAfterCheckout},
        {"N4", QStringLiteral("条码+代码(拼音码首位)"), "system", "ckFirst", QStringLiteral("1"), QStringLiteral("0"), true, &m_settings.codeFirst},
        {"N5", QStringLiteral("条码+编号"), "system", "ckDrugNo", QStringLiteral("1"), QStringLiteral("0"), true, &m_settings.drugNoFallback},
        {"N6", QStringLiteral("手动回车键"), "system", "ckHand", QStringLiteral("1"), QStringLiteral("0"), false, &m_settings.manualEnter},
    };
    for (const Item &item : items) {
        QAction *action = namedAction(m_settingsMenu, item.text, item.name);
        action->setCheckable(true);
        // Worked through: N2 defaults on, so an empty or unknown stored value keeps it on and only
        // its off word turns it off. N6 defaults off, so only a stored 1 turns it on.
        const QString stored = tillSetting(item.section, item.key);
        // Missing or unreadable values take the default; only the opposite word switches.
        *item.field = item.defaultOn ? stored != item.off : stored == item.on;
        // Checked before the connection below is made, so reading the setting does not store it
        // back through toggled.
        action->setChecked(*item.field);
        // The entry is captured by value: the local list is gone by the time the cashier toggles,
        // while the copied strings and field pointer remain.
        connect(action, &QAction::toggled, this, [this, item](bool on) {
            *item.field = on;
            storeTillSetting(item.section, item.key, on ? item.on : item.off);
            // At the return till, the cursor goes back to the itemNo box after each switch.
            if (m_return)
                m_items.itemNo()->setFocus();
        });
    }
    QMenu *match = m_settingsMenu->addMenu(QStringLiteral("编号查询设置"));
    match->setObjectName(QStringLiteral("N7"));
    // The return till's drug-number fallback always matches the whole number.
    match->menuAction()->setVisible(!m_return);
    auto *group = new QActionGroup(match);
    const QStringList names = {QStringLiteral("全匹配"), QStringLiteral("左匹配"), QStringLiteral("右匹配"), QStringLiteral("部分匹配")};
    // An unreadable stored value counts as 1. Worked through: a stored 3 at the sale till gives
    // DrugNoMatch(3), while a stored 7, or any value at the return till, gives Whole.
    const int stored = wholeNumber(tillSetting("system", "ckNoLikeType")).value_or(1);
    m_settings.drugNoMatch = !m_return && stored >= 1 && stored <= 4 ? DrugNoMatch(stored) : DrugNoMatch::Whole;
    // Tags 1 to 4 follow the order of the names and are what gets stored; the exclusive action
    // group keeps one checked at a time.
    for (int tag = 1; tag <= 4; ++tag) {
        QAction *action = match->addAction(names.at(tag - 1));
        action->setObjectName(QStringLiteral("NMatch%1").arg(tag));
        action->setCheckable(true);
        action->setChecked(tag == int(m_settings.drugNoMatch));
        group->addAction(action);
        // triggered comes only from the cashier's choice, so the initial check stores nothing.
        connect(action, &QAction::triggered, this, [this, tag] {
            m_settings.drugNoMatch = DrugNoMatch(tag);
            storeTillSetting("system", "ckNoLikeType", QString::number(tag));
        });
    }
    // The settings also open on the window itself.
    m_window->setContextMenuPolicy(Qt::CustomContextMenu);
    // The menu opens where the window was right-clicked; the point arrives in window coordinates,
    // and popup needs global ones.
    connect(m_window, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &at) { m_settingsMenu->popup(m_window->mapToGlobal(at)); });
}

} // namespace qwn
