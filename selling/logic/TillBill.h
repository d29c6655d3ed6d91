#pragma once

#include "selling/BookedLine.h"
#include "selling/RetailTill.h"
#include "wire/ResultSet.h"

#include <QList>
#include <QObject>
#include <QString>

#include <optional>

namespace qwn {

class ClientDataSet;
class SplitPackTill;
struct PoolRow;

// The current customer of one till (each window holds its own).
struct CustomerData
{
    int CustomerID = 0;
    QString CardNo;
    QString Name;
    double Discount = 100;
};

// A pay way of the shop as the pay-way box offers it.
struct PayWay
{
    QString name;
    QString code;
};

// The open bill of a till as one document: its lines with their booked figures and totals, the
// customer it is sold to, the warehouse its batches are looked up in, the pay ways, the cash typed
// and the herbal doses. The till's parts show it and change it only through its commands, and it
// says when it changed; the checkout posts its figures as numbers. A command whose statement fails
// throws DataError and leaves the document as it was read last.
class TillBill : public QObject
{
    Q_OBJECT
public:
    // What the till says of a rate outside 1..100: a line's discount as typed, or a member's rate
    // as stored, which setCustomer refuses.
    inline static const QString kRateRefusal = QStringLiteral("输入折扣应为：1-100 的数，请重输!");

    TillBill(RetailTill &till, SplitPackTill &split, QObject *parent = nullptr);

    // The till's statements, for the parts' look-ups and checks; what changes the bill goes
    // through the commands below.
    RetailTill &till() const { return m_till; }

    // ---- the bill ----
    const QString &billNo() const { return m_till.billNo(); }
    // The open bill's lines as the till lists them (ViewSaleTemp), for the lists to show.
    ClientDataSet *lines() const { return m_lines; }
    const ResultSet &rows() const { return m_rows; }
    bool isEmpty() const { return m_rows.rowCount() == 0; }
    int lineCount() const { return m_rows.rowCount(); }
    BookedLine bookedLine(int row) const;
    const BillTotals &totals() const { return m_totals; }
    int doses() const { return m_doses; }

    // ---- who buys, where from, how paid ----
    const CustomerData &customer() const { return m_customer; }
    // A member is applied to the bill (not the walk-in customer).
    bool member() const { return m_customer.CustomerID != 0; }
    // The bill's rate: the member's discount, 100 for the walk-in customer.
    double discountRate() const { return m_customer.Discount; }
    const QList<SaleWarehouse> &warehouses() const { return m_warehouses.entries; }
    int warehouseIndex() const { return m_warehouse; }
    // The warehouses the look-ups keep to (Cabinet_ID values); none for every warehouse.
    const QList<int> &cabinetFilter() const { return m_cabinetFilter; }
    // "单仓库操作" is chosen: the warehouse right is not tested.
    bool singleWarehouse() const;
    const QList<PayWay> &payWays() const { return m_payWays; }
    int payWayIndex() const { return m_payWay; }
    // The chosen pay way's code; empty where the shop has none ("未设置").
    QString payCode() const;
    // The cash typed; nullopt while it is no number.
    std::optional<double> cash() const { return m_cash; }
    // What goes back for the cash typed (none counts as 0), to the cent.
    double change() const;

    // ---- commands ----
    // The lines read again (after a change made outside the bill, or to start).
    void reload();
    // A new number, the lines of the bill left behind where they are (abandoned).
    void startNew();
    void addLine(const StockRow &row, const QString &quantity, const LinePrices &prices);
    void addSplitLine(const PoolRow &pool, const QString &quantity, const QString &price);
    // The line at row removed: a negative copy beside it, or deleted.
    void removeLine(int row, bool asNegativeLine);
    // Held, and a new bill started; a held bill made the open bill again (its lines released).
    void hold();
    void takeBack(const QString &billNo);
    // Each line's quantity per dose times doses; returns the first line whose quantity now exceeds
    // its batch's stock ("" when none). Throws DataError for doses below 1.
    QString setDoses(int doses);
    void resetDoses();
    // The customer applied to the bill: its rate, and its lines repriced when it has any. A member
    // whose stored rate is not above 0 and at most 100, as the member form takes it, is refused
    // whether the bill has lines yet or not (an imported 1000 or -10 would price it above its
    // price or below nothing): false, and the bill keeps its customer, rate and prices.
    bool setCustomer(const CustomerData &customer);
    // The walk-in customer again, with the ordinary prices and no discount: one call.
    void backToWalkIn();
    // The sale warehouses from the Cabinet rows and the user's lists, the first chosen; false
    // when they name no warehouse to sell from.
    bool setUpWarehouses(const QString &saleWarehouses, const QString &queryWarehouses);
    void setWarehouse(int index);
    // The shop's pay ways, the first chosen.
    void setUpPayWays();
    void setPayWay(int index);
    void setCash(std::optional<double> cash);

    // What the checkout posts: the bill's figures, the cash, the pay way and the customer.
    CheckoutInput checkoutInput(bool readSerial, bool recordSplitSales) const;
    // Posts the bill in one transaction (RetailTill::checkout), then starts the next one for the
    // walk-in customer with one dose and the first pay way. Returns the receipt serial.
    QString checkout(bool readSerial, bool recordSplitSales);

Q_SIGNALS:
    // The lines and their totals were read again.
    void linesChanged();
    // Another bill is open (a new one, a held one taken back): its number and lines replaced.
    void billReplaced();
    void customerChanged();
    void payWayChanged();

private:
    // Reads the lines and their totals, then says so.
    void readLines();

    RetailTill &m_till;
    SplitPackTill &m_split;
    ClientDataSet *m_lines;
    ResultSet m_rows;
    BillTotals m_totals;
    int m_doses = 1;
    CustomerData m_customer;
    SaleWarehouses m_warehouses;
    int m_warehouse = -1;
    QList<int> m_cabinetFilter;
    QList<PayWay> m_payWays;
    int m_payWay = 0;
    std::optional<double> m_cash;
};

} // namespace qwn
