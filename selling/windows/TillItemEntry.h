#pragma once

#include "selling/RetailTill.h"

#include <QList>
#include <QObject>
#include <QString>

#include <optional>

class QCheckBox;
class QComboBox;
class QLabel;
class QStackedWidget;
class QLineEdit;
class QWidget;

namespace qwn {

class ClientDataSet;
class DataGrid;
class TillActions;
class TillBill;
class TillCashPanel;
class TillDevices;
struct TillEntrySettings;
struct WindowContext;

// The till's item entry: the entry boxes, the stock list a look-up fills, the warehouse it looks
// in, and the line they add to the bill. Scanned and typed codes are looked up here, a batch is
// taken from the list (or from the batch picker) into the boxes, its amount and price checked,
// and the line added to the bill's document; the boxes follow the customer the bill is sold to.
class TillItemEntry : public QObject
{
public:
    // selectType 2: items are entered through the batch picker, without the pinyin box. window:
    // the till, the parent of the entry group and of every message and dialog.
    TillItemEntry(TillBill &bill, const WindowContext &context, TillActions &actions, TillDevices &devices, ClientDataSet *stockRows,
                  const TillEntrySettings &entry, bool returnTill, int selectType, const QString &likePrefix, QWidget *window);

    // The widgets, built in the order the sale tab lays them out.
    QWidget *buildGroup();
    QWidget *buildStockList(QWidget *page);
    QLabel *buildEmptyNotice(QWidget *page);
    // The small one-column list beside the drawer button: the drugs the look-up found, by name,
    // or the red notice that it found nothing to sell.
    QWidget *buildLookUpStrip(QWidget *bar);
    QComboBox *buildWarehouseSwitch(QWidget *bar);
    // The cash panel, built after the entry: the stock list stays hidden while it is shown.
    void setCashPanel(TillCashPanel *panel) { m_cashPanel = panel; }

    QLineEdit *itemNo() const { return m_itemNo; }
    QLineEdit *pyCode() const { return m_pyCode; }
    QLabel *pyLabel() const { return m_pyLabel; }
    QLineEdit *drugName() const { return m_drugName; }
    QLineEdit *amount() const { return m_amount; }
    QLineEdit *outPrice() const { return m_outPrice; }
    QLineEdit *tradePrice() const { return m_tradePrice; }
    QLineEdit *tradePrice2() const { return m_tradePrice2; }
    QCheckBox *memberPriceSwitch() const { return m_checkTrade2; }
    QLineEdit *discount() const { return m_zk; }
    DataGrid *stockGrid() const { return m_stockGrid; }
    // The discount box with its captions, which the return till does not have.
    QList<QWidget *> saleOnly() const { return m_saleOnly; }

    // The warehouse box from the user's lists; false when it names no warehouse to sell from.
    bool setUpWarehouses();
    // The price boxes locked, masked or hidden by the user's rights.
    void applyPriceRights();

    void lookUp(StockLookUp kind, const QString &text);
    // Enter in the bar-code box: the cash panel for an empty box, else the code looked up.
    void barCodeEntered();
    // The stock list's current batch into the entry boxes; 0 when it was taken.
    int takeStockRow();
    // The amount checked, then the line added from the entry boxes; true when it was added.
    bool addCheckedLine();
    void moveStockRow(int delta);
    // Shows the stock list while it has rows and the cash panel is closed, hides it otherwise.
    void followStockPanel();
    // The rows the list holds now shown at once, before the rest of a long list is read.
    void showFirstScreen();
    // The stock list emptied and put away.
    void clearLookUp();
    void hideStockList();
    bool stockColumnShown() const;

    // The boxes back to a new item, the bar-code box focused; the line discount back to the bill's
    // rate unless kept.
    void resetEntryBoxes(bool keepDiscount = true);
    // The item boxes emptied and their prices back to 0.
    void clearItem();
    // After a checkout: the item boxes emptied, the bar-code box focused.
    void clearAfterCheckout();
    // The price box editable where the user or the batch allows a changed price.
    void updatePriceEditable();
    // The price, VIP or member price box left with a text that is no number.
    void checkPriceOnLeaving(QLineEdit *box, Qt::FocusReason reason);

private:
    // The customer changed: the member price and the line discount follow it.
    void customerChanged();
    void askAmount();
    bool askPriceWhenZero();
    // Item entry through the batch picker: the picker for the typed text, then the entry boxes.
    void pickBatch(const QString &code);
    int checkSaleAmount();
    int checkPickedAmount();
    int amountChecked(const AmountCheck &check);
    std::optional<StockRow> currentStockRow() const;
    bool addLine();

    TillBill &m_bill;
    RetailTill &m_till;
    const WindowContext &m_context;
    TillActions &m_actions;
    TillDevices &m_devices;
    ClientDataSet *m_stock;
    const TillEntrySettings &m_entry;
    const bool m_return;
    const int m_selectType;
    const QString m_likePrefix;
    QWidget *m_window;
    TillCashPanel *m_cashPanel = nullptr;
    bool m_placingStockRow = false; // the till itself positions the stock list
    std::optional<StockRow> m_picked; // the batch the picker returned last (item entry through the picker)

    QComboBox *m_warehouse = nullptr;

    QLineEdit *m_itemNo = nullptr;
    QLineEdit *m_pyCode = nullptr;
    QLabel *m_pyLabel = nullptr;
    QLineEdit *m_drugName = nullptr;
    QLineEdit *m_drugSpec = nullptr;
    QLineEdit *m_amount = nullptr;
    QLineEdit *m_outPrice = nullptr;
    QCheckBox *m_checkTrade = nullptr;
    QLineEdit *m_tradePrice = nullptr;
    QCheckBox *m_checkTrade2 = nullptr;
    QLineEdit *m_tradePrice2 = nullptr;
    QLineEdit *m_zk = nullptr;
    QList<QWidget *> m_saleOnly;
    QWidget *m_stockPanel = nullptr;
    DataGrid *m_stockGrid = nullptr;
    QLabel *m_emptyStock = nullptr;
    QStackedWidget *m_lookUpStrip = nullptr;
    void showEmptyNotice(bool shown);
};

} // namespace qwn
