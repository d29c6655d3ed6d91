#pragma once

#include "statistics/SalesStatisticsRules.h"

#include <QDateTime>
#include <QString>

namespace qwn {

// The boxes of the summary tab as the user left them, with the customer number already resolved.
struct SalesSummaryInput : DrugFilter
{
    enum class Mode { Profit, Commission, Rebate }; // 选择方式, 提成药品, 返利药品
    enum class NameKind { Supplier, Maker };        // 供应商, 生产商

    QDateTime start;
    QDateTime end;
    bool ignoreTimeOfDay = true;
    QString barCode;
    QString payCode; // the chosen pay way's code; empty for 全部
    QString zone;
    QString shelf;
    QString memberClass;
    QString customerName;
    QString card;
    int customerNumber = SalesStatisticsRules::kNoCustomer;
    Mode mode = Mode::Profit;
    NameKind nameKind = NameKind::Supplier;
    QString name;       // the supplier or maker box; blank or 全部 for every one
    QString supplierId; // the key SupplierChoices gives for the chosen name; empty when not listed
    int writeOff = SalesStatisticsRules::WithWriteOffs;
    QString userInvoiceNo;
    int salesDivisor = 0; // the user's limMax
    bool inPriceAboveZero = false;
    QString insurance;
};

// The per-drug sales summary: over the sale lines with the sales view's columns of their drugs,
// or, with a supplier or maker chosen, per drug and supplier computed from the base tables (which
// carry the supplier of each batch).
class SalesSummaryQuery
{
public:
    static bool bySupplierOrMaker(const SalesSummaryInput &input);
    // Ordered by the generic name in nameOrder, ties by the other grouped columns upwards.
    static Sql statement(const SalesSummaryInput &input, Qt::SortOrder nameOrder = Qt::AscendingOrder);
    // GROUP BY the columns, the first of them the generic name, and ORDER BY the same columns: the
    // one sort that groups the lines then also orders the rows, so none is sorted twice.
    static Sql groupedByName(const QList<Sql> &columns, Qt::SortOrder nameOrder);
    // The sale lines with the sales view's columns of the line and its drug, which the summaries
    // group, sum and filter on, under the view's names; the batch joined only for its invoice number.
    static Sql saleLines(bool withBatch);
    // The title of the profit column and of the last column of the grid.
    static QString gainTitle(SalesSummaryInput::Mode mode);
    static QString lastColumnTitle(const SalesSummaryInput &input);
    static QString lastColumnField(const SalesSummaryInput &input);
    // The end date as the summary print shows it: the chosen supplier or maker in parentheses,
    // then the write-off choice in brackets, so that a printed total says what it covers.
    static QString printEndTime(const QDate &end, const QString &name, const QString &writeOffText);

private:
    static Sql viewStatement(const SalesSummaryInput &input, Qt::SortOrder nameOrder);
    static Sql baseTableStatement(const SalesSummaryInput &input, Qt::SortOrder nameOrder);
    static Sql drugConditions(const SalesSummaryInput &input, const Sql &alias, bool withBarCode);
};

} // namespace qwn
