#pragma once

#include "common/widgets/TMDIChild.h"

#include <QList>

class QTabWidget;

namespace qwn {

class ClientDataSet;
class SmallListTab;
class SocketConnection;

// The small lists (handling methods, conclusions, areas, other entries, pay ways, zones), one tab
// each over one shared list dataset; a tab is listed afresh whenever it is shown.
class TfrmBasicInfoOther : public TMDIChild
{
    Q_OBJECT
public:
    explicit TfrmBasicInfoOther(SocketConnection &connection, QWidget *parent = nullptr);

    QTabWidget *pages() const { return m_pages; }
    SmallListTab *tab(int index) const { return m_tabs.at(index); }
    ClientDataSet *list() const { return m_list; }

private:
    void showTab(int index);

    ClientDataSet *m_list;
    QTabWidget *m_pages;
    QList<SmallListTab *> m_tabs;
};

} // namespace qwn
