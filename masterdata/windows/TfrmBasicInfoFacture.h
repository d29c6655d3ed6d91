#pragma once

#include "common/widgets/TMDIChild.h"
#include "masterdata/ManufacturerList.h"

#include <QList>

class QLineEdit;
class QPushButton;

namespace qwn {

class ClientDataSet;
class DataGrid;
class SocketConnection;
struct LoginState;

// The manufacturers: seven boxes over a read-only list ordered by name; a clicked row fills the
// boxes and may then be changed or deleted; the list can be exported to a spreadsheet.
class TfrmBasicInfoFacture : public TMDIChild
{
    Q_OBJECT
public:
    TfrmBasicInfoFacture(SocketConnection &connection, LoginState &login, QWidget *parent = nullptr);

    DataGrid *grid() const { return m_grid; }
    ClientDataSet *list() const { return m_list; }

    void reload();
    void add();
    void change();
    void remove();
    void clearBoxes();
    void exportList();

protected:
    void firstShown() override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *buildBoxes();
    void applyRights();
    void takeCurrentRow();
    ManufacturerEntry typedEntry() const;
    void setRowActionsEnabled(bool enabled);

    SocketConnection &m_connection;
    LoginState &m_login;
    ClientDataSet *m_list;
    ManufacturerList m_manufacturers;
    DataGrid *m_grid;
    QList<QLineEdit *> m_boxes; // in the order of ManufacturerEntry
    QPushButton *m_add = nullptr;
    QPushButton *m_change = nullptr;
    QPushButton *m_delete = nullptr;
    QPushButton *m_export = nullptr;
};

} // namespace qwn
