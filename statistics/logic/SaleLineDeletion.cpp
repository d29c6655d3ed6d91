/*
 * Deletes one sale line inside a transaction and undoes its effects. The quantity returns to its
 * batch or opened pack, the bill's SaleTotal row and, for a member, the consumption and receivable
 * are reduced, and an operation log entry is written. Both deletions read the row through lineRow
 * first, so a line already deleted elsewhere aborts before any change. They then share lineFrom
 * for the columns and reverseBill for the money.
 */
#include "statistics/SaleLineDeletion.h"

#include "common/OperationLog.h"
#include "data/DataError.h"
#include "data/SocketConnection.h"
#include "data/Sql.h"
#include "data/TransactionScope.h"
#include "money/Money.h"
#include "selling/BookedLine.h"
#include "selling/MemberBalances.h"
#include "wire/ResultSet.h"

#include <QVariant>

#include <algorithm>

namespace qwn {

namespace {

const QString kCommand = QStringLiteral("CommandQry");

} // namespace

// The figures a deletion needs from one row. The meaning of pool depends on which table the row
// came from.
struct SaleLineDeletion::Line
{
    QString bill;
    QString drugName;
    int customer = 0;
    int pool = 0; // the batch, or the opened pack of a split-pack line
    double amount = 0;
    double before = 0; // the line's figures as its bill booked them: before its discount
    double after = 0;  // and after it
};

// Bill, name, customer, pool, quantity, price and discount, in this order, as both deletions read them.
SaleLineDeletion::Line SaleLineDeletion::lineFrom(const ResultSet &row)
{
    Line line;
    line.bill = row.value(0, 0).toString();
    line.drugName = row.value(0, 1).toString().trimmed();
    line.customer = row.value(0, 2).toInt();
    line.pool = row.value(0, 3).toInt();
    line.amount = row.value(0, 4).toDouble();
    const double price = row.value(0, 5).toDouble();
    // A null discount is read as 100 before BookedLine::of works out the line's figures before and
    // after its discount.
    const double discount = row.value(0, 6).isNull() ? 100.0 : row.value(0, 6).toDouble();
    const BookedLine booked = BookedLine::of(line.amount, price, discount);
    line.before = booked.before;
    line.after = booked.due;
    return line;
}

SaleLineDeletion::SaleLineDeletion(SocketConnection &connection, const QString &userName)
    : m_connection(connection), m_userName(userName)
{
}

namespace {

// The line's row, read inside the transaction; a line another workstation deleted meanwhile fails.
ResultSet lineRow(SocketConnection &connection, const Sql &sql, int autoIndex)
{
    // autoIndex is appended at the end, so each statement passed in must end with its
    // "AutoIndex=".
    const ResultSet row = connection.query(kCommand, sql + Sql::key(autoIndex));
    if (row.rowCount() == 0)
        throw DataError(QStringLiteral("此销售记录已不存在（可能已在其它工作站删除），请重新查询！"));
    return row;
}

} // namespace

bool SaleLineDeletion::deleteSaleLine(int autoIndex)
{
    TransactionScope scope(m_connection, kCommand);
    const ResultSet row = lineRow(m_connection, Sql("select Sale_ID,DrugName,Customer_ID,Stock_ID,SaleAmount,OutPrice,"
                                                    "Discount,PartStock_ID from SaleDetail Where AutoIndex="),
                                  autoIndex);
    // A positive PartStock_ID marks the copy of a split-pack sale. Only that row is deleted and
    // logged, stock and bill stay as they are, and true is returned.
    const bool splitCopy = row.value(0, 7).toInt() > 0;
    const Line line = lineFrom(row);
    m_connection.execute(kCommand, Sql("delete saleDetail Where AutoIndex=") + Sql::key(autoIndex));
    if (!splitCopy) {
        // The sold quantity goes back onto the batch's stock, keyed by Stock_ID.
        m_connection.execute(kCommand, Sql("update Stock set InStockTotal=InStockTotal+") + Sql::number(line.amount) + " Where Stock_ID="
                                           + Sql::key(line.pool));
        reverseBill(line);
    }
    writeOperationLog(m_connection, m_userName,
                      (splitCopy ? QStringLiteral("删除了销售记录销售明细(拆零药)：") : QStringLiteral("删除了销售记录："))
                          + line.drugName,
                      LogWeight::Light, kCommand);
    // The commit comes after the log, so the deletion, its reversals and its log entry are
    // committed together.
    scope.commit();
    return splitCopy;
}

void SaleLineDeletion::deleteSplitPackLine(int autoIndex)
{
    TransactionScope scope(m_connection, kCommand);
    const ResultSet row = lineRow(m_connection, Sql("select Sale_ID,DrugName,Customer_ID,Part_Id,SaleAmount,OutPrice,"
                                                    "Discount from PartSaleDetail Where AutoIndex="),
                                  autoIndex);
    const Line line = lineFrom(row);
    m_connection.execute(kCommand, Sql("delete PartSaleDetail Where AutoIndex=") + Sql::key(autoIndex));
    // The quantity goes back to the opened pack's PartStockInfo row, keyed by the Part_Id read
    // into pool.
    m_connection.execute(kCommand, Sql("update PartStockInfo set StockAmount=StockAmount+") + Sql::number(line.amount) + " Where AutoIndex="
                                       + Sql::key(line.pool));
    reverseBill(line);
    writeOperationLog(m_connection, m_userName, QStringLiteral("删除了销售记录拆零明细(拆零药)：") + line.drugName, LogWeight::Light,
                      kCommand);
    scope.commit();
}

// The bill's cash row loses the line; a member's bill also lowers the member's consumption and,
// by as much as the bill's unpaid part shrinks, the receivable.
void SaleLineDeletion::reverseBill(const Line &line)
{
    const Sql bill = Sql::text(line.bill);
    const ResultSet total = m_connection.query(kCommand, Sql("select trueMoney,ShouMoney from SaleTotal where sale_id=") + bill);
    double unpaidDrop = 0;
    if (total.rowCount() > 0) {
        const double due = total.value(0, 0).toDouble();
        const double paid = total.value(0, 1).toDouble();
        // unpaidDrop is how far the unpaid part shrinks. With due 100, paid 70 and line.after 20,
        // the unpaid part goes from 30 to max(0, 80 - 70) = 10, a drop of 20. With paid 90, it
        // goes from 10 to 0, a drop of 10.
        unpaidDrop = money::cents(std::max(0.0, due - paid) - std::max(0.0, due - line.after - paid));
        // saleMoney loses the line's figure before discount, trueMoney the figure after it, and
        // ZhaoMoney grows by that same after figure.
        m_connection.execute(kCommand, Sql("update SaleTotal set saleMoney=saleMoney-") + Sql::number(line.before)
                                           + ",trueMoney=trueMoney-" + Sql::number(line.after) + ",ZhaoMoney=ZhaoMoney+"
                                           + Sql::number(line.after) + " where sale_id=" + bill);
    }
    // A customer of 0 or below is no member, so nothing more changes. Without a SaleTotal row,
    // unpaidDrop stays 0 and a member's receivable is left as it is.
    if (line.customer <= 0)
        return;
    const Sql customer = Sql::key(line.customer);
    m_connection.execute(kCommand, Sql("update CustomerDetail set TotalMoney=TotalMoney-") + Sql::number(line.after) + " where Sale_ID="
                                       + bill + " and Customer_ID=" + customer);
    m_connection.execute(kCommand, MemberBalances::addToConsume(line.customer, -line.after));
    m_connection.execute(kCommand, MemberBalances::addToReceive(line.customer, -unpaidDrop));
}

QString SaleLineDeletion::reminderAfterSplitCopy()
{
    // The split-pack detail row stays after deleteSaleLine removes its copy, and this text points
    // to where it can be deleted.
    return QStringLiteral("提醒：本次仅删除了销售记录中的拆零销售记录，要同时删除拆零明细中的记录，请到<拆零药品销售明细>删除对应的记录！");
}

} // namespace qwn
