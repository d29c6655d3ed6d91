#pragma once

#include "data/Sql.h"
#include "wire/ResultSet.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>

namespace qwn {

class SocketConnection;

// One line of a wholesale cash sale as the window keeps it until checkout.
struct CashSaleLine
{
    int stockId = 0;
    int drugId = 0;
    QString drugName;
    QString drugSpec;
    QString manufacturer;
    double amount = 0;
    double price = 0;
    double inPrice = 0;
    double money = 0; // amount × price, booked to the cent (lineMoney)
};

// What a checkout asks or refuses before anything is written.
struct CashSaleCheck
{
    enum Outcome { Ok, Refused, AskOnAccount } outcome = Ok;
    QString message;      // the refusal, or the on-account question
    bool focusCash = false;
};

// The wholesale cash sale and the sales-list query without widgets: the checkout's checks and
// its posting in one transaction, the goods-accompanying record's rows, and the query's
// statements. Its statements are Sql: typed texts quoted as text, numbers read before they are
// written as numbers.
class WholesaleCashSale
{
public:
    WholesaleCashSale(SocketConnection &connection, QString userId);

    static QString prefix() { return QStringLiteral("PF"); }
    // A new bill number, reserved so that no other bill takes it before this one is posted.
    QString newBillNumber();

    static QString walkInCustomer() { return QStringLiteral("普通客户"); }
    static bool isWalkIn(const QString &customerName);
    // Whether a customer has exactly this name.
    bool customerNamed(const QString &name);

    // A line's amount as the bill books it, to the cent: the figure the sales view and the
    // statistics read back for the posted line.
    static double lineMoney(double amount, double price);
    // The amount due: the lines' booked amounts added. What the window shows, and what a checkout
    // of the lines is checked and posted with.
    static double amountDue(const QList<CashSaleLine> &lines);

    // Checks 1 and 2 and the on-account question of 3.
    static CashSaleCheck checkCheckout(const QList<CashSaleLine> &lines, double due, const QString &cash, const QString &customerName);
    // The same against the lines' own amount due.
    static CashSaleCheck checkCheckout(const QList<CashSaleLine> &lines, const QString &cash, const QString &customerName)
    {
        return checkCheckout(lines, amountDue(lines), cash, customerName);
    }

    // Posts the lines under billNumber in one transaction: the sales lines dated with the server's
    // date, the stock of each batch, and for a chosen customer (key above 0) the ledger row, the
    // consumption and, when the cash falls short, the receivable. A batch that holds less than
    // the lines take of it is refused. Throws DataError, and then nothing is written.
    void post(const QString &billNumber, const QList<CashSaleLine> &lines, int customerKey, double due, double cash);
    // The same with the lines' own amount due.
    void post(const QString &billNumber, const QList<CashSaleLine> &lines, int customerKey, double cash)
    {
        post(billNumber, lines, customerKey, amountDue(lines), cash);
    }

    // The title of the goods-accompanying record: the shop's name (ParaContent of syspara) before
    // "出库随货记录", or "药品出库随货记录" when syspara has no row.
    QString recordTitle();
    // The goods-accompanying record of a posted bill as the report gets it.
    static Sql recordSql(const QString &billNumber);
    // The total of that record: each row's booked amount, added.
    static double recordTotal(const ResultSet &rows);
    // Pages of rowsPerPage rows for lines rows (at least 1 row a page).
    static int pages(int lines, int rowsPerPage);
    // Empty rows that fill the last page.
    static int fillerRows(int lines, int rowsPerPage);

    // ---- the sales-list query ----
    enum class Insurance { All, Insured, NotInsured };
    enum class WriteOffs { Included, Excluded, Only };
    struct QueryInput
    {
        QDateTime from, to;
        QString customer; // empty or "普通客户": every customer
        QString billNo;
        Insurance insurance = Insurance::All;
    };
    static Sql billCondition(const QueryInput &input);
    static Sql countStatement(const QueryInput &input);
    static Sql billListStatement(const QueryInput &input);
    static Sql billLinesStatement(const QString &billNo, WriteOffs writeOffs);
    // "计次:" + rows, or "计次:(总)" + count + ",显示前10000" above 10000 bills.
    static QString counterText(int count, int rowsShown);

private:
    SocketConnection &m_connection;
    QString m_userId;
};

} // namespace qwn
