#pragma once

// The statistics windows' reports: the sales per tax rate opened under the wait window, and a
// report template previewed over a result.

#include <QList>
#include <QPair>
#include <QString>
#include <QVariant>

class QMdiArea;
class QWidget;

namespace qwn {

class ClientDataSet;
struct TaxRateSalesInput;

namespace statisticsparts {

// The sales per tax rate, or their reconciliation with the insurance interface, under the wait
// window. The views they read may be missing on a database not brought up to date: the user is
// told to upgrade.
void openTaxRateSales(QWidget *owner, ClientDataSet *data, const TaxRateSalesInput &input, bool reconciliation);

// A report template previewed over a result with its variables; a template or preview that fails
// is shown as an error. Where no template of the name exists and ifMissing is Skip, nothing happens.
enum class IfMissing { Skip, Fail };
void previewReport(QWidget *owner, const QString &templateName, ClientDataSet *data, const QString &source,
                   const QList<QPair<QString, QVariant>> &variables, IfMissing ifMissing, QMdiArea *mdiArea = nullptr);

} // namespace statisticsparts

} // namespace qwn
