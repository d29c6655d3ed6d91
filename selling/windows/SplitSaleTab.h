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
class SocketConnection;
class SplitTabsHost;
struct BillTotals;
struct LoginState;

// 拆零销售: the till's tab that sells units out of opened packs on the open bill. The till hands it
// the keys and focus changes of its boxes.
// No signals or slots of its own: a plain page of the till's tabs.
class SplitSaleTab : public QWidget
{
public:
    // bill: the till's open bill, which this tab lists too.
    SplitSaleTab(SplitPackTill &split, SocketConnection &connection, const LoginState &login, SplitTabsHost &host,
                 ClientDataSet *bill, QWidget *parent);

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
    void showTotals(const BillTotals &totals);
    void clearTotals();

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

    SplitPackTill &m_split;
    SocketConnection &m_connection;
    const LoginState &m_login;
    SplitTabsHost &m_host;
    ClientDataSet *m_bill;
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
