/*
 * Builds the SQL and label texts of the purchase bill query window for three sources: accepted
 * bills in viewStockNote, rejected ones in viewStockNote_js and contracts in viewStock_cght.
 * billFromPart builds the from-and-where part over a derived table grouped per bill, and billCount
 * and billList put their own select lists in front of it, so the count and the list use the same
 * filter. statisticsSql builds the grouped totals, and the title functions choose texts from a
 * bill number's first two letters. deleteContract and markContractExecuted write to Stock_cght.
 */
#include "purchasing/PurchaseBillQuery.h"

#include "common/OperationLog.h"
#include "data/SocketConnection.h"
#include "data/TransactionScope.h"

namespace qwn::PurchaseBillQuery {

namespace {

// The box choice that applies no filter for supplier, cabinet, drug type and drug kind.
const QString kAll = QStringLiteral("全部");

QString prefixOf(const QString &billNumber)
{
    // Leading spaces and case do not count: " cr12" gives "CR".
    return billNumber.trimmed().left(2).toUpper();
}

} // namespace

Sql billFromPart(PurchaseBillSource source, const PurchaseBillFilter &f)
{
    Sql sql;
    if (source == PurchaseBillSource::Accepted) {
        sql = " from(SELECT AID,InStock_ID,Name, UserName,InStockTime,Round(sum(ShlvMoney),2) as shlvMoney  FROM viewStockNote ";
        // Only accepted bills can hide an invoice number, filtered before grouping; the other
        // sources ignore hiddenInvoice.
        if (!f.hiddenInvoice.isEmpty())
            sql += Sql(" where InVoiceNo<>") + Sql::text(f.hiddenInvoice);
        sql += " GROUP BY AID,InStock_ID,Name, UserName,InStockTime ";
    } else if (source == PurchaseBillSource::Rejected) {
        sql = " from(SELECT AID,InStock_ID,Name, UserName,InStockTime,sum(ShlvMoney) as shlvMoney  FROM viewStockNote_js "
              " GROUP BY AID,InStock_ID,Name, UserName,InStockTime ";
    } else {
        // Contracts carry Oper_Id instead of UserName, plus flag2 and passman, which is why the
        // maker filter below switches columns.
        sql = " from(SELECT AID,InStock_ID,Name, Oper_Id,InStockTime,flag2,passman,sum(ShlvMoney) as shlvMoney  FROM viewStock_cght "
              " GROUP BY AID,InStock_ID,Name, Oper_ID,passman,InStockTime,flag2 ";
    }
    // The date range compares moments and includes both ends.
    sql += Sql(") DERIVEDTBL where InStockTime>=") + Sql::moment(f.from) + " and InStockTime<=" + Sql::moment(f.to);
    if (!f.billNumber.trimmed().isEmpty())
        sql += Sql(" and InStock_ID=") + Sql::trimmedText(f.billNumber);
    const QString supplier = f.supplier.trimmed();
    // The supplier filter applies only when the box is neither empty nor the all choice.
    if (!supplier.isEmpty() && supplier != kAll)
        sql += Sql(" and Name=") + Sql::text(supplier);
    if (!f.maker.trimmed().isEmpty())
        sql += (source == PurchaseBillSource::Contract ? Sql(" and Oper_ID=") : Sql(" and UserName=")) + Sql::trimmedText(f.maker);
    // The AID range applies only to accepted bills, even when serialRange is set for another
    // source.
    if (f.serialRange && source == PurchaseBillSource::Accepted)
        sql += Sql(" and AID>=") + Sql::integer(f.serialFrom) + " and AID<=" + Sql::integer(f.serialTo);
    return sql;
}

Sql billCount(PurchaseBillSource source, const PurchaseBillFilter &filter)
{
    return Sql("Select Count(*) as t ") + billFromPart(source, filter);
}

Sql billList(PurchaseBillSource source, const PurchaseBillFilter &filter)
{
    // The list is capped at 10000 rows while billCount counts them all; countLabel compares the
    // two.
    return Sql("select Top 10000 * ") + billFromPart(source, filter);
}

QString countLabel(int total, int shown)
{
    // With total 12000, above kShownBills, the label gives the total; otherwise it gives the shown
    // count.
    if (total > kShownBills)
        return QStringLiteral("计次:(总)") + QString::number(total) + QStringLiteral(",显示前10000");
    return QStringLiteral("计次:") + QString::number(shown);
}

Sql billLinesSql(PurchaseBillSource source, const QString &billNumber)
{
    switch (source) {
    case PurchaseBillSource::Accepted:
        return Sql("select * from viewStockNote where Instock_ID=") + Sql::text(billNumber);
    case PurchaseBillSource::Rejected:
        return Sql("select * from viewStockNote_js where Instock_ID=") + Sql::text(billNumber);
    case PurchaseBillSource::Contract:
        break;
    }
    // The contract case breaks out of the switch to this return.
    return Sql("select * from viewStock_cght where Instock_ID=") + Sql::text(billNumber);
}

Sql contractPrintLinesSql(const QString &number)
{
    // The contract case of billLinesSql ordered by Stock_ID for printing.
    return Sql("select * from viewStock_cght where Instock_ID=") + Sql::text(number) + " order by Stock_ID";
}

Sql statisticsSql(PurchaseBillSource source, const PurchaseStatisticsFilter &f)
{
    const Sql view = source == PurchaseBillSource::Accepted ? Sql("from ViewStockNote as abc ")
        : source == PurchaseBillSource::Rejected              ? Sql("from viewStockNote_js as abc ")
                                                              : Sql("from ViewStock_cght as abc ");
    // Both groupings sum the amount with tax, contracts per day too.
    Sql sql = (f.byTaxRate ? Sql("Select shlv,Name,") : Sql("Select InStocktime,Name,"))
        + "sum(InStocktotal) as InStocktotal,sum(ShlvMoney) as InStockMoney,sum(InPrice*InStocktotal) as InStockMoney2 " + view;
    sql += Sql("  where InStockTime>=") + Sql::day(f.start) + " and InStockTime<=" + Sql::day(f.end);
    // The pinyin condition is always added, with likePrefix as the second argument.
    sql += Sql(" and Upper(PY_Code) like ") + Sql::likeTypedStart(f.pinyin.trimmed().toUpper(), f.likePrefix.trimmed());
    if (!f.drugName.trimmed().isEmpty())
        sql += Sql(" and DrugName like ") + Sql::likeTypedStart(f.drugName.trimmed());
    if (!f.drugNo.trimmed().isEmpty())
        sql += Sql(" and DrugNo like ") + Sql::likeTypedStart(f.drugNo.trimmed());
    const QString supplier = f.supplier.trimmed();
    if (!supplier.isEmpty() && supplier != kAll)
        sql += Sql(" and Name=") + Sql::text(supplier);
    // Type and kind are compared untrimmed with the all choice, unlike supplier and cabinet.
    if (f.drugType != kAll)
        sql += Sql(" and DrugType=") + Sql::text(f.drugType);
    if (f.drugKind != kAll)
        sql += Sql(" and DrugKind=") + Sql::text(f.drugKind);
    // nation 1 filters DrugNation '1', 2 filters '0', and any other value adds nothing.
    if (f.nation == 1 || f.nation == 2)
        sql += Sql(" and DrugNation=") + Sql::text(f.nation == 1 ? QStringLiteral("1") : QStringLiteral("0"));
    if (!f.freeCondition.trimmed().isEmpty())
        sql += " and " + Sql::typedCondition(f.freeCondition);
    if (!f.hiddenInvoice.isEmpty())
        sql += Sql(" and InVoiceNo<>") + Sql::text(f.hiddenInvoice);
    const QString cabinet = f.cabinet.trimmed();
    if (!cabinet.isEmpty() && cabinet != kAll)
        sql += Sql(" and CabinetName=") + Sql::text(cabinet);
    if (!f.operatorId.trimmed().isEmpty())
        sql += Sql(" and Oper_ID=") + Sql::trimmedText(f.operatorId);
    // direction 1 keeps positive quantities and 2 negative ones, only for accepted bills; other
    // sources ignore it.
    if (source == PurchaseBillSource::Accepted && f.direction == 1)
        sql += " and instocktotal>0 ";
    else if (source == PurchaseBillSource::Accepted && f.direction == 2)
        sql += " and Instocktotal<0 ";
    sql += f.byTaxRate ? Sql(" Group by shlv,Name") : Sql(" Group by InStocktime,Name");
    return sql;
}

QString directionLabel(int direction)
{
    switch (direction) {
    case 1:
        return QStringLiteral("【进货统计】");
    case 2:
        return QStringLiteral("【退货统计】");
    default:
        return QStringLiteral("【全部】");
    }
}

QString statisticsPeriod(PurchaseBillSource source, const QDate &start, const QDate &end, int direction)
{
    // Both dates are written as yyyy-MM-dd.
    const QString period = QStringLiteral("统计时间：") + start.toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(" 至 ")
        + end.toString(QStringLiteral("yyyy-MM-dd"));
    // Rejected bills get their own tag and contracts none; only accepted bills carry
    // directionLabel.
    switch (source) {
    case PurchaseBillSource::Rejected:
        return period + QStringLiteral("【拒收统计】");
    case PurchaseBillSource::Contract:
        return period;
    case PurchaseBillSource::Accepted:
        break;
    }
    return period + directionLabel(direction);
}

QString displayTitle(const QString &billNumber)
{
    // CR, QR and CT each get their own title; any other prefix gets the general one.
    const QString prefix = prefixOf(billNumber);
    if (prefix == QLatin1String("CR"))
        return QStringLiteral("采购入库单");
    if (prefix == QLatin1String("QR"))
        return QStringLiteral("其它入库单");
    if (prefix == QLatin1String("CT"))
        return QStringLiteral("采购退货单");
    return QStringLiteral("入库单");
}

QString printTitleWord(const QString &billNumber)
{
    // Same prefixes as displayTitle in another order, which does not change the result since they
    // exclude each other.
    const QString prefix = prefixOf(billNumber);
    if (prefix == QLatin1String("CR"))
        return QStringLiteral("采购清单");
    if (prefix == QLatin1String("CT"))
        return QStringLiteral("采购退货清单");
    if (prefix == QLatin1String("QR"))
        return QStringLiteral("其它入库清单");
    return QStringLiteral("其它出库清单");
}

QString displayPrintTitleWord(const QString &billNumber)
{
    // Only CT differs; every other prefix prints with the purchase list word.
    return prefixOf(billNumber) == QLatin1String("CT") ? QStringLiteral("采购退货清单") : QStringLiteral("采购清单");
}

} // namespace qwn::PurchaseBillQuery

namespace qwn {

void deleteContract(SocketConnection &connection, const QString &userName, const QString &number)
{
    const QString provider = QStringLiteral("CommandQry");
    // The delete and the log entry both run with this provider inside the scope, and nothing is
    // committed unless both return.
    TransactionScope scope(connection, provider);
    connection.execute(provider, Sql("delete Stock_cght where Instock_id=") + Sql::trimmedText(number));
    writeOperationLog(connection, userName, QStringLiteral("删除了采购合同：") + number, LogWeight::Heavy, provider);
    scope.commit();
}

void markContractExecuted(SocketConnection &connection, const QString &number)
{
    const Sql n = Sql::text(number);
    // Sets flag2 to 1 on every line of the contract only when none has flag 0, the same test
    // resave ends with; otherwise nothing changes.
    connection.execute(QStringLiteral("CommandQry"), Sql("update Stock_cght set flag2=1  where Instock_ID=") + n
                                                         + " and (select count(flag) as aaa from stock_cght where  Instock_ID=" + n
                                                         + " and flag=0)=0");
}

} // namespace qwn
