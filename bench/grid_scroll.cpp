// Shows 300,000 rows of a client dataset in the data grid (offscreen) and measures: attaching
// the grid with its columns and a footer sum, the first paint, scrolling to the end and to the
// middle, a title-click order and saving every row to a text file.
// Prints times and how many rows the grid read to paint.
//
//   QT_QPA_PLATFORM=offscreen grid_scroll [rows]

#include "data/ClientDataSet.h"
#include "platform/grid/DataGrid.h"
#include "data/DataSetModel.h"
#include "platform/grid/GridModel.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QScrollBar>
#include <QTemporaryDir>

#include <cstdio>
#include <set>

using namespace qwn;

namespace {

// Records the index of every row the grid asks data() for; a set counts each row once, and it only
// grows, so reports give rows read so far. mutable because data() is const.
class CountingModel : public DataSetModel
{
public:
    using DataSetModel::DataSetModel;
    QVariant data(const QModelIndex &index, int role) const override
    {
        rows.insert(index.row());
        return DataSetModel::data(index, role);
    }
    mutable std::set<int> rows;
};

// Prints the time since the last restart, then restarts, so each line times only the step since
// the previous report.
void report(const char *what, QElapsedTimer &timer, const CountingModel &model)
{
    std::printf("%-34s %9.1f ms   rows read so far: %zu\n", what, timer.nsecsElapsed() / 1e6, model.rows.size());
    timer.restart();
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    // Defaults to 300,000 rows; a non-numeric argument gives 0 and an empty grid.
    const int rows = argc > 1 ? std::atoi(argv[1]) : 300000;

    ResultSet rs;
    rs.columns = {{QStringLiteral("Stock_ID"), QStringLiteral("integer")},
                  {QStringLiteral("DrugName"), QStringLiteral("varchar(60)")},
                  {QStringLiteral("DrugSpec"), QStringLiteral("varchar(40)")},
                  {QStringLiteral("InPrice"), QStringLiteral("float")},
                  {QStringLiteral("InStockTotal"), QStringLiteral("float")},
                  {QStringLiteral("ValidTime"), QStringLiteral("datetime")}};
        // Six values per row in column order; for example i = 1234 gives 药品237, "34mg*34s", 2.34,
        // 234 and "2026-11-15". Months below 10 are written without a leading zero, such as
        // "2026-1-15".
        for (int i = 0; i < rows; ++i)
        rs << QVariant(qint64(i + 1)) << QVariant(QStringLiteral("药品%1").arg(i % 997))
                  << QVariant(QStringLiteral("%1mg*%2s").arg(i % 100).arg(i % 60)) << QVariant((i % 10000) / 100.0)
                  << QVariant(double(i % 500)) << QVariant(QStringLiteral("2026-%1-15").arg(1 + i % 12));

    QElapsedTimer timer;
    timer.start();
    ClientDataSet dataSet;
    dataSet.setData(rs);
    CountingModel model(&dataSet);
    std::printf("%d rows\n", rows);
    report("dataset from the packet", timer, model);

    DataGrid grid;
    grid.setDataSetModel(&model);
    grid.setColumns({{QStringLiteral("Stock_ID"), QStringLiteral("流水号"), 70},
                     {QStringLiteral("DrugName"), QStringLiteral("通用名"), 120},
                     {QStringLiteral("DrugSpec"), QStringLiteral("规格"), 90},
                     {QStringLiteral("InPrice"), QStringLiteral("进价"), 70, QStringLiteral("0.00")},
                     GridColumn(QStringLiteral("InStockTotal"), QStringLiteral("数量"), 70)
                         .withFooter(GridFooter::sum()),
                     {QStringLiteral("ValidTime"), QStringLiteral("有效期"), 90, QStringLiteral("yyyy-mm-dd")}});
    grid.setFrozenColumns(2);
    grid.resize(700, 500);
    report("grid attached, columns, footer", timer, model);

    grid.show();
    // grab() renders the widget offscreen, so each step's time includes a full paint and the rows
    // it reads.
    grid.grab();
    report("first paint", timer, model);

    grid.scrollToBottom();
    grid.grab();
    report("scroll to the last row, paint", timer, model);

    // Sets the scroll bar to rows / 2, for example 150,000.
    grid.verticalScrollBar()->setValue(rows / 2);
    grid.grab();
    report("scroll to the middle, paint", timer, model);

    // Emits the header's signal directly, as a click on section 1 (DrugName) would.
    grid.horizontalHeader()->sectionClicked(1);
    grid.grab();
    report("title click: order by name", timer, model);

    // Column 4 is InStockTotal, the one given the footer sum.
    std::printf("  footer sum: %s over %d rows\n", qPrintable(grid.footerText(0, 4)), grid.gridModel()->rowCount());

    QTemporaryDir dir;
    grid.saveRows(dir.filePath(QStringLiteral("all.txt")));
    report("save every visible row as txt", timer, model);
    return 0;
}
