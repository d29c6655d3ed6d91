#pragma once

#include <QString>

namespace qwn {

// The server's own folder for the files it works on beside the account sets: the copy of a
// restore's source, a set in transit between servers. Past the sets and master, SQLite opens only
// files of this folder by name (and a backup's, through the descriptor of a folder the server holds
// in the backup folder): it lies in the data folder, which only the server writes, it is made by the
// server (no link, for its owner alone), and no client names a file in it, so no name there leads
// to a held set. A restore's source comes in from the backup folder through HeldFiles.
class PrivateFolder
{
public:
    static QString path(const QString &dataFolder);
    // Makes the folder, or takes the one a stopped server left and empties it; false with *error
    // when its name is taken by anything else (a link, a file, another user's folder).
    static bool prepare(const QString &dataFolder, QString *error);
    // Throws SqlError, naming the data disk, when the data folder's disk has less free room than
    // bytes: a file that would fill it (and leave the tills no room to post) is refused before any
    // of it is written. shownName names the file in the refusal.
    static void requireRoom(const QString &dataFolder, qint64 bytes, const QString &shownName);

    // A new file of the folder that one piece of work owns, removed with it whatever the outcome
    // (also when a session drops half-way); one moved away meanwhile is simply gone.
    class File
    {
    public:
        // Throws SqlError (naming the statement) when the folder cannot hold a new file.
        File(const QString &dataFolder, const QString &kind, const QString &statement = QString());
        ~File();
        File(const File &) = delete;
        File &operator=(const File &) = delete;

        QString path() const { return m_path; }

    private:
        QString m_path;
    };
};

} // namespace qwn
