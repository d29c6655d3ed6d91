/*
 * Returns the print families, DejaVu Sans first and then the two Noto CJK SC faces.
 */
#include "os/PrintFont.h"

namespace qwn {

QStringList PrintFont::families()
{
    return {QStringLiteral("DejaVu Sans"), QStringLiteral("Noto Sans CJK SC"), QStringLiteral("Noto Serif CJK SC")};
}

} // namespace qwn
