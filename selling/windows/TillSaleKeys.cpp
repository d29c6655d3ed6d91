/*
 * Routes the sale tab's key events through two tables that the constructor builds. keyPress first
 * handles Enter in the cash box, and Enter or Ctrl in the card box. It then takes the first
 * key-table entry for the pressed key, whose shape decides whether it applies over the cash panel,
 * on the keypad only, or at the return till. A plain Enter then runs the action of the first box
 * holding the focus. Actions that leave the entry boxes dirty set m_pendingResetKey, and the next
 * key release resets the boxes instead of doing its own handling.
 */
#include "selling/TillSaleKeys.h"

#include "data/ClientDataSet.h"
#include "platform/grid/DataGrid.h"
#include "selling/TillActions.h"
#include "selling/TillBillCommands.h"
#include "selling/TillCashPanel.h"
#include "selling/TillDevices.h"
#include "selling/TillEntrySettings.h"
#include "selling/TillItemEntry.h"
#include "selling/TillMemberCard.h"

#include <QCheckBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace qwn {

namespace {

// Focus first, then select all, so the next keystroke replaces the box's text.
void select(QLineEdit *box)
{
    box->setFocus();
    box->selectAll();
}

} // namespace

TillSaleKeys::TillSaleKeys(const SaleTabBoxes &boxes, TillItemEntry &items, TillMemberCard &card, TillBillCommands &bills,
                           TillActions &actions, TillDevices &devices, const TillEntrySettings &entry, bool returnTill, int selectType)
    : m_boxes(boxes),
      m_items(items),
      m_card(card),
      m_bills(bills),
      m_actions(actions),
      m_devices(devices),
      m_entry(entry),
      m_return(returnTill),
      m_selectType(selectType)
{
    // Both tables' lambdas capture this, so they act on this object's boxes and collaborators.
    buildSaleKeys();
    buildEnterKeys();
}

void TillSaleKeys::buildSaleKeys()
{
    // The cash panel takes the keys itself while it is shown, except the drawer and Escape.
    const SaleKey::Shape keypad = SaleKey::KeypadOnly;
    // Turns an action that returns nothing into one that ignores the focus and always uses the key
    // up (true).
    const auto always = [](auto action) {
        return [action](QWidget *) {
            action();
            return true;
        };
    };
    m_saleKeys = {
        {Qt::Key_F5, SaleKey::OverCashPanel, always([this] { m_devices.kickDrawerByHand(); })},
        {Qt::Key_Escape, SaleKey::OverCashPanel, always([this] { m_pendingResetKey = QStringLiteral("esc"); })},
        // Shift takes the stock row and leaves the key to the box.
        {Qt::Key_Shift, SaleKey::Plain, [this](QWidget *) {
             // When takeStockRow returns 0, the focus moves to the add button; the Shift itself is
             // still passed on.
             if (m_items.takeStockRow() == 0)
                 m_boxes.add->setFocus();
             return false;
         }},
        {Qt::Key_Plus, keypad, always([this] {
             // Whatever addCheckedLine returns, the focus goes back to the item box, and the
             // release of + resets the boxes.
             m_items.addCheckedLine();
             m_boxes.itemNo->setFocus();
             m_pendingResetKey = QStringLiteral("+");
         })},
        {Qt::Key_Minus, keypad, always([this] {
             m_actions.removeBillLine();
             m_pendingResetKey = QStringLiteral("-");
         })},
        {Qt::Key_Asterisk, SaleKey::KeypadOnlyAtSale, always([this] {
             m_actions.dropBill();
             m_pendingResetKey = QStringLiteral("*");
         })},
        {Qt::Key_Up, SaleKey::Plain, [this](QWidget *focus) { return moveListsBy(-1, focus); }},
        {Qt::Key_Down, SaleKey::Plain, [this](QWidget *focus) { return moveListsBy(1, focus); }},
        {Qt::Key_F3, SaleKey::Plain, always([this] {
             m_boxes.itemNo->clear();
             m_boxes.itemNo->setFocus();
         })},
        {Qt::Key_F4, SaleKey::Plain, always([this] {
             // With selectType 2 there is no pinyin box, so F4 is used up and does nothing.
             if (m_selectType != 2)
                 select(m_boxes.pyCode);
         })},
        {Qt::Key_F6, SaleKey::Plain, always([this] { select(m_boxes.amount); })},
        {Qt::Key_F7, SaleKey::Plain, always([this] { select(m_boxes.card); })},
        {Qt::Key_F8, SaleKey::Plain, always([this] { m_actions.showCashPanel(); })},
        {Qt::Key_F9, SaleKey::Plain, always([this] { select(m_boxes.outPrice); })},
        // The return till holds no bills: F10 and F11 do nothing there.
        {Qt::Key_F10, SaleKey::Plain, always([this] {
             if (!m_return)
                 m_bills.holdBill();
         })},
        {Qt::Key_F11, SaleKey::Plain, always([this] {
             if (!m_return)
                 m_bills.takeHeldBill();
         })},
        {Qt::Key_F12, SaleKey::Plain, always([this] { m_bills.handOver(); })},
    };
}

