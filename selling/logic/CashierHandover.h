#pragma once

#include "data/Sql.h"
#include <QDate>
#include <QList>
#include <QPair>
#include <QString>

namespace qwn {

class SocketConnection;

// The day's figures of one cashier as the handover prints them: number texts, "0" when there
// is nothing to sum.
struct HandoverFigures
{
    QString takings = QStringLiteral("0");   // the day's sale lines above zero
    QString reversals = QStringLiteral("0"); // the lines below zero (till returns), as a positive amount
    QString insurance = QStringLiteral("0"); // what the medical insurance paid

    // What the raw receipt calls 实收金额 (insurance and reversals off) and what the report calls
    // ssje (insurance off): the two printouts have always differed here.
    QString receivedRaw() const;
    QString receivedReport() const;
};

// The cashier handover's reading of the day: it changes nothing.
class CashierHandover
{
public:
    CashierHandover(SocketConnection &connection, QString userId);

    // The three sums for the cashier on the given day (the server's date). The insurance headers
    // belong to an outside program: a missing table or any failure there reads as "0".
    HandoverFigures figures(const QDate &day);

    static Sql takingsSql(const QDate &day, const QString &userId);
    static Sql reversalsSql(const QDate &day, const QString &userId);
    static Sql insuranceSql(const QDate &day, const QString &userId);

    // The report's variables, by name, in the order the template lists them.
    static QList<QPair<QString, QString>> reportVariables(const QString &userId, const HandoverFigures &figures);

private:
    SocketConnection &m_connection;
    QString m_userId;
};

} // namespace qwn
