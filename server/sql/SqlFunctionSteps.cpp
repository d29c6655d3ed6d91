/*
 * Builds a step counter from the stop check that SQLite holds as the function's user data.
 */
#include "server/sql/SqlFunctionSteps.h"

#include <sqlite3.h>

namespace qwn::sqlfn {

Steps::Steps(sqlite3_context *ctx) : m_check(static_cast<const SqlFunctions::StopCheck *>(sqlite3_user_data(ctx))) {}

} // namespace qwn::sqlfn
