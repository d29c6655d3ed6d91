#pragma once

#include "data/Sql.h"
#include "wire/Logon.h"
#include "wire/Message.h"

#include <QString>

#include <functional>
#include <initializer_list>
#include <memory>

namespace qwn {

class Transport;

// The one connection of a running client to the application server (the main window's
// SktConnect). Every client dataset sends its statements through it.
class SocketConnection
{
public:
    SocketConnection();
    ~SocketConnection();
    SocketConnection(const SocketConnection &) = delete;
    SocketConnection &operator=(const SocketConnection &) = delete;

    // Where open() connects: the in-process server on a data folder (empty: AppPath + "Data"),
    // or a server program at a host and port.
    void setLocal(const QString &dataFolder = QString());
    void setServer(const QString &host, quint16 port = kDefaultPort);
    bool isLocal() const { return m_local; }

    static constexpr quint16 kDefaultPort = 211;

    // Connects and names the server and class the client wants; throws DataError.
    void open();
    void close();
    bool connected() const;

    // One request; a failure (from the server or the connection) throws DataError.
    Response send(const Request &request);
    ResultSet query(const QString &provider, const Sql &sql);
    // The same, and a result of more than `firstRows` rows has its first ones handed to firstRowsCame
    // as soon as the server has them, before the rest of it comes. firstRowsCame may not send a request of
    // its own (DataError): the connection is still taking the answer.
    ResultSet query(const QString &provider, const Sql &sql, int firstRows, const std::function<void(ResultSet &&)> &firstRowsCame);
    qint64 execute(const QString &provider, const Sql &sql);
    // A posting: the statements run in one transaction, sent as one request (one round trip).
    // Either all take effect or, when one fails (DataError), none does.
    qint64 executeInTransaction(const QString &provider, const QList<Sql> &statements);
    qint64 executeInTransaction(const QString &provider, std::initializer_list<Sql> statements);

    // The logons, checked by the server against the stored hashes; see wire/Logon.h.
    struct UserLogonAnswer
    {
        LogonOutcome outcome = LogonOutcome::NoSuchUser;
        ResultSet user; // LoggedOn: the user's row, without its password
    };
    UserLogonAnswer userLogon(const QString &userId, const QString &password, const QString &options);
    LogonOutcome checkUser(const QString &userId, const QString &password);
    bool databaseLogin(const QString &userName, const QString &password);
    // Whether the server still holds this connection's database login: from its acceptance until
    // a user logs on through the connection (who then works with that user's rights only) or the
    // connection is opened again.
    bool holdsDatabaseLogin() const { return m_databaseLogin; }
    // The password routine (LogonMethod::kChangePassword): LoggedOn when the password was changed.
    LogonOutcome changePassword(const QString &userId, const QString &oldPassword, const QString &newPassword);
    // The current set's system password, checked by the server (LogonMethod::kCheckSystemPassword).
    LogonOutcome checkSystemPassword(const QString &password, const QString &options = QString());

    // The application server's methods for online-user records.
    bool allowLogon(const QString &user); // true while the user is logged in elsewhere
    void addUserLogin(const QString &user, const QString &computer, const QString &ip, const QString &logonTime);
    void delUserLogin(const QString &user, const QString &computer, const QString &ip, const QString &logonTime);
    // The files of the server's backup folder, by their names inside it ("sub/x.bak").
    QStringList backupFiles();

private:
    // Before its logon the server closes a connection left idle (a login window waiting for its
    // user); it is opened again without a word, in the database the last "Use" chose.
    void reopenBeforeLogon();

    Response send(const Request &request, const std::function<void(ResultSet &&)> &rowsAhead);
    ResultSet queryText(const QString &provider, const QString &sql, int firstRows,
                        const std::function<void(ResultSet &&)> &firstRowsCame);
    qint64 executeText(const QString &provider, const QString &sql);

    bool m_local = true;
    bool m_answerComing = false; // rows ahead of an answer are being handed over
    bool m_loggedOn = false;
    bool m_databaseLogin = false;
    QString m_useBeforeLogon; // the last "Use" statement sent before the logon
    QString m_dataFolder;
    QString m_host;
    quint16 m_port = kDefaultPort;
    std::unique_ptr<Transport> m_transport;
};

} // namespace qwn
