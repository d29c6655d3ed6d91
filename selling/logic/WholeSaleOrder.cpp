/*
 * The wholesale sales order's work against the database: look-ups that fill the window's grid
 * lines from batch and drug rows, the arithmetic of a line's amounts and taxed figures, the checks
 * run before posting or saving a draft, and the statements that post an order or store it as a
 * draft. Reads in this file go over the query channel and every write over the command channel.
 * checkPosting and checkDraft share checkLines, which reports a quantity problem ahead of any
 * price problem and tests the salesman last. post runs every write inside one TransactionScope:
 * the batch withdrawal check, the number, the loaded draft's removal, the sales lines with their
 * stock, then the customer ledger and balances.
 */
#include "selling/WholeSaleOrder.h"

#include "common/BatchWithdrawal.h"
#include "common/BillNumber.h"
#include "common/ServerTime.h"
#include "common/LookupLists.h"
#include "common/ResultValues.h"
#include "data/DataError.h"
#include "data/NumberText.h"
#include "data/SocketConnection.h"
#include "data/TransactionScope.h"
#include "money/Money.h"
#include "selling/MemberBalances.h"
#include "selling/OutStockDrafts.h"
#include "selling/RetailTill.h"
#include "wire/ResultSet.h"

#include <utility>

namespace qwn {

namespace {

using namespace WholeSaleColumn;

// Channel of every statement that changes data here, including the posting transaction; look-ups
// use kQuery.
const QString kCommand = QStringLiteral("CommandQry");
// Handed to dropLoadedDraft and saveDraftLines to remove the rows of the draft an order was loaded
// from.
const Sql kDeleteDraft("delete OutStockCaoGao where OutStock_ID=");
// A number counts as taken when any SaleDetail row carries it; numberUsed and allocateNumber share
// this test.
const Sql kUsedQuery("select top 1 Sale_ID from SaleDetail where Sale_ID=");
const QString kQuery = QStringLiteral("UserQry");

// Every price and amount this file writes into a line's cells goes through here.
QString fourPlaces(double value)
{
    return money::lineText(value);
}

// Check 3 of the posting and the draft: the keys the window filled, then the quantity.
QString quantityProblem(const SaleOrderLine &line)
{
    // For line.row 3 the messages start "第3行，".
    const QString row = WholeSaleText::rowPrefix(line.row);
    // post and saveDraft write both keys as integers, so a line lacking either is refused before
    // its numbers are read.
    if (!line.holdsKey(DrugId) || !line.holdsKey(StockId))
        return row + QStringLiteral("销售单中的药品批次有误，请重新选择！");
    double quantity = 0;
    // NumberSign::Any lets a negative reading through here so that the test below gives it the
    // "less than or equal to zero" message.
    if (!line.readPlainNumber(Quantity, &quantity, NumberSign::Any))
        return row + QStringLiteral("销售单中数量有非法字符，请查！");
    if (quantity <= 0)
        return row + QStringLiteral("销售单中有数量小于等零的记录，请删除！");
    return {};
}

// Check 4: the price above 0, the amount a number and, for the posting, the quantity within the
// batch's stock as picked. The purchase price is written too, so it must read.
QString priceProblem(const SaleOrderLine &line, bool posting)
{
    const QString row = WholeSaleText::rowPrefix(line.row);
    const QString illegal = row + (posting ? QStringLiteral("销售单中<数量><单价>有非法字符，请查！")
                                           : QStringLiteral("销售单中<数量><价格>有非法字符，请查！"));
    double quantity = 0, price = 0, amount = 0, stock = 0, inPrice = 0;
    // Quantity and price are read before the price test, so a zero or negative price is reported
    // even when the Amount cell would not read.
    if (!line.readPlainNumber(Quantity, &quantity, NumberSign::Any) || !line.readPlainNumber(Price, &price, NumberSign::Any))
        return illegal;
    if (price <= 0)
        return row + QStringLiteral("不允许销售单中有价格小于等于零，请查！");
    // InPrice is read only when the cell holds text; an empty purchase price passes.
    if (!line.readNumber(Amount, &amount) || (!line.cell(InPrice).isEmpty() && !line.readNumber(InPrice, &inPrice)))
        return illegal;
    // A draft takes no stock, so only the posting compares the quantity with the batch's stock
    // figure.
    if (!posting)
        return {};
    if (!line.readNumber(StockFigure, &stock))
        return illegal;
    // Quantity 5 against a stock figure of 3.00 is refused, the message followed by a carriage
    // return and the figure as the cell shows it.
    if (quantity > stock)
        return row + QStringLiteral("销售数量已超出本批实际数，出现负库存！") + QLatin1Char('\r') + QStringLiteral("本批实际数：")
               + line.cell(StockFigure);
    return {};
}

SaleOrderCheck checkLines(const SaleOrder &order, bool posting)
{
    // Every line's quantity is checked before any line's price.
    QString problem = firstLineProblem(order.lines, quantityProblem);
    if (problem.isEmpty())
        problem = firstLineProblem(order.lines, [posting](const SaleOrderLine &line) { return priceProblem(line, posting); });
    if (!problem.isEmpty())
        return SaleOrderCheck::refuse(problem);
    // The salesman is tested only once all lines pass, and focus goes to the salesman box.
    if (order.salesman.trimmed().isEmpty())
        return SaleOrderCheck::refuse(QStringLiteral("请选择业务员"), SaleOrderFocus::Salesman);
    return {};
}

} // namespace

QString WholeSaleText::rowPrefix(int row)
{
    return QStringLiteral("第") + QString::number(row) + QStringLiteral("行，");
}

QString WholeSaleText::orderExists()
{
    return QStringLiteral("销售单已存在，请单击【开单】重试，若还出现本提示，则请暂进存入草稿，过一会重试！");
}

WholeSaleOrder::WholeSaleOrder(SocketConnection &connection, QString userId, QString userName)
    : BillPosting(connection, std::move(userId), std::move(userName))
{
}

// ---- look-ups ----

QStringList WholeSaleOrder::areas()
{
    // Names come in the order the server returns them.
    const ResultSet rows = m_connection.query(kQuery, Sql("Select Name from Area"));
    QStringList list;
    for (int r = 0; r < rows.rowCount(); ++r)
        list << resultText(rows, r, "Name");
    return list;
}

QStringList WholeSaleOrder::remarks()
{
    return LookupLists::trimmedNames(LookupLists(m_connection).reasons());
}

int WholeSaleOrder::customerKey(const QString &name)
{
    // Matched on the trimmed name; the first row's key is taken, and loadDraft relies on 0 for no
    // match.
    const ResultSet rows = m_connection.query(kQuery, Sql("select Customer_ID from Customer where Name=") + Sql::trimmedText(name));
    return rows.rowCount() ? rows.value(0, 0).toInt() : 0;
}

std::optional<double> WholeSaleOrder::lastPrice(int drugId, int customerId)
{
    // Sorting AutoIndex descending makes the first row the customer's most recent sale of the
    // drug.
    const ResultSet rows = m_connection.query(kQuery, Sql("Select top 1 OutPrice from SaleDetail Where Drug_ID=") + Sql::key(drugId)
                                                          + " and Customer_ID=" + Sql::key(customerId) + " order by AutoIndex desc");
    if (rows.rowCount() == 0)
        return std::nullopt;
    return rows.value(0, 0).toDouble();
}

double WholeSaleOrder::defaultPrice(int drugId, bool customerNamed, int customerId)
{
    // With no customer named the price is 0 even when the drug has a trade price.
    if (!customerNamed)
        return 0;
    if (const std::optional<double> last = lastPrice(drugId, customerId))
        return *last;
    // Without a last price the drug's TradePrice is used; a missing DrugInfo row gives 0.
    const ResultSet rows = m_connection.query(kQuery, Sql("select TradePrice from DrugInfo where Drug_ID=") + Sql::key(drugId));
    return rows.rowCount() ? rows.value(0, 0).toDouble() : 0;
}

QString WholeSaleOrder::drugStock(int drugId)
{
    // Only batches above zero are summed; a sum over no rows comes back NULL, which the test below
    // turns into "0".
    const ResultSet rows =
        m_connection.query(kQuery, Sql("Select sum(InsTockTotal) as aaa from stock where Drug_ID=") + Sql::key(drugId) + " and Instocktotal>0");
    const QVariant value = rows.rowCount() ? rows.value(0, 0) : QVariant();
    return value.isNull() || value.toString().trimmed().isEmpty() ? QStringLiteral("0") : plainNumberText(value.toDouble());
}

bool WholeSaleOrder::batchWithNumber(const QString &number)
{
    // Exact match on the trimmed number against any ViewStock batch.
    return m_connection.query(kQuery, Sql("select top 1 Stock_ID from ViewStock where DrugNo=") + Sql::trimmedText(number)).rowCount() > 0;
}

bool WholeSaleOrder::batchWithName(const QString &name)
{
    // Exact match on the trimmed name, like batchWithNumber.
    return m_connection.query(kQuery, Sql("select top 1 Stock_ID from ViewStock where DrugName=") + Sql::trimmedText(name)).rowCount() > 0;
}

QString WholeSaleOrder::fillFromBatch(SaleOrderLine &line, int stockId, double price, const QDateTime &now, bool *filled)
{
    *filled = false;
    const ResultSet rows = m_connection.query(kQuery, Sql("select * from ViewStock where Stock_id=") + Sql::key(stockId));
    // A batch no longer in ViewStock leaves the line unchanged with an empty message.
    if (rows.rowCount() == 0)
        return {};
    // Only the text "1" counts as approved; an empty or other value is refused.
    if (resultText(rows, 0, QStringLiteral("IsChecked")) != QLatin1String("1"))
        return QStringLiteral("此药品还没有进行首营审批操作，只有进行了首营审批操作的药品才能零售。");
    const QDateTime valid = rows.value(0, QStringLiteral("ValidTime")).toDateTime();
    // A ValidTime that does not read as a date is refused as expired.
    if (!valid.isValid() || expiredAt(valid, now))
        return QStringLiteral("此药品已经过期不能被销售！");
    // Grid column paired with its ViewStock column; Packing takes DrugSpec and Cabinet takes
    // CabinetName.
    const std::pair<int, const char *> copied[] = {
        {DrugNo, "DrugNo"},       {DrugName, "DrugName"}, {Packing, "DrugSpec"}, {Manufacturer, "Manufacturer"},
        {ProducingArea, "ProducingArea"}, {PassNo, "PassNo"}, {PasselNo, "PasselNo"}, {Cabinet, "CabinetName"},
        {DrugId, "Drug_ID"},      {StockId, "Stock_ID"},  {InPrice, "InPrice"}};
    for (const auto &[column, name] : copied)
        line.setCell(column, resultText(rows, 0, QString::fromUtf8(name)));
    line.setCell(ManufacturerTime, resultDayText(rows, 0, QStringLiteral("ManufacturerTime")));
    line.setCell(ValidTime, resultDayText(rows, 0, QStringLiteral("ValidTime")));
    // The line starts at quantity 1, which is why Amount equals the price below.
    line.setCell(Quantity, QStringLiteral("1"));
    const QString rate = resultText(rows, 0, QStringLiteral("Shlv"));
    // An empty rate becomes "0" so the factor below and later recalculation can read it.
    line.setCell(TaxRate, rate.isEmpty() ? QStringLiteral("0") : rate);
    // Two decimals; priceProblem compares the posted quantity with this figure.
    line.setCell(StockFigure, QString::number(rows.value(0, QStringLiteral("InStockTotal")).toDouble(), 'f', 2));
    if (price != 0) {
        // Price 10 at tax rate 13 gives factor 1.13: Price and Amount 10, TaxPrice and TaxAmount
        // 11.3.
        const double factor = line.number(TaxRate) * 0.01 + 1;
        line.setCell(Price, fourPlaces(price));
        line.setCell(Amount, fourPlaces(price));
        line.setCell(TaxPrice, fourPlaces(price * factor));
        line.setCell(TaxAmount, fourPlaces(price * factor));
    } else {
        // A price of 0, as defaultPrice gives without a customer, zeroes all four money cells.
        for (int column : {Price, Amount, TaxPrice, TaxAmount})
            line.setCell(column, QStringLiteral("0"));
    }
    *filled = true;
    return {};
}

DrugReferencePrices WholeSaleOrder::referencePrices(int drugId)
{
    const ResultSet rows = m_connection.query(kQuery, Sql("select * from  DrugInfo where Drug_ID=") + Sql::key(drugId));
    // A missing drug row or empty column shows as "0".
    const auto price = [&](const char *column) {
        const QString value = rows.rowCount() ? resultText(rows, 0, QString::fromUtf8(column)) : QString();
        return value.isEmpty() ? QStringLiteral("0") : value;
    };
    // Positional: the order must follow DrugReferencePrices' fields, retail from RetailMoney
    // through taxRate from Shlv.
    return {price("RetailMoney"), price("TradePrice2"), price("TradePrice"), price("DeDuctMoney"), price("ReturnMoney"),
            price("Retail1"),     price("Retail2"),     price("Retail3"),    price("Retail4"),     price("Shlv")};
}

Sql WholeSaleOrder::historySql(int drugId, int customerId)
{
    // The same ordering as lastPrice, newest sale first, with every column for the history list.
    return Sql("select * from SaleDetail where Drug_ID=") + Sql::key(drugId) + " and  Customer_ID=" + Sql::key(customerId)
           + " order by AutoIndex desc";
}

Sql WholeSaleOrder::printLinesSql(const QString &number)
{
    return Sql("Select * from ViewSaleRetail  where  Sale_ID=") + Sql::text(number);
}

// ---- arithmetic ----

void WholeSaleOrder::recalculate(SaleOrderLine &line, int column)
{
    // Only edits in Quantity or Price change other cells.
    if (column != Quantity && column != Price)
        return;
    // other is the cell not being typed in; steps a and b need it filled.
    const QString &other = column == Quantity ? line.cells[Price] : line.cells[Quantity];
    double quantity = 0, price = 0, rate = 0;
    const bool numbers = line.readPlainNumber(Quantity, &quantity, NumberSign::Any) && line.readPlainNumber(Price, &price, NumberSign::Any);
    // withRate needs quantity, price and rate all to read.
    const bool withRate = numbers && line.readNumber(TaxRate, &rate);
    // Steps a and b need the other cell, step c the typed one; a step that cannot read its
    // numbers leaves its cell as it stands.
    if (!other.trimmed().isEmpty() && numbers)
        line.setCell(Amount, fourPlaces(quantity * price));
    if (!other.trimmed().isEmpty() && withRate)
        line.setCell(TaxAmount, fourPlaces(quantity * price * (rate * 0.01 + 1)));
    // Quantity 2, price 10, rate 13: Amount 20, TaxAmount 22.6, TaxPrice 11.3.
    if (!line.cell(column).isEmpty() && line.readPlainNumber(Price, &price, NumberSign::Any) && line.readNumber(TaxRate, &rate))
        line.setCell(TaxPrice, fourPlaces(price * (rate * 0.01 + 1)));
}

CashCheck WholeSaleOrder::checkCash(const QString &totalMoney, const QString &cash, bool allowHang)
{
    double total = 0;
    const std::optional<double> typed = typedNumber(cash);
    // Cash that does not read as a number is reported before the total is looked at.
    if (!typed)
        return {CashCheck::NotANumber, 0};
    const double paid = *typed;
    readNumberText(totalMoney, &total);
    // Total 100 with cash 120 is Paid with nothing owed; with cash 60 the 40 owed is OnAccount
    // when hanging is allowed, else Refused.
    if (total <= paid)
        return {CashCheck::Paid, 0};
    return {allowHang ? CashCheck::OnAccount : CashCheck::Refused, total - paid};
}

// ---- checks ----

SaleOrderCheck WholeSaleOrder::checkPosting(const SaleOrder &order)
{
    // Posting needs both the name and a positive key; a draft needs only the name.
    if (order.customer.trimmed().isEmpty() || order.customerId <= 0)
        return SaleOrderCheck::refuse(QStringLiteral("请选客户名称!"), SaleOrderFocus::Customer);
    // The total as shown reading "0" counts as empty, like having no lines.
    if (order.totalQuantity.trimmed() == QLatin1String("0") || order.lines.isEmpty())
        return SaleOrderCheck::refuse(QStringLiteral("请填写销售单!"));
    return checkLines(order, true);
}

SaleOrderCheck WholeSaleOrder::checkDraft(const SaleOrder &order)
{
    if (order.customer.trimmed().isEmpty())
        return SaleOrderCheck::refuse(QStringLiteral("请选择供应商!"), SaleOrderFocus::Customer);
    if (order.totalQuantity.trimmed() == QLatin1String("0") || order.lines.isEmpty())
        return SaleOrderCheck::refuse(QStringLiteral("销售单为空，不能保存!"));
    return checkLines(order, false);
}

QString WholeSaleOrder::typedOrderNumber(const SaleOrder &order)
{
    const QString typed = order.typedNumber.trimmed();
    // Typed " 123 " gives "XK123"; blank gives empty, which post takes to mean allocate one.
    return typed.isEmpty() ? QString() : prefix() + typed;
}

bool WholeSaleOrder::numberUsed(const QString &number)
{
    return numberTaken(kUsedQuery, number);
}

QString WholeSaleOrder::allocateNumber()
{
    // The same message the typed-number path throws when its number is taken.
    return allocatePostingNumber(prefix(), kUsedQuery, WholeSaleText::orderExists());
}

// ---- posting and drafts ----

QString WholeSaleOrder::post(const SaleOrder &order)
{
    // The order's date with the server's time of day.
    const QDateTime saleTime(order.date, serverNow(m_connection).time());
    const Sql customer = Sql::key(order.customerId);
    double total = 0;
    // The total posted is summed from each line's Amount cell, not read from totalMoney.
    for (const SaleOrderLine &line : order.lines)
        total += line.number(Amount);
    // Cash that does not read counts as 0, making the whole total receivable.
    const double cash = typedNumber(order.cash).value_or(0);

    // From here to commit every statement is in one transaction; anything thrown before commit
    // leaves none of the order.
    TransactionScope scope(m_connection, kCommand);
    // The checks compare each line alone with the stock shown when it was picked; together, and
    // with what other workstations sold since, the lines may want more than the batch holds now.
    BatchWithdrawal withdrawal;
    // Lines of the same batch are taken together, so their combined quantity is what the check
    // meets.
    for (const SaleOrderLine &line : order.lines)
        withdrawal.take(line.cell(StockId).toInt(), line.number(Quantity));
    withdrawal.check(m_connection, kCommand);
    // The number is chosen inside the transaction, after the stock check.
    QString number = typedOrderNumber(order);
    if (number.isEmpty())
        number = allocateNumber();
    else if (numberUsed(number))
        throw DataError(WholeSaleText::orderExists());
    const Sql orderNumber = Sql::text(number);
    // The draft goes in the same transaction, so a failed posting keeps it.
    dropLoadedDraft(kDeleteDraft, order.loadedDraft);
    const Sql time = Sql::momentWithTime(saleTime);
    for (const SaleOrderLine &line : order.lines) {
        const Sql stock = Sql::key(line.cell(StockId).toInt());
        // Values follow the column list below; SaleOnce is always '8' and DisCount '100'.
        const QList<Sql> values = {orderNumber,
                                   time,
                                   stock,
                                   Sql::key(line.cell(DrugId).toInt()),
                                   Sql::trimmedText(line.cell(DrugName)),
                                   Sql::number(line.number(Quantity)),
                                   "'8'",
                                   Sql::number(line.number(InPrice)),
                                   Sql::number(line.number(Price)),
                                   customer,
                                   Sql::text(m_userId),
                                   "'100'",
                                   Sql::trimmedText(order.salesmanId),
                                   Sql::trimmedText(line.cell(Remark))};
        m_connection.execute(kCommand, Sql("insert into SaleDetail (Sale_ID,SaleTime,Stock_ID,Drug_ID,DrugName,SaleAmount,SaleOnce,"
                                           "Inprice,OutPrice,CusTomer_id,Oper_ID,DisCount,ywy_ID,Remarks) Values(")
                                           + Sql::join(values, ",") + ")");
        // Each line lowers its own batch's stock by its quantity.
        m_connection.execute(kCommand, Sql("Update Stock set InStocktotal=InStocktotal-") + Sql::number(line.number(Quantity))
                                           + " where Stock_id=" + stock);
    }
    withdrawal.storeRestsAsZero(m_connection, kCommand);
    // The ledger row carries the date only, whereas SaleDetail carries the time as well; its
    // discount is fixed at 100.
    m_connection.execute(kCommand, Sql("Insert into CustomerDetail (SaleTime,Customer_ID,TotalMoney,Discount,Cash,ActionMemo,Oper_ID,"
                                       "Sale_ID) Values(")
                                       + Sql::join({Sql::day(order.date), customer, Sql::number(total), "100", Sql::number(cash),
                                                    Sql::trimmedText(order.memo), Sql::text(m_userId), orderNumber},
                                                   ",")
                                       + ")");
    m_connection.execute(kCommand, MemberBalances::addToConsume(order.customerId, total));
    // Receivable grows only by the unpaid part: total 100 with cash 60 adds 40.
    if (total > cash)
        m_connection.execute(kCommand, MemberBalances::addToReceive(order.customerId, total - cash));
    scope.commit();
    return number;
}

QString WholeSaleOrder::saveDraft(const SaleOrder &order)
{
    // Called with the new draft number; each line becomes one OutStockCaoGao row, the customer
    // name stored as SupplyerName.
    return saveDraftLines(prefix(), kDeleteDraft, order.loadedDraft, [&](const QString &number) {
        for (const SaleOrderLine &line : order.lines) {
            // The line's remark goes into Actionmemo and the order's memo into Remark; loadDraft
            // reads them back the same way round.
            const QList<Sql> values = {Sql::text(number),
                                       Sql::key(line.cell(StockId).toInt()),
                                       Sql::key(line.cell(DrugId).toInt()),
                                       Sql::day(order.date),
                                       Sql::trimmedText(order.customer),
                                       Sql::number(line.number(Quantity)),
                                       Sql::number(line.number(Price)),
                                       Sql::trimmedText(line.cell(Remark)),
                                       Sql::trimmedText(order.memo),
                                       Sql::trimmedText(m_userName),
                                       Sql::number(line.number(InPrice))};
            m_connection.execute(kCommand, Sql("insert into OutStockCaoGao (OutStock_ID,Stock_ID,Drug_ID,OutStockTime,SupplyerName,"
                                               "OutAmount,OutPrice,Actionmemo,Remark,OpMan,Inprice) Values(")
                                               + Sql::join(values, ",") + ")");
        }
    });
}

LoadedSaleOrder WholeSaleOrder::loadDraft(const QString &number, int maxLines)
{
    const ResultSet rows = m_connection.query(kQuery, OutStockDrafts::linesStatement(number));
    LoadedSaleOrder order;
    // When admitRows refuses the row count, the order comes back with no lines.
    if (!admitRows(order, rows.rowCount(), maxLines))
        return order;
    // Date, customer and memo come from the first row; all rows of a draft share them.
    order.date = rows.value(0, QStringLiteral("OutStockTime")).toDateTime().date();
    order.customer = resultText(rows, 0, QStringLiteral("SupplyerName"));
    order.customerId = order.customer.isEmpty() ? 0 : customerKey(order.customer);
    // The loaded memo becomes "【录单人：" + the entering operator + "】" followed by the stored Remark.
    order.memo = QStringLiteral("【录单人：") + resultText(rows, 0, QStringLiteral("OpMan")) + QStringLiteral("】") + resultText(rows, 0, QStringLiteral("Remark"));
    for (int r = 0; r < rows.rowCount(); ++r) {
        SaleOrderLine line;
        // Numbered from 1, the numbering the check messages quote.
        line.row = r + 1;
        const std::pair<int, const char *> copied[] = {
            {DrugNo, "DrugNo"},       {DrugName, "DrugName"},       {Packing, "DrugSpec"},     {Manufacturer, "Manufacturer"},
            {ProducingArea, "ProducingArea"}, {PassNo, "PassNo"},   {PasselNo, "PasselNO"},    {Cabinet, "CabinetName"},
            {Quantity, "OutAmount"},  {Price, "Outprice"},          {TaxRate, "Shlv"},         {StockFigure, "InStockTotal"},
            {Remark, "Actionmemo"},   {DrugId, "Drug_ID"},          {StockId, "Stock_ID"},     {InPrice, "InPrice"}};
        for (const auto &[column, name] : copied)
            line.setCell(column, resultText(rows, r, QString::fromUtf8(name)));
        line.setCell(ManufacturerTime, resultDayText(rows, r, QStringLiteral("ManufacturerTime")));
        line.setCell(ValidTime, resultDayText(rows, r, QStringLiteral("ValidTime")));
        // Amount, TaxPrice and TaxAmount are recomputed from the stored quantity, price and rate,
        // since the draft stores none of them.
        const double quantity = rows.value(r, QStringLiteral("OutAmount")).toDouble();
        const double price = rows.value(r, QStringLiteral("Outprice")).toDouble();
        const double factor = rows.value(r, QStringLiteral("Shlv")).toDouble() * 0.01 + 1;
        line.setCell(Amount, fourPlaces(price * quantity));
        line.setCell(TaxPrice, fourPlaces(factor * price));
        line.setCell(TaxAmount, fourPlaces(price * quantity * factor));
        order.lines << line;
    }
    return order;
}

} // namespace qwn
