/*
 * Three-level drug-category picker: each level is a ClientDataSet shown in its own DataGrid, and
 * CategoryLevels ties the three together. CategoryLevels opens them on the first showing and
 * refills a lower level whenever its parent's current row changes. A double click on any level
 * asks CategoryLevels for the choice at that level and accepts the dialog. Closing is gated by
 * FAllowClose, which only choose and reject set, so closeEvent refuses the title bar until then.
 */
#include "masterdata/TfrmTypeSearch.h"

#include "common/widgets/FormKit.h"
#include "data/ClientDataSet.h"
#include "platform/grid/DataGrid.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QLabel>
#include <QVBoxLayout>

namespace qwn {

// m_categories binds to the three data sets, which works because m_levels is declared before it
// and so is built first.
TfrmTypeSearch::TfrmTypeSearch(SocketConnection &connection, QWidget *parent)
    : QDialog(parent),
      m_levels{new ClientDataSet(&connection, QStringLiteral("CommandQuery"), this),
               new ClientDataSet(&connection, QStringLiteral("CommandQuery"), this),
               new ClientDataSet(&connection, QStringLiteral("CommandQuery"), this)},
      m_grids{},
      m_categories(*m_levels[0], *m_levels[1], *m_levels[2])
{
    setObjectName(QStringLiteral("frmTypeSearch"));
    setWindowTitle(QStringLiteral("种类查询"));
    resize(453, 335);

    auto *cancel = namedButton(QStringLiteral("取 消"), "Button1", this);
    connect(cancel, &QPushButton::clicked, this, &TfrmTypeSearch::reject);
    auto *top = new QHBoxLayout;
    top->addWidget(named<QLabel>("Label1", this, QStringLiteral("双击选择某一类作为目的类")));
    top->addStretch();
    top->addWidget(cancel);

    auto *grids = new QHBoxLayout;
    grids->addWidget(addLevelGrid(1, "DBGridParent", "parentQry", QStringLiteral("种类")));
    grids->addWidget(addLevelGrid(2, "DBGridSon", "sonQry", QStringLiteral("子分类")));
    grids->addWidget(addLevelGrid(3, "DBGridGrandSon", "grandsonQry", QStringLiteral("孙类")));
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addLayout(grids, 1);
}

DataGrid *TfrmTypeSearch::addLevelGrid(int level, const char *gridName, const char *dataSetName, const QString &title)
{
    // Levels are 1-based (1–3), and the arrays are indexed 0–2.
    ClientDataSet *dataSet = m_levels[level - 1];
    dataSet->setObjectName(QString::fromLatin1(dataSetName));
    auto *grid = named<DataGrid>(gridName, this);
    grid->setDataSet(dataSet);
    grid->setColumns({{QStringLiteral("Name"), title, 130}});
    grid->setMultiSelect(false);
    grid->setTitleSort(false);
    grid->setContextMenuPolicy(Qt::NoContextMenu);
    m_grids[level - 1] = grid;
    // The level is captured by value, so each grid's double click reports its own level.
    connect(grid, &DataGrid::doubleClicked, this, [this, level] { choose(level); });
    // A lower level follows its parent's current row.
    if (level < 3) {
        // Level 1 drives followLevel1 and level 2 drives followLevel2; level 3 has no child and
        // gets no connection. Data errors are reported in place of being thrown.
        connect(grid->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this, level] {
            reportDataError(this, [this, level] { level == 1 ? m_categories.followLevel1() : m_categories.followLevel2(); });
        });
    }
    return grid;
}

std::optional<CategoryChoice> TfrmTypeSearch::pick()
{
    exec();
    return m_picked;
}

void TfrmTypeSearch::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Each showing starts without a choice, but the data is opened only on the first showing, so
    // later showings keep the rows and positions already loaded.
    m_picked.reset();
    if (!m_opened) {
        m_opened = true;
        reportDataError(this, [this] { m_categories.open(); });
    }
}

void TfrmTypeSearch::choose(int level)
{
    std::optional<CategoryChoice> chosen;
    // A reported data error or no choice at that level returns early, which leaves the picker
    // open.
    if (!reportDataError(this, [&] { chosen = m_categories.pick(level); }) || !chosen)
        return;
    // A category without a code is no choice to its callers.
    if (!chosen->code.isEmpty())
        m_picked = chosen;
    // A choice without a code still closes the dialog as accepted, but m_picked stays empty, so
    // pick() returns nothing.
    FAllowClose = true;
    accept();
}

void TfrmTypeSearch::reject()
{
    // A cancelled showing always returns nothing, even if a choice was stored earlier.
    m_picked.reset();
    FAllowClose = true;
    QDialog::reject();
}

void TfrmTypeSearch::closeEvent(QCloseEvent *event)
{
    // The title bar and Alt+F4 leave the picker open: only a choice or 取 消 ends it.
    if (!FAllowClose) {
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

} // namespace qwn
