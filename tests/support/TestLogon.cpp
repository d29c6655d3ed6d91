#include "tests/support/TestLogon.h"
#include "data/SocketConnection.h"

#include <QtGlobal>

namespace qwn::test {

void logOnDatabaseLogin(SocketConnection &connection)
{
    if (!connection.databaseLogin(kDatabaseLoginName, kDatabaseLoginPassword))
        qFatal("the installed database login is refused");
}

} // namespace qwn::test
