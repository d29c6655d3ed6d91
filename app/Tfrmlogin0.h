#pragma once

#include "common/login/LoginState.h"
#include "app/LoginChecks.h"

#include <QDialog>

class QAbstractItemModel;
class QAction;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QRadioButton;
class QStackedWidget;
class QTableView;
class QTimer;

namespace qwn {

class ClientDataSet;
class TfrmMain;

// The first login: the account set from the catalogue, the user ID and password. The same window
// changes the account set (LoginMode::ChangeAccountSet) and opens the account-set management
// (LoginMode::Management).
class Tfrmlogin0 : public QDialog
{
    Q_OBJECT
public:
    Tfrmlogin0(TfrmMain &main, LoginMode mode, QWidget *parent = nullptr);
    ~Tfrmlogin0() override;

    // Reads the catalogue again (enabled and closed sets on the login page, all on the others)
    // and stands on the set of the last login.
    void refreshAccountSetList();
    ClientDataSet &accountSets() { return *m_list; }
    const LoginChecks &checks() const { return m_checks; }

    // The rule of the one-second timer: without an account set the management is offered.
    void checkAccountSets();

    void done(int result) override;

    // The pages of the window.
    enum Page { LoginPage = 0, ManagePage = 1, BackupPage = 2 };
    int currentPage() const;

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void buildLoginPage(QWidget *page);
    void buildManagePage(QWidget *page);
    void buildPropertiesMenu();
    void buildBackupPage(QWidget *page);
    void applyMode(LoginMode mode);

    void okClicked();
    void exitClicked();
    void shutdownClicked();
    void currentRowChanged(int row);
    QTableView *makeGrid(QWidget *page, const char *name, const QStringList &columns, bool hiddenSetsGrey);
    QTableView *currentGrid() const;
    void showPage(Page page);

    // The management page.
    void manageClicked();
    void backClicked();
    void createClicked();
    void deleteClicked();
    void upgradeClicked();
    void propertiesClicked();
    void setStateClicked(char state);
    void editClicked();
    void shrinkLogClicked();
    // Reads the catalogue again and stands on its first row.
    void reopenList();
    // The catalogue's statements run in the master database; a clean-up or an upgrade left the
    // connection in the chosen set.
    void backToMaster();
    int currentId() const;

    // The backup/restore page.
    void backupPageClicked();
    void backupOptionChanged();
    void browseClicked();
    void startClicked();

    TfrmMain &m_main;
    LoginChecks m_checks;
    ClientDataSet *m_list;
    QAbstractItemModel *m_source = nullptr; // the list as a table, under both grids
    QLabel *m_banner;
    QStackedWidget *m_pages;
    QTableView *m_grid;
    QLineEdit *m_user;
    QLineEdit *m_password;
    QPushButton *m_ok;
    QPushButton *m_exit;
    QPushButton *m_shutdown;
    QPushButton *m_manage;
    QPushButton *m_backup;
    QPushButton *m_upgrade;
    QTableView *m_manageGrid;
    QPushButton *m_properties;
    QMenu *m_propertiesMenu;
    QAction *m_enableSet = nullptr; // 启用帐套[name]
    QAction *m_closeSet = nullptr;  // 禁用帐套[name]
    QAction *m_hideSet = nullptr;   // 隐藏帐套[name]
    QAction *m_editSet = nullptr;   // 修改帐套[name]
    QLabel *m_backupAccount;
    QRadioButton *m_optionBackup;
    QRadioButton *m_optionRestore;
    QLabel *m_fileLabel;
    QLineEdit *m_backupUser;
    QLineEdit *m_backupPassword;
    QLineEdit *m_fileName;
    QPushButton *m_start;
    QLabel *m_hint;
    QTimer *m_timer;
    QString m_lastDatabase;
    QString m_editedAccountName; // what the properties dialog confirmed
    QString m_editedRemark;
    bool m_closeAllowed = false;
};

} // namespace qwn
