/*
 * Sets up the purchase-list report of one bill: the data set behind it, its printed variables and
 * the template chosen by how many pages the lines need. The two free functions give the page count
 * and the printed number that prepare() puts into the report.
 */
#include "purchasing/PurchaseListPrint.h"

#include "data/ClientDataSet.h"
#include "data/Field.h"

#include <algorithm>

namespace qwn {

int purchaseListPages(int lines, int maxRow)
{
    // A row count below 1 would divide by zero: one row a page is the nearest sound reading.
    const int rows = std::max(1, maxRow);
    // Rounds up: 15 lines at 7 rows give 2 + 1 = 3 pages, 14 lines give exactly 2, and 0 lines
    // give 0 pages.
    return lines / rows + (lines % rows != 0 ? 1 : 0);
}

QString purchaseListNumber(const QString &billNumber, const QString &serial)
{
    const QString aid = serial.trimmed();
    // Both parts are trimmed: "B01 " with serial " 2" prints "B01-2", and with a blank serial just
    // "B01".
    return aid.isEmpty() ? billNumber.trimmed() : billNumber.trimmed() + QLatin1Char('-') + aid;
}

// input.lines is dereferenced here, so it must not be null.
PurchaseListPrint::PurchaseListPrint(const PurchaseListInput &input)
    : m_input(input), m_source(*input.lines)
{
}

bool PurchaseListPrint::prepare()
{
    ClientDataSet &lines = *m_input.lines;
    if (!Report::templateExists(m_input.templateName) || !lines.active() || lines.recordCount() == 0)
        return false;
    const int count = lines.recordCount();
    const int rows = std::max(1, m_input.maxRow);
    m_report.setDataSource(QStringLiteral("DBUserQuery"), &m_source);
    m_report.setVariable(QStringLiteral("标题"), QString(m_input.companyName + m_input.titleWord));
    // The number, serial and maker come from the lines' current record, so that record should be a
    // row of the bill when prepare() runs.
    m_report.setVariable(QStringLiteral("单据编号"), purchaseListNumber(lines.fieldByName(m_input.numberColumn).asString(),
                                                                    lines.fieldByName(QStringLiteral("AID")).asString()));
    m_report.setVariable(QStringLiteral("总页数"), QString::number(purchaseListPages(count, rows)));
    m_report.setVariable(QStringLiteral("总计金额"), m_input.total);
    m_report.setVariable(QStringLiteral("总计金额不含税"), m_input.totalNoTax);
    m_report.setVariable(QStringLiteral("制单人"), lines.fieldByName(m_input.makerColumn).asString().trimmed());
    for (const char *empty : {"复核人", "收款人", "收货人", "结算方式"})
        m_report.setVariable(QString::fromUtf8(empty), QString());
    m_report.setVariable(QStringLiteral("isShopman"), m_input.isShopman);
    m_report.setVariable(QStringLiteral("setmaxrow"), rows);
    // A bill that fits one page has its own layout; when that file is missing the layout held so
    // far serves.
    const QString &name = count <= rows ? m_input.onePageTemplateName : m_input.templateName;
    return m_report.loadTemplate(name, Report::MissingTemplate::KeepLayout).ok();
}

} // namespace qwn
