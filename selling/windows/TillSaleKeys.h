#pragma once

#include <QList>
#include <QString>

#include <functional>

class QKeyEvent;
class QLineEdit;
class QPushButton;
class QWidget;

namespace qwn {

class ClientDataSet;
class DataGrid;
class TillBillCommands;
class TillCashPanel;
class TillItemEntry;
class TillActions;
class TillDevices;
class TillMemberCard;
struct TillEntrySettings;

// The boxes and lists of the till's sale tab that its keys work on.
struct SaleTabBoxes
{
    QLineEdit *itemNo;
    QLineEdit *pyCode;
    QLineEdit *drugName;
    QLineEdit *amount;
    QLineEdit *outPrice;
    QLineEdit *discount;
    QLineEdit *card;
    QPushButton *add;
    DataGrid *stock;
    DataGrid *bill;
    ClientDataSet *stockRows;
    ClientDataSet *billRows;
    TillCashPanel *cashPanel;
};

// The till's keys on the sale tab: one table from key to action, one from box to what Enter does
// there, and the key releases that reset the entry boxes or look up what is typed. The actions
// are those of the item entry, the member card, the bill commands and the devices, and the till's
// own (TillActions).
class TillSaleKeys
{
public:
    // selectType 2: items are entered through the batch picker, without the pinyin box.
    TillSaleKeys(const SaleTabBoxes &boxes, TillItemEntry &items, TillMemberCard &card, TillBillCommands &bills, TillActions &actions,
                 TillDevices &devices, const TillEntrySettings &entry, bool returnTill, int selectType);

    // The key pressed in the focused control; true when it is used up.
    bool keyPress(QWidget *focus, QKeyEvent *event);
    void keyRelease(QWidget *focus, QKeyEvent *event);

private:
    // A key of the table does its action wherever the focus is; its action says whether the key
    // is used up.
    struct SaleKey
    {
        enum Shape {
            Plain,            // not while the cash panel is shown
            OverCashPanel,    // also while the cash panel is shown
            KeypadOnly,       // the numeric keypad's key only
            KeypadOnlyAtSale, // the same, and not at the return till
        };
        int key;
        Shape shape;
        std::function<bool(QWidget *focus)> action;
    };
    // What Enter does in a box (or list) of the sale tab.
    struct EnterKey
    {
        QWidget *box;
        std::function<void()> action;
    };
    void buildSaleKeys();
    void buildEnterKeys();
    // Moves the stock list and the bill's lines, those without the focus; false when none moved.
    bool moveListsBy(int delta, QWidget *focus);
    void resetEntryBoxes(bool escape);

    SaleTabBoxes m_boxes;
    TillItemEntry &m_items;
    TillMemberCard &m_card;
    TillBillCommands &m_bills;
    TillActions &m_actions;
    TillDevices &m_devices;
    const TillEntrySettings &m_entry;
    const bool m_return;
    const int m_selectType;
    QList<SaleKey> m_saleKeys;
    QList<EnterKey> m_enterKeys;
    QString m_pendingResetKey;
};

} // namespace qwn
