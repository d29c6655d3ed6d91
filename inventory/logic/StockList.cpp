/*
 * Builds the statements of the stock list, its panel and the price-change log, and carries out the
 * single-item count, the special-price flag and the batch edit. The refusal functions check typed
 * profit bounds before a statement is built; the builders skip a bound they cannot read, so
 * callers must ask for the refusal first. A count re-reads the batch inside its transaction and
 * writes nothing when the shown quantity is stale. Both the count and the batch edit run their
 * statements under one TransactionScope that is committed only at the end.
 */
#include "inventory/StockList.h"

#include "common/BillNumber.h"
#include "common/ServerTime.h"
#include "data/NumberText.h"
#include "data/SocketConnection.h"
#include "data/TransactionScope.h"
#include "inventory/LoseOver.h"
#include "wire/ResultSet.h"

namespace qwn {

namespace {

const QString kProvider = QStringLiteral("CommandQry");

// The merged groups keep drugs on special price apart unless the search leaves the flag out.
Sql mergedKey(bool specialPriceApart)
{
    return Sql("DrugNo,DrugName,DrugSpec,InPrice,RetailMoney,TradePrice,TradePrice2,Manufacturer,") + (specialPriceApart ? Sql("istj,") : Sql())
           + "Drug_ID";
}

Sql mergedColumns(bool specialPriceApart)
{
    // Retail1 is the margin per unit: RetailMoney 12 with InPrice 9 gives 3. Both operands are
    // grouping columns, so the expression is valid in the grouped select.
    return mergedKey(specialPriceApart) + ",(RetailMoney-InPrice) as Retail1";
}

Sql mergedGrouping(bool specialPriceApart)
{
    return Sql(" Group by ") + mergedKey(specialPriceApart);
}

std::optional<double> storedQuantity(SocketConnection &connection, int stockId)
{
    const ResultSet rows
        = connection.query(kProvider, Sql("select InstockTotal from Stock where Stock_id=") + Sql::key(stockId));
    // No row, for instance a batch that has been deleted since, gives nullopt; otherwise the
    // result is the first row's InstockTotal.
    if (rows.rowCount() == 0)
        return std::nullopt;
    return rows.value(0, 0).toDouble();
}

// A typed profit bound: a plain number, below zero too; the exponent form is none.
bool readProfitBound(const QString &typed, double *value)
{
    return readPlainNumberText(typed, value, NumberSign::Any);
}

} // namespace

Sql stockListColumns()
{
    return Sql("DrugNo,DrugName,DrugSpec,PasselNO,InStocktime,ValidTime,InPrice,hshj,RetailMoney,TradePrice,TradePrice2,MLL,"
                          "InstockTotal,Shlv,CabinetName,Manufacturer,Supplyer,ProducingArea,Retail1,Retail2,Retail3,Retail4,DeDuctMoney,"
                          "ReturnMoney,InVoiceNo,flag,Item_Code,shelfNumber,isTj");
}

std::optional<QString> stockListSearchRefusal(const StockListSearch &search)
{
    // A pinyin search is refused while empty stock is shown; otherwise the profit check decides.
    if (search.withEmptyStock && search.type == StockListSearchType::PinYin)
        return QStringLiteral("你选择了<显示库存量为\"0\"数据,系统禁用拼音码查询,请采用其它方法查询>");
    return stockListProfitRefusal(search);
}

std::optional<QString> stockListProfitRefusal(const StockListSearch &search)
{
    double bound = 0;
    // The bound text is read only when the profit bound is switched on.
    if (search.profitBound && !readProfitBound(search.profitFrom, &bound))
        return QStringLiteral("利润范围输入的不是一个有效数字！");
    return std::nullopt;
}

namespace {

// The invoice and profit conditions of the list's searches.
Sql searchConditions(const StockListSearch &search)
{
    Sql sql;
    if (!search.invoiceCode.trimmed().isEmpty())
        sql += Sql(" and InVoiceNo<>") + Sql::text(search.invoiceCode.trimmed());
    double bound = 0;
    // Only a lower bound applies here: a bound of 1.5 keeps batches whose RetailMoney-InPrice is
    // at least 1.5. An unreadable bound adds nothing.
    if (search.profitBound && readProfitBound(search.profitFrom, &bound))
        sql += Sql(" and RetailMoney-InPrice>=") + Sql::number(bound);
    return sql;
}

} // namespace

Sql stockListSearchStatement(const StockListSearch &search)
{
    const QString text = search.text.trimmed();
    Sql sql("Select ");
    // Showing empty stock widens the condition to InStockTotal>=0 and caps the result at 1000
    // rows.
    if (search.withEmptyStock)
        sql += "top 1000 ";
    sql += search.merged ? mergedColumns(search.specialPriceApart) : Sql("Drug_ID,Stock_ID,Item_Code,") + stockListColumns();
    // Both WHERE heads end in "and", which the search type's condition completes. Pinyin is
    // upper-cased on both sides, a barcode must match exactly, and the drug number and name are
    // like patterns.
    sql += search.withEmptyStock ? Sql(" from viewStock  Where InStockTotal>=0 and ") : Sql(" from viewStock  Where InStockTotal>0 and ");
    switch (search.type) {
    case StockListSearchType::PinYin:
        sql += Sql("Upper(PY_Code) like ") + Sql::likeTypedStart(text.toUpper(), search.likePrefix.trimmed());
        break;
    case StockListSearchType::BarCode:
        sql += Sql("Item_Code = ") + Sql::text(text);
        break;
    case StockListSearchType::DrugNo:
        sql += Sql("DrugNo like ") + Sql::likeTypedStart(text);
        break;
    case StockListSearchType::DrugName:
        sql += Sql("DrugName like ") + Sql::likeTypedStart(text);
        break;
    }
    sql += searchConditions(search);
    if (search.merged)
        sql += mergedGrouping(search.specialPriceApart);
    return sql;
}

Sql stockListAllStatement(const StockListSearch &search)
{
    // The search type and text are ignored here; only positive stock and the shared invoice and
    // profit conditions apply.
    Sql sql = search.merged ? Sql("Select ") + mergedColumns(search.specialPriceApart) + Sql(" from viewStock  Where InStockTotal>0 ")
                            : Sql("Select Drug_ID,Stock_ID,Item_Code,") + stockListColumns() + Sql(" from viewStock  Where InStockTotal>0 ");
    sql += searchConditions(search);
    if (search.merged)
        sql += mergedGrouping(search.specialPriceApart) + Sql(" ");
    return sql;
}

std::optional<QString> stockPanelRefusal(const StockPanelQuery &query)
{
    double from = 0;
    double to = 0;
    // Both bounds must read as numbers once the profit range is switched on.
    if (query.profitBound && (!readProfitBound(query.profitFrom, &from) || !readProfitBound(query.profitTo, &to)))
        return QStringLiteral("利润范围输入的不是一个有效数字！");
    return std::nullopt;
}

Sql stockPanelStatement(const StockPanelQuery &query)
{
    // The merged panel works from the tax-inclusive price hshj and sums the quantity per group.
    // RetailMoney 10 with hshj 8 gives MLL 20, Retail1 2 and Retail2 0.25.
    Sql sql = query.merged ? Sql("Select DrugNo,DrugName,DrugSpec,hshj,RetailMoney,TradePrice,TradePrice2,Manufacturer,"
                                 "Round((RetailMoney-hshj)/RetailMoney*100,2) as MLL,istj,Drug_ID,Round((RetailMoney-hshj),2) as Retail1,"
                                 "Round((RetailMoney-hshj)/hshj,4) as Retail2,sum(InstockTotal) as InstockTotal from viewStock "
                                 "  Where InStockTotal>0 and inprice>0 ")
                           : Sql("Select * from viewStock  Where InStockTotal>0 ");
    if (!query.invoiceCode.trimmed().isEmpty())
        sql += Sql(" and InVoiceNo<>") + Sql::text(query.invoiceCode.trimmed());
    double from = 0;
    double to = 0;
    // The profit range is inclusive at both ends and measured against hshj, not InPrice.
    if (query.profitBound && readProfitBound(query.profitFrom, &from) && readProfitBound(query.profitTo, &to))
        sql += Sql(" and RetailMoney-hshj>=") + Sql::number(from) + Sql(" and RetailMoney-hshj<=") + Sql::number(to);
    if (!query.shelfNumber.trimmed().isEmpty())
        sql += Sql(" and ShelfNumber=") + Sql::text(query.shelfNumber.trimmed());
    // A value of 1 keeps only batches with a deduction, 2 only those with a rebate, and any other
    // value adds no filter.
    if (query.deductOrReturn == 1)
        sql += " and DeDuctMoney>0";
    else if (query.deductOrReturn == 2)
        sql += " and ReturnMoney>0";
    if (query.supplierId != 0)
        sql += Sql(" and Supplyer_ID=") + Sql::key(query.supplierId);
    if (query.purchaseDays)
        sql += Sql(" and (InStocktime>=") + Sql::day(query.purchaseFrom) + Sql(" and InStocktime<=") + Sql::day(query.purchaseTo) + Sql(")");
    if (query.merged)
        sql += " Group by DrugNo,DrugName,DrugSpec,hshj,RetailMoney,TradePrice,TradePrice2,Manufacturer,istj,Drug_ID ";
    return sql;
}

// The RIGHT OUTER JOIN keeps log rows whose batch has no matching drug and stock row, with those
// columns NULL. A filter on a drug or stock column then drops such rows.
Sql changeLogStatement(const ChangeLogFilter &filter)
{
    const QString all = QStringLiteral("全部");
    Sql sql(
        "SELECT dbo.DrugInfo.DrugName, dbo.DrugInfo.DrugSpec, dbo.DrugInfo.Manufacturer, dbo.ChangePriceLog.PriceBefore, "
        "dbo.ChangePriceLog.PriceAfter,"
        "dbo.ChangePriceLog.ChangeCase,dbo.ChangePriceLog.Remark, dbo.Stock.CabinetName, dbo.Stock.PasselNO, dbo.ChangePriceLog.ChangeDate,"
        " "
        "dbo.ChangePriceLog.Oper_ID, dbo.DrugInfo.PY_Code, dbo.DrugInfo.DrugNo, dbo.DrugInfo.Item_Code,dbo.ChangePriceLog.TradePriceBefore,"
        "dbo.ChangePriceLog.TradePriceAfter, dbo.ChangePriceLog.TradePrice2Before,dbo.ChangePriceLog.TradePrice2After FROM dbo.DrugInfo "
        "INNER JOIN dbo.Stock ON dbo.DrugInfo.Drug_ID = dbo.Stock.Drug_ID RIGHT OUTER JOIN dbo.ChangePriceLog ON dbo.Stock.Stock_ID = "
        "dbo.ChangePriceLog.Stock_ID where ChangeDate>=");
    sql += Sql::day(filter.from) + Sql(" and ChangeDate<=") + Sql::day(filter.to);
    if (!filter.barCode.trimmed().isEmpty())
        sql += Sql(" and Item_Code=") + Sql::text(filter.barCode.trimmed());
    if (!filter.drugNo.trimmed().isEmpty())
        sql += Sql(" and DrugNo like ") + Sql::likeTypedStart(filter.drugNo.trimmed());
    // The cabinet and operator filters are skipped when the box is empty or reads "全部".
    if (!filter.cabinet.trimmed().isEmpty() && filter.cabinet != all)
        sql += Sql(" and CabinetName=") + Sql::text(filter.cabinet.trimmed());
    if (!filter.operatorId.trimmed().isEmpty() && filter.operatorId != all)
        sql += Sql(" and ChangePriceLog.Oper_ID=") + Sql::text(filter.operatorId.trimmed());
    if (!filter.drugName.trimmed().isEmpty())
        sql += Sql(" and DrugName like") + Sql::likeTypedStart(filter.drugName.trimmed());
    if (!filter.pinyin.trimmed().isEmpty())
        sql += Sql(" and Upper(PY_Code) like ") + Sql::likeTypedStart(filter.pinyin.trimmed().toUpper(), filter.likePrefix.trimmed());
    // Each ticked flag adds its own condition, so ticking two of them requires both prices to have
    // changed; anyPriceChanged accepts any one of the three.
    if (filter.retailChanged)
        sql += " and PriceBefore<>PriceAfter ";
    if (filter.tradeChanged)
        sql += " and TradePriceBefore<>TradePriceAfter ";
    if (filter.memberChanged)
        sql += " and TradePrice2Before<>TradePrice2After ";
    if (filter.anyPriceChanged)
        sql += " and (PriceBefore<>PriceAfter or TradePriceBefore<>TradePriceAfter or TradePrice2Before<>TradePrice2After) ";
    return sql + Sql(" order by ChangeDate");
}

Sql specialPriceStatement(int drugId, bool special)
{
    return (special ? Sql("update druginfo set istj=1 where Drug_ID=") : Sql("update druginfo set istj=0 where Drug_ID=")) + Sql::key(drugId);
}

void setDrugSpecialPrice(SocketConnection &connection, int drugId, bool special)
{
    connection.execute(kProvider, specialPriceStatement(drugId, special));
}

bool stockUnchanged(SocketConnection &connection, int stockId, double shown)
{
    // Quantities are compared by their general number text rather than as raw doubles. A batch
    // that is no longer found counts as changed.
    const std::optional<double> stored = storedQuantity(connection, stockId);
    return stored && generalNumberText(*stored) == generalNumberText(shown);
}

QString stockChangedText()
{
    return QStringLiteral("当前显示的库存量发生变化（可能在销售），请重新查询！");
}

std::optional<QString> countRefusal(const QString &typed, double *counted)
{
    double value = 0;
    // Any sign is read first so a negative number gets its own message; zero is accepted. The out
    // value is written only when there is no refusal.
    if (!readPlainNumberText(typed, &value, NumberSign::Any))
        return QStringLiteral("输入的不是数量！");
    if (value < 0)
        return QStringLiteral("输入的数量必须大于或等于零！");
    *counted = value;
    return std::nullopt;
}

double countDifference(const SingleItemCount &count)
{
    // Equal plain texts give exactly 0, so two readings of the same shown number never post a tiny
    // difference. Counted 12 against shown 10 gives 2.
    return plainNumberText(count.counted) == plainNumberText(count.shown) ? 0.0 : count.counted - count.shown;
}

bool postSingleItemCount(SocketConnection &connection, const SingleItemCount &count, QString *billNumber)
{
    // The bill number is cleared first and stays empty unless a profit-or-loss bill is written.
    if (billNumber)
        billNumber->clear();
    const Sql stockId = Sql::key(count.stockId);
    const QDate today = serverNow(connection).date();
    TransactionScope scope(connection, kProvider);
    // A sale since the list was shown would be overwritten by the count.
    if (!stockUnchanged(connection, count.stockId, count.shown))
        return false;
    const double difference = countDifference(count);
    // A nonzero difference allocates a PD number, typed 1 for a gain and -1 for a loss. It writes
    // the StockLoseOver line and the LoseOverBill header, whose money is difference times inPrice
    // (-2 at 3.5 gives -7), then sets the batch to the counted quantity. flag=1 marks the batch as
    // counted.
    if (difference != 0) {
        const QString number = allocateBillNumber(connection, QStringLiteral("PD"), count.userId.trimmed());
        const Sql type = Sql::text(difference >= 0 ? QStringLiteral("1") : QStringLiteral("-1"));
        connection.execute(kProvider, Sql("insert into StockLoseOver (BillNo,Type_Flag,Stock_ID,Amount) Values (") + Sql::text(number) + Sql(",")
                                          + type + Sql(",") + stockId + Sql(",") + Sql::number(difference) + Sql(")"));
        const QList<Sql> values = {
            Sql::text(number),
            type,
            Sql::number(difference),
            Sql::number(difference * count.inPrice),
            Sql::day(today),
            Sql::integer(count.cabinetId),
            Sql::text(count.userId.trimmed()),
            Sql::text(count.userId.trimmed()),
            Sql::text(QStringLiteral("库存量盘点(单品盘盈盘亏)")),
        };
        connection.execute(kProvider, Sql("Insert Into LoseOverBill  (BillNo,Type_Flag,bAmount,Money,BillDateTime,CaBinet_ID,emplMan,UserMan,Remark) Values (")
                                          + Sql::join(values, ",") + Sql(")"));
        connection.execute(kProvider, Sql("update Stock set flag=1,InStockTotal=") + Sql::number(count.counted) + Sql(" where Stock_ID=") + stockId);
        if (billNumber)
            *billNumber = number;
    } else {
        // With no difference, the batch is only marked as counted.
        connection.execute(kProvider, Sql("update Stock set flag=1 where Stock_ID=") + stockId);
    }
    scope.commit();
    return true;
}

void clearCountMarks(SocketConnection &connection)
{
    // Resets the counted mark on every batch so a new round of counting can begin.
    connection.execute(kProvider, Sql("update Stock set flag=0"));
}

} // namespace qwn

