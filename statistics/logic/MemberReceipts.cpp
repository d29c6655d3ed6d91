#include "statistics/MemberReceipts.h"

#include "common/MoneyValue.h"
#include "common/ServerTime.h"
#include "common/SqlValue.h"
#include "common/TextRoutines.h"
#include "data/SocketConnection.h"
#include "data/TransactionScope.h"

namespace qwn {

namespace {

const QString kCommand = QStringLiteral("CommandQry");

} // namespace

QString MemberReceipts::allMembersSql()
{
    return QStringLiteral("Select * from Customer order by InsureID");
}

QString MemberReceipts::searchSql(int searchType, const QString &text, const QString &likePrefix)
{
    const QString typed = text.trimmed();
    switch (searchType) {
    case 1:
        return QStringLiteral("Select * from Customer  Where InsureID like ") + likeStartLiteral(typed);
    case 2:
        return QStringLiteral("Select * from Customer  Where Name like ") + likeStartLiteral(typed);
    default:
        return QStringLiteral("Select * from Customer  Where Upper(PY_Code) like ")
            + likeStartLiteral(typed.toUpper(), likePrefix.trimmed()) + QStringLiteral(" Order by PY_Code");
    }
}

QString MemberReceipts::receiptsOfMemberSql(int customerId)
{
    return QStringLiteral("select * from CustomerReceiveRec where Customer_ID=") + QString::number(customerId);
}

QString MemberReceipts::receiptsSql(const QDate &from, const QDate &to)
{
    return QStringLiteral("select * from CustomerReceiveRec where ReceiveDate>=") + dateLiteral(from) + QStringLiteral(" and ReceiveDate<=")
        + dateLiteral(to);
}

MemberReceipts::Amount MemberReceipts::checkAmount(const QString &typed, double *value)
{
    const std::optional<double> read = money::read(typed);
    if (!read)
        return Amount::NotANumber;
    const double amount = *read;
    if (value)
        *value = amount;
    return amount > 0 ? Amount::Valid : Amount::NotPositive;
}

void MemberReceipts::receive(int customerId, const QString &cardNo, double amount, const QString &userName)
{
    const QDate today = serverNow(m_connection).date();
    TransactionScope transaction(m_connection);
    m_connection.execute(kCommand, QStringLiteral("Update Customer Set Receive=Receive-") + money::sqlText(amount)
                                       + QStringLiteral(" Where Customer_ID=") + QString::number(customerId));
    m_connection.execute(kCommand, QStringLiteral("Insert into CustomerReceiveRec (ReceiveDate,InsureID,Customer_ID,ReceiveMoney,UserName) values (")
                                       + dateLiteral(today) + QLatin1Char(',') + sqlTextLiteral(cardNo.trimmed()) + QLatin1Char(',')
                                       + sqlTextLiteral(QString::number(customerId)) + QLatin1Char(',') + money::sqlText(amount)
                                       + QLatin1Char(',') + sqlTextLiteral(userName.trimmed()) + QLatin1Char(')'));
    transaction.commit();
}

} // namespace qwn
