#include "gsp/SeasonalCheck.h"

#include "common/SqlValue.h"
#include "common/TextRoutines.h"
#include "data/SocketConnection.h"
#include "data/TransactionScope.h"

namespace qwn {

namespace {

QString rotationCondition(const QDate &firstDay)
{
    return QStringLiteral("and DrugNameSpec not in (Select DrugNameSpec From SeasonCheck Where  CheckMonth='") + dayText(firstDay)
         + QStringLiteral("' or CheckMonth='") + dayText(firstDay.addMonths(-1)) + QStringLiteral("' or CheckMonth='")
         + dayText(firstDay.addMonths(-2)) + QStringLiteral("')");
}

} // namespace

QString SeasonalCheck::dueListStatement(const QDate &firstDay)
{
    return QStringLiteral("Select * from viewStockinfo Where InStockTotal>0 ") + rotationCondition(firstDay);
}

QString SeasonalCheck::dueListStatement(const QDate &firstDay, const QString &pinyinCode)
{
    return QStringLiteral("Select * from viewStockinfo Where InStockTotal>0 and Upper(PY_Code) like ")
         + likeStartLiteral(pinyinCode.trimmed().toUpper()) + QStringLiteral(" ") + rotationCondition(firstDay);
}

QString SeasonalCheck::inspectedStatement(const QDate &firstDay)
{
    return QStringLiteral("Select * from SeasonCheck where CheckMonth='") + dayText(firstDay) + QLatin1Char('\'');
}

QString SeasonalCheck::seasonTableStatement(const QDate &start)
{
    return QStringLiteral("exec sp_SeasonCheck '") + dayText(QDate(start.year(), start.month(), 1)) + QLatin1Char('\'');
}

QStringList SeasonalCheck::quarterHeadings(const QDate &start)
{
    QStringList headings;
    for (int months = 0; months < 12; months += 3)
        headings << start.addMonths(months).toString(QStringLiteral(" yyyy年MM"));
    return headings;
}

void SeasonalCheck::record(SocketConnection &connection, const QDate &firstDay, const QList<DueLine> &lines, const InspectionEntry &entry)
{
    TransactionScope transaction(connection);
    for (const DueLine &line : lines) {
        QStringList values{dayText(firstDay), line.drugName.trimmed(), line.packing.trimmed(), line.passelNo.trimmed(),
                           line.manufacturer.trimmed(), entry.quality.trimmed(), entry.memo.trimmed(), entry.userName.trimmed(),
                           line.drugName.trimmed() + line.packing.trimmed()};
        for (QString &value : values)
            value = sqlTextLiteral(value);
        connection.execute(QStringLiteral("CommandQry"),
                           QStringLiteral("insert into SeasonCheck (CheckMonth,DrugName,DrugSpec,PasselNo,ManuFacturer,Quality,Memo,UserName,"
                                          "DrugNameSpec) Values (")
                               + values.join(QLatin1Char(',')) + QLatin1Char(')'));
    }
    transaction.commit();
}

} // namespace qwn
