/*
 * Proposes the next drug number in four steps. It queries every number that starts with the auto
 * code, takes the greatest all-digit serial among the node's own drugs, steps that serial up with
 * incrementDigits and pads it to four digits. It then keeps stepping until the number is free.
 */
#include "masterdata/DrugNumbering.h"

#include "data/SocketConnection.h"

#include <QSet>

namespace qwn {

namespace {

constexpr int kSerialWidth = 4;

bool allDigits(const QString &text)
{
    // Empty text does not count as digits, so a number equal to the auto code itself never counts
    // as a serial.
    if (text.isEmpty())
        return false;
    for (const QChar c : text) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    }
    return true;
}

// Compares two digit strings as whole numbers, whatever their leading zeros.
bool numericallyLess(const QString &a, const QString &b)
{
    const auto stripped = [](const QString &digits) {
        qsizetype first = 0;
        // The last digit is kept, so "0000" strips to "0".
        while (first < digits.size() - 1 && digits.at(first) == QLatin1Char('0'))
            ++first;
        return digits.mid(first);
    };
    const QString x = stripped(a), y = stripped(b);
    // The longer stripped text is the larger number, and equal lengths compare as text. Example:
    // "0099" against "100" compares "99" with "100" and is less.
    return x.size() != y.size() ? x.size() < y.size() : x < y;
}

} // namespace

QString incrementDigits(const QString &serial)
{
    QString next = serial;
    // Carries from the right: "0199" gives "0200", and a serial of all nines becomes zeros with a
    // leading 1.
    for (qsizetype i = next.size() - 1; i >= 0; --i) {
        if (next.at(i) != QLatin1Char('9')) {
            next[i] = QChar(next.at(i).unicode() + 1);
            return next;
        }
        next[i] = QLatin1Char('0');
    }
    return QLatin1Char('1') + next;
}

QString nextDrugNumber(SocketConnection &connection, const QString &autoCode, const QString &nodeId)
{
    const QString code = autoCode.trimmed();
    const QString node = nodeId.trimmed();
    // Every number beginning with the code: the node's own serials, and the numbers given elsewhere
    // (typed by hand) that the proposal must step over.
    const ResultSet rows = connection.query(QStringLiteral("CommandQuery"), Sql("select DrugNo, id from DrugInfo where DrugNo like ") + Sql::likeStart(code));
    QSet<QString> given;
    QString greatest;
    for (int row = 0; row < rows.rowCount(); ++row) {
        const QString number = rows.value(row, 0).toString().trimmed();
        given.insert(number);
        const QString serial = number.mid(code.size());
        if (rows.value(row, 1).toString().trimmed() == node && number.startsWith(code) && allDigits(serial)
            && (greatest.isEmpty() || numericallyLess(greatest, serial)))
            greatest = serial;
    }
    // Example: a greatest serial of "12" becomes "13", then is padded to "0013".
    QString next = greatest.isEmpty() ? QStringLiteral("0001") : incrementDigits(greatest);
    if (next.size() < kSerialWidth)
        next = QString(kSerialWidth - next.size(), QLatin1Char('0')) + next;
    // If code + next is already taken, for example "0013" typed by hand elsewhere, the proposal
    // moves on to "0014" and so on.
    while (given.contains(code + next))
        next = incrementDigits(next);
    return code + next;
}

} // namespace qwn
