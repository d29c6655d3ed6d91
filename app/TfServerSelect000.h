#pragma once

#include <QDialog>

class QLineEdit;

namespace qwn {

class ClientDataSet;
class DataGrid;
class SocketConnection;

// The choice of the account set to import from the server and of the local one it replaces,
// after an administrator of the server's set has typed his credentials. The choice goes to
// sourceDatabase() and targetDatabase(), both empty unless 确定 chose them. Once its lists are shown
// it closes only through its buttons.
class TfServerSelect000 : public QDialog
{
    Q_OBJECT
public:
    TfServerSelect000(SocketConnection &server, SocketConnection &local, const QString &serverName,
                      QWidget *parent = nullptr);

    // Lists both catalogues; false when the program is to end (the reason was shown).
    bool prepare();
    bool canClose() const { return FCanClose; }
    // The set to import from the server and the local set it replaces.
    const QString &sourceDatabase() const { return m_sourceDb; }
    const QString &targetDatabase() const { return m_targetDb; }

public Q_SLOTS:
    void reject() override;

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    DataGrid *accountGrid(ClientDataSet *sets, QLineEdit *shown, const char *name);
    void okClicked();
    void cancelClicked();
    bool sourceAdministratorConfirmed();
    QString currentDatabase(ClientDataSet *sets) const;

    SocketConnection &m_server;
    SocketConnection &m_local;
    ClientDataSet *m_serverSets;
    ClientDataSet *m_localSets;
    bool FCanClose = true;
    QString m_sourceDb;
    QString m_targetDb;
};

} // namespace qwn
