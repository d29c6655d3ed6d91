#pragma once

#include <QList>
#include <QStringList>
#include <QTreeWidget>

class QAbstractButton;

namespace qwn {

class ClientDataSet;
class Sql;

// A report-style list with a tick box in front of each row: the lists of lines that a register
// action works on. The first column is the row's caption.
class TickList : public QTreeWidget
{
    Q_OBJECT
public:
    explicit TickList(QWidget *parent = nullptr);

    void setColumns(const QStringList &titles, const QList<int> &widths);
    // A row, unticked, with the cells trimmed.
    void addRow(const QStringList &cells);
    // Opens the query on the statement and lists its rows in place of the list's, each row's cells
    // the fields named (empty where the statement has no such field).
    void load(ClientDataSet &query, const Sql &sql, const QStringList &fields);
    // The buttons beside the list that tick every row and untick them.
    void tickBy(QAbstractButton *all, QAbstractButton *none);
    void tickAll(bool ticked);
    void setTicked(int row, bool ticked);
    bool isTicked(int row) const;
    // The rows ticked, from the top.
    QList<int> tickedRows() const;
    QString cell(int row, int column) const;
    int rowCount() const { return topLevelItemCount(); }
};

} // namespace qwn
