// The till's keys on the sale tab: one table from key to action, one from box to what Enter does
// there, and the key releases that reset the entry boxes or look up what is typed.
#include "selling/TfrmRetail2.h"

#include "data/ClientDataSet.h"
#include "platform/grid/DataGrid.h"
#include "selling/TillCashPanel.h"

#include <QCheckBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace qwn {

namespace {

// Moves the focus to the box and selects its whole text, so the next character typed replaces what
// was there.
void select(QLineEdit *box)
{
    box->setFocus();
    box->selectAll();
}

} // namespace

void TfrmRetail2::buildSaleKeys()
{
    // The cash panel takes the keys itself while it is shown, except the drawer and Escape.
    const SaleKey::Shape keypad = SaleKey::KeypadOnly;
    // Wraps an action that needs no focus into the table's action shape and makes it report the
    // key as consumed. A true result stops handleSaleKeyPress from passing the key on to the
    // focused widget.
    const auto always = [](auto action) {
        return [action](QWidget *) {
            action();
            return true;
        };
    };
    // handleSaleKeyPress acts on the first entry whose key matches, and each key appears here only
    // once.
    m_saleKeys = {
        {Qt::Key_F5, SaleKey::OverCashPanel, always([this] {
             // F5 opens the drawer only when m_cashBoxHand is exactly the text "1". With any other
             // value the key is still consumed and nothing happens.
             if (m_cashBoxHand == QLatin1String("1"))
                 kickDrawer();
         })},
        {Qt::Key_Escape, SaleKey::OverCashPanel, always([this] { m_pendingResetKey = QStringLiteral("esc"); })},
        // Shift takes the stock row and leaves the key to the box.
        {Qt::Key_Shift, SaleKey::Plain, [this](QWidget *) {
             // A result of 0 from TakeStockRow means the current stock row was taken, and only
             // then does the focus move to the add button. The false result lets the Shift press
             // still reach the focused box.
             if (TakeStockRow() == 0)
                 BtnAdd->setFocus();
             return false;
         }},
        {Qt::Key_Plus, keypad, always([this] {
             // Setting m_pendingResetKey makes the release of this key clear the entry boxes in
             // handleSaleKeyRelease.
             addCheckedLine();
             EdtItemNO->setFocus();
             m_pendingResetKey = QStringLiteral("+");
         })},
        {Qt::Key_Minus, keypad, always([this] {
             // The "-" marker, like "+" and "*", also triggers the reset of the entry boxes on
             // release.
             removeBillLine();
             m_pendingResetKey = QStringLiteral("-");
         })},
        {Qt::Key_Asterisk, SaleKey::KeypadOnlyAtSale, always([this] {
             // The asterisk entry is KeypadOnlyAtSale, so this runs only from the keypad and only
             // on the sale till, never on the return till.
             Button5Click();
             m_pendingResetKey = QStringLiteral("*");
         })},
        {Qt::Key_Up, SaleKey::Plain, [this](QWidget *focus) { return moveListsBy(-1, focus); }},
        {Qt::Key_Down, SaleKey::Plain, [this](QWidget *focus) { return moveListsBy(1, focus); }},
        {Qt::Key_F3, SaleKey::Plain, always([this] {
             // F3 empties only the bar-code box and leaves the other entry boxes as they are.
             EdtItemNO->clear();
             EdtItemNO->setFocus();
         })},
        {Qt::Key_F4, SaleKey::Plain, always([this] {
             // F4 is consumed but does nothing while m_selectType is 2.
             if (m_selectType != 2)
                 select(EdtPY_Code);
         })},
        {Qt::Key_F6, SaleKey::Plain, always([this] { select(EdtAmount); })},
        {Qt::Key_F7, SaleKey::Plain, always([this] { select(Edit6); })},
        {Qt::Key_F8, SaleKey::Plain, always([this] { showCashPanel(); })},
        {Qt::Key_F9, SaleKey::Plain, always([this] { select(EdtOutPrice); })},
        // The return till holds no bills: F10 and F11 do nothing there.
        {Qt::Key_F10, SaleKey::Plain, always([this] {
             // The key is still consumed on the return till, so F10 never reaches the focused box
             // there either.
             if (!m_return)
                 SpeedButton5Click();
         })},
        {Qt::Key_F11, SaleKey::Plain, always([this] {
             if (!m_return)
                 SpeedButton6Click();
         })},
        {Qt::Key_F12, SaleKey::Plain, always([this] { SpeedButton7Click(); })},
    };
}

