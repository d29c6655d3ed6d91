#pragma once

#include "masterdata/CategoryLevels.h"

#include <QDialog>

#include <optional>

namespace qwn {

class ClientDataSet;
class DataGrid;
class SocketConnection;

// The modal picker of a three-level drug category: a double click on a row of any level chooses
// it (pick() returns it). It closes only through a choice or
// 取 消/Esc, never through its title bar.
class TfrmTypeSearch : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmTypeSearch(SocketConnection &connection, QWidget *parent = nullptr);

    DataGrid *grid(int level) const { return m_grids[level - 1]; }

    // Shows the picker modally; the category chosen, nothing after 取 消 (or for a category
    // without a code).
    std::optional<CategoryChoice> pick();
    // The choice of the current or last showing (each showing starts without one).
    std::optional<CategoryChoice> picked() const { return m_picked; }

    void reject() override; // 取 消 and Esc

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    DataGrid *addLevelGrid(int level, const char *gridName, const char *dataSetName, const QString &title);
    void choose(int level);

    ClientDataSet *m_levels[3];
    DataGrid *m_grids[3];
    CategoryLevels m_categories;
    std::optional<CategoryChoice> m_picked;
    bool FAllowClose = false;
    bool m_opened = false;
};

} // namespace qwn
