/*
 * Builds the SQL of the saved-bill pickers as Sql values and runs only the two deletes, each
 * through the connection's "CommandQry" command. Stock-in drafts are read from StockInfoCaoGao,
 * and contract drafts from StockInfoCaoGao_cght. Approved contract lines are read from
 * viewStock_cght, filtered by kOpenLines and the supplier condition that ContractApproval builds.
 * Bill numbers are trimmed and quoted before they join a statement.
 */
#include "purchasing/SavedBills.h"

#include "data/SocketConnection.h"
#include "purchasing/ContractApproval.h"

namespace qwn {

namespace SavedBills {

namespace {

// Shared by the contract picker queries. contractLines writes its own flag and quantity tests,
// because it selects one bill by number without the ispass test.
const Sql kOpenLines = "ispass=1 and flag=0 and cgAmount>0";

} // namespace

Sql draftBills(bool purchase)
{
    // The prefix picks the mode: 'CR%' for purchase drafts, 'QR%' otherwise. The GROUP BY
    // collapses a draft's many lines into one row per bill.
    return Sql("select InStocktime,Oper_ID,InStock_ID from StockInfoCaoGao where InStock_ID like ")
           + (purchase ? Sql("'CR%'") : Sql("'QR%'")) + " GROUP BY InStocktime,Oper_ID,InStock_ID";
}

Sql draftLines(const QString &number)
{
    return Sql("select * from viewInStockCaoGao where InStock_ID=") + Sql::trimmedText(number);
}

void deleteDraft(SocketConnection &connection, const QString &number)
{
    // Removes every row stored under that InStock_ID, so all lines of the draft go at once.
    connection.execute(QStringLiteral("CommandQry"), Sql("delete StockInfoCaoGao where InStock_ID=") + Sql::trimmedText(number));
}

Sql contractDraftBills()
{
    return "select InStocktime,Oper_ID,InStock_ID from StockInfoCaoGao_cght where InStock_ID like 'HT%' "
           "GROUP BY InStocktime,Oper_ID,InStock_ID";
}

Sql contractDraftLines(const QString &number)
{
    return Sql("select * from viewInStockCaoGao_cght where InStock_ID=") + Sql::trimmedText(number);
}

void deleteContractDraft(SocketConnection &connection, const QString &number)
{
    connection.execute(QStringLiteral("CommandQry"), Sql("delete StockInfoCaoGao_cght where InStock_ID=") + Sql::trimmedText(number));
}

Sql contractBills(const QString &supplier)
{
    return Sql("select InStocktime,Oper_ID,InStock_ID,Name,passman from viewStock_cght where ") + kOpenLines
           + ContractApproval::supplierCondition(supplier) + " GROUP BY InStocktime,Oper_ID,InStock_ID,Name,passman";
}

Sql contractLines(const QString &number)
{
    // Unlike contractBills, this does not require ispass=1. It keeps only the lines not flagged
    // done that still have a quantity to buy.
    return Sql("select * from viewStock_cght where InStock_ID=") + Sql::trimmedText(number) + " and flag=0 and cgAmount>0 ";
}

Sql contractLineSearch(int top, const Sql &condition, const QString &supplier)
{
    // condition is pasted unquoted, so it must already be a complete Sql predicate. top caps the
    // rows; for example, 50 gives "Select Top 50".
    return Sql("Select Top ") + Sql::integer(top) + " * from viewStock_cght Where " + kOpenLines + " and " + condition
           + ContractApproval::supplierCondition(supplier);
}

Sql contractLineListAll(const Sql &columns, const QString &supplier)
{
    return Sql("select ") + columns + " from viewStock_cght where " + kOpenLines + ContractApproval::supplierCondition(supplier) + " order by DrugName";
}

Sql contractLineByKey(int stockId)
{
    return Sql("select * from viewStock_cght where stock_id=") + Sql::key(stockId);
}

} // namespace SavedBills

} // namespace qwn