// Each entry maps a box to what Enter does in it; handleSaleKeyPress uses the first entry whose
// box holds the focus.
void TfrmRetail2::buildEnterKeys()
{
    // A list counts for each of its parts.
    m_enterKeys = {
        {DBGridStock, [this] {
             // The focus goes back to the bar-code box only when addCheckedLine reports that a
             // line was added. On failure it stays on the list.
             if (addCheckedLine())
                 EdtItemNO->setFocus();
         }},
        {EdtItemNO, [this] { barCodeEntered(); }},
        {EdtPY_Code, [this] {
             // A non-zero result means no stock row was taken, so the Enter stops here.
             if (TakeStockRow() != 0)
                 return;
             // In manual entry the cashier types the amount next; otherwise the line is added at
             // once with the boxes' current values.
             if (m_entry.manualEnter)
                 select(EdtAmount);
             else
                 addCheckedLine();
         }},
        {EdtDrugName, [this] {
             // Enter in a blank name box does nothing. Otherwise the stock list is looked up by
             // name and its current row is taken.
             if (!EdtDrugName->text().trimmed().isEmpty()) {
                 lookUp(StockLookUp::DrugName, EdtDrugName->text());
                 TakeStockRow();
             }
         }},
        {EdtAmount, [this] {
             // In manual entry, Enter walks from amount to price, then to discount, unless the
             // price box is read-only; in that case the line is added straight from the amount
             // box.
             if (m_entry.manualEnter && EdtOutPrice->isReadOnly())
                 addCheckedLine();
             else if (m_entry.manualEnter)
                 select(EdtOutPrice);
             else
                 BtnAdd->setFocus();
         }},
        {EdtOutPrice, [this] {
             // The discount box is a step only while it is enabled; otherwise Enter in the price
             // box adds the line.
             if (edtZK->isEnabled())
                 select(edtZK);
             else
                 addCheckedLine();
         }},
        {edtZK, [this] { addCheckedLine(); }},
        {BtnAdd, [this] { addCheckedLine(); }},
    };
}

// Both lists can move on one press. With the focus in the bar-code box and both lists filled, both
// move and the result is true. With the focus inside the stock grid, only the bill moves. The
// result is false when neither list moved, so the arrow goes on to the focused widget.
bool TfrmRetail2::moveListsBy(int delta, QWidget *focus)
{
    // The arrows move the lists that do not have the focus themselves.
    bool moved = false;
    if (!m_stock->isEmpty() && focus != DBGridStock && !DBGridStock->isAncestorOf(focus)) {
        moveStockRow(delta);
        moved = true;
    }
    if (!m_bill->isEmpty() && focus != DBGridBill && !DBGridBill->isAncestorOf(focus)) {
        moveBillLine(delta);
        moved = true;
    }
    return moved;
}

// Returns true when the press is consumed. The cash box and the card box are tested first, then
// the key table, then the Enter table.
bool TfrmRetail2::handleSaleKeyPress(QWidget *focus, QKeyEvent *event)
{
    const int key = event->key();
    const bool enter = key == Qt::Key_Return || key == Qt::Key_Enter;
    // The paid and change labels copy the cash boxes only when m_displayAfterCheckout is set;
    // otherwise both show 0.00.
    if (focus == EdtXianjin && enter) {
        const bool keep = m_displayAfterCheckout;
        lFU->setText(keep ? EdtXianjin->text() : QStringLiteral("0.00"));
        lZHAO->setText(keep ? EdtZhaohuai->text() : QStringLiteral("0.00"));
        // Checkout runs only when leaveCash succeeds, but the Enter is consumed either way.
        if (leaveCash())
            EdtCheckOutClick();
        return true;
    }
    // Control and Enter in Edit6 go to cardKey and are always consumed.
    if (focus == Edit6 && (key == Qt::Key_Control || enter)) {
        cardKey(event);
        return true;
    }
    // The first entry with a matching key decides, and a refusal returns at once. A key refused
    // here never reaches the Enter table: "+" from the main keyboard returns false and is typed
    // into the box as text.
    for (const SaleKey &entry : std::as_const(m_saleKeys)) {
        if (entry.key != key)
            continue;
        // While the cash panel is shown, only the OverCashPanel entries act (F5 and Escape). Any
        // other table key goes to the panel.
        if (PanelCash->isVisible() && entry.shape != SaleKey::OverCashPanel)
            return false;
        const bool keypad = event->modifiers() & Qt::KeypadModifier;
        // KeypadModifier tells the numeric keypad's + - * apart from the same characters on the
        // main keyboard.
        if ((entry.shape == SaleKey::KeypadOnly || entry.shape == SaleKey::KeypadOnlyAtSale) && !keypad)
            return false;
        if (entry.shape == SaleKey::KeypadOnlyAtSale && m_return)
            return false;
        return entry.action(focus);
    }
    // Enter does nothing from the table while the cash panel is shown.
    if (!enter || PanelCash->isVisible())
        return false;
    for (const EnterKey &entry : std::as_const(m_enterKeys)) {
        // Matching a box's descendants lets a grid count when the focus is on its viewport or
        // editor.
        if (focus == entry.box || entry.box->isAncestorOf(focus)) {
            entry.action();
            return true;
        }
    }
    return false;
}

