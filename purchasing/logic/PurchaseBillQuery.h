#pragma once

#include "data/Sql.h"

#include <QDate>
#include <QDateTime>
#include <QString>

namespace qwn {

// Which bills a bill-query window reads: the posted purchase lines, the rejected ones, or the
// purchase contracts.
enum class PurchaseBillSource { Accepted, Rejected, Contract };

// The bill list's filters of the bill-query windows.
struct PurchaseBillFilter
{
    QDateTime from;        // the first day from 00:00:00
    QDateTime to;          // the last day to 23:59:59
    QString billNumber;
    QString supplier;
    QString maker;         // 制单人 (of a contract: the name it was stored with)
    bool serialRange = false;
    int serialFrom = 0;
    int serialTo = 0;
    QString hiddenInvoice; // applied to the accepted lines only
};

// The supplier statistics' filters.
struct PurchaseStatisticsFilter
{
    QDate start;
    QDate end;
    bool byTaxRate = true;   // "时间段统计": per tax rate and supplier, else per day and supplier
    QString likePrefix;
    QString pinyin;
    QString drugName;
    QString drugNo;
    QString supplier;
    QString drugType = QStringLiteral("全部");
    QString drugKind = QStringLiteral("全部");
    int nation = 0;          // 0 全部, 1 进口药, 2 非进口药
    QString freeCondition;   // "高    级": checked and in parentheses (Sql::typedCondition)
    QString hiddenInvoice;
    QString cabinet;
    QString operatorId;
    int direction = 0;       // 0 全部, 1 进货统计, 2 退货统计 (accepted lines only)
};

namespace PurchaseBillQuery {

inline constexpr int kShownBills = 10000;

// The from-part of the bill list, shared by its count and its rows.
Sql billFromPart(PurchaseBillSource source, const PurchaseBillFilter &filter);
Sql billCount(PurchaseBillSource source, const PurchaseBillFilter &filter);
Sql billList(PurchaseBillSource source, const PurchaseBillFilter &filter);
// "计次:" with the number of rows, or the total and that only the first 10000 are shown.
QString countLabel(int total, int shown);

Sql billLinesSql(PurchaseBillSource source, const QString &billNumber);
// A contract's lines in the order they were stored, as the contract's print lists them.
Sql contractPrintLinesSql(const QString &number);
// A free condition that is no single expression throws DataError.
Sql statisticsSql(PurchaseBillSource source, const PurchaseStatisticsFilter &filter);
// The statistics print's 时间段.
QString statisticsPeriod(PurchaseBillSource source, const QDate &start, const QDate &end, int direction);
QString directionLabel(int direction); // "【全部】", "【进货统计】", "【退货统计】"

// The bill display's title by the number's first two letters.
QString displayTitle(const QString &billNumber);
// The purchase-list print's title word of a bill printed from the purchase bill query.
QString printTitleWord(const QString &billNumber);
// The same from the bill display: purchase returns, every other bill a purchase list.
QString displayPrintTitleWord(const QString &billNumber);

} // namespace PurchaseBillQuery

class SocketConnection;

// Deletes every line of a purchase contract with its row in the operation log, in one
// transaction; the number stays registered. Throws DataError and changes nothing on a failure.
void deleteContract(SocketConnection &connection, const QString &userName, const QString &number);
// Marks a contract executed (flag2) when none of its lines is open any more; throws DataError.
void markContractExecuted(SocketConnection &connection, const QString &number);

} // namespace qwn
