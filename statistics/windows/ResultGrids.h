#pragma once

// Where the statistics windows show their results: the result grids with their save formats and
// colours, the columns the module's rights hide, and the insurance totals.

#include <QString>

class QGroupBox;
class QLineEdit;
class QWidget;

namespace qwn {

class ClientDataSet;
class DataGrid;
struct WindowContext;

namespace statisticsparts {

// The result grids' save formats, in the order the save dialog offers them.
enum class ExportOrder { TextFirst, WorkbookFirst };
// A result grid: saves the selected rows in the formats given, under the name proposed, and
// takes the footer and alternate-row colours of the settings.
DataGrid *resultGrid(const char *name, QWidget *parent, ClientDataSet *data, ExportOrder order, const QString &exportName);
void colourGrid(DataGrid *grid);

// The insurance tab's totals: every sale of the days, what the insurance cards paid and the cash
// taken, before a note that the total includes the sales outside the insurance.
struct InsuranceTotals
{
    QLineEdit *total = nullptr;
    QLineEdit *card = nullptr;
    QLineEdit *cash = nullptr;
    static InsuranceTotals build(QGroupBox *panel);
    // The cash is the total as shown less what the cards paid.
    void show(double salesTotal, double cardTotal) const;
};

// The rights of the user in a window's module, kept as the module's rights of the session.
QString moduleRights(QWidget *owner, const WindowContext &context, const QString &module);
// Every column whose title the rights name is hidden.
void hideRightsColumns(DataGrid *grid, const QString &rights);

} // namespace statisticsparts

} // namespace qwn
