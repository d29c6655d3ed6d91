#pragma once

#include "statistics/SalesStatisticsRules.h"

#include <QDate>
#include <QString>

namespace qwn {

class SocketConnection;

// The boxes of the sale-line tab, with the customer number already resolved.
struct SaleLineInput : DrugFilter
{
    QDate start;
    QDate end;
    QString barCode;
    QString shelf;
    QString card;
    QString customerName;
    int customerNumber = SalesStatisticsRules::kNoCustomer;
    int prescriptionClass = 0; // 0 the empty item, 1 single-track, 2 dual-track
    int writeOff = SalesStatisticsRules::WithWriteOffs;
    QString userInvoiceNo;
    QString insurance;
};

// The list of posted sale lines over whole days. A period of more lines than the list shows is
// cut to its first kLimit lines, whatever the other filters leave.
class SaleLineList
{
public:
    static constexpr int kLimit = 15000;

    // The lines of the period, every other filter left out.
    static Sql countStatement(const QDate &start, const QDate &end);
    static Sql statement(const SaleLineInput &input, int periodCount);
    // The status bar's text for a period cut to kLimit lines.
    static QString cappedMessage(int periodCount);
    // Under a report divisor only the insurance sales may be listed.
    static bool refused(int salesDivisor, const QString &insurance);
    // The non-administrator without a card lists one day at a time.
    static bool sameDay(bool isAdmin, const QString &card) { return !isAdmin && card.isEmpty(); }
};

} // namespace qwn
