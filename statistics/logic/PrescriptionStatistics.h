#pragma once

#include "data/Sql.h"

#include <QDate>
#include <QString>

namespace qwn {

class SocketConnection;

// The statements of the prescription statistics: the registrations by registration day and
// prescription number, the sale lines of a registered sale, and deleting every registration of
// one prescription number.
class PrescriptionStatistics
{
public:
    // byDate: from the first day at 00:00 up to, not including, the day after the last day.
    static Sql listStatement(bool byDate, const QDate &first, const QDate &last, const QString &numberPrefix);
    static Sql saleLinesStatement(const QString &saleId);
    static void deleteRegistrations(SocketConnection &connection, const QString &prescriptionNo);
};

} // namespace qwn
