#include "inventory/StockList.h"

#include "common/BillNumber.h"
#include "common/ServerTime.h"
#include "common/SqlValue.h"
#include "common/TextRoutines.h"
#include "data/NumberText.h"
#include "data/SocketConnection.h"
#include "data/TransactionScope.h"
#include "inventory/LoseOver.h"
#include "wire/ResultSet.h"

namespace qwn {

namespace {

const QString kProvider = QStringLiteral("CommandQry");

QString mergedColumns()
{
    return QStringLiteral(
        "DrugNo,DrugName,DrugSpec,InPrice,RetailMoney,TradePrice,TradePrice2,Manufacturer,istj,Drug_ID,(RetailMoney-InPrice) as Retail1");
}

QString mergedGrouping()
{
    return QStringLiteral(" Group by DrugNo,DrugName,DrugSpec,InPrice,RetailMoney,TradePrice,TradePrice2,Manufacturer,istj,Drug_ID");
}

std::optional<double> storedQuantity(SocketConnection &connection, int stockId)
{
    const ResultSet rows
        = connection.query(kProvider, QStringLiteral("select InstockTotal from Stock where Stock_id=") + QString::number(stockId));
    if (rows.rowCount() == 0)
        return std::nullopt;
    return rows.value(0, 0).toDouble();
}

} // namespace

QString stockListColumns()
{
    return QStringLiteral("DrugNo,DrugName,DrugSpec,PasselNO,InStocktime,ValidTime,InPrice,hshj,RetailMoney,TradePrice,TradePrice2,MLL,"
                          "InstockTotal,Shlv,CabinetName,Manufacturer,Supplyer,ProducingArea,Retail1,Retail2,Retail3,Retail4,DeDuctMoney,"
                          "ReturnMoney,InVoiceNo,flag,Item_Code,shelfNumber,isTj");
}

std::optional<QString> stockListSearchRefusal(const StockListSearch &search)
{
    if (search.withEmptyStock && search.type == StockListSearchType::PinYin)
        return QStringLiteral("你选择了<显示库存量为\"0\"数据,系统禁用拼音码查询,请采用其它方法查询>");
    double bound = 0;
    if (search.profitBound && !readNumberText(search.profitFrom, &bound))
        return QStringLiteral("利润范围输入的不是一个有效数字！");
    return std::nullopt;
}

QString stockListSearchStatement(const StockListSearch &search)
{
    const QString text = search.text.trimmed();
    QString sql = QStringLiteral("Select ");
    if (search.withEmptyStock)
        sql += QStringLiteral("top 1000 ");
    sql += search.merged ? mergedColumns() : QStringLiteral("Drug_ID,Stock_ID,Item_Code,") + stockListColumns();
    sql += search.withEmptyStock ? QStringLiteral(" from viewStock  Where InStockTotal>=0 and ")
                                 : QStringLiteral(" from viewStock  Where InStockTotal>0 and ");
    switch (search.type) {
    case StockListSearchType::PinYin:
        sql += QStringLiteral("Upper(PY_Code) like ") + likeStartLiteral(text.toUpper(), search.likePrefix.trimmed());
        break;
    case StockListSearchType::BarCode:
        sql += QStringLiteral("Item_Code = ") + sqlTextLiteral(text);
        break;
    case StockListSearchType::DrugNo:
        sql += QStringLiteral("DrugNo like ") + likeStartLiteral(text);
        break;
    case StockListSearchType::DrugName:
        sql += QStringLiteral("DrugName like ") + likeStartLiteral(text);
        break;
    }
    if (!search.invoiceCode.trimmed().isEmpty())
        sql += QStringLiteral(" and InVoiceNo<>") + sqlTextLiteral(search.invoiceCode.trimmed());
    double bound = 0;
    if (search.profitBound && readNumberText(search.profitFrom, &bound))
        sql += QStringLiteral(" and RetailMoney-InPrice>=") + generalNumberText(bound);
    if (search.merged)
        sql += mergedGrouping();
    return sql;
}

QString stockListAllStatement(const StockListSearch &search)
{
    QString sql = search.merged ? QStringLiteral("Select ") + mergedColumns() + QStringLiteral(" from viewStock  Where InStockTotal>0 ")
                                : QStringLiteral("Select Drug_ID,Stock_ID,Item_Code,") + stockListColumns()
                                      + QStringLiteral(" from viewStock  Where InStockTotal>0 ");
    if (!search.invoiceCode.trimmed().isEmpty())
        sql += QStringLiteral(" and InVoiceNo<>") + sqlTextLiteral(search.invoiceCode.trimmed());
    double bound = 0;
    if (search.profitBound && readNumberText(search.profitFrom, &bound))
        sql += QStringLiteral(" and RetailMoney-InPrice>=") + generalNumberText(bound);
    if (search.merged)
        sql += mergedGrouping() + QLatin1Char(' ');
    return sql;
}

std::optional<QString> stockPanelRefusal(const StockPanelQuery &query)
{
    double from = 0;
    double to = 0;
    if (query.profitBound && (!readNumberText(query.profitFrom, &from) || !readNumberText(query.profitTo, &to)))
        return QStringLiteral("利润范围输入的不是一个有效数字！");
    return std::nullopt;
}

QString stockPanelStatement(const StockPanelQuery &query)
{
    QString sql = query.merged ? QStringLiteral(
                      "Select DrugNo,DrugName,DrugSpec,hshj,RetailMoney,TradePrice,TradePrice2,Manufacturer,"
                      "Round((RetailMoney-hshj)/RetailMoney*100,2) as MLL,istj,Drug_ID,Round((RetailMoney-hshj),2) as Retail1,"
                      "Round((RetailMoney-hshj)/hshj,4) as Retail2,sum(InstockTotal) as InstockTotal from viewStock "
                      "  Where InStockTotal>0 and inprice>0 ")
                               : QStringLiteral("Select * from viewStock  Where InStockTotal>0 ");
    if (!query.invoiceCode.trimmed().isEmpty())
        sql += QStringLiteral(" and InVoiceNo<>") + sqlTextLiteral(query.invoiceCode.trimmed());
    double from = 0;
    double to = 0;
    if (query.profitBound && readNumberText(query.profitFrom, &from) && readNumberText(query.profitTo, &to))
        sql += QStringLiteral(" and RetailMoney-hshj>=") + generalNumberText(from) + QStringLiteral(" and RetailMoney-hshj<=")
               + generalNumberText(to);
    if (!query.shelfNumber.trimmed().isEmpty())
        sql += QStringLiteral(" and ShelfNumber=") + sqlTextLiteral(query.shelfNumber.trimmed());
    if (query.deductOrReturn == 1)
        sql += QStringLiteral(" and DeDuctMoney>0");
    else if (query.deductOrReturn == 2)
        sql += QStringLiteral(" and ReturnMoney>0");
    bool keyOk = false;
    const int supplier = query.supplierId.trimmed().toInt(&keyOk);
    if (keyOk)
        sql += QStringLiteral(" and Supplyer_ID=") + QString::number(supplier);
    if (query.purchaseDays)
        sql += QStringLiteral(" and (InStocktime>=") + dateLiteral(query.purchaseFrom)
               + QStringLiteral(" and InStocktime<=") + dateLiteral(query.purchaseTo) + QLatin1Char(')');
    if (query.merged)
        sql += QStringLiteral(" Group by DrugNo,DrugName,DrugSpec,hshj,RetailMoney,TradePrice,TradePrice2,Manufacturer,istj,Drug_ID ");
    return sql;
}

QString changeLogStatement(const ChangeLogFilter &filter)
{
    const QString all = QStringLiteral("全部");
    QString sql = QStringLiteral(
        "SELECT dbo.DrugInfo.DrugName, dbo.DrugInfo.DrugSpec, dbo.DrugInfo.Manufacturer, dbo.ChangePriceLog.PriceBefore, "
        "dbo.ChangePriceLog.PriceAfter,"
        "dbo.ChangePriceLog.ChangeCase,dbo.ChangePriceLog.Remark, dbo.Stock.CabinetName, dbo.Stock.PasselNO, dbo.ChangePriceLog.ChangeDate,"
        " "
        "dbo.ChangePriceLog.Oper_ID, dbo.DrugInfo.PY_Code, dbo.DrugInfo.DrugNo, dbo.DrugInfo.Item_Code,dbo.ChangePriceLog.TradePriceBefore,"
        "dbo.ChangePriceLog.TradePriceAfter, dbo.ChangePriceLog.TradePrice2Before,dbo.ChangePriceLog.TradePrice2After FROM dbo.DrugInfo "
        "INNER JOIN dbo.Stock ON dbo.DrugInfo.Drug_ID = dbo.Stock.Drug_ID RIGHT OUTER JOIN dbo.ChangePriceLog ON dbo.Stock.Stock_ID = "
        "dbo.ChangePriceLog.Stock_ID where ChangeDate>=");
    sql += dateLiteral(filter.from) + QStringLiteral(" and ChangeDate<=")
           + dateLiteral(filter.to);
    if (!filter.barCode.trimmed().isEmpty())
        sql += QStringLiteral(" and Item_Code=") + sqlTextLiteral(filter.barCode.trimmed());
    if (!filter.drugNo.trimmed().isEmpty())
        sql += QStringLiteral(" and DrugNo like ") + likeStartLiteral(filter.drugNo.trimmed());
    if (!filter.cabinet.trimmed().isEmpty() && filter.cabinet != all)
        sql += QStringLiteral(" and CabinetName=") + sqlTextLiteral(filter.cabinet.trimmed());
    if (!filter.operatorId.trimmed().isEmpty() && filter.operatorId != all)
        sql += QStringLiteral(" and ChangePriceLog.Oper_ID=") + sqlTextLiteral(filter.operatorId.trimmed());
    if (!filter.drugName.trimmed().isEmpty())
        sql += QStringLiteral(" and DrugName like") + likeStartLiteral(filter.drugName.trimmed());
    if (!filter.pinyin.trimmed().isEmpty())
        sql += QStringLiteral(" and Upper(PY_Code) like ")
               + likeStartLiteral(filter.pinyin.trimmed().toUpper(), filter.likePrefix.trimmed());
    if (filter.retailChanged)
        sql += QStringLiteral(" and PriceBefore<>PriceAfter ");
    if (filter.tradeChanged)
        sql += QStringLiteral(" and TradePriceBefore<>TradePriceAfter ");
    if (filter.memberChanged)
        sql += QStringLiteral(" and TradePrice2Before<>TradePrice2After ");
    if (filter.anyPriceChanged)
        sql += QStringLiteral(
            " and (PriceBefore<>PriceAfter or TradePriceBefore<>TradePriceAfter or TradePrice2Before<>TradePrice2After) ");
    return sql + QStringLiteral(" order by ChangeDate");
}

QString specialPriceStatement(int drugId, bool special)
{
    return (special ? QStringLiteral("update druginfo set istj=1 where Drug_ID=")
                    : QStringLiteral("update druginfo set istj=0 where Drug_ID="))
           + QString::number(drugId);
}

void setDrugSpecialPrice(SocketConnection &connection, int drugId, bool special)
{
    connection.execute(kProvider, specialPriceStatement(drugId, special));
}

bool stockUnchanged(SocketConnection &connection, int stockId, double shown)
{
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
    if (!readNumberText(typed, &value))
        return QStringLiteral("输入的不是数量！");
    if (value < 0)
        return QStringLiteral("输入的数量必须大于或等于零！");
    *counted = value;
    return std::nullopt;
}

bool postSingleItemCount(SocketConnection &connection, const SingleItemCount &count, QString *billNumber)
{
    if (billNumber)
        billNumber->clear();
    const QString stockId = QString::number(count.stockId);
    const QDate today = serverNow(connection).date();
    TransactionScope scope(connection, kProvider);
    // A sale since the list was shown would be overwritten by the count.
    if (!stockUnchanged(connection, count.stockId, count.shown))
        return false;
    const double difference = count.counted - count.shown;
    if (generalNumberText(count.counted) != generalNumberText(count.shown)) {
        const QString number = allocateBillNumber(connection, QStringLiteral("PD"), count.userId.trimmed());
        const QString type = difference >= 0 ? QStringLiteral("1") : QStringLiteral("-1");
        const QString d = generalNumberText(difference);
        connection.execute(kProvider, QStringLiteral("insert into StockLoseOver (BillNo,Type_Flag,Stock_ID,Amount) Values (")
                                          + sqlTextLiteral(number) + QLatin1Char(',') + sqlTextLiteral(type) + QLatin1Char(',')
                                          + sqlTextLiteral(stockId) + QLatin1Char(',') + sqlTextLiteral(d) + QLatin1Char(')'));
        const QStringList values = {
            sqlTextLiteral(number),
            sqlTextLiteral(type),
            d,
            generalNumberText(difference * count.inPrice),
            dateLiteral(today),
            sqlTextLiteral(count.cabinetId.trimmed()), // a name not in the map: '', stored as 0
            sqlTextLiteral(count.userId.trimmed()),
            sqlTextLiteral(count.userId.trimmed()),
            sqlTextLiteral(QStringLiteral("库存量盘点(单品盘盈盘亏)")),
        };
        connection.execute(
            kProvider,
            QStringLiteral(
                "Insert Into LoseOverBill  (BillNo,Type_Flag,bAmount,Money,BillDateTime,CaBinet_ID,emplMan,UserMan,Remark) Values (")
                + values.join(QLatin1Char(',')) + QLatin1Char(')'));
        connection.execute(kProvider, QStringLiteral("update Stock set flag=1,InStockTotal=") + generalNumberText(count.counted)
                                          + QStringLiteral(" where Stock_ID=") + stockId);
        if (billNumber)
            *billNumber = number;
    } else {
        connection.execute(kProvider, QStringLiteral("update Stock set flag=1 where Stock_ID=") + stockId);
    }
    scope.commit();
    return true;
}

void clearCountMarks(SocketConnection &connection)
{
    connection.execute(kProvider, QStringLiteral("update Stock set flag=0"));
}

} // namespace qwn

