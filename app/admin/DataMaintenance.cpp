#include "app/admin/DataMaintenance.h"

#include "common/OperationLog.h"
#include "common/SqlValue.h"
#include "common/TextRoutines.h"
#include "data/SocketConnection.h"
#include "data/TransactionScope.h"

namespace qwn {

namespace {

const QString kStatements = QStringLiteral("UserQry");

// "first至last", as the log rows name a period.
QString periodText(const DayRange &range)
{
    return dayText(range.first) + QStringLiteral("至") + dayText(range.last);
}

QString rangedDelete(const QString &table, const QString &column, const DayRange &range)
{
    return QStringLiteral("delete ") + table + QStringLiteral(" where ") + range.condition(column);
}

} // namespace

QString DayRange::condition(const QString &column) const
{
    return column + QStringLiteral(">='") + quoteSqlText(dayText(first)) + QStringLiteral("' and ") + column
        + QStringLiteral("<'") + quoteSqlText(dayText(last.addDays(1))) + QLatin1Char('\'');
}

DataMaintenance::DataMaintenance(SocketConnection &connection, const QString &userName)
    : m_connection(connection), m_userName(userName)
{
}

QStringList DataMaintenance::purgeStatements(const PurgeChoice &choice)
{
    QStringList statements;
    if (choice.redundant)
        statements << QStringLiteral("delete SaleTemp") << QStringLiteral("delete  StockinfoTemp");
    if (choice.seasonChecks)
        statements << QStringLiteral("delete SeasonCheck");
    if (choice.outStock)
        statements << rangedDelete(QStringLiteral("StockOutInfo"), QStringLiteral("StockOutDate"), *choice.outStock);
    if (choice.purchases)
        statements << rangedDelete(QStringLiteral("Stockinfo"), QStringLiteral("InStocktime"), *choice.purchases);
    if (choice.sales) {
        for (const char *table : {"SaleDetail", "PartSaleDetail", "Salecf"})
            statements << rangedDelete(QLatin1String(table), QStringLiteral("SaleTime"), *choice.sales);
    }
    // A batch with a fraction of a pack left still holds goods (split-pack remainders); only an
    // empty or overdrawn batch goes.
    if (choice.tidyStock)
        statements << QStringLiteral("delete Stock where InStocktotal<=0");
    if (choice.returns)
        statements << rangedDelete(QStringLiteral("DrugRT"), QStringLiteral("RTDate"), *choice.returns);
    if (choice.priceChanges)
        statements << rangedDelete(QStringLiteral("ChangePriceLog"), QStringLiteral("ChangeDate"), *choice.priceChanges);
    if (choice.clearMembers)
        statements << QStringLiteral("Delete from Customer");
    if (choice.resetMembers)
        statements << QStringLiteral("update Customer set Receive=0,Pay=0,Consume=0,ConsumePoint=0");
    return statements;
}

QString DataMaintenance::purgeCondition(const PurgeChoice &choice)
{
    QString condition;
    if (choice.redundant)
        condition += QStringLiteral("冗余|");
    if (choice.seasonChecks)
        condition += QStringLiteral(",季检|");
    const std::pair<const std::optional<DayRange> &, QString> ranged[] = {
        {choice.outStock, QStringLiteral("出库|")},  {choice.purchases, QStringLiteral("购进|")},
        {choice.sales, QStringLiteral("销售|")},     {choice.returns, QStringLiteral("退货|")},
        {choice.priceChanges, QStringLiteral("调价|")},
    };
    for (const auto &[range, kind] : ranged) {
        if (range)
            condition += QLatin1Char(',') + periodText(*range) + kind;
    }
    if (choice.tidyStock)
        condition += QStringLiteral(",整理库存|");
    if (choice.clearMembers)
        condition += QStringLiteral(",清除会员|");
    if (choice.resetMembers)
        condition += QStringLiteral(",初始化会员");
    return condition;
}

void DataMaintenance::purge(const PurgeChoice &choice)
{
    TransactionScope transaction(m_connection, kStatements);
    for (const QString &statement : purgeStatements(choice))
        m_connection.execute(kStatements, statement);
    writeOperationLog(m_connection, m_userName, QStringLiteral("进行了处理1操作,条件为:") + purgeCondition(choice),
                      LogWeight::Heavy, kStatements);
    transaction.commit();
}

// The columns the live lines and the archive both have: every column of a line, so whatever
// the sales tables gain later travels with it once the archive has it too.
QStringList DataMaintenance::sharedSalesColumns()
{
    const ResultSet live = m_connection.query(kStatements, QStringLiteral("select * from SaleDetail where 1=0"));
    const ResultSet archive = m_connection.query(kStatements, QStringLiteral("select * from SaleDetail2 where 1=0"));
    QStringList archived;
    for (const ResultColumn &column : archive.columns)
        archived << column.name.toLower();
    QStringList shared;
    for (const ResultColumn &column : live.columns) {
        if (archived.contains(column.name.toLower()))
            shared << column.name;
    }
    return shared;
}

void DataMaintenance::saveSales(const DayRange &range, bool clearing)
{
    const QString columns = sharedSalesColumns().join(QLatin1Char(','));
    TransactionScope transaction(m_connection, kStatements);
    m_connection.execute(kStatements,
                         QStringLiteral("insert into SaleDetail2 (") + columns + QStringLiteral(") select ") + columns
                             + QStringLiteral(" from SaleDetail where ") + range.condition(QStringLiteral("SaleTime"))
                             + QStringLiteral(" and not exists (select 1 from SaleDetail2 A where A.AutoIndex=SaleDetail.AutoIndex)"));
    if (clearing)
        writeOperationLog(m_connection, m_userName,
                          QStringLiteral("保存了") + periodText(range) + QStringLiteral("这段时间的销售记录并清除之!"),
                          LogWeight::Medium, kStatements);
    else
        writeOperationLog(m_connection, m_userName, QStringLiteral("保存了") + periodText(range) + QStringLiteral("这段时间的销售记录!"),
                          LogWeight::Light, kStatements);
    transaction.commit();
}

void DataMaintenance::clearSavedSales(const DayRange &range)
{
    m_connection.execute(kStatements, rangedDelete(QStringLiteral("SaleDetail"), QStringLiteral("SaleTime"), range)
                                          + QStringLiteral(" and exists (select 1 from SaleDetail2 A where A.AutoIndex=SaleDetail.AutoIndex)"));
}

void DataMaintenance::releaseSales(const DayRange &range)
{
    const QString columns = sharedSalesColumns().join(QLatin1Char(','));
    TransactionScope transaction(m_connection, kStatements);
    m_connection.execute(kStatements, QStringLiteral("SET IDENTITY_INSERT SaleDetail ON"));
    m_connection.execute(kStatements,
                         QStringLiteral("insert into SaleDetail (") + columns + QStringLiteral(") select ") + columns
                             + QStringLiteral(" from SaleDetail2 where ") + range.condition(QStringLiteral("SaleTime"))
                             + QStringLiteral(" and not exists (select 1 from SaleDetail L where L.AutoIndex=SaleDetail2.AutoIndex)"));
    m_connection.execute(kStatements, QStringLiteral("SET IDENTITY_INSERT SaleDetail OFF"));
    writeOperationLog(m_connection, m_userName, QStringLiteral("释放了从") + periodText(range) + QStringLiteral("这段时间的销售记录!"),
                      LogWeight::Medium, kStatements);
    transaction.commit();
}

void DataMaintenance::clearArchive(const DayRange &range)
{
    TransactionScope transaction(m_connection, kStatements);
    m_connection.execute(kStatements, rangedDelete(QStringLiteral("SaleDetail2"), QStringLiteral("SaleTime"), range));
    writeOperationLog(m_connection, m_userName, QStringLiteral("清除了从") + periodText(range) + QStringLiteral("这段时间的销售记录!"),
                      LogWeight::Heavy, kStatements);
    transaction.commit();
}

} // namespace qwn
