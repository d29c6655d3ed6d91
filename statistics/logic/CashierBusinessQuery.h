#pragma once

#include "data/Sql.h"
#include "statistics/SalesStatisticsRules.h"

#include <QDate>
#include <QString>

namespace qwn {

// The filter panel of the cashier business window, with the member number already resolved.
struct CashierBusinessInput : DrugFilter
{
    QDate start;
    QDate end;
    QString barCode;
    QString saleId;
    QString card;
    QString customerName;
    int customerNumber = SalesStatisticsRules::kNoCustomer;
    QString payCode; // the chosen pay way's code; empty for 全部
    int writeOff = SalesStatisticsRules::WithWriteOffs;
    QString userInvoiceNo;
};

// What the cashiers did over a period: the posted bills with their totals, the lines still lying
// in the tills (never paid: 放弃销售), and the posted lines of negative quantity that carry no
// return code (取消销售). The window reads only.
class CashierBusinessQuery
{
public:
    static Sql billsStatement(const CashierBusinessInput &input);
    // The open till lines are stamped with their full time: the period ends before the day after
    // the end date.
    static Sql abandonedStatement(const CashierBusinessInput &input);
    static Sql cancelledStatement(const CashierBusinessInput &input);
    static Sql billLinesStatement(const QString &saleId);

private:
    static Sql drugConditions(const CashierBusinessInput &input);
    static Sql memberConditions(const CashierBusinessInput &input);
};

} // namespace qwn
