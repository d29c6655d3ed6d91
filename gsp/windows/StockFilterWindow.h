#pragma once

#include "common/widgets/TMDIChild.h"
#include "common/widgets/WindowContext.h"
#include "data/Sql.h"
#include "platform/grid/GridColumn.h"
#include "statistics/StockFilterPanel.h"

class QPushButton;

namespace qwn {

class ClientDataSet;
class DataGrid;

// The frame of the stock register and of the maintenance records: the stock filters over a row of
// buttons (查  询, the window's print button and 导  出 on the left, the window's own actions on the
// right) and the list of the last query. The list prints with the company's name before the
// window's title and the day of printing below; only an administrator exports it. Enter moves on
// through the controls.
class StockFilterWindow : public TMDIChild
{
    Q_OBJECT

public:
    ClientDataSet *result() const { return m_result; }
    DataGrid *grid() const { return m_grid; }
    const Sql &lastQuery() const { return m_lastQuery; }

    virtual void query() = 0; // 查  询
    void printList();         // the print button
    void exportList();        // 导  出

protected:
    // The filters and the three buttons on the left; the window adds its own buttons, then the grid.
    StockFilterWindow(const WindowContext &context, StockFilterPanel::Options filters, const QString &printText,
                      const char *printName, const QString &printTitle, QWidget *parent);

    // The grid under the buttons, the window's own buttons right of the stretch.
    void addGrid(const QList<GridColumn> &columns, const QList<QPushButton *> &ownButtons);
    // The page header and footer of the list's print for the day given.
    void setPrintDay(const QDate &day);
    // Opens the statement as the last query and shows it; an order, when given, sorts the rows.
    bool openQuery(const Sql &sql, const QString &order = QString());
    // Reads the last query again after a change to its rows.
    void reopen();

    void firstShown() override;
    void keyPressEvent(QKeyEvent *event) override;

    WindowContext m_context;
    ClientDataSet *m_result;
    StockFilterPanel *m_filters;
    DataGrid *m_grid = nullptr;
    Sql m_lastQuery;

private:
    QPushButton *m_query;
    QPushButton *m_print;
    QPushButton *m_saveAs;
    QString m_printTitle;
};

} // namespace qwn
