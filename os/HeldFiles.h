#pragma once

#include <QFile>
#include <QString>

#include <sys/types.h>

namespace qwn {

// The database files that the servers of this process hold (in each one's data folder: the
// account sets, master.db and their logs), and the one way the server opens any other file itself,
// past SQLite. Closing any descriptor of a file gives up all the process's locks on it, those that
// keep other programs off a set included, and only SQLite's own file system knows to keep a
// descriptor open while the process holds locks on its file. So a file that is one of them, under
// whatever name (a hard link in the backup folder, a data folder inside it), is told apart by its
// device and inode before it is opened, and refused.
namespace HeldFiles {

// A started server's data folder, held until release() (a process may run several servers).
void hold(const QString &dataFolder);
void release(const QString &dataFolder);

// Whether the file at the path is one of the held files, under this or another name.
bool isHeld(const QString &path);

// ::open() for a file the server opens itself (close-on-exec): -1 with errno EBUSY for a held
// file, and O_TRUNC applied only once the file is known not to be one.
int open(const QString &path, int flags, mode_t mode = 0644);
// The same for a QFile: read only, or write only and emptied (Text as asked); false, with why it
// failed in *why when given.
bool open(QFile &file, QIODevice::OpenMode mode, QString *why = nullptr);

// What a held file that a client named as a backup is refused with.
QString refusalText(const QString &shownName);

} // namespace HeldFiles

} // namespace qwn
