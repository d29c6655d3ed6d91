#pragma once

#include "os/HeldFiles.h"
#include "os/OwnFolder.h"
#include "server/PrivateFolder.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

namespace qwn {

// The server's backup folder: the only place a backup is written and, with the account-set
// template beside the program, the only place a restore reads. Names come from clients
// (BackupName); a name that leads outside the folder, through a link or into the data folder is
// refused, and so is a name of a database file the server holds (see HeldFiles), which the list
// leaves out, and anything at a name that is not a regular file (a pipe, a device, a folder), which
// is refused from the look, before any open could wait on it. Any name here may be a link or
// change while the server works, so SQLite opens none of them: a backup is written in a folder the
// server makes for itself here (WorkFolder; on a disk that keeps no Unix modes, in the server's own
// folder on the data disk) and put in its place by HeldFiles, and a restore's
// source is looked at and read once, through HeldFiles, into a copy in the server's own folder
// (PrivateFolder). Each call throws SqlError (without a statement) naming what it refused.
class BackupFolder
{
public:
    BackupFolder(const QString &root, const QString &dataFolder, const QString &templateFile);

    QString root() const { return m_root; }

    // Where a backup named so goes: a new name, or one of our backups, which it replaces; the
    // folders of the name are made and a fresh name beside it taken. The backup is for the
    // server's user alone, whatever the file it replaces allowed.
    struct Target
    {
        std::unique_ptr<HeldFiles::Replacement> file;
        bool replaces = false;       // a backup of ours is there now
        qint32 replacedIdentity = 0; // the identity that backup carries
    };
    Target target(const QString &written) const;

    // Where SQLite writes one backup. Where the backup folder's file system can give the server a
    // folder for itself alone: a folder the server makes there, for its user alone, and holds by a
    // descriptor (DescriptorFolder), on the backup folder's own disk, where no name is anybody
    // else's to lead elsewhere; it goes, with what it holds, with the object, and one a stopped
    // server left is removed at the next start (removeUnfinished). Where it cannot (a stick or a
    // share that keeps no Unix modes): a file of the server's own folder on the data disk, which
    // needs room there for the set (setBytes) and is copied into its place.
    class WorkFolder
    {
    public:
        WorkFolder(const BackupFolder &folder, qint64 setBytes);
        WorkFolder(const WorkFolder &) = delete;
        WorkFolder &operator=(const WorkFolder &) = delete;

        // The file SQLite writes the backup as.
        QString file() const;
        // What a write there that finds no room is refused with first: the disk it lies on.
        QString diskFullText() const;

    private:
        OwnFolder m_folder;
        std::optional<PrivateFolder::File> m_onDataDisk;
    };

    // A restore's source (the template, or a file of the folder), open and looked at: a regular
    // file whose SQLite header states its size, which the data disk has room for. What a restore
    // weighs is read from this one descriptor before anything is copied, and the copy is of that
    // file.
    class Source
    {
    public:
        Source(const BackupFolder &folder, const QString &written);
        ~Source();
        Source(const Source &) = delete;
        Source &operator=(const Source &) = delete;

        QByteArray header() const { return m_header; } // its first 100 bytes
        bool ownedByServer() const { return m_ownedByServer; } // the server's user owns the file
        // Copies the file, as long as its header states, into copy, a file of the server's own.
        void copyTo(const QString &copy) const;

    private:
        QString m_shown;
        int m_fd = -1;
        QByteArray m_header;
        qint64 m_size = 0;
        bool m_ownedByServer = false;
    };

    // The files of the folder and its subfolders, relative names with "/", sorted; unfinished
    // files left out.
    QStringList files() const;
    // Removes the unfinished files and the work folders that a server stopped in the middle of a
    // backup left, unless another server still writes them; their relative names.
    QStringList removeUnfinished() const;

    // True when the data folder and this folder are one or lie one inside the other, wherever
    // links and ".." lead: the list and the restores would reach the sets' files.
    bool overlapsDataFolder() const;

    // True for a regular file the server wrote as a backup (our mark, a self-contained file).
    static bool isOurBackup(const QString &path);
    // The same told from a file's first 100 bytes.
    static bool isOurBackupHeader(const QByteArray &header);
    // True for a name that a backup is written under until it is whole (or a set in transit was,
    // in this folder, before such copies moved to the server's own folder), and for any name in a
    // work folder.
    static bool isUnfinished(const QString &name);

private:
    // The name relative to the folder, once it passed the checks.
    QString inside(const QString &written) const;

    QString m_root;
    QString m_dataFolder;
    QString m_template;
};

} // namespace qwn
