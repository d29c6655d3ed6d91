#include "purchasing/ContractApproval.h"

#include "common/SqlValue.h"
#include "common/TextRoutines.h"
#include "data/SocketConnection.h"

namespace qwn::ContractApproval {

namespace {

const QString kOpen = QStringLiteral(" and flag=0 and cgAmount>0 ");
const QString kGroup = QStringLiteral(" GROUP BY InStocktime,Oper_ID,InStock_ID,Name");

QString passed(Mode mode)
{
    return mode == Mode::Withdraw ? QStringLiteral("1") : QStringLiteral("0");
}

QString supplierCondition(const QString &supplier)
{
    const QString name = supplier.trimmed();
    return name.isEmpty() ? QString() : QStringLiteral(" and Name=") + sqlTextLiteral(name);
}

} // namespace

QString openContractsSql()
{
    return QStringLiteral("select InStocktime,Oper_ID,InStock_ID,Name,Round(sum(ShlvMoney),4) as ShlvMoney  from viewStock_cght where ispass=0")
           + kOpen + kGroup;
}

QString contractsSql(Mode mode, const QDate &from, const QDate &to, const QString &supplier)
{
    return QStringLiteral("select InStocktime,Oper_ID,InStock_ID,Name,Round(sum(ShlvMoney),4) as ShlvMoney from viewStock_cght where  instocktime>=")
           + dateLiteral(from) + QStringLiteral(" and instocktime<=")
           + dateLiteral(to) + QStringLiteral(" and ispass=") + passed(mode) + kOpen
           + supplierCondition(supplier) + kGroup;
}

QString supplierContractsSql(Mode mode, const QString &supplier)
{
    return QStringLiteral("select InStocktime,Oper_ID,InStock_ID,Name,sum(ShlvMoney) as ShlvMoney from viewStock_cght where ispass=") + passed(mode)
           + kOpen + supplierCondition(supplier) + kGroup;
}

QString linesSql(const QString &number)
{
    return QStringLiteral("select * from viewStock_cght where InStock_ID=") + sqlTextLiteral(number.trimmed());
}

void stamp(SocketConnection &connection, Mode mode, const QString &number, const QString &userName)
{
    connection.execute(QStringLiteral("CommandQry"), Sql("update Stock_cght set ispass=") + Sql::integer(mode == Mode::Approve ? 1 : 0)
                                                         + ",passman=" + Sql::text(userName) + " Where InStock_ID=" + Sql::trimmedText(number));
}

} // namespace qwn::ContractApproval
