/*
 * Builds the prescription registrations' statements and deletes registrations by prescription
 * number; only deleteRegistrations runs SQL.
 */
#include "statistics/PrescriptionStatistics.h"

#include "data/SocketConnection.h"

namespace qwn {

namespace {

} // namespace

Sql PrescriptionStatistics::listStatement(bool byDate, const QDate &first, const QDate &last, const QString &numberPrefix)
{
    // AutoID>0 starts a Where clause, so each optional condition can extend it with " and ".
    Sql sql("select * from salecf where AutoID>0 ");
    if (byDate)
        sql += Sql(" and SaleTime>=") + Sql::day(first) + " and saletime<" + Sql::day(last.addDays(1));
    const QString number = numberPrefix.trimmed();
    if (!number.isEmpty())
        sql += Sql(" and cf_id like ") + Sql::likeTypedStart(number);
    return sql;
}

Sql PrescriptionStatistics::saleLinesStatement(const QString &saleId)
{
    return Sql("select * from ViewSaleRetail where Sale_ID=") + Sql::text(saleId);
}

void PrescriptionStatistics::deleteRegistrations(SocketConnection &connection, const QString &prescriptionNo)
{
    // The trimmed number is matched exactly, so every row with that cf_id is deleted at once.
    connection.execute(QStringLiteral("CommandQry"), Sql("delete salecf where cf_id=") + Sql::text(prescriptionNo.trimmed()));
}

} // namespace qwn
