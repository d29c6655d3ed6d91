#include "data/ClientDataSet.h"
#include "platform/grid/DataGrid.h"
#include "platform/grid/GridLineButtons.h"
#include "tests/support/GuardedTest.h"

#include <QHeaderView>
#include <QScrollBar>
#include <QTest>
#include <QToolButton>

using namespace qwn;

// The buttons on the current line's cell: they run their commands, follow the current line and
// the scrolling, sit on the first row of an empty grid and hide in a column too narrow for them.
class TestGridLineButtons : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void followTheCurrentLine();
    void emptyAndNarrow();
};

namespace {

ResultSet lines(int count)
{
    ResultSet rs;
    rs.columns = {{QStringLiteral("No"), QStringLiteral("integer")}, {QStringLiteral("DrugName"), QStringLiteral("varchar(60)")}};
    for (int i = 1; i <= count; ++i)
        rs << QVariant(qint64(i)) << QVariant(QStringLiteral("药品%1").arg(i));
    return rs;
}

struct Grid
{
    explicit Grid(int count)
    {
        data.setData(lines(count));
        grid.setDataSet(&data);
        grid.setColumns({{QStringLiteral("No"), QStringLiteral("序号"), 40}, {QStringLiteral("DrugName"), QStringLiteral("通用名"), 160}});
        grid.resize(400, 200);
        buttons = new GridLineButtons(&grid, 1);
        buttons->addButton(QStringLiteral("+"), "LineAdd", [this] { ran << QStringLiteral("add"); });
        buttons->addButton(QStringLiteral("…"), "LineEdit", [this] { ran << QStringLiteral("edit"); });
        buttons->addButton(QStringLiteral("−"), "LineDelete", [this] { ran << QStringLiteral("delete"); });
        grid.show();
        QCoreApplication::processEvents();
    }
    QRect cell(int row) const { return grid.visualRect(grid.model()->index(row, 1)); }

    ClientDataSet data;
    DataGrid grid;
    GridLineButtons *buttons;
    QStringList ran;
};

} // namespace

void TestGridLineButtons::followTheCurrentLine()
{
    Grid g(30);
    g.grid.setCurrentRow(2);
    QVERIFY(g.buttons->isVisible());
    QVERIFY(g.cell(2).contains(g.buttons->geometry().center()));
    QCOMPARE(g.buttons->geometry().right(), g.cell(2).right());
    for (const char *name : {"LineAdd", "LineEdit", "LineDelete"})
        QTest::mouseClick(g.buttons->findChild<QToolButton *>(QLatin1String(name)), Qt::LeftButton);
    QCOMPARE(g.ran, (QStringList{QStringLiteral("add"), QStringLiteral("edit"), QStringLiteral("delete")}));
    // Scrolled, the buttons stay with their line.
    g.grid.setCurrentRow(25);
    QCoreApplication::processEvents();
    QVERIFY(g.grid.verticalScrollBar()->value() > 0);
    QVERIFY(g.cell(25).contains(g.buttons->geometry().center()));
    // A new list brings them to its current line.
    g.data.setData(lines(3));
    g.grid.setCurrentRow(1);
    QCoreApplication::processEvents();
    QVERIFY(g.cell(1).contains(g.buttons->geometry().center()));
}

void TestGridLineButtons::emptyAndNarrow()
{
    Grid g(0);
    // The first line of an empty grid is added from its first row.
    QVERIFY(g.buttons->isVisible());
    QVERIFY(g.buttons->geometry().top() < g.grid.verticalHeader()->defaultSectionSize());
    g.grid.setColumnWidth(1, 40);
    QVERIFY(!g.buttons->isVisible());
    g.grid.setColumnWidth(1, 160);
    QVERIFY(g.buttons->isVisible());
}

QWN_TEST_MAIN(TestGridLineButtons)
#include "tst_gridlinebuttons.moc"
