/*
 * Builds the statistics grids' columns from a field, a title and a width. column gives the plain
 * shape; summed adds a footer that sums with the column's own format (two decimals unless given),
 * titled a fixed 合计 footer, and counted a count footer.
 */
#pragma once

#include "platform/grid/GridColumn.h"

#include <QList>
#include <QString>

namespace qwn::statgrid {

// The column shapes of the statistics windows' grids.
inline GridColumn column(const char *field, const char *title, int width, const char *format = "")
{
    // Field and format are read as Latin-1 but the title as UTF-8, so Chinese titles must be
    // passed as UTF-8 literals.
    return GridColumn(QLatin1String(field), QString::fromUtf8(title), width, QLatin1String(format));
}

inline GridColumn summed(const char *field, const char *title, int width, const char *format = "0.00")
{
    return column(field, title, width, format).withFooter(GridFooter::sum(QLatin1String(format)));
}

inline GridColumn titled(const char *field, const char *title, int width)
{
    return column(field, title, width).withFooter(GridFooter::fixed(QStringLiteral("合计")));
}

inline GridColumn counted(const char *field, const char *title, int width)
{
    return column(field, title, width).withFooter(GridFooter::count());
}

} // namespace qwn::statgrid
