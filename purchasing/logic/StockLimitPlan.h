#pragma once

#include "data/Sql.h"

#include <QDate>
#include <QString>

namespace qwn {

class SocketConnection;

// The statements of the stock-limits window without widgets: the over-stock list (UpperLevel),
// the shortage list (LowLevel) and the purchase plan (UpperLowLevel). A rebuild, the automatic
// confirmation and a plan generation each run in one transaction, so a failure leaves the list or
// the previous plan as it was. Typed texts go into SQL quoted, typed quantities as numbers.
// Every function that runs SQL throws DataError.
class StockLimitPlan
{
public:
    enum class List { Over, Short }; // tab 1 UpperLevel, tab 2 LowLevel

    // What became of a typed quantity.
    enum class Typed { Empty, NotANumber, Written };

    explicit StockLimitPlan(SocketConnection &connection) : m_connection(connection) {}

    // The list of a tab: one row per drug of the work list whose total stock is above the upper
    // limit (Over) or below the lower and the upper limit (Short).
    static Sql listSql(List list);
    // The same list narrowed by a search of one type (the pickers' types) on the trimmed text.
    static Sql searchSql(List list, int type, const QString &text, const QString &likePrefix);

    // 重新加载: the work list anew, one row per drug with batches, its limits copied.
    void rebuild(List list);
    // 修 改: the typed quantity of a drug; on the shortage list a quantity above 0 puts the drug
    // into the plan (flag 1), any other takes it out.
    Typed confirm(List list, int drugId, const QString &typed);
    // 自动确认: every drug below its lower limit gets its need as quantity and flag 1.
    void autoConfirm();
    // 生成采购单: the plan replaced by the shortage list's drugs with flag 1 and a quantity above 0.
    void generatePlan();

    // 加载数据 of the plan: with the last purchase price and supplier of each drug, or with the
    // lowest purchase price paid (tax included) and each supplier paid it; months > 0 keeps only
    // the purchases after that many months before the server date.
    static Sql planListSql(bool lowestPrice, int months, const QDate &serverDate);
    // Whether the plan already lists the drug.
    bool planHas(int drugId);
    void addToPlan(int drugId, double need);
    void deleteFromPlan(int drugId);
    // 修改数量: the typed planned quantity of a drug.
    Typed setPlanNeed(int drugId, const QString &typed, double *need = nullptr);
    void clearPlan();

private:
    SocketConnection &m_connection;
};

} // namespace qwn
