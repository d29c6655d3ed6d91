#pragma once

#include "platform/report/ReportLayout.h"
#include "platform/report/ReportResult.h"

#include <QString>

namespace qwn {

// Reads the text of a report template (TEMPLATE_FORMAT.md) into a layout. A damaged template
// gives a message that names the line and the fault, and no layout.
class ReportTemplateParser
{
public:
    static ReportResult parse(const QString &text, ReportLayout *layout);
    static ReportResult parseFile(const QString &path, ReportLayout *layout);
};

} // namespace qwn
