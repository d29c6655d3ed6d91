#pragma once

#include <QColor>
#include <QString>

namespace qwn {

// The grid colours of the workstation: the footer colour and the colour of every second row,
// stored in Ziva.Ini as Windows colour numbers (blue in the high byte, red in the low).
struct GridColors
{
    QColor footer;
    QColor alternateRow;

    static constexpr int kDefaultFooter = 15196902;       // E7E2E6
    static constexpr int kDefaultAlternateRow = 15003618; // E4EFE2

    // From system/tab_FooterColor and tab_RowDoubleColor; both take their defaults when either
    // is not a number.
    static GridColors fromSettings();
    static QColor fromWindowsColor(int bgr);
    // The Windows colour number of a colour, as the settings store it.
    static int toWindowsColor(const QColor &colour);
};

} // namespace qwn
