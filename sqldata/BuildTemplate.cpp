// Builds, from the schema scripts, the files an installation carries beside the program: the
// template account set every new account set is restored from, and the scrambled structure
// upgrade script.
#include "data/DataError.h"
#include "passwordhash/PasswordHash.h"
#include "sqldata/ScriptFile.h"
#include "data/SocketConnection.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <cstdio>
#include <stdexcept>

namespace {

QString readText(const QString &path)
{
    QFile file(path);
    // past the door: the build's template maker, not the program: no server holds a set here
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error(QStringLiteral("cannot read %1").arg(path).toStdString());
    return QString::fromUtf8(file.readAll());
}

void runScript(qwn::SocketConnection &c, const QString &script, const QString &name)
{
    for (const QString &batch : qwn::scriptBatches(script)) {
        try {
            c.execute(QStringLiteral("CommandQry"), qwn::Sql::typedByUser(batch));
        } catch (const qwn::DataError &e) {
            throw std::runtime_error(QStringLiteral("%1: %2").arg(name, e.message()).toStdString());
        }
    }
}

// A database login file: "sa" and the password, kept only as a hash.
void writeDatabaseLogin(const QString &path, const QString &password)
{
    QFile file(path);
    const QByteArray text = "[Login]\nUserName=sa\nPassWord=" + qwn::PasswordHash::hash(password).toLatin1() + '\n';
    // past the door: the build's template maker, not the program
    if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size())
        throw std::runtime_error(QStringLiteral("cannot write %1").arg(path).toStdString());
}

// The build's own server gets a one-off database login of its own, whatever the installed one is.
void logOnBuildServer(qwn::SocketConnection &c, const QString &dataFolder)
{
    const QString password = QString::number(QRandomGenerator::system()->generate64(), 36);
    QDir().mkpath(dataFolder);
    writeDatabaseLogin(QDir(dataFolder).filePath(QStringLiteral("Databaseset.ini")), password);
    c.setLocal(dataFolder);
    c.open();
    if (!c.databaseLogin(QStringLiteral("sa"), password))
        throw std::runtime_error("the build's server refuses its own database login");
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    if (args.size() == 2 && args.at(0) == QLatin1String("--hash")) {
        std::printf("%s\n", qPrintable(qwn::PasswordHash::hash(args.at(1))));
        return 0;
    }
    if (args.size() == 3 && args.at(0) == QLatin1String("--scramble")) {
        try {
            qwn::XorCopyFile(args.at(1), args.at(2), qwn::kScriptXorKey, 1);
        } catch (const std::exception &e) {
            std::fprintf(stderr, "qwn-template: %s\n", e.what());
            return 1;
        }
        return 0;
    }
    if (args.size() < 3 || args.at(0) != QLatin1String("--out")) {
        std::fprintf(stderr, "usage: qwn-template --out DIR [--seed SEED.sql] [--login-file INI] SCRIPT.sql...\n"
                             "       qwn-template --hash PASSWORD\n"
                             "       qwn-template --scramble PLAIN SCRAMBLED\n");
        return 2;
    }
    const QString out = args.at(1);
    args = args.mid(2);
    QString seed;
    QString loginFile;
    while (args.size() >= 2 && args.at(0).startsWith(QLatin1String("--"))) {
        if (args.at(0) == QLatin1String("--seed"))
            seed = args.at(1);
        else if (args.at(0) == QLatin1String("--login-file"))
            loginFile = args.at(1);
        args = args.mid(2);
    }
    try {
        QTemporaryDir work;
        // The server built in here writes backups only into its own backup folder: the work folder's.
        qputenv("QWN6100_HOME", QFile::encodeName(work.path()));
        QStringList scripts;
        for (const QString &path : args)
            scripts.append(readText(path));

        qwn::SocketConnection c;
        logOnBuildServer(c, work.filePath(QStringLiteral("Data")));
        c.execute(QStringLiteral("CommandQry"), qwn::Sql("CREATE DATABASE DrugTemplate"));
        c.execute(QStringLiteral("CommandQry"), qwn::Sql("Use DrugTemplate"));
        for (qsizetype i = 0; i < scripts.size(); ++i)
            runScript(c, scripts.at(i), QFileInfo(args.at(i)).fileName());
        if (!seed.isEmpty()) {
            QString text = readText(seed);
            text.replace(QStringLiteral("$(InitialPasswordHash)"), qwn::PasswordHash::hash(QStringLiteral("741")));
            runScript(c, text, QFileInfo(seed).fileName());
        }
        c.execute(QStringLiteral("CommandQry"), qwn::Sql("exec sp_updatestats"));
        c.execute(QStringLiteral("CommandQry"), qwn::Sql("Use Master"));
        QDir().mkpath(out + QStringLiteral("/sqldata"));
        const QString templateFile = QDir(out).absoluteFilePath(QStringLiteral("sqldata/quorvaneDrugDB"));
        c.execute(QStringLiteral("CommandQry"), qwn::Sql("BACKUP DATABASE DrugTemplate TO DISK='quorvaneDrugDB' WITH INIT"));
        c.close();
        QFile::remove(templateFile);
        // past the door: the build's template maker, not the program
        if (!QFile::copy(work.filePath(QStringLiteral("Backup/quorvaneDrugDB")), templateFile))
            throw std::runtime_error("cannot write the template account set");

        const QString plain = work.filePath(QStringLiteral("UpdateDrugDB.sql"));
        QFile upgrade(plain);
        // past the door: the build's template maker, not the program
        if (!upgrade.open(QIODevice::WriteOnly) || upgrade.write(qwn::upgradeScript(scripts).toUtf8()) < 0)
            throw std::runtime_error("cannot write the upgrade script");
        upgrade.close();
        qwn::XorCopyFile(plain, QDir(out).filePath(QStringLiteral("UpdateDrugDB.Dat")), qwn::kScriptXorKey, 1);
        // The login an installation starts with ("sa", "qwn6100"). An existing file is never
        // replaced, so a changed password survives a rebuild.
        if (!loginFile.isEmpty() && !QFileInfo::exists(loginFile))
            writeDatabaseLogin(loginFile, QStringLiteral("qwn6100"));
    } catch (const std::exception &e) { // DataError included
        std::fprintf(stderr, "qwn-template: %s\n", e.what());
        return 1;
    }
    return 0;
}
