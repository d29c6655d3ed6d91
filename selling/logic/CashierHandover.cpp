/*
 * Reads one cashier's day figures from the sales view and the insurance header table, turning each
 * sum into a number text. figures runs the takings and reversals queries, which split the day's
 * sales by the sign of TotalMoney. It then runs the insurance query, the only one whose failure is
 * caught and read as "0". The derived totals parse those texts back into numbers.
 */
#include "selling/CashierHandover.h"

#include "data/DataError.h"
#include "data/NumberText.h"
#include "data/SocketConnection.h"

#include <cmath>

namespace qwn {

namespace {

// The sign picks which side of zero is summed, so a line with TotalMoney of zero falls in neither
// sum.
Sql salesSumSql(const QDate &day, const QString &userId, const Sql &sign)
{
    return Sql("SELECT ROUND(SUM(TotalMoney),2) AS TotalMoney FROM ViewSaleRetail  Where saleTime=") + Sql::day(day) + " and Oper_ID="
           + Sql::trimmedText(userId) + " and TotalMoney" + sign + "0";
}

// The first cell as a number text; an empty sum (no rows) reads "0".
QString sumText(const ResultSet &rows, bool absolute)
{
    // SUM over no rows yields one NULL cell, so the null check is what turns an empty day into
    // "0".
    if (rows.rowCount() == 0 || rows.columnCount() == 0 || rows.isNull(0, 0))
        return QStringLiteral("0");
    const QString text = rows.value(0, 0).toString().trimmed();
    double value = 0;
    // A cell that does not parse comes back as its own trimmed text rather than as a number.
    if (!readNumberText(text, &value))
        return text.isEmpty() ? QStringLiteral("0") : text;
    // absolute turns the negative reversals sum positive: a sum of -12.5 is written from 12.5.
    return generalNumberText(absolute ? std::fabs(value) : value);
}

double number(const QString &text)
{
    double value = 0;
    readNumberText(text, &value);
    return value;
}

} // namespace

QString HandoverFigures::receivedRaw() const
{
    // Example: takings 100, reversals 20 and insurance 30 give 50, while receivedReport below
    // gives 70.
    return generalNumberText(number(takings) - number(reversals) - number(insurance));
}

QString HandoverFigures::receivedReport() const
{
    return generalNumberText(number(takings) - number(insurance));
}

CashierHandover::CashierHandover(SocketConnection &connection, QString userId)
    : m_connection(connection), m_userId(std::move(userId))
{
}

Sql CashierHandover::takingsSql(const QDate &day, const QString &userId)
{
    return salesSumSql(day, userId, ">");
}

Sql CashierHandover::reversalsSql(const QDate &day, const QString &userId)
{
    return salesSumSql(day, userId, "<");
}

Sql CashierHandover::insuranceSql(const QDate &day, const QString &userId)
{
    return Sql("select sum(ybzf) as aaa from sale_yb_head where  convert(Datetime,rq)=") + Sql::day(day) + " and sfr=" + Sql::trimmedText(userId);
}

HandoverFigures CashierHandover::figures(const QDate &day)
{
    HandoverFigures f;
    f.takings = sumText(m_connection.query(QStringLiteral("UserQry"), takingsSql(day, m_userId)), false);
    f.reversals = sumText(m_connection.query(QStringLiteral("UserQry"), reversalsSql(day, m_userId)), true);
    try {
        f.insurance = sumText(m_connection.query(QStringLiteral("UserQry"), insuranceSql(day, m_userId)), false);
    } catch (const DataError &) {
        f.insurance = QStringLiteral("0");
    }
    return f;
}

QList<QPair<QString, QString>> CashierHandover::reportVariables(const QString &userId, const HandoverFigures &figures)
{
    return {{QStringLiteral("收银员交班"), QStringLiteral("收银员交班")},
            {QStringLiteral("工号"), userId.trimmed()},
            {QStringLiteral("金额"), figures.takings},
            {QStringLiteral("冲销金额"), figures.reversals},
            {QStringLiteral("ybzfje"), figures.insurance},
            {QStringLiteral("ssje"), figures.receivedReport()}};
}

} // namespace qwn
