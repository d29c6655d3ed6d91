#pragma once

#include <QtGlobal>

namespace qwn::sqliteheap {

// Memory that the server holds beside SQLite's own for the sessions' work on their sets (the
// translations they keep) counts against SQLite's heap limit (SqliteHeapMegabytes) as SQLite's
// does. False, counting nothing, when it would pass the limit.
bool hold(qint64 bytes);
void release(qint64 bytes);

} // namespace qwn::sqliteheap
