#pragma once

#include <QWidget>

#include <functional>

class QHBoxLayout;

namespace qwn {

class DataGrid;

// Small buttons laid on the right of one cell of the current line (plus, ellipsis and minus of a
// bill's line grid), running the window's commands. They follow the current line, the scrolling
// and the column's width; on an empty grid they sit on the first row, so that the first line can
// be added, and they hide while the column is too narrow to hold them beside some text.
class GridLineButtons : public QWidget
{
    Q_OBJECT
public:
    GridLineButtons(DataGrid *grid, int column, const char *name = "LineButtons");

    // A button with the text, found by its name, that runs the command when clicked.
    void addButton(const QString &text, const char *name, std::function<void()> command);
    // Lays the buttons on the current line's cell again; the grid's changes call it themselves.
    void place();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    DataGrid *m_grid;
    int m_column;
    QHBoxLayout *m_layout;
};

} // namespace qwn