namespace qwn {

namespace {

// A field that must hold a number: its general number text, or nothing.
std::optional<QString> numberField(const QString &text)
{
    double value = 0;
    // Any sign is accepted; the value is returned in general number form only to show that it was
    // read.
    if (!readPlainNumberText(text, &value, NumberSign::Any))
        return std::nullopt;
    return generalNumberText(value);
}

} // namespace

std::optional<QString> batchEditRefusal(const BatchEdit &edit)
{
    // The drug name, trade and member boxes are checked for emptiness first, each with its own
    // message. After that, every numeric field must read as a plain number, so any other empty
    // field gets the generic message.
    if (edit.drugName.trimmed().isEmpty())
        return QStringLiteral("请选择药品记录！");
    if (edit.trade.trimmed().isEmpty())
        return QStringLiteral("批发价?");
    if (edit.member.trimmed().isEmpty())
        return QStringLiteral("会员价?");
    for (const QString *field : {&edit.stockAmount, &edit.inPrice, &edit.retail, &edit.trade, &edit.member, &edit.retail1, &edit.retail2,
                                 &edit.retail3, &edit.retail4, &edit.deduct, &edit.rebate, &edit.taxRate}) {
        if (!numberField(*field))
            return QStringLiteral("输入的不是一个有效的数字,请重输！");
    }
    return std::nullopt;
}

QString batchEditRemark(const BatchEdit &edit)
{
    const auto dateText = [](const QDate &d) { return d.isValid() ? d.toString(QStringLiteral("yyyy-MM-dd")) : QString(); };
    QString remark;
    double before = 0;
    double after = 0;
    // The stock entry is left out when both texts read as equal numbers, so "10" and "10.00" add
    // nothing. Each entry has the form label：前old,后new; and an invalid date prints as empty text.
    const bool sameStock = readNumberText(edit.stockBefore, &before) && readNumberText(edit.stockAmount, &after) && before == after;
    if (!sameStock && edit.stockBefore.trimmed() != edit.stockAmount.trimmed())
        remark += QStringLiteral("库存：前") + edit.stockBefore.trimmed() + QStringLiteral(",后") + edit.stockAmount.trimmed()
                  + QLatin1Char(';');
    if (edit.passelBefore.trimmed() != edit.passelNo.trimmed())
        remark += QStringLiteral("批号：前") + edit.passelBefore.trimmed() + QStringLiteral(",后") + edit.passelNo.trimmed() + QLatin1Char(';');
    if (edit.validBefore != edit.validTime)
        remark += QStringLiteral("效期：前") + dateText(edit.validBefore) + QStringLiteral(",后") + dateText(edit.validTime) + QLatin1Char(';');
    if (edit.inStockBefore != edit.inStockTime)
        remark += QStringLiteral("购日：前") + dateText(edit.inStockBefore) + QStringLiteral(",后") + dateText(edit.inStockTime)
                  + QLatin1Char(';');
    return remark;
}

void saveBatchEdit(SocketConnection &connection, const BatchEdit &edit)
{
    // Text that cannot be read as a number is written as 0.
    const auto n = [](const QString &text) {
        double value = 0;
        return Sql::number(readNumberText(text, &value) ? value : 0);
    };
    const Sql stockId = Sql::key(edit.stockId);
    const QDate today = serverNow(connection).date();
    TransactionScope scope(connection, kProvider);
    // The log row pairs the caller's before values with the new texts and carries the remark built
    // from the differences.
    const QList<Sql> log = {
        Sql::day(today),
        stockId,
        Sql::number(edit.retailBefore),
        n(edit.retail),
        Sql::number(edit.tradeBefore),
        n(edit.trade),
        Sql::number(edit.memberBefore),
        n(edit.member),
        n(edit.stockAmount),
        Sql::text(edit.userId.trimmed()),
        Sql::integer(edit.changeCase),
        Sql::text(batchEditRemark(edit)),
    };
    connection.execute(kProvider, Sql("insert into ChangePriceLog (ChangeDate,Stock_ID,PriceBefore,PriceAfter,TradePriceBefore,TradePriceAfter,"
                                      "TradePrice2Before,TradePrice2After,StockAmount,Oper_ID,ChangeCase,Remark) Values(")
                                      + Sql::join(log, ",") + Sql(")"));
    Sql info = Sql("Update StockInfo Set  RetailMoney=") + n(edit.retail) + Sql(",TradePrice=") + n(edit.trade) + Sql(",TradePrice2=") + n(edit.member);
    // The purchase date, and in Stock also InPrice, change only when editInPrice is set; the
    // cabinet changes only when changeCase is 1.
    if (edit.editInPrice)
        info += Sql(",InStocktime=") + Sql::dayOrNull(edit.inStockTime);
    info += Sql(",InVoiceNo=") + Sql::text(edit.invoice.trimmed()) + Sql(",PasselNo=") + Sql::text(edit.passelNo.trimmed())
            + Sql(",ValidTime=") + Sql::dayOrNull(edit.validTime);
    if (edit.changeCase == 1)
        info += Sql(",CabinetName=") + Sql::text(edit.cabinetName.trimmed());
    connection.execute(kProvider, info + Sql(" Where Stock_id=") + stockId);
    Sql stock = Sql("Update Stock Set  InVoiceNo=") + Sql::text(edit.invoice.trimmed()) + Sql(",PasselNo=") + Sql::text(edit.passelNo.trimmed())
                + Sql(",ValidTime=") + Sql::dayOrNull(edit.validTime);
    if (edit.editInPrice)
        stock += Sql(",InPrice=") + n(edit.inPrice) + Sql(",InStocktime=") + Sql::dayOrNull(edit.inStockTime);
    stock += Sql(",ReturnMoney=") + n(edit.rebate);
    connection.execute(kProvider, stock + Sql(" Where Stock_id=") + stockId);
    // The drug's prices, tax rate, deduction and rebate are written on its DrugInfo row, keyed by
    // drugId rather than the batch.
    connection.execute(kProvider, Sql("Update DrugInfo Set RetailMoney=") + n(edit.retail) + Sql(",TradePrice=") + n(edit.trade)
                                      + Sql(",TradePrice2=") + n(edit.member) + Sql(",Retail1=") + n(edit.retail1) + Sql(",Retail2=")
                                      + n(edit.retail2) + Sql(",Retail3=") + n(edit.retail3) + Sql(",Retail4=") + n(edit.retail4)
                                      + Sql(",DeDuctMoney=") + n(edit.deduct) + Sql(",ReturnMoney=") + n(edit.rebate) + Sql(",shlv=")
                                      + n(edit.taxRate) + Sql(" Where Drug_id=") + Sql::key(edit.drugId));
    scope.commit();
}

} // namespace qwn
