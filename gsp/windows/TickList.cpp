/*
 * A tree widget used as a flat list whose rows each carry a tick box in column 0. Rows come either
 * from addRow or from load. load reruns a query and turns each record into one row of the named
 * fields' text. The tick helpers read and set column 0's check state by top-level row index.
 * tickBy wires two buttons to tick or untick every row.
 */
#include "gsp/TickList.h"

#include "data/ClientDataSet.h"
#include "data/Field.h"

#include <QAbstractButton>
#include <QHeaderView>

namespace qwn {

TickList::TickList(QWidget *parent)
    : QTreeWidget(parent)
{
    // Every row is top-level, so no expand decoration is drawn in front of it.
    setRootIsDecorated(false);
    setUniformRowHeights(true);
    setAlternatingRowColors(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    header()->setStretchLastSection(false);
}

void TickList::setColumns(const QStringList &titles, const QList<int> &widths)
{
    // widths may be shorter than titles; columns without a width keep the default.
    setColumnCount(int(titles.size()));
    setHeaderLabels(titles);
    for (int column = 0; column < widths.size(); ++column)
        setColumnWidth(column, widths[column]);
}

void TickList::addRow(const QStringList &cells)
{
    auto *item = new QTreeWidgetItem(this);
    for (int column = 0; column < cells.size(); ++column)
        item->setText(column, cells[column].trimmed());
    item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
    // Setting the state explicitly makes the tick box appear, because the checkable flag alone
    // shows no box.
    item->setCheckState(0, Qt::Unchecked);
}

void TickList::load(ClientDataSet &query, const Sql &sql, const QStringList &fields)
{
    query.close();
    query.setCommandText(sql);
    query.open();
    clear();
    // Field positions are looked up once. A name the result lacks gives a negative index and an
    // empty cell in every row.
    QList<int> columns;
    for (const QString &field : fields)
        columns << query.fieldIndex(field);
    for (query.first(); !query.eof(); query.next()) {
        QStringList cells;
        for (int column : columns)
            cells << (column < 0 ? QString() : query.field(column).asString());
        addRow(cells);
    }
}

void TickList::tickBy(QAbstractButton *all, QAbstractButton *none)
{
    connect(all, &QAbstractButton::clicked, this, [this] { tickAll(true); });
    connect(none, &QAbstractButton::clicked, this, [this] { tickAll(false); });
}

void TickList::tickAll(bool ticked)
{
    for (int row = 0; row < rowCount(); ++row)
        setTicked(row, ticked);
}

void TickList::setTicked(int row, bool ticked)
{
    // row must lie between 0 and rowCount()-1, since topLevelItem gives null outside that range.
    topLevelItem(row)->setCheckState(0, ticked ? Qt::Checked : Qt::Unchecked);
}

bool TickList::isTicked(int row) const
{
    return topLevelItem(row)->checkState(0) == Qt::Checked;
}

QList<int> TickList::tickedRows() const
{
    QList<int> rows;
    // With three rows of which the first and third are ticked, this returns {0, 2}.
    for (int row = 0; row < rowCount(); ++row) {
        if (isTicked(row))
            rows << row;
    }
    return rows;
}

QString TickList::cell(int row, int column) const
{
    return topLevelItem(row)->text(column);
}

} // namespace qwn
