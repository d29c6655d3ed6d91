#pragma once

#include <QStringView>

namespace qwn {

// The order of texts when a dataset is sorted or compared with "<" and ">": Chinese characters
// by their GB18030 code, which puts the common characters in pinyin order as users expect of a
// drug list, Latin letters and digits as in ASCII and before any Chinese character.
class TextOrder
{
public:
    // Negative, zero or positive as a sorts before, with or after b. CaseInsensitive folds the
    // ASCII letters only.
    static int compare(QStringView a, QStringView b, Qt::CaseSensitivity cs);
    // The weight of one UTF-16 code unit in that order; compare() agrees with comparing the
    // weights of the first code units that differ.
    static quint32 weight(char16_t c, Qt::CaseSensitivity cs);
    // The case-sensitive weights of all 65,536 UTF-16 code units, for callers that weigh many.
    static const quint32 *weights();
};

} // namespace qwn
