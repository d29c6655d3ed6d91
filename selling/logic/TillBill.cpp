/*
 * A QObject that holds the till's open bill as a list: its lines, totals, customer, doses, chosen
 * warehouse, pay way and typed cash. Every change to the bill goes through RetailTill or
 * SplitPackTill and then through readLines. readLines reloads the rows, recomputes the totals,
 * refills the ClientDataSet and emits linesChanged. A bill that is started, held, taken back or
 * checked out also emits billReplaced. checkout reserves the next bill number before posting the
 * open bill, then clears the list, the customer and the pay way.
 */
#include "selling/TillBill.h"

#include "common/LookupLists.h"
#include "data/ClientDataSet.h"
#include "money/Money.h"
#include "selling/SplitPackTill.h"

namespace qwn {

TillBill::TillBill(RetailTill &till, SplitPackTill &split, QObject *parent)
    : QObject(parent), m_till(till), m_split(split), m_lines(new ClientDataSet(this))
{
}

// Builds the line from the row's SaleAmount, OutPrice and Discount, read as numbers.
BookedLine TillBill::bookedLine(int row) const
{
    return BookedLine::of(m_rows.value(row, QStringLiteral("SaleAmount")).toDouble(), m_rows.value(row, QStringLiteral("OutPrice")).toDouble(),
                          m_rows.value(row, QStringLiteral("Discount")).toDouble());
}

// True only for a valid chosen entry whose value is 0, the entry that clears the cabinet filter.
// An index of -1, meaning no entries, gives false.
bool TillBill::singleWarehouse() const
{
    return m_warehouse >= 0 && m_warehouse < m_warehouses.entries.size() && m_warehouses.entries.at(m_warehouse).value == 0;
}

// Empty while the index falls outside the loaded pay ways, for example before setUpPayWays.
QString TillBill::payCode() const
{
    return m_payWay >= 0 && m_payWay < m_payWays.size() ? m_payWays.at(m_payWay).code : QString();
}

// When no cash has been typed, the cash counts as 0.
double TillBill::change() const
{
    return RetailTill::change(m_cash.value_or(0), m_totals.totalAfter);
}

// The totals are computed from the new rows before the model and the signal, so listeners always
// see matching lines and totals.
void TillBill::readLines()
{
    m_rows = m_till.billLines();
    m_totals = RetailTill::totals(m_rows);
    m_lines->setData(m_rows);
    Q_EMIT linesChanged();
}

void TillBill::reload()
{
    readLines();
}

void TillBill::startNew()
{
    m_till.startBill();
    m_doses = 1;
    readLines();
    Q_EMIT billReplaced();
}

void TillBill::addLine(const StockRow &row, const QString &quantity, const LinePrices &prices)
{
    m_till.addLine(row, quantity, prices, m_customer.CustomerID);
    readLines();
}

void TillBill::addSplitLine(const PoolRow &pool, const QString &quantity, const QString &price)
{
    m_split.addLine(pool, quantity, price, m_customer.CustomerID);
    readLines();
}

void TillBill::removeLine(int row, bool asNegativeLine)
{
    if (row < 0 || row >= m_rows.rowCount())
        return;
    m_till.removeLine(m_rows.value(row, QStringLiteral("Temp_ID")).toInt(), asNegativeLine);
    readLines();
}

void TillBill::hold()
{
    m_till.holdBill();
    readLines();
    Q_EMIT billReplaced();
}

void TillBill::takeBack(const QString &billNo)
{
    m_till.takeBack(billNo, m_till.userId());
    readLines();
    Q_EMIT billReplaced();
}

// The till gets the old and the new dose count together. The new count is kept even when the
// returned shortage message is not empty.
QString TillBill::setDoses(int doses)
{
    const QString shortOf = m_till.setDoses(m_doses, doses);
    m_doses = doses;
    readLines();
    return shortOf;
}

void TillBill::resetDoses()
{
    m_doses = 1;
}

// A walk-in (CustomerID 0) is accepted with any discount. Any other customer needs a discount
// above 0 and at most 100, so 95 passes while 0 and 120 return false with nothing changed. Lines
// are repriced only when the bill has any, and that happens before the customer is stored.
bool TillBill::setCustomer(const CustomerData &customer)
{
    if (customer.CustomerID != 0 && !(customer.Discount > 0 && customer.Discount <= 100))
        return false;
    if (!isEmpty())
        m_till.repriceForCustomer(customer.CustomerID != 0, customer.CustomerID, customer.Discount);
    m_customer = customer;
    if (!isEmpty())
        readLines();
    Q_EMIT customerChanged();
    return true;
}

void TillBill::backToWalkIn()
{
    setCustomer(CustomerData());
}

bool TillBill::setUpWarehouses(const QString &saleWarehouses, const QString &queryWarehouses)
{
    m_warehouses = RetailTill::saleWarehouses(LookupLists(m_till.connection()).warehouses(), saleWarehouses, queryWarehouses);
    const QList<SaleWarehouse> &entries = m_warehouses.entries;
    m_warehouse = entries.isEmpty() ? -1 : 0;
    // An entry value of -100 stands for the user's allowed list. The filter takes those cabinet
    // ids only when the first entry has that value, and otherwise starts empty.
    m_cabinetFilter = entries.isEmpty() || entries.first().value != -100 ? QList<int>() : m_warehouses.allowedCabinetIds;
    // No warehouse of the user's list exists: the list alone would name none to sell from.
    return !entries.isEmpty() && !(m_warehouses.allowedCabinetIds.isEmpty() && entries.first().value == -100);
}

// An out-of-range index is ignored. A value of -100 filters to the allowed list, 0 clears the
// filter, and any other value filters to that one cabinet.
void TillBill::setWarehouse(int index)
{
    if (index < 0 || index >= m_warehouses.entries.size())
        return;
    m_warehouse = index;
    const int value = m_warehouses.entries.at(index).value;
    if (value == -100)
        m_cabinetFilter = m_warehouses.allowedCabinetIds;
    else if (value == 0)
        m_cabinetFilter.clear();
    else
        m_cabinetFilter = {value};
}

void TillBill::setUpPayWays()
{
    const QList<LookupEntry> ways = LookupLists(m_till.connection()).payWays();
    m_payWays.clear();
    for (const LookupEntry &way : ways)
        m_payWays << PayWay{way.name.trimmed(), way.key.trimmed()};
    setPayWay(0);
}

// A negative index is clamped to 0. The signal fires only when the index actually changes.
void TillBill::setPayWay(int index)
{
    if (m_payWay == qMax(0, index))
        return;
    m_payWay = qMax(0, index);
    Q_EMIT payWayChanged();
}

void TillBill::setCash(std::optional<double> cash)
{
    m_cash = cash;
}

CheckoutInput TillBill::checkoutInput(bool readSerial, bool recordSplitSales) const
{
    CheckoutInput input;
    input.totalBefore = m_totals.totalBefore;
    input.discountRate = m_customer.Discount;
    input.totalAfter = m_totals.totalAfter;
    input.cash = m_cash.value_or(0);
    input.payWayIndex = m_payWay;
    input.payCode = payCode();
    input.member = member();
    input.customerId = m_customer.CustomerID;
    input.readSerial = readSerial;
    input.recordSplitSales = recordSplitSales;
    return input;
}

// The open number is set back before posting, so a throw from m_till.checkout leaves the open bill
// current, with its lines and customer untouched.
QString TillBill::checkout(bool readSerial, bool recordSplitSales)
{
    const CheckoutInput input = checkoutInput(readSerial, recordSplitSales);
    // The next bill's number is reserved first: once the bill is posted, nothing is left to fail.
    const QString open = m_till.billNo();
    const QString next = m_till.startBill();
    m_till.setBillNo(open);
    const QString serial = m_till.checkout(input);
    m_till.setBillNo(next);
    // The next bill has no lines yet: its list keeps the columns of the last.
    ResultSet none;
    none.columns = m_rows.columns;
    none.setColumnData(std::vector<ValueColumn>(size_t(none.columnCount())));
    m_rows = none;
    m_totals = RetailTill::totals(m_rows);
    m_lines->setData(m_rows);
    m_doses = 1;
    Q_EMIT linesChanged();
    Q_EMIT billReplaced();
    backToWalkIn();
    setPayWay(0);
    return serial;
}

} // namespace qwn
