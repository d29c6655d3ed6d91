#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

#include <cerrno>

#include <sys/types.h>

namespace qwn {

// The database files that the servers of this process hold (in each one's data folder: the
// account sets, master.db and their logs), and the one way the process opens any other file itself,
// past SQLite. Closing any descriptor of a file gives up all the process's locks on it, those that
// keep other programs off a set included, and only SQLite's own file system knows to keep a
// descriptor open while the process holds locks on its file. So a file that is one of them, under
// whatever name (a hard link, a symbolic link, a name given to it while it is being opened), is told
// apart by its device and inode and refused. The look is taken on the file itself, through a
// descriptor that only names it (O_PATH, whose closing gives up no lock), and that same file is
// then opened: no name is looked up twice, and nothing stays open for a file that was refused.
namespace HeldFiles {

// A file as the system tells it apart: two files of one inode number on two disks are two files.
struct FileId
{
    dev_t device = 0;
    ino_t inode = 0;
};

// A started server's data folder, held until release() (a process may run several servers).
void hold(const QString &dataFolder);
void release(const QString &dataFolder);

// Whether the file is one of the held files, under whatever name.
bool isHeld(const FileId &file);
// The same for the file the path leads to now.
bool isHeld(const QString &path);

// ::open() for a file the process opens itself (close-on-exec): -1 with errno EBUSY for a held
// file, and for a new file that would take the name of a database file in a held folder (a log or
// a journal that SQLite would read as the set's). O_NOFOLLOW: a symbolic link at the path is
// refused (ELOOP). O_TRUNC is applied only once the file is known not to be held. The open never
// waits on the file (a pipe, a device's line, a lease): it is made with O_NONBLOCK, which stays
// only when asked for.
int open(const QString &path, int flags, mode_t mode = 0644);
// The same for a QFile: read only, or write only and emptied (Text as asked); false, with why it
// failed in *why when given.
bool open(QFile &file, QIODevice::OpenMode mode, QString *why = nullptr);
// The same for a file below a folder: the folder as the path names it, and no symbolic link
// followed in the relative name ("sub/name.bak", no "." or ".." part), which is refused with
// ELOOP (or ENOTDIR for a folder part). Only a regular file is opened: anything else (a folder, a
// pipe, a device) is refused with kNotARegularFile from the look, before any open.
int openBelow(const QString &folder, const QString &relative, int flags, mode_t mode = 0644);
inline constexpr int kNotARegularFile = ENODEV;

// Copies the rest of one open file into another, at most `bytes` of it when given; false with
// errno on a failure.
bool copy(int from, int to, qint64 bytes = -1);

// Writes bytes as the whole new file at path, through a Replacement beside it, with the target's
// permissions or, when given, mode; false with errno and why.
bool writeFile(const QString &path, const QByteArray &bytes, QString *why = nullptr, mode_t mode = 0);

// Why a call of the door failed, for a message: a held file is named as such.
QString whyText(int error);
// What a held file that a client named as a backup is refused with.
QString refusalText(const QString &shownName);
// What a user who picked a held file to read or to write over (an import, an export, a print, a
// template, a picture, a device file) is told: the one message that names such a file, in the
// form the system shows names in.
QString pickedFileText(const QString &path);

// A file written whole under a fresh name beside the file it replaces, and moved over that in one
// step once it is whole and on the disk: a break-off leaves the old file or the new one, never a
// part of either. The rename replaces whatever the name is at that moment (a symbolic link is
// replaced itself, never followed). The fresh name is created exclusively, so it is never a held
// file, and ends in kSuffix, so that it reads as unfinished; the fresh file is locked (an open file
// description's lock) while it is written, so that a tidy-up of such names leaves it alone.
class Replacement
{
public:
    static constexpr char kSuffix[] = ".part";

    // The file `relative` below `folder`, named as openBelow() names one.
    Replacement(const QString &folder, const QString &relative);
    // The file at path: its folder as the path leads to it.
    explicit Replacement(const QString &path);
    ~Replacement(); // the fresh file goes unless it was committed
    Replacement(const Replacement &) = delete;
    Replacement &operator=(const Replacement &) = delete;

    // Makes the folders of the relative name and the fresh file (with the target's permissions
    // where there is one); refuses a target that is a held file (EBUSY) or a folder. Each call
    // gives false with errno and why in *why on a failure.
    bool create(QString *why);
    // The fresh file, open for writing.
    int handle() const { return m_file; }
    // The new file's permissions, whatever the target's are (which it takes by default). Given
    // before create(), the fresh file has them from the moment its name appears.
    void setMode(mode_t mode);
    // Moves the fresh file, written and on the disk, over the target.
    bool commit(QString *why);
    // Puts `finished` in the target's place: a whole file of the process's own that nothing else
    // writes (in a private folder). It takes the fresh name (moved there where both lie on one
    // file system, else copied into the fresh file) and then the target's.
    bool place(const QString &finished, QString *why);

private:
    // Sets errno to error (when given) and *why to what it means; false.
    bool failed(QString *why, int error = 0);

    QString m_folder;
    QString m_relative;
    int m_dir = -1;  // the target's folder (O_PATH)
    int m_file = -1; // the fresh file while it is written here
    mode_t m_mode = 0; // the target's permissions, where it was a file, or those asked for
    bool m_modeAsked = false;
    QByteArray m_name;
    QByteArray m_fresh; // while the fresh name is this object's
};

} // namespace HeldFiles

} // namespace qwn