namespace qwn {

namespace {

// A field that must hold a number: its general number text, or nothing.
std::optional<QString> numberField(const QString &text)
{
    double value = 0;
    if (!readNumberText(text, &value))
        return std::nullopt;
    return generalNumberText(value);
}

} // namespace

std::optional<QString> batchEditRefusal(const BatchEdit &edit)
{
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
    const auto n = [](const QString &text) { return numberField(text).value_or(QStringLiteral("0")); };
    const QString stockId = QString::number(edit.stockId);
    const QDate today = serverNow(connection).date();
    TransactionScope scope(connection, kProvider);
    const QStringList log = {
        dateLiteral(today),
        sqlTextLiteral(stockId),
        generalNumberText(edit.retailBefore),
        n(edit.retail),
        generalNumberText(edit.tradeBefore),
        n(edit.trade),
        generalNumberText(edit.memberBefore),
        n(edit.member),
        n(edit.stockAmount),
        sqlTextLiteral(edit.userId.trimmed()),
        QString::number(edit.changeCase),
        sqlTextLiteral(batchEditRemark(edit)),
    };
    connection.execute(
        kProvider, QStringLiteral("insert into ChangePriceLog (ChangeDate,Stock_ID,PriceBefore,PriceAfter,TradePriceBefore,TradePriceAfter,"
                                  "TradePrice2Before,TradePrice2After,StockAmount,Oper_ID,ChangeCase,Remark) Values(")
                       + log.join(QLatin1Char(',')) + QLatin1Char(')'));
    QString info = QStringLiteral("Update StockInfo Set  RetailMoney=") + n(edit.retail) + QStringLiteral(",TradePrice=") + n(edit.trade)
                   + QStringLiteral(",TradePrice2=") + n(edit.member);
    if (edit.editInPrice)
        info += QStringLiteral(",InStocktime=") + dateLiteralOrNull(edit.inStockTime);
    info += QStringLiteral(",InVoiceNo=") + sqlTextLiteral(edit.invoice.trimmed()) + QStringLiteral(",PasselNo=")
            + sqlTextLiteral(edit.passelNo.trimmed()) + QStringLiteral(",ValidTime=") + dateLiteralOrNull(edit.validTime);
    if (edit.changeCase == 1)
        info += QStringLiteral(",CabinetName=") + sqlTextLiteral(edit.cabinetName.trimmed());
    connection.execute(kProvider, info + QStringLiteral(" Where Stock_id=") + stockId);
    QString stock = QStringLiteral("Update Stock Set  InVoiceNo=") + sqlTextLiteral(edit.invoice.trimmed()) + QStringLiteral(",PasselNo=")
                    + sqlTextLiteral(edit.passelNo.trimmed()) + QStringLiteral(",ValidTime=") + dateLiteralOrNull(edit.validTime);
    if (edit.editInPrice)
        stock += QStringLiteral(",InPrice=") + n(edit.inPrice) + QStringLiteral(",InStocktime=") + dateLiteralOrNull(edit.inStockTime);
    stock += QStringLiteral(",ReturnMoney=") + n(edit.rebate);
    connection.execute(kProvider, stock + QStringLiteral(" Where Stock_id=") + stockId);
    connection.execute(kProvider, QStringLiteral("Update DrugInfo Set RetailMoney=") + n(edit.retail) + QStringLiteral(",TradePrice=")
                                      + n(edit.trade) + QStringLiteral(",TradePrice2=") + n(edit.member) + QStringLiteral(",Retail1=")
                                      + n(edit.retail1) + QStringLiteral(",Retail2=") + n(edit.retail2) + QStringLiteral(",Retail3=")
                                      + n(edit.retail3) + QStringLiteral(",Retail4=") + n(edit.retail4) + QStringLiteral(",DeDuctMoney=")
                                      + n(edit.deduct) + QStringLiteral(",ReturnMoney=") + n(edit.rebate) + QStringLiteral(",shlv=")
                                      + n(edit.taxRate) + QStringLiteral(" Where Drug_id=") + QString::number(edit.drugId));
    scope.commit();
}

} // namespace qwn
