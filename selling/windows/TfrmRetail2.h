#pragma once

#include "common/widgets/TMDIChild.h"
#include "common/widgets/WindowContext.h"
#include "selling/ReceiptComposer.h"
#include "selling/RetailTill.h"
#include "selling/SplitPackTill.h"
#include "selling/SplitTabsHost.h"
#include "selling/TillBarHost.h"
#include "selling/TillBillHost.h"
#include "selling/TillCashHost.h"
#include "selling/TillEntryHost.h"
#include "selling/TillEntrySettings.h"
#include "selling/TillKeyHost.h"
#include "selling/TillMemberHost.h"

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

// 药品零售管理(Pos): the till. Its statements live in RetailTill. The window holds the tabs, the
// bill's list, the cash panel and the large totals, and joins its parts, each of which asks it
// through a host interface: the item entry (TillItemEntry), the member card (TillMemberCard), the
// devices (TillDevices), the receipts (TillReceipts), the commands on the open bill
// (TillBillCommands), the button bar (TillButtonBar), the keys (TillSaleKeys) and the split-pack
// tabs. The return till is the same window on its return page, working through ReturnTill
// (TfrmReturnRetail2).
class TfrmRetail2 : public TMDIChild, private SplitTabsHost, private TillKeyHost, private TillCashHost, private TillEntryHost,
                    private TillMemberHost, private TillBarHost, private TillBillHost
{
    Q_OBJECT
public:
    explicit TfrmRetail2(const WindowContext &context, QWidget *parent = nullptr);
    ~TfrmRetail2() override;

    RetailTill &till() { return m_till; }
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
    // Throws DataError when the pay ways cannot be read.
    void fillPayWays();

    // The sale.
    void recalcTotals() override;
    void reloadLists() override;
    void ResetTotalsDisplay();
    void removeBillLine() override;
    void dropBill() override;
    void checkOut() override;
    // The checkout's input from the cash panel and the customer.
    CheckoutInput checkoutInput() const;
    void finishCheckout(bool posted);
    void moveBillLine(int delta) override;
    bool stockColumnShown() const override;
    bool saleTabShown() const override;
    void lineEntering() override;
    void showCashPanel() override;
    void hideCashPanel();
    void cashConfirmed() override;
    void closeLookUp() override;
    bool memberChosen() const override;

    // The split-pack tabs.
    void PageControl1Change(int index);
    DataGrid *currentBillGrid() const;
    void backToSale() override;
    void showSplitSale() override;
    int customerId() const override;
    const TillEntrySettings &entrySettings() const override { return m_entry; }
    QColor warnColour(const ClientDataSet *rows, int row) const override;

    // The member card's customer on the bill.
    void customerApplied(bool member) override;

    // The devices.
    void display(char kind, const QString &value) override;
    void kickDrawerByHand() override;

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

    // The pay way shown where none is set up.
    inline static const QString kNoPayWay = QStringLiteral("未设置");

    WindowContext m_context;
    const bool m_return;
    std::unique_ptr<RetailTill> m_tillOwner;
    RetailTill &m_till;
    SplitPackTill m_split;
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
    std::optional<int> m_warnDays;

    // Window state.
    QStringList FPayWayList;
    QDateTime FOpenedAt;
    TillEntrySettings m_entry;
    bool FRemoveAsNegativeLine = false;
    BillTotals m_totals;
    QString FReceiptSerial;
    bool m_displayAfterCheckout = true;

    // Controls.
    QTabWidget *PageControl1;
    QLineEdit *EdtItemNO;
    DataGrid *DBGridBill;
    ClientDataSet *m_stock;
    ClientDataSet *m_bill;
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
