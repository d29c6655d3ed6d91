#pragma once

#include <QString>
#include <QStringList>

#include <functional>

namespace qwn {

class SocketConnection;
struct LoginState;

// The SQL panel's runner, without widgets: the script's lines are sent in batches, each closed by
// a line that reads "GO" (blanks around it and letter case aside), inside the logged-in account
// set. A batch the server refuses is reported and the run goes on; lines after the last "GO" are
// sent as a last batch of their own. The server keeps its own limits on what client SQL may do
// (no ATTACH, DETACH, extensions or pragmas): such a batch is reported like any failing one.
class SqlScriptRunner
{
public:
    enum class Outcome {
        NotAdministrator, // nothing sent
        NoScript,         // the text is empty: nothing sent
        Done,
    };

    struct Progress
    {
        std::function<void(int lines)> start;  // the number of lines, before the first
        std::function<void()> step;            // after each line
        std::function<void(const QString &)> message; // a refused batch's error, and the closing line
    };

    SqlScriptRunner(SocketConnection &connection, const LoginState &login) : m_connection(connection), m_login(login) {}

    // Throws DataError when the account set cannot be entered ("use" fails); batches never throw.
    Outcome run(const QString &script, const Progress &progress);

    static const QString kNotAdministratorMessage;
    static const QString kNoScriptMessage;
    static const QString kFinishedMessage;

private:
    void send(const QString &batch, const Progress &progress);

    SocketConnection &m_connection;
    const LoginState &m_login;
};

} // namespace qwn