void TfrmRetail2::handleSaleKeyRelease(QWidget *focus, QKeyEvent *event)
{
    const int key = event->key();
    // In the cash box, releases go to cashKeyReleased, unless a + - * or Escape press has left a
    // reset pending.
    if (focus == EdtXianjin && m_pendingResetKey.isEmpty()) {
        cashKeyReleased();
        return;
    }
    // The reset happens on the release of the key that set m_pendingResetKey, and clearing the
    // marker first makes it run once per press.
    if (!m_pendingResetKey.isEmpty()) {
        const bool escape = m_pendingResetKey == QLatin1String("esc");
        m_pendingResetKey.clear();
        EdtPY_Code->clear();
        EdtItemNO->clear();
        EdtDrugName->clear();
        EdtAmount->setText(QStringLiteral("1"));
        EdtOutPrice->setText(QStringLiteral("0"));
        QString zk = edtZK->text();
        // Strips the + * - characters the keypad keys may leave in the discount box. For example
        // "95+" becomes "95", and a lone "+" becomes empty and is set back to "100".
        zk.remove(QLatin1Char('*')).remove(QLatin1Char('+')).remove(QLatin1Char('-'));
        edtZK->setText(zk.isEmpty() ? QStringLiteral("100") : zk);
        EdtItemNO->setFocus();
        // Escape also hides the cash panel, empties the stock list, and hides the list and its
        // empty label.
        if (escape) {
            hideCashPanel();
            m_stock->setData(ResultSet());
            m_emptyStock->hide();
            PanelStock->hide();
        }
        return;
    }
    const bool arrow = key == Qt::Key_Up || key == Qt::Key_Down || key == Qt::Key_Left || key == Qt::Key_Right;
    // With codeFirst set, text in the bar-code box that starts with an ASCII letter is moved to
    // the pinyin box and looked up there. For example "ab" becomes EdtPY_Code "ab" with the cursor
    // at its end. Any other text in the bar-code box also ends the release here.
    if (focus == EdtItemNO && m_entry.codeFirst && !EdtItemNO->text().isEmpty()) {
        const QChar first = EdtItemNO->text().at(0);
        if ((first >= QLatin1Char('A') && first <= QLatin1Char('Z')) || (first >= QLatin1Char('a') && first <= QLatin1Char('z'))) {
            EdtPY_Code->setText(EdtItemNO->text());
            EdtItemNO->clear();
            EdtPY_Code->setFocus();
            EdtPY_Code->setCursorPosition(EdtPY_Code->text().size());
            lookUp(StockLookUp::PinYin, EdtPY_Code->text());
        }
        return;
    }
    // Every other release in the pinyin box looks up its non-blank text again. Arrows and Enter
    // are left out so that moving through the list or choosing a row does not query again.
    if (focus == EdtPY_Code && !arrow && key != Qt::Key_Return && key != Qt::Key_Enter && !EdtPY_Code->text().trimmed().isEmpty()) {
        lookUp(StockLookUp::PinYin, EdtPY_Code->text());
        return;
    }
    const bool paging = arrow || key == Qt::Key_PageUp || key == Qt::Key_PageDown || key == Qt::Key_Home || key == Qt::Key_End;
    // In the stock grid, releasing any key that does not page or move takes the current row.
    if ((focus == DBGridStock || DBGridStock->isAncestorOf(focus)) && !m_stock->isEmpty() && !paging)
        TakeStockRow();
}

} // namespace qwn
