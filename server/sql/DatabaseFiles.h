#pragma once

#include <QByteArray>
#include <QString>

namespace qwn {

// Whole-file operations on SQLite databases for the server's administrative commands. Each
// throws SqlError with a message the client can show.
namespace DatabaseFiles {

// Marks every database and backup the server writes, so that a restore can tell ours from a
// stranger's file.
inline constexpr int kApplicationId = 0x51574E36;

void create(const QString &path);

// An account set's identity: kept inside its file (SQLite's user version), so that every backup
// of the set carries it and a copy of a backup keeps it; 0 for a file without one (a set or
// backup made before sets had identities, a file that cannot be read). A set gets its identity
// with its first content (the template, whose own a restore never takes over) or at its first
// backup; a set dropped and created again gets another.
qint32 identity(const QString &path);
// The size SQLite's header (the first 100 bytes of a file) states for the file: its page size
// times its page count; -1 for bytes that are no such header, or one whose count is not kept.
qint64 headerFileSize(const QByteArray &header);
// SQLite's header of a file: its first 100 bytes, read from an open file, or from the regular file
// at path (anything else is not opened); empty when there are fewer.
QByteArray fileHeader(int fd);
QByteArray fileHeader(const QString &path);
// The identity of a backup file, read from its header (a backup is one self-contained file).
qint32 backupIdentity(const QString &path);
// The same read from the first 100 bytes of such a file.
qint32 headerIdentity(const QByteArray &header);
// The set's identity, given to it now when it has none.
qint32 ensureIdentity(const QString &databasePath);
void setIdentity(const QString &databasePath, qint32 identity);
// Durable: a backup kept for later, on the disk when the call returns. Transient: a copy read
// once and removed (a set in transit between servers), written without waiting for the disk.
enum class Durability { Durable, Transient };
// What a backup is written as until it is whole: the target's name and this suffix (with SQLite's
// journal beside it while pages are copied). A file of that name is unfinished: no list shows it.
inline constexpr char kUnfinishedSuffix[] = ".part";
// Whether a write failed for want of room: its disk full, a quota, or a file past the size the
// system allows.
bool isNoRoom(int error);
// What a write that finds no room says first: on the data folder's disk, on the backup folder's.
QString dataDiskFullText();
QString backupDiskFullText();
// A consistent copy of the committed state, written beside the target and then moved over it;
// onFull is the first line of the refusal when the target's disk has no room.
void backup(const QString &databasePath, const QString &backupPath, Durability durability = Durability::Durable,
            const QString &onFull = dataDiskFullText());
// Refuses a file that is not an intact backup of ours before touching the database.
void restore(const QString &backupPath, const QString &databasePath);
// The same for a file that checkBackup() has just passed: a large set is not read through twice.
void restoreChecked(const QString &backupPath, const QString &databasePath);
// For a checked file that is read nowhere else afterwards (a set copied in from another server):
// the file itself becomes the database, moved over it in one step, so a large set is not written
// a second time. Where it cannot be moved (another file system, a handle still on the database)
// it is copied as restoreChecked() does, and stays where it was.
void replaceByChecked(const QString &backupPath, const QString &databasePath);
// Refuses a file that is not an intact backup of ours, named as shownName (its path by default).
void checkBackup(const QString &backupPath, const QString &shownName = QString());
// What a file that is not a backup of ours at all is refused with (named as the caller names it).
QString notABackupText(const QString &shownName);
void remove(const QString &path);
// Checkpoints the write-ahead log and truncates it (the log clean-up).
void truncateLog(const QString &path);

} // namespace DatabaseFiles

} // namespace qwn