void TillSaleKeys::buildEnterKeys()
{
    // A list counts for each of its parts.
    m_enterKeys = {
        {m_boxes.stock, [this] {
             // The focus leaves the list for the item box only when the line was added.
             if (m_items.addCheckedLine())
                 m_boxes.itemNo->setFocus();
         }},
        {m_boxes.itemNo, [this] { m_items.barCodeEntered(); }},
        {m_boxes.pyCode, [this] {
             // A nonzero result stops here. Otherwise, with manualEnter the amount is selected for
             // typing first; without it, the line is added at once.
             if (m_items.takeStockRow() != 0)
                 return;
             if (m_entry.manualEnter)
                 select(m_boxes.amount);
             else
                 m_items.addCheckedLine();
         }},
        {m_boxes.drugName, [this] {
             // A blank name does nothing; any other name is looked up and its row taken.
             if (!m_boxes.drugName->text().trimmed().isEmpty()) {
                 m_items.lookUp(StockLookUp::DrugName, m_boxes.drugName->text());
                 m_items.takeStockRow();
             }
         }},
        {m_boxes.amount, [this] {
             // With manualEnter, a read-only price adds the line and an editable one is visited
             // next; without manualEnter, the focus goes to the add button.
             if (m_entry.manualEnter && m_boxes.outPrice->isReadOnly())
                 m_items.addCheckedLine();
             else if (m_entry.manualEnter)
                 select(m_boxes.outPrice);
             else
                 m_boxes.add->setFocus();
         }},
        {m_boxes.outPrice, [this] {
             // The discount is visited only when its box is enabled; otherwise Enter in the price
             // adds the line.
             if (m_boxes.discount->isEnabled())
                 select(m_boxes.discount);
             else
                 m_items.addCheckedLine();
         }},
        {m_boxes.discount, [this] { m_items.addCheckedLine(); }},
        {m_boxes.add, [this] { m_items.addCheckedLine(); }},
    };
}

bool TillSaleKeys::moveListsBy(int delta, QWidget *focus)
{
    // The arrows move the lists that do not have the focus themselves.
    bool moved = false;
    // A list with no rows is never moved. For example, Down with the focus in the stock grid moves
    // only the bill's lines, if it has any.
    if (!m_boxes.stockRows->isEmpty() && focus != m_boxes.stock && !m_boxes.stock->isAncestorOf(focus)) {
        m_items.moveStockRow(delta);
        moved = true;
    }
    if (!m_boxes.billRows->isEmpty() && focus != m_boxes.bill && !m_boxes.bill->isAncestorOf(focus)) {
        m_actions.moveBillLine(delta);
        moved = true;
    }
    return moved;
}

bool TillSaleKeys::keyPress(QWidget *focus, QKeyEvent *event)
{
    const int key = event->key();
    const bool enter = key == Qt::Key_Return || key == Qt::Key_Enter;
    // These two checks come before both tables, so they win over any table entry with the same
    // key.
    if (focus == m_boxes.cashPanel->cash() && enter) {
        m_actions.cashConfirmed();
        return true;
    }
    if (focus == m_boxes.card && (key == Qt::Key_Control || enter)) {
        m_card.key(event);
        return true;
    }
    // Only the first entry with this key is tried. When its shape rules it out, the key goes back
    // to the focused control, with no fall-through to later entries or to the Enter table.
    for (const SaleKey &entry : std::as_const(m_saleKeys)) {
        if (entry.key != key)
            continue;
        if (m_boxes.cashPanel->isVisible() && entry.shape != SaleKey::OverCashPanel)
            return false;
        // For example, the main keyboard's minus has no keypad modifier, so it returns false and
        // reaches the focused box as a character.
        const bool keypad = event->modifiers() & Qt::KeypadModifier;
        if ((entry.shape == SaleKey::KeypadOnly || entry.shape == SaleKey::KeypadOnlyAtSale) && !keypad)
            return false;
        if (entry.shape == SaleKey::KeypadOnlyAtSale && m_return)
            return false;
        return entry.action(focus);
    }
    // While the cash panel is shown, Enter is left to it. A box matches when it holds the focus
    // itself or one of its inner widgets does, as in a grid.
    if (!enter || m_boxes.cashPanel->isVisible())
        return false;
    for (const EnterKey &entry : std::as_const(m_enterKeys)) {
        if (focus == entry.box || entry.box->isAncestorOf(focus)) {
            entry.action();
            return true;
        }
    }
    return false;
}

