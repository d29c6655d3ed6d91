#include "purchasing/SavedBills.h"

#include "common/TextRoutines.h"
#include "data/SocketConnection.h"

namespace qwn {

namespace SavedBills {

namespace {

const QString kOpenLines = QStringLiteral("ispass=1 and flag=0 and cgAmount>0");

QString supplierCondition(const QString &supplier)
{
    return supplier.trimmed().isEmpty() ? QString() : QStringLiteral(" and Name=") + sqlTextLiteral(supplier.trimmed());
}

} // namespace

QString draftBills(bool purchase)
{
    return QStringLiteral("select InStocktime,Oper_ID,InStock_ID from StockInfoCaoGao where InStock_ID like '%1%' GROUP BY "
                          "InStocktime,Oper_ID,InStock_ID")
        .arg(purchase ? QStringLiteral("CR") : QStringLiteral("QR"));
}

QString draftLines(const QString &number)
{
    return QStringLiteral("select * from viewInStockCaoGao where InStock_ID=") + sqlTextLiteral(number.trimmed());
}

void deleteDraft(SocketConnection &connection, const QString &number)
{
    connection.execute(QStringLiteral("CommandQry"), Sql("delete StockInfoCaoGao where InStock_ID=") + Sql::trimmedText(number));
}

QString contractDraftBills()
{
    return QStringLiteral("select InStocktime,Oper_ID,InStock_ID from StockInfoCaoGao_cght where InStock_ID like 'HT%' "
                          "GROUP BY InStocktime,Oper_ID,InStock_ID");
}

QString contractDraftLines(const QString &number)
{
    return QStringLiteral("select * from viewInStockCaoGao_cght where InStock_ID=") + sqlTextLiteral(number.trimmed());
}

void deleteContractDraft(SocketConnection &connection, const QString &number)
{
    connection.execute(QStringLiteral("CommandQry"), Sql("delete StockInfoCaoGao_cght where InStock_ID=") + Sql::trimmedText(number));
}

QString contractBills(const QString &supplier)
{
    return QStringLiteral("select InStocktime,Oper_ID,InStock_ID,Name,passman from viewStock_cght where ") + kOpenLines
           + supplierCondition(supplier) + QStringLiteral(" GROUP BY InStocktime,Oper_ID,InStock_ID,Name,passman");
}

QString contractLines(const QString &number)
{
    return QStringLiteral("select * from viewStock_cght where InStock_ID=") + sqlTextLiteral(number.trimmed())
           + QStringLiteral(" and flag=0 and cgAmount>0 ");
}

QString contractLineSearch(int top, const QString &condition, const QString &supplier)
{
    return QStringLiteral("Select Top %1 * from viewStock_cght Where ").arg(top) + kOpenLines + QStringLiteral(" and ") + condition
           + supplierCondition(supplier);
}

QString contractLineListAll(const QStringList &fields, const QString &supplier)
{
    return QStringLiteral("select ") + fields.join(QLatin1Char(',')) + QStringLiteral(" from viewStock_cght where ") + kOpenLines
           + supplierCondition(supplier) + QStringLiteral(" order by DrugName");
}

Sql contractLineByKey(int stockId)
{
    return Sql("select * from viewStock_cght where stock_id=") + Sql::key(stockId);
}

} // namespace SavedBills

} // namespace qwn
