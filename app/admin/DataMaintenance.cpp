/*
 * Builds and runs the SQL of data maintenance, passing kStatements as the provider for every call.
 * purge turns a PurgeChoice into delete and update statements plus a log text. saveSales and
 * releaseSales copy sales lines between SaleDetail and the archive SaleDetail2, over the columns
 * both tables share. clearSavedSales and clearArchive delete lines. Every action except
 * clearSavedSales writes its operation-log row inside a TransactionScope and commits only after
 * that row, so a throw before commit leaves the scope uncommitted.
 */
#include "app/admin/DataMaintenance.h"

#include "common/OperationLog.h"
#include "common/ResultValues.h"
#include "data/SocketConnection.h"
#include "data/Sql.h"
#include "data/TransactionScope.h"

namespace qwn {

namespace {

// The provider name given with every query and execute in this file.
const QString kStatements = QStringLiteral("UserQry");

// "first至last", as the log rows name a period.
QString periodText(const DayRange &range)
{
    return dayText(range.first) + QStringLiteral("至") + dayText(range.last);
}

Sql rangedDelete(const Sql &table, const Sql &column, const DayRange &range)
{
    // Gives "delete Table where column>=first and column<day after last". For example, a DrugRT
    // range ending on day D bounds RTDate below D+1.
    return Sql("delete ") + table + " where " + range.condition(column);
}

} // namespace

Sql DayRange::condition(const Sql &column) const
{
    // The upper bound is exclusive and one day past last, so times late on the last day still
    // match. A one-day range D gives column>=D and column<D+1.
    return column + ">=" + Sql::day(first) + " and " + column + "<" + Sql::day(last.addDays(1));
}

DataMaintenance::DataMaintenance(SocketConnection &connection, const QString &userName)
    : m_connection(connection), m_userName(userName)
{
}

// The statements run in this order. The redundant, seasonChecks, tidyStock and member choices
// touch whole tables with no date bound. When clearMembers and resetMembers are both set, the
// delete comes first, so the update finds no rows.
QList<Sql> DataMaintenance::purgeStatements(const PurgeChoice &choice)
{
    QList<Sql> statements;
    if (choice.redundant)
        statements << Sql("delete SaleTemp") << Sql("delete  StockinfoTemp");
    if (choice.seasonChecks)
        statements << Sql("delete SeasonCheck");
    if (choice.outStock)
        statements << rangedDelete("StockOutInfo", "StockOutDate", *choice.outStock);
    if (choice.purchases)
        statements << rangedDelete("Stockinfo", "InStocktime", *choice.purchases);
    if (choice.sales) {
        // The three sales tables share the SaleTime column and get the same range.
        for (const Sql &table : {Sql("SaleDetail"), Sql("PartSaleDetail"), Sql("Salecf")})
            statements << rangedDelete(table, "SaleTime", *choice.sales);
    }
    // A batch with a fraction of a pack left still holds goods (split-pack remainders); only an
    // empty or overdrawn batch goes.
    if (choice.tidyStock)
        statements << Sql("delete Stock where InStocktotal<=0");
    if (choice.returns)
        statements << rangedDelete("DrugRT", "RTDate", *choice.returns);
    if (choice.priceChanges)
        statements << rangedDelete("ChangePriceLog", "ChangeDate", *choice.priceChanges);
    if (choice.clearMembers)
        statements << Sql("Delete from Customer");
    if (choice.resetMembers)
        statements << Sql("update Customer set Receive=0,Pay=0,Consume=0,ConsumePoint=0");
    return statements;
}

// Each kind ends in '|', and every kind after 冗余 is preceded by a comma. With redundant off, the
// text therefore starts with a comma. The log order differs from the statement order: here
// tidyStock follows returns and priceChanges.
QString DataMaintenance::purgeCondition(const PurgeChoice &choice)
{
    QString condition;
    if (choice.redundant)
        condition += QStringLiteral("冗余|");
    if (choice.seasonChecks)
        condition += QStringLiteral(",季检|");
    // The pairs hold references to the choice's optionals, so no range is copied.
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
    // The scope is opened before the first statement and committed after the log row. A statement
    // that throws skips both the log and the commit.
    TransactionScope transaction(m_connection, kStatements);
    for (const Sql &statement : purgeStatements(choice))
        m_connection.execute(kStatements, statement);
    writeOperationLog(m_connection, m_userName, QStringLiteral("进行了处理1操作,条件为:") + purgeCondition(choice),
                      LogWeight::Heavy, kStatements);
    transaction.commit();
}

// The columns the live lines and the archive both have: every column of a line, so whatever
// the sales tables gain later travels with it once the archive has it too.
Sql DataMaintenance::sharedSalesColumns()
{
    // "where 1=0" returns no rows, only the column list of each table.
    const ResultSet live = m_connection.query(kStatements, "select * from SaleDetail where 1=0");
    const ResultSet archive = m_connection.query(kStatements, "select * from SaleDetail2 where 1=0");
    QStringList archived;
    for (const ResultColumn &column : archive.columns)
        archived << column.name.toLower();
    QList<Sql> shared;
    for (const ResultColumn &column : live.columns) {
        // Names are compared in lower case, so the two tables may spell a column differently. The
        // result follows SaleDetail's column order.
        if (archived.contains(column.name.toLower()))
            shared << Sql::name(column.name);
    }
    return Sql::join(shared, ",");
}

void DataMaintenance::saveSales(const DayRange &range, bool clearing)
{
    // The shared columns are read before the transaction opens, and the same list is used on both
    // sides of the insert so the values line up.
    const Sql columns = sharedSalesColumns();
    TransactionScope transaction(m_connection, kStatements);
    // The not-exists test on AutoIndex skips lines already in the archive. Saving the same period
    // twice therefore adds nothing, and archived lines are never overwritten.
    m_connection.execute(kStatements, Sql("insert into SaleDetail2 (") + columns + ") select " + columns + " from SaleDetail where "
                                          + range.condition("SaleTime")
                                          + " and not exists (select 1 from SaleDetail2 A where A.AutoIndex=SaleDetail.AutoIndex)");
    // clearing only picks the log text and weight: Medium when clearing, Light otherwise.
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
    // Only live lines whose AutoIndex is in the archive are deleted. This runs with no transaction
    // and writes no log row.
    m_connection.execute(kStatements, rangedDelete("SaleDetail", "SaleTime", range)
                                          + " and exists (select 1 from SaleDetail2 A where A.AutoIndex=SaleDetail.AutoIndex)");
}

void DataMaintenance::releaseSales(const DayRange &range)
{
    const Sql columns = sharedSalesColumns();
    TransactionScope transaction(m_connection, kStatements);
    // IDENTITY_INSERT ON lets the insert write SaleDetail's identity values, so put-back lines
    // keep their AutoIndex. It is switched OFF again before the log row is written.
    m_connection.execute(kStatements, "SET IDENTITY_INSERT SaleDetail ON");
    m_connection.execute(kStatements, Sql("insert into SaleDetail (") + columns + ") select " + columns + " from SaleDetail2 where "
                                          + range.condition("SaleTime")
                                          + " and not exists (select 1 from SaleDetail L where L.AutoIndex=SaleDetail2.AutoIndex)");
    m_connection.execute(kStatements, "SET IDENTITY_INSERT SaleDetail OFF");
    writeOperationLog(m_connection, m_userName, QStringLiteral("释放了从") + periodText(range) + QStringLiteral("这段时间的销售记录!"),
                      LogWeight::Medium, kStatements);
    transaction.commit();
}

void DataMaintenance::clearArchive(const DayRange &range)
{
    TransactionScope transaction(m_connection, kStatements);
    // Deletes archived lines of the period whether or not a live copy exists.
    m_connection.execute(kStatements, rangedDelete("SaleDetail2", "SaleTime", range));
    writeOperationLog(m_connection, m_userName, QStringLiteral("清除了从") + periodText(range) + QStringLiteral("这段时间的销售记录!"),
                      LogWeight::Heavy, kStatements);
    transaction.commit();
}

} // namespace qwn
