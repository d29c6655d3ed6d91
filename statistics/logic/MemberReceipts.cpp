/*
 * Builds the member and receipt lists and posts a member's cash receipt. checkAmount validates the
 * typed amount for the caller before receive. receive lowers the receivable through MemberBalances
 * and inserts the CustomerReceiveRec row, both on the CommandQry provider inside one transaction.
 */
#include "statistics/MemberReceipts.h"

#include "common/ServerTime.h"
#include "data/NumberText.h"
#include "data/SocketConnection.h"
#include "data/TransactionScope.h"
#include "selling/MemberBalances.h"

namespace qwn {

namespace {

const QString kCommand = QStringLiteral("CommandQry");

} // namespace

Sql MemberReceipts::allMembersSql()
{
    return "Select * from Customer order by InsureID";
}

Sql MemberReceipts::searchStatement(int searchType, const QString &text, const QString &likePrefix)
{
    // A blank text is not refused here, unlike the consumption window's search, and only the
    // pinyin branch upper-cases the text.
    const QString typed = text.trimmed();
    switch (searchType) {
    case 1:
        return Sql("Select * from Customer  Where InsureID like ") + Sql::likeTypedStart(typed);
    case 2:
        return Sql("Select * from Customer  Where Name like ") + Sql::likeTypedStart(typed);
    default:
        return Sql("Select * from Customer  Where Upper(PY_Code) like ") + Sql::likeTypedStart(typed.toUpper(), likePrefix.trimmed())
            + " Order by PY_Code";
    }
}

Sql MemberReceipts::receiptsOfMemberSql(int customerId)
{
    return Sql("select * from CustomerReceiveRec where Customer_ID=") + Sql::key(customerId);
}

Sql MemberReceipts::receiptsSql(const QDate &from, const QDate &to)
{
    return Sql("select * from CustomerReceiveRec where ReceiveDate>=") + Sql::day(from) + " and ReceiveDate<=" + Sql::day(to);
}

MemberReceipts::Amount MemberReceipts::checkAmount(const QString &typed, double *value)
{
    double amount = 0;
    // Any sign is accepted while reading, so a negative number comes back as NotPositive, not
    // NotANumber. value may be null, and it is written for every number read, including one that
    // is refused.
    if (!readPlainNumberText(typed, &amount, NumberSign::Any))
        return Amount::NotANumber;
    if (value)
        *value = amount;
    return amount > 0 ? Amount::Valid : Amount::NotPositive;
}

void MemberReceipts::receive(int customerId, const QString &cardNo, double amount, const QString &userName)
{
    // The date is read from the server before the transaction opens, so the receipt carries the
    // server's day, not the workstation's.
    const QDate today = serverNow(m_connection).date();
    TransactionScope transaction(m_connection);
    // The receivable is given the negated amount. commit is reached only after both statements
    // have run without throwing.
    m_connection.execute(kCommand, MemberBalances::addToReceive(customerId, -amount));
    m_connection.execute(kCommand, Sql("Insert into CustomerReceiveRec (ReceiveDate,InsureID,Customer_ID,ReceiveMoney,UserName) values (")
                                       + Sql::day(today) + "," + Sql::text(cardNo.trimmed()) + ","
                                       + Sql::key(customerId) + "," + Sql::number(amount) + ","
                                       + Sql::text(userName.trimmed()) + ")");
    transaction.commit();
}

} // namespace qwn
