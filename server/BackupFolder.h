#pragma once

#include <QString>
#include <QStringList>

namespace qwn {

// The server's backup folder: the only place a backup is written and, with the account-set
// template beside the program, the only place a restore reads. Names come from clients
// (BackupName); a name that leads outside the folder, through a link or into the data folder is
// refused, and so is a name of a database file the server holds (see HeldFiles), which the list
// leaves out. Each call throws SqlError (without a statement) naming what it refused.
class BackupFolder
{
public:
    BackupFolder(const QString &root, const QString &dataFolder, const QString &templateFile);

    QString root() const { return m_root; }
    // The file a backup may write: new, or one of our backups (which it replaces). Creates the
    // folders of the name inside the backup folder.
    QString target(const QString &written) const;
    // The file a restore may read: the template, or an existing file of the backup folder.
    QString source(const QString &written) const;
    // The files of the folder and its subfolders, relative names with "/", sorted; unfinished
    // files left out.
    QStringList files() const;
    // Removes the unfinished backups (and their journals) that a server stopped in the middle of
    // a backup left, unless another program still writes them; their relative names.
    QStringList removeUnfinished() const;

    // True when the data folder and this folder are one or lie one inside the other, wherever
    // links and ".." lead: the list and the restores would reach the sets' files.
    bool overlapsDataFolder() const;

    // True for a file the server wrote as a backup (our mark, a self-contained file).
    static bool isOurBackup(const QString &path);
    // True for a name that a backup or a copy between servers is written under until it is whole.
    static bool isUnfinished(const QString &name);

private:
    QString inside(const QString &written) const;

    QString m_root;
    QString m_dataFolder;
    QString m_template;
};

} // namespace qwn
