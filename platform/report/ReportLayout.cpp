/*
 * Gives a layout its default font and looks up bands by kind or group name, and objects by name.
 * The band lookups scan only the top-level band list and return pointers into it. findObject also
 * descends into child bands, depth first. Name comparisons ignore case.
 */
#include "platform/report/ReportLayout.h"

#include "os/PrintFont.h"

namespace qwn {

QFont defaultReportFont()
{
    QFont font;
    font.setFamilies(PrintFont::families());
    // The families come from PrintFont as an ordered list; the size is 9 points.
    font.setPointSizeF(9);
    return font;
}

ReportLayout::ReportLayout() : font(defaultReportFont()) {}

const ReportBand *ReportLayout::band(ReportBand::Kind kind) const
{
    // Returns the first band of the kind, so a later band of the same kind is never found.
    for (const ReportBand &band : bands) {
        if (band.kind == kind)
            return &band;
    }
    return nullptr;
}

QList<const ReportBand *> ReportLayout::groupHeaders() const
{
    QList<const ReportBand *> headers;
    for (const ReportBand &band : bands) {
        if (band.kind == ReportBand::Kind::GroupHeader)
            headers.append(&band);
    }
    return headers;
}

// A footer is matched to its group by name, ignoring case, and only among the top-level bands.
const ReportBand *ReportLayout::groupFooter(const QString &groupName) const
{
    for (const ReportBand &band : bands) {
        if (band.kind == ReportBand::Kind::GroupFooter && band.name.compare(groupName, Qt::CaseInsensitive) == 0)
            return &band;
    }
    return nullptr;
}

namespace {

ReportObject *findIn(ReportBand &band, const QString &name)
{
    for (ReportObject &object : band.objects) {
        // Unnamed objects are skipped, so an empty name never matches.
        if (!object.name.isEmpty() && object.name.compare(name, Qt::CaseInsensitive) == 0)
            return &object;
    }
    // A band's own objects are searched before its children, so a parent's object wins over a
    // child's of the same name.
    for (ReportBand &child : band.children) {
        if (ReportObject *found = findIn(child, name))
            return found;
    }
    return nullptr;
}

} // namespace

ReportObject *ReportLayout::findObject(const QString &name)
{
    for (ReportBand &band : bands) {
        if (ReportObject *found = findIn(band, name))
            return found;
    }
    return nullptr;
}

} // namespace qwn
