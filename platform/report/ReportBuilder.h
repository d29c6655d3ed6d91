#pragma once

#include "platform/report/PreparedReport.h"
#include "platform/report/ReportDataSource.h"
#include "platform/report/ReportLayout.h"
#include "platform/report/ReportResult.h"

#include <QHash>
#include <QString>
#include <QVariant>

namespace qwn {

// Prepares a layout into pages: walks the master dataset, prints group headers and footers
// where the group's condition changes, keeps each band whole on a page, and works out every
// text with the report's variables, the current record and the running sums.
class ReportBuilder
{
public:
    // Keys of both hashes are lower case.
    ReportBuilder(const ReportLayout &layout, const QHash<QString, ReportDataSource *> &sources,
                  const QHash<QString, QVariant> &variables);
    ReportResult build(PreparedReport *out);

private:
    const ReportLayout &m_layout;
    const QHash<QString, ReportDataSource *> &m_sources;
    const QHash<QString, QVariant> &m_variables;
};

} // namespace qwn
