#pragma once

#include "platform/report/ReportBand.h"

#include <QFont>
#include <QList>
#include <QMarginsF>
#include <QSizeF>
#include <QString>

namespace qwn {

// A report's layout as a template describes it. The default layout (no bands) prepares one
// empty A4 page.
struct ReportLayout
{
    QString title;
    QSizeF paper = QSizeF(210, 297); // mm, portrait
    bool landscape = false;
    QMarginsF margins = QMarginsF(10, 10, 10, 10); // mm: left, top, right, bottom
    QFont font;
    QList<ReportBand> bands; // in the order of the template, child bands under their parent

    ReportLayout();
    QSizeF pageSize() const { return landscape ? paper.transposed() : paper; }
    const ReportBand *band(ReportBand::Kind kind) const;
    // Group headers outermost first; the footer of a group has its header's name.
    QList<const ReportBand *> groupHeaders() const;
    const ReportBand *groupFooter(const QString &groupName) const;
    ReportObject *findObject(const QString &name);
};

} // namespace qwn
