#pragma once

#include <QString>

namespace qwn {

class SocketConnection;

// The actions of the member list that change every member at once, each in one statement, and
// the checks of the values typed for them.
class MemberBatch
{
public:
    explicit MemberBatch(SocketConnection &connection) : m_connection(connection) {}

    // What was wrong with a typed count or discount rate.
    enum class Answer { Fine, NotANumber, OutOfRange };
    // A count is any number above 0. Both are read as every amount box reads a number
    // (readPlainNumberText): "1e2" is none.
    static Answer readCount(const QString &typed, double *count);
    // A rate above 0 and at most 100.
    static Answer readDiscount(const QString &typed, double *rate);
    static QString countMessage(Answer answer);
    static QString discountMessage(Answer answer);

    // Points := consumption ÷ count, rounded, for every member whose count is not 0; returns how
    // many members were left out for a count of 0 (or none). Throws DataError.
    qint64 recalculatePoints();
    void setCount(double count);
    void setDiscount(double rate);
    void setAllUseable(bool useable);

private:
    SocketConnection &m_connection;
};

} // namespace qwn
