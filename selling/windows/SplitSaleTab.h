#pragma once

#include "selling/SplitPackTill.h"

#include <QWidget>

#include <optional>

class QCheckBox;
class QKeyEvent;
class QLabel;
class QLineEdit;
class QPushButton;

namespace qwn {

class ClientDataSet;
class DataGrid;
class TillActions;
class TillBill;
class TillDevices;
struct LoginState;
struct TillEntrySettings;
struct TillExpiry;

// 拆零销售: the till's tab that sells units out of opened packs on the open bill, whose lines and
// totals it shows. The till hands it the keys and focus changes of its boxes.
// No signals or slots of its own: a plain page of the till's tabs.
class SplitSaleTab : public QWidget
{
public:
    // bill: the till's open bill, which this tab lists too.
    SplitSaleTab(SplitPackTill &split, TillBill &bill, const LoginState &login, TillActions &actions, TillDevices &devices,
                 const TillEntrySettings &entry, const TillExpiry &expiry, QWidget *parent);

    DataGrid *billGrid() const { return DBGridPartBill; }
    QCheckBox *printSwitch() const { return CheckBox2; }
    QLineEdit *priceBox() const { return EdtPartOutPrice; }
    void setRowColours(const QColor &packs, const QColor &bill);

    // The tab chosen: empty boxes, the bar-code box focused.
    void enter();
    // A line removed from the bill here.
    void lineRemoved();
    void clearLookUp();
    void showLastLine();

    bool keyPress(QWidget *focus, QKeyEvent *event);
    void keyRelease(QWidget *focus, QKeyEvent *event);
    // A box of the tab left (not for a message box or a menu) or entered.
    void boxLeft(QObject *box);
    void boxEntered(QObject *box);

private:
    void build();
    void lookUp(PoolLookUp kind, const QString &text);
    void barCodeEntered();
    std::optional<PoolRow> currentPool() const;
    int TakeSplitPackRow();
    bool checkSplitQuantity();
    bool checkSplitPrice();
    void updateSplitPriceEditable();
    bool Button2Click();
    void resetSplitBoxes();
    void showTotals();

    SplitPackTill &m_split;
    TillBill &m_bill;
    const LoginState &m_login;
    TillActions &m_actions;
    TillDevices &m_devices;
    const TillEntrySettings &m_entry;
    const TillExpiry &m_expiry;
    ClientDataSet *m_openPacks;

    QLineEdit *EdtitemNO1;
    QLineEdit *EdtPPY_Code;
    QLineEdit *EdtPartName;
    QLineEdit *EdtPartAmounts;
    QLineEdit *EdtPartOutPrice;
    QLineEdit *EdtPartSpec;
    QLineEdit *EdtPartZK;
    QPushButton *BtnPartAdd;
    QCheckBox *CheckBox2;
    DataGrid *DBGridPart;
    DataGrid *DBGridPartBill;
    QLabel *m_emptyPacks;
    QLabel *LbMoney;
    QLabel *sumCount2;
};

} // namespace qwn
