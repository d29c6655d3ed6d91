#pragma once

#include "common/widgets/TMDIChild.h"
#include "common/widgets/WindowContext.h"
#include "selling/ReceiptComposer.h"
#include "selling/RetailTill.h"
#include "selling/SplitPackTill.h"
#include "selling/TillActions.h"
#include "selling/TillBill.h"
#include "selling/TillEntrySettings.h"
#include "selling/TillWidgets.h"

#include <QDateTime>
#include <QList>
#include <QStringList>

#include <memory>
#include <optional>

class QComboBox;
class QLabel;
class QLayout;
class QLineEdit;
class QTabWidget;
class QTimer;

namespace qwn {

class ClientDataSet;
class DataGrid;
class SplitSaleTab;
class SplittingTab;
class TillCashPanel;
class TillItemEntry;
class TillMemberCard;
class TillDevices;
class TillReceipts;
class TillButtonBar;
class TillBillCommands;
class TillSaleKeys;

// 药品零售管理(Pos): the till. Its statements live in RetailTill, its open bill in one document
// (TillBill) that every part shows and changes: the item entry (TillItemEntry), the member card
// (TillMemberCard), the cash panel (TillCashPanel), the receipts (TillReceipts), the commands on
// the open bill (TillBillCommands), the button bar (TillButtonBar), the keys (TillSaleKeys) and
// the split-pack tabs; the devices are TillDevices. The window holds the tabs, the bill's list and
// the large totals, posts the bill from its document and answers what the parts ask of it
// (TillActions). The return till is the same window on its return page, working through
// ReturnTill (TfrmReturnRetail2).
class TfrmRetail2 : public TMDIChild, private TillActions
{
    Q_OBJECT
public:
    explicit TfrmRetail2(const WindowContext &context, QWidget *parent = nullptr);
    ~TfrmRetail2() override;

    RetailTill &till() { return m_till; }
    TillBill &bill() { return m_bill; }
    // The open bill's number.
    QString FBillNo() const { return m_till.billNo(); }

protected:
    enum class TillKind { Sale, Return };
    TfrmRetail2(const WindowContext &context, TillKind kind, QWidget *parent);

    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // Building.
    void buildTimers();
    void buildSaleTab(QWidget *page);
    QLayout *buildMemberAndTotals(QWidget *page);
    void colourStockByExpiry();
    QWidget *buildCashPanel();
    // The lists' alternate row colours and the stock list's columns from the settings.
    void applyListColours();
    void readCreateSettings();

    // The sale.
    // The bill's lines read again: its list at its last line, the large totals, the amount due on
    // the customer display.
    void linesChanged();
    // The look-up lists emptied and the current tab's list read again.
    void reloadLists();
    void removeBillLine() override;
    void dropBill() override;
    void checkOut() override;
    // showPayment: Enter in the cash box, whose payment the large labels show once it is posted.
    void checkOut(bool showPayment);
    void finishCheckout(bool posted);
    void moveBillLine(int delta) override;
    void showCashPanel() override;
    void hideCashPanel();
    void cashConfirmed() override;
    void closeLookUp() override;

    // The split-pack tabs.
    void PageControl1Change(int index);
    DataGrid *currentBillGrid() const;
    void backToSale() override;
    void showSplitSale() override;

    // The sale tab's entry boxes and stock list, its member card, and its keys.
    std::unique_ptr<TillItemEntry> m_items;
    std::unique_ptr<TillMemberCard> m_card;
    std::unique_ptr<TillDevices> m_devices;
    std::unique_ptr<TillReceipts> m_receipts;
    std::unique_ptr<TillBillCommands> m_bills;
    std::unique_ptr<TillButtonBar> m_bar;
    std::unique_ptr<TillSaleKeys> m_keys;

    // Hides what the return till does not have and renames what it calls otherwise.
    void shapeAsReturnTill();

    WindowContext m_context;
    const bool m_return;
    std::unique_ptr<RetailTill> m_tillOwner;
    RetailTill &m_till;
    SplitPackTill m_split;
    TillBill m_bill;
    SplitSaleTab *m_splitSale;
    SplittingTab *m_splitting;
    // Controls of the point of sale that the return till hides.
    QList<QWidget *> m_saleOnly;
    bool m_built = false; // tab changes during construction load nothing
    bool m_refused = false;
    bool m_closing = false;

    // Shared state of the login and the workstation.
    QString m_receiptDevice;
    ReceiptLayout m_receiptLayout;
    bool m_rowOut = false;
    int m_selectType = 1;
    QString m_likePrefix;
    // The near-expiry warning from the moment the till opened.
    TillExpiry m_expiry;

    // Window state.
    TillEntrySettings m_entry;
    bool FRemoveAsNegativeLine = false;
    QString FReceiptSerial;
    bool m_displayAfterCheckout = true;

    // Controls.
    QTabWidget *PageControl1;
    QLineEdit *EdtItemNO;
    DataGrid *DBGridBill;
    ClientDataSet *m_stock;
    TillCashPanel *PanelCash;
    QLineEdit *EdtDiscount;
    QLineEdit *EdtTotalBefore;
    QLineEdit *EdtTotalAfter;
    QLineEdit *EdtXianjin;
    QLineEdit *EdtZhaohuai;
    QComboBox *edtPayWay;
    QLabel *sumCount;
    QLabel *LblMoney;
    QLabel *lFU;
    QLabel *lZHAO;
    QTimer *Timer1;
    QTimer *Timer2;
};

} // namespace qwn
