#pragma once

#include <QStringList>

namespace qwn {

// The font families of every printed page and PDF of ours: Latin letters and digits from DejaVu
// Sans (with the Chinese font alone a PDF's text map lost the digits that follow letters: "ZH01"
// read back as "ZH"), Chinese from the Simplified Chinese form of Noto. Left to the system, the
// Chinese font is whichever form of Noto CJK the machine's font settings name first, often the
// Japanese one, whose glyphs for shared ideographs are not those a Chinese reader expects.
class PrintFont
{
public:
    static QStringList families();
};

} // namespace qwn
