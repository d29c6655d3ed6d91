#include "data/NumberText.h"

#include <charconv>
#include <cmath>
#include <cstdlib>

namespace qwn {

namespace {

constexpr int kSignificantDigits = 15;

// Only ASCII digits count; QChar::isDigit would also pass the digits of other scripts.
bool isDigit(QChar c)
{
    return c.unicode() >= u'0' && c.unicode() <= u'9';
}

// Advances pos over digits; returns how many there were.
qsizetype skipDigits(QStringView text, qsizetype &pos)
{
    const qsizetype start = pos;
    while (pos < text.size() && isDigit(text.at(pos)))
        ++pos;
    return pos - start;
}

bool isSign(QStringView text, qsizetype pos)
{
    return pos < text.size() && (text.at(pos) == u'+' || text.at(pos) == u'-');
}

// Whether the whole text is sign? digits [. digits] [e sign? digits] with a digit in the mantissa.
bool hasNumberShape(QStringView text)
{
    qsizetype pos = 0;
    if (isSign(text, pos))
        ++pos;
    qsizetype mantissaDigits = skipDigits(text, pos);
    if (pos < text.size() && text.at(pos) == u'.') {
        ++pos;
        mantissaDigits += skipDigits(text, pos);
    }
    // A lone sign or point, or a text such as "e5", has no mantissa digit and fails here.
    if (mantissaDigits == 0)
        return false;
    if (pos < text.size() && (text.at(pos) == u'e' || text.at(pos) == u'E')) {
        ++pos;
        if (isSign(text, pos))
            ++pos;
        if (skipDigits(text, pos) == 0)
            return false;
    }
    // Anything after the number, such as "1,000" or "5kg", leaves pos short of the end.
    return pos == text.size();
}

// The 15 significant digits of a finite value other than zero, correctly rounded, and the power of
// ten of the first: 1234.5 gives "123450000000000" and 3.
QByteArray significantDigits(double value, int *exponent)
{
    char buffer[64];
    // A precision of 14 after the point gives 15 digits: 1234.5 becomes "1.23450000000000e+03",
    // whose point is dropped below and whose exponent is read after the 'e'.
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, std::fabs(value), std::chars_format::scientific,
                                      kSignificantDigits - 1);
    *result.ptr = '\0'; // to_chars does not end the text
    const char *end = result.ptr;
    const char *e = buffer;
    while (e < end && *e != 'e')
        ++e;
    *exponent = std::atoi(e + 1);
    QByteArray digits;
    for (const char *p = buffer; p < e; ++p) {
        if (*p != '.')
            digits.append(*p);
    }
    return digits;
}

} // namespace

QString plainNumberText(double value, int decimals)
{
    if (!std::isfinite(value) || value == 0)
        return generalNumberText(value);
    int exponent = 0;
    QByteArray digits = significantDigits(value, &exponent);
    // The digits kept reach `decimals` places after the point; the first one dropped rounds them.
    int integerDigits = exponent + 1;
    // With 0.996 and 2 decimals, the exponent is -1 and integerDigits 0, so 2 digits are kept and
    // the third, '6', rounds them.
    const qsizetype kept = integerDigits + qMax(0, decimals);
    // A negative count puts the first digit at least two places past the last kept one, so the
    // value rounds to zero: 0.0006 with 2 decimals gives -1.
    if (kept < 0)
        return QStringLiteral("0");
    if (kept < digits.size()) {
        const bool up = digits.at(kept) >= '5';
        digits.truncate(kept);
        // The carry turns trailing nines to zeros; "99" from 0.996 becomes "00", then "100" with
        // one integer digit, written as "1".
        if (up) {
            qsizetype at = digits.size() - 1;
            while (at >= 0 && digits.at(at) == '9')
                digits[at--] = '0';
            if (at >= 0) {
                digits[at] = char(digits.at(at) + 1);
            } else {
                digits.prepend('1');
                ++integerDigits;
            }
        }
    }
    // Only zeros after the point are dropped; those of the integer part stay, so 1200 keeps both
    // of its zeros.
    while (!digits.isEmpty() && digits.size() > integerDigits && digits.endsWith('0'))
        digits.chop(1);
    if (digits.count('0') == digits.size())
        return QStringLiteral("0"); // also what rounds to zero, whatever its sign

    QByteArray text;
    if (value < 0)
        text.append('-');
    // 0.006 with 2 decimals arrives here with digits "1" and integerDigits -1, giving "0.01".
    if (integerDigits <= 0) {
        text.append("0.").append(QByteArray(-integerDigits, '0')).append(digits);
    } else if (digits.size() <= integerDigits) {
        text.append(digits).append(QByteArray(integerDigits - digits.size(), '0'));
    } else {
        text.append(digits.left(integerDigits)).append('.').append(digits.mid(integerDigits));
    }
    return QString::fromLatin1(text);
}

QString generalNumberText(double value)
{
    if (std::isnan(value))
        return QStringLiteral("NAN");
    if (std::isinf(value))
        return value < 0 ? QStringLiteral("-INF") : QStringLiteral("INF");
    if (value == 0)
        return QStringLiteral("0"); // also -0

    int exponent = 0;
    QByteArray digits = significantDigits(value, &exponent);
    while (digits.size() > 1 && digits.endsWith('0'))
        digits.chop(1);

    QByteArray text;
    if (value < 0)
        text.append('-');
    // 1.5E-7 has exponent -7, below -4, so it is written with its digits "15" split after the
    // first.
    if (exponent >= kSignificantDigits || exponent < -4) {
        text.append(digits.at(0));
        if (digits.size() > 1)
            text.append('.').append(digits.mid(1));
        text.append('E').append(QByteArray::number(exponent));
    } else if (exponent >= 0) {
        const int integerDigits = exponent + 1;
        if (digits.size() <= integerDigits) {
            text.append(digits).append(QByteArray(integerDigits - digits.size(), '0'));
        } else {
            text.append(digits.left(integerDigits)).append('.').append(digits.mid(integerDigits));
        }
    } else {
        // 0.00012 has exponent -4: three zeros after the point, then "12".
        text.append("0.").append(QByteArray(-exponent - 1, '0')).append(digits);
    }
    return QString::fromLatin1(text);
}

bool readNumberText(QStringView text, double *value)
{
    const QStringView trimmed = text.trimmed();
    if (!hasNumberShape(trimmed))
        return false;
    bool ok = false;
    const double number = trimmed.toDouble(&ok);
    // A text such as "1e400" has the right shape but overflows, and fails one of these tests.
    if (!ok || !std::isfinite(number))
        return false;
    *value = number;
    return true;
}

bool readPlainNumberText(QStringView text, double *value, NumberSign sign)
{
    const QStringView trimmed = text.trimmed();
    double number = 0;
    // The 'e' test comes first because readNumberText on its own accepts the exponent form.
    if (trimmed.contains(u'e', Qt::CaseInsensitive) || !readNumberText(trimmed, &number))
        return false;
    if ((sign == NumberSign::NotNegative && number < 0) || (sign == NumberSign::Positive && number <= 0))
        return false;
    *value = number;
    return true;
}

} // namespace qwn
