/*
 * Runs an administrator's SQL script. It enters the login's account set, splits the text into
 * lines, and sends each run of lines closed by a GO line as one batch. Each line and each refused
 * batch is reported through the optional Progress callbacks.
 */
#include "masterdata/SqlScriptRunner.h"

#include "common/login/LoginState.h"
#include "data/DataError.h"
#include "data/SocketConnection.h"

namespace qwn {

namespace {

const QString kProvider = QStringLiteral("CommandQuery");

} // namespace

const QString SqlScriptRunner::kNotAdministratorMessage = QStringLiteral("对不起!,只有高级管理员有权,你无权操作!");
const QString SqlScriptRunner::kNoScriptMessage = QStringLiteral("请输入或装载SQL脚本");
const QString SqlScriptRunner::kFinishedMessage = QStringLiteral("执行完成!");

SqlScriptRunner::Outcome SqlScriptRunner::run(const QString &script, const Progress &progress)
{
    // This check comes before anything else, so a non-administrator gets no progress calls and
    // nothing reaches the server.
    if (!m_login.FIsAdmin)
        return Outcome::NotAdministrator;
    if (script.trimmed().isEmpty())
        return Outcome::NoScript;
    // Windows line ends are handled: "a\r\nGO\r\nb" gives the lines "a", "GO" and "b", so a GO
    // line that ended in \r still matches.
    QStringList lines = script.split(QLatin1Char('\n'));
    for (QString &line : lines) {
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
    }
    if (progress.start)
        progress.start(int(lines.size()));
    const Sql use = Sql("use ") + Sql::databaseName(m_login.gDatabaseName.trimmed());
    m_connection.execute(kProvider, use);
    QString batch;
    for (const QString &line : std::as_const(lines)) {
        if (progress.step)
            progress.step();
        if (line.trimmed().compare(QLatin1String("GO"), Qt::CaseInsensitive) == 0) {
            send(std::exchange(batch, QString()), progress);
            continue;
        }
        batch += QStringLiteral("\n\r") + line;
    }
    // A script whose last batch lacks its "GO" still runs whole.
    if (!batch.trimmed().isEmpty())
        send(batch, progress);
    // The account set is entered again after the batches, so a batch that switched database leaves
    // the connection back in the account set.
    m_connection.execute(kProvider, use);
    if (progress.message)
        progress.message(kFinishedMessage);
    return Outcome::Done;
}

void SqlScriptRunner::send(const QString &batch, const Progress &progress)
{
    try {
        m_connection.execute(kProvider, Sql::typedByUser(batch));
    } catch (const DataError &e) {
        if (progress.message)
            progress.message(e.message());
    }
}

} // namespace qwn
