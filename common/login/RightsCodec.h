#pragma once

#include <QString>

namespace qwn {

// Menu rights travel as Y/N flags packed four to an upper-case hexadecimal digit, the first
// flag of a group in the high bit; 74 flags make 19 digits.
QString YNToHex(const QString &flags);
// Unpacks every upper-case hexadecimal digit into four flags and copies any other character,
// so a text already made of Y and N passes through unchanged.
QString HexToYN(const QString &text);

} // namespace qwn
