/*
 * Checks the count and rate values a user types, then applies them, or a points recalculation, to
 * every Customer row with one statement each. The read functions store the parsed number before
 * judging its range, so callers get the value and the verdict together. The message functions turn
 * a failed answer into the text to show.
 */
#include "masterdata/MemberBatch.h"

#include "data/NumberText.h"
#include "data/SocketConnection.h"

namespace qwn {

namespace {

const QString kStatements = QStringLiteral("UserQry");
const QString kSettings = QStringLiteral("CommandQry");

} // namespace

MemberBatch::Answer MemberBatch::readCount(const QString &typed, double *count)
{
    if (!readPlainNumberText(typed, count, NumberSign::Any))
        return Answer::NotANumber;
    // "0" reads as a number but gives OutOfRange; "abc" gives NotANumber.
    return *count > 0 ? Answer::Fine : Answer::OutOfRange;
}

MemberBatch::Answer MemberBatch::readDiscount(const QString &typed, double *rate)
{
    if (!readPlainNumberText(typed, rate, NumberSign::Any))
        return Answer::NotANumber;
    // 100 passes and 0 does not: "100" is Fine, while "0" and "100.5" are OutOfRange.
    return *rate > 0 && *rate <= 100 ? Answer::Fine : Answer::OutOfRange;
}

QString MemberBatch::countMessage(Answer answer)
{
    // Every answer other than NotANumber, including Fine, gets the range text.
    return answer == Answer::NotANumber ? QStringLiteral("输入的计数值不是一个有效的数!") : QStringLiteral("计数值应大于零的数!");
}

QString MemberBatch::discountMessage(Answer answer)
{
    return answer == Answer::NotANumber ? QStringLiteral("输入的折扣率不是一个有效的数!") : QStringLiteral("折扣率数值应为：1~100 ");
}

qint64 MemberBatch::recalculatePoints()
{
    // A count of 0 would make the division fail for everybody; those members keep their points.
    const qint64 skipped = m_connection.query(kStatements, "select count(*) from Customer where IsNull(CountPoint,0)=0")
                               .value(0, 0)
                               .toLongLong();
    // IsNull makes the count above include NULL counts, and CountPoint<>0 also leaves NULL rows
    // out of this update, so the returned number matches the members left unchanged.
    m_connection.execute(kStatements, "Update Customer Set  ConsumePoint=Round(Consume/CountPoint,0) where CountPoint<>0");
    return skipped;
}

void MemberBatch::setCount(double count)
{
    // The value is not checked here; readCount and readDiscount give a checked one. These two
    // setters go on CommandQry, the others on UserQry.
    m_connection.execute(kSettings, Sql("update Customer set CountPoint=") + Sql::number(count));
}

void MemberBatch::setDiscount(double rate)
{
    m_connection.execute(kSettings, Sql("update Customer set DisCount=") + Sql::number(rate));
}

void MemberBatch::setAllUseable(bool useable)
{
    m_connection.execute(kStatements, Sql("Update Customer Set Useable=") + Sql::bit(useable));
}

} // namespace qwn
