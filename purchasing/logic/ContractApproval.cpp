/*
 * Builds the SQL of the contract approval window's lists and runs the update that sets or clears a
 * contract's approval. The list statements share kOpen and kGroup, so each row is one contract
 * with the summed ShlvMoney of its lines that have flag 0 and cgAmount above 0. supplierCondition
 * adds the optional name filter, and passed turns the mode into the ispass value to list.
 */
#include "purchasing/ContractApproval.h"

#include "data/SocketConnection.h"

namespace qwn::ContractApproval {

namespace {

const Sql kOpen(" and flag=0 and cgAmount>0 ");
const Sql kGroup(" GROUP BY InStocktime,Oper_ID,InStock_ID,Name");

Sql passed(Mode mode)
{
    // Gives the opposite bit of the one stamp writes for the same mode, so Approve lists the
    // contracts that stamp would then approve.
    return Sql::bit(mode == Mode::Withdraw);
}

} // namespace

Sql openContracts()
{
    return Sql("select InStocktime,Oper_ID,InStock_ID,Name,Round(sum(ShlvMoney),4) as ShlvMoney  from viewStock_cght where ispass=0") + kOpen
           + kGroup;
}

Sql contracts(Mode mode, const QDate &from, const QDate &to, const QString &supplier)
{
    return Sql("select InStocktime,Oper_ID,InStock_ID,Name,Round(sum(ShlvMoney),4) as ShlvMoney from viewStock_cght where  instocktime>=")
           + Sql::day(from) + " and instocktime<=" + Sql::day(to) + " and ispass=" + passed(mode) + kOpen + supplierCondition(supplier) + kGroup;
}

Sql supplierContractsSql(Mode mode, const QString &supplier)
{
    return Sql("select InStocktime,Oper_ID,InStock_ID,Name,sum(ShlvMoney) as ShlvMoney from viewStock_cght where ispass=") + passed(mode) + kOpen
           + supplierCondition(supplier) + kGroup;
}

Sql linesSql(const QString &number)
{
    return Sql("select * from viewStock_cght where InStock_ID=") + Sql::trimmedText(number);
}

Sql supplierCondition(const QString &supplier)
{
    return supplier.trimmed().isEmpty() ? Sql() : Sql(" and Name=") + Sql::trimmedText(supplier);
}

void stamp(SocketConnection &connection, Mode mode, const QString &number, const QString &userName)
{
    connection.execute(QStringLiteral("CommandQry"), Sql("update Stock_cght set ispass=") + Sql::bit(mode == Mode::Approve)
                                                         + ",passman=" + Sql::text(userName) + " Where InStock_ID=" + Sql::trimmedText(number));
}

} // namespace qwn::ContractApproval
