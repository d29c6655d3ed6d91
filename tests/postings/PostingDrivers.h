#pragma once

#include <QMap>
#include <QString>

namespace qwn {
class SocketConnection;
}

namespace qwn::test {

class BillText;

// What a posting did: "posted", "refused: " + the message shown before anything is written, or
// "failed: " + the message of a posting that ran and was rolled back; and the bill number the
// posting returned.
struct PostingOutcome
{
    QString result;
    QString bill;

    static PostingOutcome posted(const QString &bill = QString()) { return {QStringLiteral("posted"), bill}; }
    static PostingOutcome refused(const QString &message) { return {QStringLiteral("refused: ") + message, QString()}; }
};

// A driver gathers a case's bill as the window hands it to its logic class, asks the class's
// checks in the window's order and posts through the class. A DataError leaves the driver and is
// the case's "failed:" outcome.
using PostingDriver = PostingOutcome (*)(SocketConnection &connection, const BillText &bill);

// The drivers by the name of their case folder.
QMap<QString, PostingDriver> postingDrivers();

void addPurchasingDrivers(QMap<QString, PostingDriver> &drivers);
void addSellingDrivers(QMap<QString, PostingDriver> &drivers);
void addInventoryDrivers(QMap<QString, PostingDriver> &drivers);
void addFinanceDrivers(QMap<QString, PostingDriver> &drivers);

// A number a case writes, read as a number box reads it; 0 when it is none.
double number(const QString &text);

// The provider through which the cases' tables are read and written.
inline const QString kProvider = QStringLiteral("CommandQry");

// The user every case posts as: the template's administrator.
inline const QString kCaseUserId = QStringLiteral("741");
inline const QString kCaseUserName = QStringLiteral("系统管理员");

} // namespace qwn::test
