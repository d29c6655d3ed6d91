/*
 * Converts between Windows colour numbers, which keep red in the low byte and blue in the third,
 * and QColor. It also reads the workstation's two grid colours, falling back to both defaults
 * together.
 */
#include "platform/grid/GridColors.h"

#include "platform/services/SettingsReader.h"

namespace qwn {

QColor GridColors::fromWindowsColor(int bgr)
{
    // For example, 0x0000FF gives pure red and 0xFF0000 gives pure blue.
    return QColor(bgr & 0xFF, (bgr >> 8) & 0xFF, (bgr >> 16) & 0xFF);
}

int GridColors::toWindowsColor(const QColor &colour)
{
    return colour.red() | (colour.green() << 8) | (colour.blue() << 16);
}

GridColors GridColors::fromSettings()
{
    const SettingsReader &settings = SettingsReader::current();
    bool footerOk = false;
    bool rowOk = false;
    const int footer = settings.read(QStringLiteral("system"), QStringLiteral("tab_FooterColor")).toInt(&footerOk);
    const int row = settings.read(QStringLiteral("system"), QStringLiteral("tab_RowDoubleColor")).toInt(&rowOk);
    // One bad entry discards both, so the pair always comes from the same source.
    if (!footerOk || !rowOk)
        return {fromWindowsColor(kDefaultFooter), fromWindowsColor(kDefaultAlternateRow)};
    return {fromWindowsColor(footer), fromWindowsColor(row)};
}

} // namespace qwn
