#pragma once

#include "platform/report/ReportObject.h"

#include <QList>
#include <QString>

#include <memory>
#include <vector>

namespace qwn {

// A horizontal strip of a page that the engine prints whole: never split across pages.
struct ReportBand
{
    enum class Kind { ReportTitle, PageHeader, ColumnHeader, MasterData, GroupHeader, GroupFooter, PageFooter, Summary, Child };

    Kind kind = Kind::MasterData;
    QString name;
    int sourceLine = 0;
    double height = 0; // mm
    QString dataset;   // master data: the data source whose records it prints
    std::shared_ptr<const ReportExpression> condition; // group header: a new group starts when it changes
    // Master data: at most that many records a page (a form counted in pages of so many rows).
    std::shared_ptr<const ReportExpression> rowsPerPage;
    QList<ReportObject> objects;
    // Child bands print right after this band, in this order, each kept whole on its own.
    std::vector<ReportBand> children;
};

} // namespace qwn
