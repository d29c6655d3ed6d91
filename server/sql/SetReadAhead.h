#pragma once

#include <QString>
#include <QtGlobal>

namespace qwn {

// Asks the system, once per file in the process, to read the first `bytes` of an account set's
// file into its file cache, on a thread of its own, from the set's first open on. The first list
// of the day after the computer started then reads pages the system already holds, instead of
// waiting for the disk page by page in the order the list's rows lie in the set's tables, which is
// seldom the order of the file. The pages are the system's cache, which it gives up for other work
// as it needs them; the process holds none of them. A file moved over the set (a restore) is
// another file, read again at its first open.
// The file is opened through SQLite's file system `fileSystem`, as the sessions open it: the
// process holds the set's locks, and closing a descriptor of the file that SQLite does not know
// of would drop them all, letting another program write the set under the sessions.
void readSetAhead(const QString &path, const char *fileSystem, qint64 bytes);

} // namespace qwn
