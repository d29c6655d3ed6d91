#include "server/DatabaseLoginFile.h"
#include "os/HeldFiles.h"
#include "passwordhash/PasswordHash.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace qwn::DatabaseLoginFile {

namespace {

// The keys of [Login], found without regard to case as the client's INI reading does.
QString loginKey(const QString &file, const QString &key)
{
    QFile in(file);
    if (!HeldFiles::open(in, QIODevice::ReadOnly | QIODevice::Text))
        return QString();
    bool inLogin = false;
    while (!in.atEnd()) {
        const QString line = QString::fromUtf8(in.readLine()).trimmed();
        if (line.startsWith(QLatin1Char('[')) && line.endsWith(QLatin1Char(']'))) {
            inLogin = line.mid(1, line.size() - 2).trimmed().compare(QLatin1String("Login"), Qt::CaseInsensitive) == 0;
            continue;
        }
        const qsizetype equals = line.indexOf(QLatin1Char('='));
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
    if (QFileInfo::exists(target) || !QFileInfo::exists(source))
        return true;
    if (!HeldFiles::isHeld(source) && QFile::copy(source, target))
        return true;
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
