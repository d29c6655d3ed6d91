/*
 * Guards the report preview. A missing template gets its own message. Loading and previewing then
 * share one ReportResult, so whichever step fails first supplies the error shown.
 */
#include "gsp/RegisterPrint.h"

#include "platform/report/Report.h"
#include "platform/services/MessageService.h"

namespace qwn {

bool previewRegister(Report &report, const QString &templateName, QMdiArea *area, QWidget *owner)
{
    if (!Report::templateExists(templateName)) {
        MessageService::warning(QStringLiteral("找不到打印模板！"), QStringLiteral("提示"), owner);
        return false;
    }
    ReportResult result = report.loadTemplate(templateName, Report::MissingTemplate::Fail);
    if (result && area)
        result = report.previewInMdiArea(area);
    if (!result)
        MessageService::error(result.error(), QStringLiteral("错误"), owner);
    return result.ok();
}

} // namespace qwn
