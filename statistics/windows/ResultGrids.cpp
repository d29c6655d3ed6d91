/*
 * Sets up the statistics windows' result grids and their insurance totals, and reads the module
 * rights used to hide grid columns. resultGrid binds the data, then sets the save formats, the
 * file name and the settings colours. moduleRights stores the rights in the login state before
 * hideRightsColumns matches them against column titles.
 */
#include "statistics/ResultGrids.h"

#include "common/ModuleRights.h"
#include "common/login/LoginState.h"
#include "common/widgets/FormKit.h"
#include "common/widgets/WindowContext.h"
#include "data/ClientDataSet.h"
#include "money/Money.h"
#include "platform/grid/DataGrid.h"
#include "platform/grid/GridColors.h"
#include "platform/services/MessageService.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>

namespace qwn::statisticsparts {

DataGrid *resultGrid(const char *name, QWidget *parent, ClientDataSet *data, ExportOrder order, const QString &exportName)
{
    using Format = TableExport::Format;
    auto *grid = named<DataGrid>(name, parent);
    // A null dataset leaves the grid unbound here.
    if (data)
        grid->setDataSet(data);
    grid->setSaveItem(DataGrid::SaveItem::SaveSelectionAs);
    grid->setExportFormats(order == ExportOrder::TextFirst ? QList<Format>{Format::Txt, Format::Csv, Format::Html, Format::Rtf, Format::Xlsx}
                                                           : QList<Format>{Format::Xlsx, Format::Txt, Format::Csv, Format::Html, Format::Rtf});
    if (!exportName.isEmpty())
        grid->setExportFileName(exportName);
    colourGrid(grid);
    return grid;
}

void colourGrid(DataGrid *grid)
{
    const GridColors colors = GridColors::fromSettings();
    grid->setFooterColor(colors.footer);
    grid->setAlternateRowColor(colors.alternateRow);
}

InsuranceTotals InsuranceTotals::build(QGroupBox *panel)
{
    auto *row = new QHBoxLayout(panel);
    const auto total = [&](const char *name, const QString &label) {
        auto *box = named<QLineEdit>(name, panel);
        box->setReadOnly(true);
        // Each box shows 0.00 until show is called.
        box->setText(QStringLiteral("0.00"));
        row->addWidget(new QLabel(label, panel));
        row->addWidget(box);
        return box;
    };
    InsuranceTotals totals;
    totals.total = total("lzje", QStringLiteral("销售总金额"));
    totals.card = total("lybzf", QStringLiteral("医保卡支付金额"));
    totals.cash = total("lxjzf", QStringLiteral("实收金额"));
    row->addWidget(new QLabel(QStringLiteral("<-此处总金额包括非医保销售"), panel));
    row->addStretch();
    return totals;
}

void InsuranceTotals::show(double salesTotal, double cardTotal) const
{
    total->setText(money::text(salesTotal));
    card->setText(money::text(cardTotal));
    // The cash is the total as money::cents gives it, less the card amount, rather than the raw
    // double less the card amount.
    cash->setText(money::text(money::cents(salesTotal) - cardTotal));
}

QString moduleRights(QWidget *owner, const WindowContext &context, const QString &module)
{
    QString rights;
    // When the read fails, the error is reported and rights stays empty. That empty string is
    // still stored as the session's module rights and returned.
    reportDataError(owner, [&] { rights = getFormRights(*context.connection, context.login->FUserID, module); });
    context.login->gModuleRights = rights;
    return rights;
}

void hideRightsColumns(DataGrid *grid, const QString &rights)
{
    // The columns are copied once, and index k is the grid position that setColumnVisible takes.
    const QList<GridColumn> columns = grid->columns();
    for (int k = 0; k < columns.size(); ++k) {
        // This is a substring test on the whole rights text, so a title found anywhere in it hides
        // its column.
        if (rights.contains(columns.at(k).title))
            grid->setColumnVisible(k, false);
    }
}

} // namespace qwn::statisticsparts
