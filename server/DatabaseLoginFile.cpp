/*
 * Reads and seeds the database login file Databaseset.ini in a data folder. install() copies the
 * program folder's default there once. verify() reads the file afresh on every call, takes
 * UserName and PassWord from its [Login] section through loginKey(), and checks the typed password
 * against the stored hash.
 */
#include "server/DatabaseLoginFile.h"
#include "os/HeldFiles.h"
#include "passwordhash/PasswordHash.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qwn::DatabaseLoginFile {

namespace {

// The keys of [Login], found without regard to case as the client's INI reading does.
QString loginKey(const QString &file, const QString &key)
{
    QFile in(file);
    if (!HeldFiles::open(in, QIODevice::ReadOnly | QIODevice::Text))
        return QString();
    // Only keys under a [Login] header count, and any other header switches them off again; the
    // first matching line returns at once.
    bool inLogin = false;
    while (!in.atEnd()) {
        const QString line = QString::fromUtf8(in.readLine()).trimmed();
        if (line.startsWith(QLatin1Char('[')) && line.endsWith(QLatin1Char(']'))) {
            inLogin = line.mid(1, line.size() - 2).trimmed().compare(QLatin1String("Login"), Qt::CaseInsensitive) == 0;
            continue;
        }
        const qsizetype equals = line.indexOf(QLatin1Char('='));
        // equals > 0 skips lines with no '=' and lines with nothing before it.
        if (inLogin && equals > 0 && line.left(equals).trimmed().compare(key, Qt::CaseInsensitive) == 0)
            return line.mid(equals + 1).trimmed();
    }
    return QString();
}

} // namespace

QString path(const QString &dataFolder)
{
    return QDir(dataFolder).filePath(QStringLiteral("Databaseset.ini"));
}

bool install(const QString &dataFolder, const QString &programFolder, QString *error)
{
    const QString target = path(dataFolder);
    const QString source = QDir(programFolder).filePath(QStringLiteral("Databaseset.ini"));
    // Nothing to do counts as success: a data folder's own file is never replaced, and with no
    // default verify() refuses everyone.
    if (QFileInfo::exists(target) || !QFileInfo::exists(source))
        return true;
    const int from = HeldFiles::open(source, O_RDONLY);
    struct stat seen;
    // O_EXCL makes the open fail if the target appeared meanwhile; the new file takes the source's
    // permission bits.
    const int to = from >= 0 && ::fstat(from, &seen) == 0 ? HeldFiles::open(target, O_WRONLY | O_CREAT | O_EXCL, seen.st_mode & 0777) : -1;
    const bool copied = to >= 0 && HeldFiles::copy(from, to) && ::fsync(to) == 0;
    if (from >= 0)
        ::close(from);
    if (to >= 0)
        ::close(to);
    if (copied)
        return true;
    // Only a file this call created is removed. error must point somewhere whenever false is
    // returned.
    if (to >= 0)
        QFile::remove(target);
    *error = QStringLiteral("cannot copy the database login %1 into the data folder").arg(source);
    return false;
}

bool verify(const QString &dataFolder, const QString &userName, const QString &password)
{
    const QString file = path(dataFolder);
    const QString storedUser = loginKey(file, QStringLiteral("UserName"));
    const QString storedHash = loginKey(file, QStringLiteral("PassWord"));
    if (storedUser.isEmpty() || storedHash.isEmpty())
        return false;
    return userName.trimmed() == storedUser && PasswordHash::verify(password.trimmed(), storedHash);
}

} // namespace qwn::DatabaseLoginFile
