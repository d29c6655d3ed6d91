/*
 * Loads the server's limits from server.ini, starting from the defaults in ServerSettings. Each
 * [Limits] key goes through readPositive. A missing key changes nothing. A value that is present
 * but outside 1 to 1000000 keeps the default and adds a line to problems when one is given.
 */
#include "server/ServerSettings.h"
#include "os/HeldFiles.h"

#include <QDir>
#include <QSettings>

namespace qwn {

namespace {

// A template so one parser fills std::chrono::seconds, int and qint64 fields alike; T(read) builds
// a seconds value from its count.
template<typename T>
void readPositive(const QSettings &ini, const char *key, T &value, QString *problems)
{
    const QString name = QStringLiteral("Limits/") + QLatin1String(key);
    if (!ini.contains(name))
        return;
    bool ok = false;
    // The whole trimmed text must parse as an integer, so values such as 12.5 or 10s fail.
    const qint64 read = ini.value(name).toString().trimmed().toLongLong(&ok);
    // The upper bound of 1000000 fits every field's type, int included. It also keeps the megabyte
    // values small enough to shift into bytes.
    if (ok && read > 0 && read <= 1000000) {
        value = T(read);
    } else if (problems) {
        problems->append(QStringLiteral("%1 in server.ini is not a whole number from 1 to 1000000; the default stays\n").arg(name));
    }
}

} // namespace

QString ServerSettings::fileName(const QString &dataFolder)
{
    return QDir(dataFolder).filePath(QStringLiteral("server.ini"));
}

ServerSettings ServerSettings::load(const QString &dataFolder, QString *problems)
{
    ServerSettings s;
    // Read past SQLite: never a file a server of this process holds (HeldFiles).
    if (HeldFiles::isHeld(fileName(dataFolder))) {
        if (problems)
            problems->append(QStringLiteral("server.ini is a database file the server has open; the defaults stay\n"));
        return s;
    }
    // past the door: server.ini, told apart from the held sets above
    const QSettings ini(fileName(dataFolder), QSettings::IniFormat);
    readPositive(ini, "StatementSeconds", s.statementLimit, problems);
    readPositive(ini, "IdleTransactionSeconds", s.idleTransactionLimit, problems);
    readPositive(ini, "TransactionSeconds", s.transactionLimit, problems);
    readPositive(ini, "HelloSeconds", s.helloLimit, problems);
    readPositive(ini, "AnswerSeconds", s.answerLimit, problems);
    readPositive(ini, "ConnectionsPerAddress", s.connectionsPerAddress, problems);
    readPositive(ini, "SessionsPerUser", s.sessionsPerUser, problems);
    readPositive(ini, "SessionsBeforeLogon", s.sessionsBeforeLogon, problems);
    readPositive(ini, "SessionsBeforeLogonPerAddress", s.sessionsBeforeLogonPerAddress, problems);
    readPositive(ini, "IdleBeforeLogonSeconds", s.idleBeforeLogonLimit, problems);
    readPositive(ini, "TextMegabytes", s.textMegabytes, problems);
    readPositive(ini, "SqlMegabytes", s.sqlMegabytes, problems);
    readPositive(ini, "SqliteHeapMegabytes", s.sqliteHeapMegabytes, problems);
    readPositive(ini, "AnswerMegabytes", s.answerMegabytes, problems);
    return s;
}

} // namespace qwn
