#pragma once

#include <QDialog>

class QButtonGroup;
class QCheckBox;
class QLineEdit;

namespace qwn {

class ServerDataImport;
class SocketConnection;

// The choice at start-up of where the application server is: this computer or a server, or a
// server's account set imported over a local one before start-up goes on locally. Every change is
// stored in Ziva.Ini at once; any way out but 确 定 ends the program.
class TfServerSelect : public QDialog
{
    Q_OBJECT
public:
    explicit TfServerSelect(QWidget *parent = nullptr);

    bool proceed() const { return m_proceed; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void okClicked();
    // The import of a server's account set; true when it succeeded.
    bool importServerData();
    bool openImportConnections(SocketConnection &server, SocketConnection &local);
    // False when the program is to end (the chooser said why).
    bool chooseAccountSets(SocketConnection &server, SocketConnection &local);
    bool logOnBoth(ServerDataImport &import);
    bool copyAndRestore(ServerDataImport &import);
    void showImporting(bool shown);

    QButtonGroup *m_choice;
    QLineEdit *m_server;
    QWidget *m_importing;
    QCheckBox *m_dontShow;
    bool m_proceed = false;
    bool m_endProgram = false;
    // The sets the chooser took: the source on the server, the local target it replaces.
    QString m_sourceDb;
    QString m_targetDb;
    bool m_busy = false;
};

} // namespace qwn
