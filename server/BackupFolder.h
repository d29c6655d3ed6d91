#pragma once

#include "os/HeldFiles.h"

#include <QString>
#include <QStringList>

#include <memory>

namespace qwn {

// The server's backup folder: the only place a backup is written and, with the account-set
// template beside the program, the only place a restore reads. Names come from clients
// (BackupName); a name that leads outside the folder, through a link or into the data folder is
// refused, and so is a name of a database file the server holds (see HeldFiles), which the list
// leaves out. Any name here may be a link or change while the server works, so SQLite opens none
// of them: a backup is written in the server's own folder (PrivateFolder) and put in its place
// here by HeldFiles, and a restore's source is read once, through HeldFiles, into a copy there.
// Each call throws SqlError (without a statement) naming what it refused.
class BackupFolder
{
public:
    BackupFolder(const QString &root, const QString &dataFolder, const QString &templateFile);

    QString root() const { return m_root; }

    // Where a backup named so goes: a new name, or one of our backups, which it replaces; the
    // folders of the name are made and a fresh name beside it taken.
    struct Target
    {
        std::unique_ptr<HeldFiles::Replacement> file;
        bool replaces = false;       // a backup of ours is there now
        qint32 replacedIdentity = 0; // the identity that backup carries
    };
    Target target(const QString &written) const;
    // Copies the file a restore names (the template, or a file of the folder) into copy, a file of
    // the server's own: all a restore checks and restores is that copy.
    void copySource(const QString &written, const QString &copy) const;
    // The files of the folder and its subfolders, relative names with "/", sorted; unfinished
    // files left out.
    QStringList files() const;
    // Removes the unfinished files that a server stopped in the middle of a backup left, unless
    // another server still writes them; their relative names.
    QStringList removeUnfinished() const;

    // True when the data folder and this folder are one or lie one inside the other, wherever
    // links and ".." lead: the list and the restores would reach the sets' files.
    bool overlapsDataFolder() const;

    // True for a file the server wrote as a backup (our mark, a self-contained file).
    static bool isOurBackup(const QString &path);
    // True for a name that a backup is written under until it is whole (or a set in transit was,
    // in this folder, before such copies moved to the server's own folder).
    static bool isUnfinished(const QString &name);

private:
    // The name relative to the folder, once it passed the checks.
    QString inside(const QString &written) const;

    QString m_root;
    QString m_dataFolder;
    QString m_template;
};

} // namespace qwn
