/*
 * Runs the tax-rate sales statements under a wait window and previews report templates over a
 * dataset. Both report a failure to the user through the message service and return nothing.
 */
#include "statistics/ResultReports.h"

#include "common/widgets/TfrmWaitForm.h"
#include "platform/report/DataSetReportSource.h"
#include "platform/report/Report.h"
#include "platform/services/MessageService.h"
#include "statistics/QuietOpen.h"
#include "statistics/TaxRateStatistics.h"

namespace qwn::statisticsparts {

void openTaxRateSales(QWidget *owner, ClientDataSet *data, const TaxRateSalesInput &input, bool reconciliation)
{
    bool opened = false;
    {
        // The inner block closes the wait window before any notice appears.
        WaitWindowScope wait(QStringLiteral("正在统计,请等候......"));
        opened = openQuietly(data, reconciliation ? TaxRateStatistics::reconciliationStatement(input) : TaxRateStatistics::salesStatement(input));
    }
    if (!opened)
        MessageService::notice(reconciliation ? QStringLiteral("找不到数据结构，请升级！（医保接口数据）") : QStringLiteral("找不到数据结构，请升级！"),
                               owner);
}

void previewReport(QWidget *owner, const QString &templateName, ClientDataSet *data, const QString &source,
                   const QList<QPair<QString, QVariant>> &variables, IfMissing ifMissing, QMdiArea *mdiArea)
{
    // With Fail, a missing template goes on to loadTemplate, whose failure is shown as the error
    // below.
    if (ifMissing == IfMissing::Skip && !Report::templateExists(templateName))
        return;
    // The report reads its rows under the name source through this wrapper around the dataset.
    DataSetReportSource rows(*data);
    Report report;
    report.setDataSource(source, &rows);
    for (const auto &[name, value] : variables)
        report.setVariable(name, value);
    ReportResult result = report.loadTemplate(templateName, Report::MissingTemplate::Fail);
    // The preview runs only after a successful load. It opens in the MDI area when one is given,
    // else modally over owner. Either failure ends in the one error message.
    if (result)
        result = mdiArea ? report.previewInMdiArea(mdiArea) : report.previewModal(owner);
    if (!result)
        MessageService::error(result.error(), QStringLiteral("错误"), owner);
}

} // namespace qwn::statisticsparts
