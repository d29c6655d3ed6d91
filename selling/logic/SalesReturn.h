#pragma once

#include "data/Sql.h"
#include "wire/ResultSet.h"

#include <QDate>
#include <QDateTime>
#include <QString>

namespace qwn {

class SocketConnection;

// A posted whole-pack sale line as the sale list shows it (a viewSaleRetail2 row).
struct SoldLine
{
    int autoIndex = 0;
    QString saleId;
    QDateTime saleTime; // ST, the full time of the sale
    int stockId = 0;
    int partStockId = 0; // an opened pack when a split-pack sale was recorded as a sale line
    int drugId = 0;
    QString drugName;
    QString drugSpec;
    double saleAmount = 0;
    double inPrice = 0;
    double outPrice = 0;
    double discount = 100;
    int customerId = 0;
    QString customerName;
    QString saleOnce;
    QString producingArea;
    QString manufacturer;
    QString passNo;
    QString passelNo;
    QVariant validTime;
    QString cashierName; // UserName of the sale's cashier

    static SoldLine fromResult(const ResultSet &rows, int row);
};

// A posted split-pack sale line (a ViewPartSaleDetail row).
struct SoldPart
{
    int autoIndex = 0;
    QDateTime saleTime;
    int stockId = 0;
    int partId = 0; // the opened pack
    QString drugName;
    QString partName;
    QString partSpec;
    double saleAmount = 0;
    double inPrice = 0;
    double outPrice = 0;
    double discount = 100;
    int customerId = 0;

    static SoldPart fromResult(const ResultSet &rows, int row);
};

// How the whole-pack sale list is searched (the tag of the search-type label).
enum class SaleSearch { PinYin = 0, BarCode = 1, DrugNo = 2, DrugName = 3, BillNo = 4 };

// A whole-pack return as the window's group holds it.
struct WholeReturnInput
{
    SoldLine line;
    QString quantity;   // 退货数量 as typed
    QString returnOp;   // the user ID who pays the money out
    QString reason;
};

// A split-pack return.
struct SplitReturnInput
{
    SoldPart line;
    QString quantity;
    QDateTime returnTime; // 退货日期
    QString reason;
};

// The filters of the return-record query.
struct ReturnRecordQuery
{
    QDateTime from;
    QDateTime to;
    bool bySaleDate = false;
    QDate saleFrom;
    QDate saleTo;
    QString cashier;  // 原收银员; "全部" or empty: any
    QString operatorName; // 现操作员
    QString reason;
    QString customer;
    QString drugName;
};

// Sales returns of posted lines: the searches of the sold lines, the returns of whole-pack and
// split-pack lines with their return record, and the query of the return records. Each return is
// one transaction that begins by marking the sold line, only while it is not returned yet.
class SalesReturn
{
public:
    SalesReturn(SocketConnection &connection, QString userId, QString userName);

    // The window's return bill, reserved once; every whole-pack return of the window carries it.
    const QString &returnBillNo() const { return m_returnBillNo; }
    QString startReturnBill();

    // The sales searched for.
    static Sql searchStatement(SaleSearch type, const QString &text, const QDate &from, const QDate &to, const QString &likePrefix);
    // The sales of one day, returnable.
    static Sql dayStatement(const QDate &day);
    static Sql supplierSql(const QDate &day, const QString &supplier);
    static Sql splitListSql(const QDate &day, const QString &pinyin, const QString &drugNo = QString());
    static Sql recordQuerySql(const ReturnRecordQuery &query);
    ResultSet run(const Sql &sql);

    // Whether a return quantity takes back the whole line; both compared as numbers.
    static bool isWholeReturn(double quantity, double saleAmount);
    // The typed return quantity: a number above 0; throws DataError with the refusal.
    static double returnQuantity(const QString &typed, double saleAmount, bool limitedBySale);
    static double refund(double discount, double quantity, double price);

    // Why a whole-pack return cannot be asked for (empty: it can): no refund operator chosen, or a
    // line of the insurance program.
    static QString refuseWhole(const WholeReturnInput &input);
    // Returns a whole-pack line; throws DataError ("此销售记录已经退货，不能重复退货！" when it was
    // returned meanwhile) and then nothing is written.
    void returnWhole(const WholeReturnInput &input);
    // Returns a split-pack line into its opened pack, under the fixed bill "TL000".
    void returnSplit(const SplitReturnInput &input);

private:
    SocketConnection &m_connection;
    QString m_userId;
    QString m_userName;
    QString m_returnBillNo;
};

} // namespace qwn
