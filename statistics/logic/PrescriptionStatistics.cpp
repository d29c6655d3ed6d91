#include "statistics/PrescriptionStatistics.h"

#include "common/SqlValue.h"
#include "common/TextRoutines.h"
#include "data/SocketConnection.h"

namespace qwn {

namespace {

} // namespace

QString PrescriptionStatistics::listStatement(bool byDate, const QDate &first, const QDate &last, const QString &numberPrefix)
{
    QString sql = QStringLiteral("select * from salecf where AutoID>0 ");
    if (byDate)
        sql += QStringLiteral(" and SaleTime>='") + dayText(first) + QStringLiteral("' and saletime<'") + dayText(last.addDays(1))
               + QLatin1Char('\'');
    const QString number = numberPrefix.trimmed();
    if (!number.isEmpty())
        sql += QStringLiteral(" and cf_id like ") + likeStartLiteral(number);
    return sql;
}

QString PrescriptionStatistics::saleLinesStatement(const QString &saleId)
{
    return QStringLiteral("select * from ViewSaleRetail where Sale_ID=") + sqlTextLiteral(saleId);
}

QString PrescriptionStatistics::deleteStatement(const QString &prescriptionNo)
{
    return QStringLiteral("delete salecf where cf_id=") + sqlTextLiteral(prescriptionNo.trimmed());
}

void PrescriptionStatistics::deleteRegistrations(SocketConnection &connection, const QString &prescriptionNo)
{
    connection.execute(QStringLiteral("CommandQry"), deleteStatement(prescriptionNo));
}

} // namespace qwn
