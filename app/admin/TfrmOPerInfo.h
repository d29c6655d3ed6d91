/*
 * Declares the user-administration window, an MDI child whose private build functions create the
 * widgets kept in the pointer fields and whose public functions are the actions behind its
 * buttons. The connection and login state are bound by reference, so both must outlive the window.
 * Every widget pointer stays null until the build functions have run.
 */
#pragma once

#include "app/admin/UserAdministration.h"
#include "common/widgets/TMDIChild.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QListWidget;
class QMdiArea;
class QPushButton;
class QSpinBox;
class QTabWidget;

namespace qwn {

class ClientDataSet;
class DataGrid;
class ModuleRightsPanel;
class Report;
class SocketConnection;
struct LoginState;

// The users of the account set: their particulars, options, warehouses, menu rights and module
// rights, the system password, and the print of a user's rights. Whoever may open it may change
// every user; it keeps the last administrator and the logged-in user from being lost.
class TfrmOPerInfo : public TMDIChild
{
    Q_OBJECT
public:
    // The connection and login are bound by reference and never copied; the preview area pointer
    // is kept as given.
    TfrmOPerInfo(SocketConnection &connection, LoginState &login, QMdiArea *previewArea, QWidget *parent = nullptr);
    ~TfrmOPerInfo() override;

    DataGrid *grid() const { return m_grid; }
    ClientDataSet *list() const { return m_list; }

    // The buttons' actions.
    void showUserRecord();
    void clearEditor();
    void addUser();
    void changeUser();
    void deleteUser();
    void printRights();
    void setSystemPassword();
    void tickAllMenuRights(bool on);

protected:
    // Overrides the base window's hook for its first showing.
    void firstShown() override;
    // As with any Qt event filter, returning true stops the event from reaching the watched
    // object.
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *buildUserPage();
    QWidget *buildParticulars();
    QWidget *buildOptions();
    QWidget *buildWarehouses();
    QWidget *buildButtons();
    QWidget *buildMenuRights();
    QWidget *buildSystemPage();
    void buildGrid();

    void loadWarehouses();
    void loadUsers();
    void queryListClicked();
    UserRecord editedUser() const;
    void showUser(const UserRecord &user);
    void setRecordButtons(bool enabled);
    bool refused(const UserRefusal &refusal);
    void finishWrite();
    void setPrintVariables(Report &report);

    // A reference member cannot be reseated, so the window keeps the same connection and login for
    // its whole life.
    SocketConnection &m_connection;
    LoginState &m_login;
    QMdiArea *m_previewArea;
    ClientDataSet *m_list;
    // Held by value, so it is created and destroyed with the window.
    UserAdministration m_users;

    // Nothing may use these pointers before the build functions have set them.
    QTabWidget *m_pages = nullptr;
    QLineEdit *m_userId = nullptr;
    QLineEdit *m_userName = nullptr;
    QComboBox *m_sex = nullptr;
    QLineEdit *m_birthday = nullptr;
    QLineEdit *m_workTime = nullptr;
    QComboBox *m_diploma = nullptr;
    QLineEdit *m_tech = nullptr;
    QLineEdit *m_tel = nullptr;
    QLineEdit *m_address = nullptr;
    QCheckBox *m_incumbency = nullptr;
    QCheckBox *m_shopMan = nullptr;
    QCheckBox *m_wholeSale = nullptr;
    QCheckBox *m_memberSale = nullptr;
    QCheckBox *m_allowHang = nullptr;
    QCheckBox *m_allowDiscount = nullptr;
    QCheckBox *m_editInPrice = nullptr;
    QCheckBox *m_inStockChangePrice = nullptr;
    QListWidget *m_queryWarehouses = nullptr;
    QListWidget *m_saleWarehouses = nullptr;
    QLineEdit *m_invoiceNo = nullptr;
    QSpinBox *m_divisor = nullptr;
    QPushButton *m_add = nullptr;
    QPushButton *m_change = nullptr;
    QPushButton *m_delete = nullptr;
    QPushButton *m_clear = nullptr;
    QPushButton *m_print = nullptr;
    QListWidget *m_menuRights = nullptr;
    DataGrid *m_grid = nullptr;
    ModuleRightsPanel *m_rightsPanel = nullptr;
    QLineEdit *m_systemPassword = nullptr;
};

} // namespace qwn
