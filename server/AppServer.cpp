/*
 * Sets up the server's data folder and hands sessions the state they share. start runs in a fixed
 * order: it checks the backup folder against the data folder, then creates and locks the data
 * folder. It then prepares the login file and private folder, applies the settings to the SQL
 * engine, creates master.db if it is missing, holds the folder's files and removes leftover
 * backups. Each failure after the lock releases it. Sessions get numbers from an atomic counter
 * and go into the registry that endSessionsOn walks.
 */
#include "server/AppServer.h"
#include "os/AppPath.h"
#include "os/HeldFiles.h"
#include "os/LargePages.h"
#include "server/DatabaseLoginFile.h"
#include "server/PrivateFolder.h"
#include "server/Session.h"
#include "server/sql/DatabaseFiles.h"
#include "server/sql/SqlError.h"
#include "wire/BackupName.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

#include <cstdio>

namespace qwn {

AppServer::AppServer(const QString &dataFolder) : m_dataFolder(QDir(dataFolder).absolutePath())
{
}

AppServer::~AppServer()
{
    // Only a start that got through every step held the folder's files, so only then are they
    // released.
    if (m_started)
        HeldFiles::release(m_dataFolder);
}

bool AppServer::start(QString *error, QString *warnings)
{
    keepFreedBlocksForReuse(); // the answers' buffers, freed once sent, serve the next answers
    // This check runs before the data folder is created or locked, so refusing this layout leaves
    // nothing held.
    if (backupFolder().overlapsDataFolder()) {
        *error = QStringLiteral("数据文件夹和备份文件夹不能互相包含\nthe data folder %1 and the backup folder %2 are one or lie one "
                                "inside the other: the backup list and restores would reach the account sets' files; "
                                "give the data folder a place of its own")
                     .arg(QDir::toNativeSeparators(m_dataFolder), QDir::toNativeSeparators(backupFolder().root()));
        return false;
    }
    if (!QDir().mkpath(m_dataFolder)) {
        *error = QStringLiteral("cannot create the data folder %1").arg(m_dataFolder);
        return false;
    }
    // acquire fills *error itself; every later failure releases the lock before returning false.
    if (!m_lock.acquire(m_dataFolder, error))
        return false;
    if (!DatabaseLoginFile::install(m_dataFolder, appPath(), error) || !PrivateFolder::prepare(m_dataFolder, error)) {
        m_lock.release();
        return false;
    }
    m_settings = ServerSettings::load(m_dataFolder, warnings);
    // The settings are in megabytes, and shifting left by 20 turns them into bytes: 64 << 20 =
    // 67108864.
    SqlEngine::setHeapLimit(m_settings.sqliteHeapMegabytes << 20);
    SqlEngine::setAnswerBudget(m_settings.answerMegabytes << 20);
    try {
        const QString master = databaseFile(QStringLiteral("master"));
        if (!QFileInfo::exists(master))
            DatabaseFiles::create(master);
    } catch (const SqlError &e) {
        *error = e.message();
        m_lock.release();
        return false;
    }
    // Holding comes after every step that can fail, and m_started is set last, so a failed start
    // never leaves files held.
    HeldFiles::hold(m_dataFolder);
    // A server stopped in the middle of a backup left its unfinished file behind.
    for (const QString &file : backupFolder().removeUnfinished())
        log(QStringLiteral("removed the unfinished backup file %1 of the backup folder").arg(file));
    m_started = true;
    return true;
}

bool AppServer::isValidDatabaseName(const QString &name)
{
    static const QRegularExpression pattern(QRegularExpression::anchoredPattern(QLatin1String(kDatabaseNamePattern)));
    return pattern.match(name).hasMatch();
}

bool AppServer::isMaster(const QString &name)
{
    return name.compare(QStringLiteral("master"), Qt::CaseInsensitive) == 0;
}

QString AppServer::databaseFile(const QString &name) const
{
    // The check runs only in debug builds; callers must already have refused bad names.
    Q_ASSERT(isValidDatabaseName(name));
    // Account sets are named without regard to case, as on SQL Server; files are lower case.
    return QDir(m_dataFolder).filePath(name.toLower() + QStringLiteral(".db"));
}

QString AppServer::withoutFolders(QString text) const
{
    // The deepest folders first: the data and backup folders usually lie inside the program's.
    for (const QString &folder : {m_dataFolder, backupFolder().root(), QDir::cleanPath(appPath())}) {
        // Empty or one-character folders such as "/" are skipped, since replacing them would strip
        // every separator from the text.
        if (folder.size() < 2)
            continue;
        // The folder plus a separator is removed first so that files become relative, and only
        // then is the bare folder replaced. With data folder /srv/data, "/srv/data/a.db" becomes
        // "a.db" and "/srv/data" alone becomes ".".
        text.replace(folder + QLatin1Char('/'), QString());
        text.replace(QDir::toNativeSeparators(folder + QLatin1Char('/')), QString());
        text.replace(folder, QStringLiteral("."));
    }
    return text;
}

void AppServer::log(const QString &line) const
{
    std::fprintf(stderr, "qwn6100-server: %s\n", qPrintable(line));
    std::fflush(stderr);
}

QString AppServer::restoredText(const QString &database)
{
    return QStringLiteral("帐套%1已被还原，服务器结束了这个连接，请重新登录").arg(database);
}

BackupFolder AppServer::backupFolder() const
{
    return BackupFolder(appPath() + QStringLiteral("Backup"), m_dataFolder,
                        appPath() + QLatin1String(kAccountSetTemplate));
}

std::shared_ptr<Session> AppServer::createSession()
{
    Q_ASSERT(m_started);
    // fetch_add returns the value before the increment, so connections are numbered 1, 2, 3 and so
    // on, without duplicates even when several threads create sessions at once.
    auto session = std::make_shared<Session>(*this, m_nextConnection.fetch_add(1));
    m_sessions.add(session);
    return session;
}

void AppServer::endSessionsOn(const QString &database, Session *except, const QString &reason,
                              const QString &statement)
{
    for (const std::shared_ptr<Session> &session : m_sessions.sessionsOn(database, except)) {
        // The first session that cannot be ended throws, and the sessions ended before it stay
        // ended.
        if (!session->end(reason))
            throw SqlError(QStringLiteral("帐套%1有一个连接一直在忙，不能结束它，请稍后再试\na session on %1 stays busy and cannot be ended")
                               .arg(database),
                           statement);
    }
}

} // namespace qwn
