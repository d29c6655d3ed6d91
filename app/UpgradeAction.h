#pragma once

#include <QString>

class QWidget;

namespace qwn {

class SocketConnection;

// The structure upgrade as the login windows offer it: an administrator of the set confirms,
// the question names the script's date, and the script runs batch by batch. Every failed batch
// is reported; success is said only when none failed.
class UpgradeAction
{
public:
    enum class Caller {
        AccountSetList, // the first-login window: the set chosen in its list is entered first
        Relogin         // the re-login window: the connection already stands in the set
    };

    // True when the script was run (whatever its batches did).
    static bool run(QWidget *owner, SocketConnection &connection, const QString &databaseName, Caller caller);
};

} // namespace qwn
