#pragma once

#include "masterdata/SmallList.h"

#include <QWidget>

class QLineEdit;
class QPushButton;

namespace qwn {

class ClientDataSet;
class DataGrid;
class SocketConnection;

// How one tab of the small-list window shows its list: the names of its boxes and their labels.
struct SmallListTabLayout
{
    SmallListTable table;
    QString caption;
    const char *nameBox;
    const char *codeBox; // nullptr: the list keeps no codes
    QString nameLabel;
};

// One tab of the small-list window: a name box (and a code box that follows it), add, change and
// delete, and a grid over the window's shared list dataset. The same class serves every list.
class SmallListTab : public QWidget
{
    Q_OBJECT
public:
    SmallListTab(const SmallListTabLayout &layout, ClientDataSet &list, SocketConnection &connection,
                 QWidget *parent = nullptr);

    // Lists the tab's table and empties its boxes.
    void reload();

    void add();
    void change();
    void remove();

    DataGrid *grid() const { return m_grid; }
    QLineEdit *nameBox() const { return m_name; }
    QLineEdit *codeBox() const { return m_code; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void takeCurrentRow();
    void emptyBoxes();
    QLayout *buildBoxes(const SmallListTabLayout &layout);

    SmallList m_list;
    QLineEdit *m_name;
    QLineEdit *m_code = nullptr;
    DataGrid *m_grid;
};

} // namespace qwn
