#pragma once

#include <QString>
#include <QtGlobal>

struct sqlite3;

namespace qwn {

// Asks the system, once per file in the process, to read the first `bytes` of an account set's
// file into its file cache, on a thread of its own, from the set's first open on. The first list
// of the day after the computer started then reads pages the system already holds, instead of
// waiting for the disk page by page in the order the list's rows lie in the set's tables, which is
// seldom the order of the file. The pages stay the system's cache, which it takes back for other
// work as it needs them, mapped or not. A file moved over the set (a restore) is another file,
// read again at its first open.
// The same thread then touches each of those pages in the process's one map of the file (see
// SharedFileMaps.h) where no one has yet, which is again after every session of the set closed
// and the map went: a new session's first list finds them mapped instead of mapping them one by
// one, a till's first letter after a logon as quick as the next.
// The session's connection `db` maps the file first, as it would at its first read of a page
// through the map, so that the map is there to fill however the session's first statements read.
// The file is opened through SQLite's file system `fileSystem`, as the sessions open it: the
// process holds the set's locks, and closing a descriptor of the file that SQLite does not know
// of would drop them all, letting another program write the set under the sessions.
void readSetAhead(sqlite3 *db, const QString &path, const char *fileSystem, qint64 bytes);

// Touches a page in every 4 KiB of a file's map from `pages` on, as the filling does; false where
// the file ended under it (the bus error that raises ends the touching on this thread only).
bool touchMappedPages(const char *pages, qint64 bytes);

} // namespace qwn
