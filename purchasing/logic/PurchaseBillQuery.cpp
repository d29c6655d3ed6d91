#include "purchasing/PurchaseBillQuery.h"

#include "common/OperationLog.h"
#include "common/SqlValue.h"
#include "common/TextRoutines.h"
#include "data/SocketConnection.h"
#include "data/TransactionScope.h"

namespace qwn::PurchaseBillQuery {

namespace {

const QString kAll = QStringLiteral("全部");

QString dateTimeText(const QDateTime &value)
{
    return sqlDateTimeText(value);
}

QString prefixOf(const QString &billNumber)
{
    return billNumber.trimmed().left(2).toUpper();
}

} // namespace

QString billFromPart(PurchaseBillSource source, const PurchaseBillFilter &f)
{
    QString sql;
    if (source == PurchaseBillSource::Accepted) {
        sql = QStringLiteral(" from(SELECT AID,InStock_ID,Name, UserName,InStockTime,Round(sum(ShlvMoney),2) as shlvMoney  FROM viewStockNote ");
        if (!f.hiddenInvoice.isEmpty())
            sql += QStringLiteral(" where InVoiceNo<>") + sqlTextLiteral(f.hiddenInvoice);
        sql += QStringLiteral(" GROUP BY AID,InStock_ID,Name, UserName,InStockTime ");
    } else if (source == PurchaseBillSource::Rejected) {
        sql = QStringLiteral(" from(SELECT AID,InStock_ID,Name, UserName,InStockTime,sum(ShlvMoney) as shlvMoney  FROM viewStockNote_js "
                             " GROUP BY AID,InStock_ID,Name, UserName,InStockTime ");
    } else {
        sql = QStringLiteral(" from(SELECT AID,InStock_ID,Name, Oper_Id,InStockTime,flag2,passman,sum(ShlvMoney) as shlvMoney  FROM viewStock_cght "
                             " GROUP BY AID,InStock_ID,Name, Oper_ID,passman,InStockTime,flag2 ");
    }
    sql += QStringLiteral(") DERIVEDTBL where InStockTime>=") + sqlTextLiteral(dateTimeText(f.from)) + QStringLiteral(" and InStockTime<=")
        + sqlTextLiteral(dateTimeText(f.to));
    if (!f.billNumber.trimmed().isEmpty())
        sql += QStringLiteral(" and InStock_ID=") + sqlTextLiteral(f.billNumber.trimmed());
    const QString supplier = f.supplier.trimmed();
    if (!supplier.isEmpty() && supplier != kAll)
        sql += QStringLiteral(" and Name=") + sqlTextLiteral(supplier);
    if (!f.maker.trimmed().isEmpty())
        sql += (source == PurchaseBillSource::Contract ? QStringLiteral(" and Oper_ID=") : QStringLiteral(" and UserName="))
            + sqlTextLiteral(f.maker.trimmed());
    if (f.serialRange && source == PurchaseBillSource::Accepted)
        sql += QStringLiteral(" and AID>=") + QString::number(f.serialFrom) + QStringLiteral(" and AID<=") + QString::number(f.serialTo);
    return sql;
}

QString billCountSql(PurchaseBillSource source, const PurchaseBillFilter &filter)
{
    return QStringLiteral("Select Count(*) as t ") + billFromPart(source, filter);
}

QString billListSql(PurchaseBillSource source, const PurchaseBillFilter &filter)
{
    return QStringLiteral("select Top 10000 * ") + billFromPart(source, filter);
}

QString countLabel(int total, int shown)
{
    if (total > kShownBills)
        return QStringLiteral("计次:(总)") + QString::number(total) + QStringLiteral(",显示前10000");
    return QStringLiteral("计次:") + QString::number(shown);
}

QString billLinesSql(PurchaseBillSource source, const QString &billNumber)
{
    switch (source) {
    case PurchaseBillSource::Accepted:
        return QStringLiteral("select * from viewStockNote where Instock_ID=") + sqlTextLiteral(billNumber);
    case PurchaseBillSource::Rejected:
        return QStringLiteral("select * from viewStockNote_js where Instock_ID=") + sqlTextLiteral(billNumber);
    case PurchaseBillSource::Contract:
        break;
    }
    return QStringLiteral("select * from viewStock_cght where Instock_ID=") + sqlTextLiteral(billNumber);
}

QString contractPrintLinesSql(const QString &number)
{
    return QStringLiteral("select * from viewStock_cght where Instock_ID=") + sqlTextLiteral(number) + QStringLiteral(" order by Stock_ID");
}

QString statisticsSql(PurchaseBillSource source, const PurchaseStatisticsFilter &f)
{
    const QString view = source == PurchaseBillSource::Accepted ? QStringLiteral("from ViewStockNote as abc ")
        : source == PurchaseBillSource::Rejected                  ? QStringLiteral("from viewStockNote_js as abc ")
                                                                  : QStringLiteral("from ViewStock_cght as abc ");
    // Both groupings sum the amount with tax, contracts per day too.
    QString sql = (f.byTaxRate ? QStringLiteral("Select shlv,Name,") : QStringLiteral("Select InStocktime,Name,"))
        + QStringLiteral("sum(InStocktotal) as InStocktotal,sum(ShlvMoney) as InStockMoney,sum(InPrice*InStocktotal) as InStockMoney2 ")
        + view;
    sql += QStringLiteral("  where InStockTime>=") + dateLiteral(f.start)
        + QStringLiteral(" and InStockTime<=") + dateLiteral(f.end);
    sql += QStringLiteral(" and Upper(PY_Code) like ") + likeStartLiteral(f.pinyin.trimmed().toUpper(), f.likePrefix.trimmed());
    if (!f.drugName.trimmed().isEmpty())
        sql += QStringLiteral(" and DrugName like ") + likeStartLiteral(f.drugName.trimmed());
    if (!f.drugNo.trimmed().isEmpty())
        sql += QStringLiteral(" and DrugNo like ") + likeStartLiteral(f.drugNo.trimmed());
    const QString supplier = f.supplier.trimmed();
    if (!supplier.isEmpty() && supplier != kAll)
        sql += QStringLiteral(" and Name=") + sqlTextLiteral(supplier);
    if (f.drugType != kAll)
        sql += QStringLiteral(" and DrugType=") + sqlTextLiteral(f.drugType);
    if (f.drugKind != kAll)
        sql += QStringLiteral(" and DrugKind=") + sqlTextLiteral(f.drugKind);
    if (f.nation == 1 || f.nation == 2)
        sql += QStringLiteral(" and DrugNation=") + sqlTextLiteral(f.nation == 1 ? QStringLiteral("1") : QStringLiteral("0"));
    if (!f.freeCondition.trimmed().isEmpty())
        sql += QStringLiteral(" and ") + f.freeCondition;
    if (!f.hiddenInvoice.isEmpty())
        sql += QStringLiteral(" and InVoiceNo<>") + sqlTextLiteral(f.hiddenInvoice);
    const QString cabinet = f.cabinet.trimmed();
    if (!cabinet.isEmpty() && cabinet != kAll)
        sql += QStringLiteral(" and CabinetName=") + sqlTextLiteral(cabinet);
    if (!f.operatorId.trimmed().isEmpty())
        sql += QStringLiteral(" and Oper_ID=") + sqlTextLiteral(f.operatorId.trimmed());
    if (source == PurchaseBillSource::Accepted && f.direction == 1)
        sql += QStringLiteral(" and instocktotal>0 ");
    else if (source == PurchaseBillSource::Accepted && f.direction == 2)
        sql += QStringLiteral(" and Instocktotal<0 ");
    sql += f.byTaxRate ? QStringLiteral(" Group by shlv,Name") : QStringLiteral(" Group by InStocktime,Name");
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
    const QString period = QStringLiteral("统计时间：") + start.toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(" 至 ")
        + end.toString(QStringLiteral("yyyy-MM-dd"));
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
    return prefixOf(billNumber) == QLatin1String("CT") ? QStringLiteral("采购退货清单") : QStringLiteral("采购清单");
}

} // namespace qwn::PurchaseBillQuery

namespace qwn {

void deleteContract(SocketConnection &connection, const QString &userName, const QString &number)
{
    const QString provider = QStringLiteral("CommandQry");
    TransactionScope scope(connection, provider);
    connection.execute(provider, QStringLiteral("delete Stock_cght where Instock_id=") + sqlTextLiteral(number.trimmed()));
    writeOperationLog(connection, userName, QStringLiteral("删除了采购合同：") + number, LogWeight::Heavy, provider);
    scope.commit();
}

void markContractExecuted(SocketConnection &connection, const QString &number)
{
    const QString n = sqlTextLiteral(number);
    connection.execute(QStringLiteral("CommandQry"), QStringLiteral("update Stock_cght set flag2=1  where Instock_ID=") + n
                                                         + QStringLiteral(" and (select count(flag) as aaa from stock_cght where  Instock_ID=")
                                                         + n + QStringLiteral(" and flag=0)=0"));
}

} // namespace qwn
