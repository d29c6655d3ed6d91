#pragma once

#include "statistics/SalesStatisticsRules.h"

#include <QDateTime>
#include <QString>

namespace qwn {

// The filter of the commission and rebate statistics, with the member already resolved.
struct CommissionInput : DrugFilter
{
    enum class NameKind { Supplier, Maker }; // 供应商, 生产商

    QDateTime start;
    QDateTime end;
    bool ignoreTimeOfDay = true;
    QString barCode;
    QString payCode; // the chosen pay way's code; empty for 全部
    QString customerName;
    int customerNumber = SalesStatisticsRules::kNoCustomer;
    bool inPriceAboveZero = false;
    NameKind nameKind = NameKind::Supplier;
    QString name; // the supplier or maker box; blank or 全部 for every one
};

// Per drug: the quantity sold, its cost and amount, and the commission and rebate money of the
// lines. Neither the write-off, the hidden-invoice nor the divisor rule applies here.
class CommissionStatistics
{
public:
    static Sql statement(const CommissionInput &input);
};

} // namespace qwn
