/*
 * Packs Y/N flag texts into hexadecimal digits and back, four flags per digit.
 */
#include "common/login/RightsCodec.h"

namespace qwn {

QString YNToHex(const QString &flags)
{
    const QString text = flags.trimmed();
    QString hex;
    // A last short group is padded with N: "YNY" becomes 1010, the digit 'A'.
    hex.reserve((text.size() + 3) / 4);
    for (qsizetype i = 0; i < text.size(); i += 4) {
        int digit = 0;
        for (int bit = 0; bit < 4; ++bit) {
            // Any character other than an upper-case Y counts as N.
            if (i + bit < text.size() && text.at(i + bit) == QLatin1Char('Y'))
                digit |= 8 >> bit;
        }
        hex.append(QLatin1Char("0123456789ABCDEF"[digit]));
    }
    return hex;
}

QString HexToYN(const QString &text)
{
    QString flags;
    for (const QChar c : text.trimmed()) {
        int digit = -1;
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            digit = c.unicode() - '0';
        else if (c >= QLatin1Char('A') && c <= QLatin1Char('F'))
            digit = c.unicode() - 'A' + 10;
        // Lower-case a–f is not unpacked; like any other non-digit it is copied as it stands.
        if (digit < 0) {
            flags.append(c);
            continue;
        }
        for (int bit = 0; bit < 4; ++bit)
            flags.append((digit & (8 >> bit)) ? QLatin1Char('Y') : QLatin1Char('N'));
    }
    return flags;
}

} // namespace qwn
