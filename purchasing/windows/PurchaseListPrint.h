#pragma once

#include "platform/report/DataSetReportSource.h"
#include "platform/report/Report.h"

#include <QString>

namespace qwn {

class ClientDataSet;

// What a window hands the purchase-list print: the lines of one bill, the title word after the
// company name, the columns of the bill number, its serial and the maker, and the two sums as
// they are to be printed.
struct PurchaseListInput
{
    ClientDataSet *lines = nullptr;
    QString titleWord;     // "采购清单", "其它入库清单", ...
    QString makerColumn = QStringLiteral("UserName");
    QString total;         // 总计金额 (with tax)
    QString totalNoTax;    // 总计金额不含税
    QString companyName;
    bool isShopman = false;
    int maxRow = 7;        // rows a page; below 1 counts as 1
    // The bill lists of other bills (out-stock) print the same way from their own templates.
    QString numberColumn = QStringLiteral("InStock_ID");
    QString templateName = QStringLiteral("药品采购清单.frf");
    QString onePageTemplateName = QStringLiteral("药品采购清单(单页).frf");
};

inline constexpr auto kPurchaseListTemplate = "药品采购清单.frf";
inline constexpr auto kPurchaseListOnePageTemplate = "药品采购清单(单页).frf";

// The number of pages for n lines at r rows a page (r below 1 counts as 1).
int purchaseListPages(int lines, int maxRow);

// The bill number as printed: the bill number, then "-" and the serial when there is one.
QString purchaseListNumber(const QString &billNumber, const QString &serial);

// The purchase-list print of one bill: the report set up for the bill under the lines' current
// row (data as dataset DBUserQuery, variables, the template for the number of lines); the window
// then previews it, a test exports it.
class PurchaseListPrint
{
public:
    explicit PurchaseListPrint(const PurchaseListInput &input);

    // False when the purchase-list template is missing or there are no lines: nothing is printed
    // and the caller's fallback runs.
    bool prepare();
    Report &report() { return m_report; }

private:
    PurchaseListInput m_input;
    DataSetReportSource m_source;
    Report m_report;
};

} // namespace qwn
