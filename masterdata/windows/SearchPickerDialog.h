#pragma once

#include "common/widgets/WindowContext.h"
#include "data/Sql.h"

#include <QDialog>
#include <QList>

class QPushButton;
class QToolButton;

namespace qwn {

class ClientDataSet;
class DataGrid;
class PickerSearchBox;
struct GridColumn;

// What the stock search picker and the drug picker share: the top panel with the search box,
// the search button, "确 定" (the default button, also a double click on the grid) and "退 出"
// (Esc), the grid DBGrid2 with sortable titles in the workstation's colours, and the searches.
// On show the result is emptied, the remembered type is shown and, with a text already in the
// box, the four types are tried in order (pinyin, bar code, drug number, generic name) until one
// finds a row, whatever the remembered type.
class SearchPickerDialog : public QDialog
{
    Q_OBJECT

public:
    PickerSearchBox *searchBox() const { return m_box; }
    DataGrid *grid() const { return m_grid; }
    ClientDataSet *result() const { return m_result; }

    // The text the caller typed in its grid cell, put into the search box before showing.
    void setSearchText(const QString &text);

    // Runs the current type at once (also the bar code), or lists everything for an empty box.
    void searchNow();

    void reject() override; // 退 出 and Esc: nothing chosen

protected:
    SearchPickerDialog(const WindowContext &context, QWidget *owner);

    // Lays the top panel out with the extra buttons between the search button and "确 定".
    void buildLayout(const QList<GridColumn> &columns, const QList<QWidget *> &extraButtons);

    // Where a search runs from; a picker may word its statement apart for each (order, limit).
    enum class SearchUse { Typing, Opening, Button };
    // The picker's statements: one type's rows for a use, and every row in the grid's columns
    // (a select list).
    virtual Sql searchSql(SearchUse use, const Sql &condition) const = 0;
    virtual Sql listAllSql(const Sql &columns) const = 0;
    // The rows a search lists at most where the picker takes no other limit: 100 for each try of
    // the opening cascade, else 200.
    static int topRows(SearchUse use) { return use == SearchUse::Opening ? 100 : 200; }
    // Empties the picker's result variables.
    virtual void clearPicked() = 0;
    // 确 定: takes the current row, or keeps the picker open.
    virtual void confirm() = 0;

    void showEvent(QShowEvent *event) override;

    // Opens the result with the statement; a refusal is shown and the result left closed.
    bool openResult(const Sql &sql);

    WindowContext m_context;
    QString m_likePrefix;
    ClientDataSet *m_result;
    DataGrid *m_grid;
    PickerSearchBox *m_box;
    QToolButton *m_speedButton1;
    QPushButton *m_button1;
    QPushButton *m_button2;

private:
    void runSearch(int type);
    void runOpeningCascade();
};

} // namespace qwn
