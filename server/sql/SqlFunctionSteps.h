#pragma once

#include "server/sql/SqlFunctions.h"

#include <QtGlobal>

struct sqlite3_context;

namespace qwn::sqlfn {

// The steps of a function that may loop long over its input: every so many it asks the
// connection's stop check (the statement's time limit, a client that has gone), which SQLite's
// progress handler cannot do while one call runs.
class Steps
{
public:
    // The check is the function's user data (null: nothing stops it).
    explicit Steps(sqlite3_context *ctx);
    bool stop()
    {
        if ((++m_count & 0xFFFF) != 0 || !m_check)
            return false;
        return m_check->stop(m_check->data) != 0;
    }

private:
    const SqlFunctions::StopCheck *m_check;
    quint32 m_count = 0;
};

} // namespace qwn::sqlfn
