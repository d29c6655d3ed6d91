#include "inventory/StockCheckSheet.h"

#include "common/SqlValue.h"
#include "common/TextRoutines.h"
#include "data/SocketConnection.h"
#include "data/TransactionScope.h"

namespace qwn {

namespace {

const QString kAll = QStringLiteral("全部");
const QString kBook = QStringLiteral("Round(ISNULL(Stock.InStocktotal,0),2)");
const QString kCounted = QStringLiteral("Round(ISNULL(Stock.trueAmount,0),2)");

bool chosen(const QString &box)
{
    const QString text = box.trimmed();
    return !text.isEmpty() && text != kAll;
}

QString bookColumns()
{
    return QStringLiteral("SELECT isNull(Druginfo.shlv,0) as shlv,DrugInfo.DrugNo,DrugInfo.ShelfNumber,SUM(") + kBook
           + QStringLiteral(") AS total, DrugInfo.DrugName,DrugInfo.DrugSpec,DrugInfo.DrugUnit,DrugInfo.Manufacturer ,SUM(") + kBook
           + QStringLiteral("*stock.InPrice) AS kcje,SUM(") + kBook + QStringLiteral("*stock.InPrice*(100+DrugInfo.shlv)*0.01) AS hshkcje");
}

QString countedColumns(bool fromSnapshot)
{
    if (!fromSnapshot)
        return QStringLiteral(",NULL AS spsl,NULL AS spje,NULL AS hshspje,NULL AS yksl,NULL AS ykje,NULL AS hshykje");
    const QString difference = QLatin1Char('(') + kCounted + QLatin1Char('-') + kBook + QLatin1Char(')');
    return QStringLiteral(",SUM(") + kCounted + QStringLiteral(") AS spsl,SUM(") + kCounted + QStringLiteral("*stock.InPrice) AS spje,SUM(") + kCounted
           + QStringLiteral("*stock.InPrice*(100+DrugInfo.shlv)*0.01) AS hshspje,SUM(") + difference + QStringLiteral(") AS yksl,SUM(") + difference
           + QStringLiteral("*stock.inprice) AS ykje,SUM(") + difference + QStringLiteral("*stock.inprice*(100+DrugInfo.shlv)*0.01) AS hshykje");
}

QString optionalColumns(const StockCheckSheet::Query &query)
{
    QString columns;
    if (!query.ignoreRetail)
        columns += QStringLiteral(", DrugInfo.RetailMoney ");
    if (!query.ignoreBatch)
        columns += QStringLiteral(", stock.PasselNo ");
    return columns;
}

// The source, its join and quantity condition, the invoice condition and the filters.
QString body(const StockCheckSheet::Query &query, bool withDifferences)
{
    QString sql = QStringLiteral(" FROM ");
    if (query.fromSnapshot())
        sql += QStringLiteral(" (select * from saveStock where Rec_AutoID=") + QString::number(query.snapshotId) + QStringLiteral(" and save_Date=")
               + sqlTextLiteral(query.snapshotDate) + QStringLiteral(") stock ");
    else
        sql += QStringLiteral(" Stock ");
    sql += QStringLiteral(" INNER JOIN DrugInfo ON Stock.Drug_ID = DrugInfo.Drug_ID  ");
    if (!query.showZero)
        sql += QStringLiteral(" and ") + kBook + QStringLiteral(">0 ");
    else if (query.zeroDays <= 0)
        sql += QStringLiteral(" and ") + kBook + QStringLiteral(">=0 ");
    else if (!query.fromSnapshot())
        sql += QStringLiteral("  and  (") + kBook + QStringLiteral(">0 or ((DATEDIFF(Day, stock.InStockTime,")
               + dateLiteral(query.today) + QStringLiteral(")<") + QString::number(query.zeroDays)
               + QStringLiteral(")  and ") + kBook + QStringLiteral("=0 ) )");
    if (!query.invoiceNo.trimmed().isEmpty())
        sql += QStringLiteral(" and Stock.InVoiceNo<>") + sqlTextLiteral(query.invoiceNo.trimmed());

    bool first = true;
    const auto where = [&](const QString &condition) {
        sql += (first ? QStringLiteral(" Where ") : QStringLiteral(" and ")) + condition;
        first = false;
    };
    if (!query.pinyin.trimmed().isEmpty())
        where(QStringLiteral("Upper(DrugInfo.PY_Code) like") + likeStartLiteral(query.pinyin.trimmed(), query.likePrefix));
    if (!query.itemCode.trimmed().isEmpty())
        where(QStringLiteral("Item_Code=") + sqlTextLiteral(query.itemCode.trimmed()));
    if (!query.drugName.trimmed().isEmpty())
        where(QStringLiteral("DrugName like") + likeStartLiteral(query.drugName.trimmed()));
    if (!query.drugNo.trimmed().isEmpty())
        where(QStringLiteral("DrugNo like") + likeStartLiteral(query.drugNo.trimmed()));
    if (chosen(query.drugType))
        where(QStringLiteral("DrugType=") + sqlTextLiteral(query.drugType.trimmed()));
    if (chosen(query.drugType1))
        where(QStringLiteral("DrugType1=") + sqlTextLiteral(query.drugType1.trimmed()));
    if (chosen(query.drugKind))
        where(QStringLiteral("DrugKind=") + sqlTextLiteral(query.drugKind.trimmed()));
    if (query.nation == QStringLiteral("进口药"))
        where(QStringLiteral("DrugNation=") + sqlTextLiteral(QStringLiteral("1")));
    else if (query.nation == QStringLiteral("非进口药"))
        where(QStringLiteral("DrugNation=") + sqlTextLiteral(QStringLiteral("0")));
    if (chosen(query.cabinet))
        where(QStringLiteral("CabinetName=") + sqlTextLiteral(query.cabinet.trimmed()));
    if (!query.shelfNumber.trimmed().isEmpty())
        where(QStringLiteral("ShelfNumber=") + sqlTextLiteral(query.shelfNumber.trimmed()));
    if (query.supplierId != 0) {
        const QString id = sqlTextLiteral(QString::number(query.supplierId));
        // A snapshot line names no supplier: it stands for the batches of its drug, batch number,
        // warehouse and invoice code, and is kept when one of them came from the supplier.
        if (query.fromSnapshot())
            where(QStringLiteral("EXISTS (SELECT 1 FROM Stock B WHERE B.Drug_ID = stock.Drug_ID AND IsNull(B.PasselNO,'') = IsNull(stock.PasselNO,'') "
                                 "AND IsNull(B.CabinetName,'') = IsNull(stock.CabinetName,'') AND IsNull(B.InVoiceNo,'') = IsNull(stock.InvoiceNo,'') "
                                 "AND B.Supplyer_ID=")
                  + id + QLatin1Char(')'));
        else
            where(QStringLiteral("Stock.Supplyer_ID=") + id);
    } else if (!query.manufacturer.trimmed().isEmpty()) {
        where(QStringLiteral("Manufacturer=") + sqlTextLiteral(query.manufacturer.trimmed()));
    }
    if (withDifferences && query.onlyDifferences && query.fromSnapshot())
        where(QStringLiteral("Instocktotal<>trueAmount"));
    return sql;
}

} // namespace

QString StockCheckSheet::sheetSql(const Query &query)
{
    QString grouping = QStringLiteral(" GROUP BY DrugInfo.shlv,DrugInfo.DrugNo,DrugInfo.ShelfNumber,DrugInfo.DrugName, DrugInfo.DrugSpec,DrugInfo.DrugUnit,"
                                      "DrugInfo.Manufacturer ");
    if (!query.ignoreRetail)
        grouping += QStringLiteral(", DrugInfo.RetailMoney ");
    if (!query.ignoreBatch)
        grouping += QStringLiteral(", stock.PasselNo ");
    return bookColumns() + countedColumns(query.fromSnapshot()) + optionalColumns(query) + body(query, true) + grouping
           + QStringLiteral(" order by DrugInfo.DrugName");
}

QString StockCheckSheet::taxRateSql(const Query &query)
{
    const QString counted = query.fromSnapshot() ? QStringLiteral(",SUM(") + kCounted + QStringLiteral(") AS spsl,SUM(") + kCounted
                                                       + QStringLiteral("*stock.InPrice) AS spje")
                                                 : QStringLiteral(",NULL AS spsl,NULL AS spje");
    return QStringLiteral("SELECT isNull(Druginfo.shlv,0) as shlv") + counted + body(query, false) + QStringLiteral(" GROUP BY DrugInfo.shlv ");
}

QString StockCheckSheet::historySql()
{
    return QStringLiteral("select * from saveStock_Rec order by AutoID DESC");
}

void StockCheckSheet::deleteSnapshot(SocketConnection &connection, int autoId)
{
    const QString id = QString::number(autoId);
    TransactionScope transaction(connection);
    connection.execute(QStringLiteral("CommandQry"), QStringLiteral("delete saveStock where Rec_AutoID=") + id);
    connection.execute(QStringLiteral("CommandQry"), QStringLiteral("delete saveStock_Rec where AutoID=") + id);
    transaction.commit();
}

QString StockCheckSheet::monthSql(const QDate &serverDate)
{
    return QStringLiteral("Exec sp_StockCheck '") + QDate(serverDate.year(), serverDate.month(), 1).toString(QStringLiteral("yyyy-MM-dd"))
           + QLatin1Char('\'');
}

QString StockCheckSheet::periodSql(bool allWarehouses, const QDateTime &start, const QDateTime &end, bool wholeDays)
{
    const QString from = wholeDays ? start.date().toString(QStringLiteral("yyyy-MM-dd")) : start.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    const QString until = wholeDays ? end.date().addDays(1).toString(QStringLiteral("yyyy-MM-dd")) : end.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    return (allWarehouses ? QStringLiteral("Exec sp_StockCheck2B '") : QStringLiteral("Exec sp_StockCheck2 '")) + from + QStringLiteral("','") + until
           + QLatin1Char('\'');
}

} // namespace qwn
