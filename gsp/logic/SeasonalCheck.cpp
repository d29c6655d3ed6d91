/*
 * Builds the seasonal quality check's SQL and writes its inspection rows. The due lists take
 * in-stock lines from viewStockinfo and leave out every DrugNameSpec inspected in firstDay's month
 * or the two before it, which gives the three-month rotation. record stores DrugNameSpec as the
 * trimmed name followed by the trimmed packing, so that key and the rotation's subquery must stay
 * built alike. Only record touches the database; the other methods return statements for the
 * caller to run.
 */
#include "gsp/SeasonalCheck.h"

#include "data/SocketConnection.h"
#include "data/Sql.h"
#include "data/TransactionScope.h"

namespace qwn {

namespace {

Sql rotationCondition(const QDate &firstDay)
{
    // For firstDay 2026-03-01 the subquery takes CheckMonth 2026-03-01, 2026-02-01 and 2026-01-01.
    // Rows match only when stored on those exact days, so callers pass each month's first day. The
    // text begins with "and" so it can follow an existing condition.
    return Sql("and DrugNameSpec not in (Select DrugNameSpec From SeasonCheck Where  CheckMonth=") + Sql::day(firstDay) + " or CheckMonth="
         + Sql::day(firstDay.addMonths(-1)) + " or CheckMonth=" + Sql::day(firstDay.addMonths(-2)) + ")";
}

} // namespace

Sql SeasonalCheck::dueListStatement(const QDate &firstDay)
{
    return Sql("Select * from viewStockinfo Where InStockTotal>0 ") + rotationCondition(firstDay);
}

Sql SeasonalCheck::dueListStatement(const QDate &firstDay, const QString &pinyinCode)
{
    // The typed code and PY_Code are both upper-cased, so the match ignores letter case.
    return Sql("Select * from viewStockinfo Where InStockTotal>0 and Upper(PY_Code) like ") + Sql::likeTypedStart(pinyinCode.trimmed().toUpper())
         + " " + rotationCondition(firstDay);
}

Sql SeasonalCheck::inspectedStatement(const QDate &firstDay)
{
    return Sql("Select * from SeasonCheck where CheckMonth=") + Sql::day(firstDay);
}

Sql SeasonalCheck::seasonTableStatement(const QDate &start)
{
    // The start date is moved to its month's first day, so 2008-11-17 runs the procedure with
    // 2008-11-01.
    return Sql("exec sp_SeasonCheck ") + Sql::day(QDate(start.year(), start.month(), 1));
}

QStringList SeasonalCheck::quarterHeadings(const QDate &start)
{
    QStringList headings;
    // Four headings, three months apart: a start in November 2008 gives " 2008年11", " 2009年02", "
    // 2009年05" and " 2009年08".
    for (int months = 0; months < 12; months += 3)
        headings << start.addMonths(months).toString(QStringLiteral(" yyyy年MM"));
    return headings;
}

void SeasonalCheck::record(SocketConnection &connection, const QDate &firstDay, const QList<DueLine> &lines, const InspectionEntry &entry)
{
    TransactionScope transaction(connection);
    for (const DueLine &line : lines) {
        // Every line gets the same quality, memo and user from the entry. The last value joins the
        // trimmed name and packing, so "Aspirin " and " 100mg" store "Aspirin100mg".
        const QList<Sql> values{Sql::day(firstDay), Sql::trimmedText(line.drugName), Sql::trimmedText(line.packing),
                                Sql::trimmedText(line.passelNo), Sql::trimmedText(line.manufacturer), Sql::trimmedText(entry.quality),
                                Sql::trimmedText(entry.memo), Sql::trimmedText(entry.userName),
                                Sql::text(line.drugName.trimmed() + line.packing.trimmed())};
        connection.execute(QStringLiteral("CommandQry"),
                           Sql("insert into SeasonCheck (CheckMonth,DrugName,DrugSpec,PasselNo,ManuFacturer,Quality,Memo,UserName,"
                               "DrugNameSpec) Values (")
                               + Sql::join(values, ",") + ")");
    }
    // Commits only after every insert has succeeded.
    transaction.commit();
}

} // namespace qwn