void TillSaleKeys::keyRelease(QWidget *focus, QKeyEvent *event)
{
    const int key = event->key();
    // A release in the cash box makes the panel follow the typed cash, unless a reset is pending.
    if (focus == m_boxes.cashPanel->cash() && m_pendingResetKey.isEmpty()) {
        m_boxes.cashPanel->followCash();
        return;
    }
    // A pending reset takes the next release, whatever its key; only esc also drops the look-up.
    if (!m_pendingResetKey.isEmpty()) {
        const bool escape = m_pendingResetKey == QLatin1String("esc");
        m_pendingResetKey.clear();
        resetEntryBoxes(escape);
        return;
    }
    const bool arrow = key == Qt::Key_Up || key == Qt::Key_Down || key == Qt::Key_Left || key == Qt::Key_Right;
    // With codeFirst, text in the item box that starts with an ASCII letter moves to the pinyin
    // box, with the cursor at its end, and is looked up. For example, typing a moves it over,
    // while a leading digit leaves the box alone.
    if (focus == m_boxes.itemNo && m_entry.codeFirst && !m_boxes.itemNo->text().isEmpty()) {
        const QChar first = m_boxes.itemNo->text().at(0);
        if ((first >= QLatin1Char('A') && first <= QLatin1Char('Z')) || (first >= QLatin1Char('a') && first <= QLatin1Char('z'))) {
            m_boxes.pyCode->setText(m_boxes.itemNo->text());
            m_boxes.itemNo->clear();
            m_boxes.pyCode->setFocus();
            m_boxes.pyCode->setCursorPosition(m_boxes.pyCode->text().size());
            m_items.lookUp(StockLookUp::PinYin, m_boxes.pyCode->text());
        }
        return;
    }
    // Any other key in a non-blank pinyin box repeats the look-up with the box's whole text.
    if (focus == m_boxes.pyCode && !arrow && key != Qt::Key_Return && key != Qt::Key_Enter && !m_boxes.pyCode->text().trimmed().isEmpty()) {
        m_items.lookUp(StockLookUp::PinYin, m_boxes.pyCode->text());
        return;
    }
    const bool paging = arrow || key == Qt::Key_PageUp || key == Qt::Key_PageDown || key == Qt::Key_Home || key == Qt::Key_End;
    // Paging keys only move within the stock list; any other release there takes the current row.
    if ((focus == m_boxes.stock || m_boxes.stock->isAncestorOf(focus)) && !m_boxes.stockRows->isEmpty() && !paging)
        m_items.takeStockRow();
}

void TillSaleKeys::resetEntryBoxes(bool escape)
{
    m_boxes.pyCode->clear();
    m_boxes.itemNo->clear();
    m_boxes.drugName->clear();
    m_boxes.amount->setText(QStringLiteral("1"));
    m_boxes.outPrice->setText(QStringLiteral("0"));
    // The discount keeps its value without the key characters typed into it: 90* becomes 90, and a
    // box left empty becomes 100.
    QString zk = m_boxes.discount->text();
    zk.remove(QLatin1Char('*')).remove(QLatin1Char('+')).remove(QLatin1Char('-'));
    m_boxes.discount->setText(zk.isEmpty() ? QStringLiteral("100") : zk);
    m_boxes.itemNo->setFocus();
    if (!escape)
        return;
    // Esc gives the look-up up whole: what the abandoned batch showed goes with it.
    m_items.clearItem();
    m_actions.closeLookUp();
}

} // namespace qwn
