// The two methods that copy an account set between servers, on the session that holds the
// transfer's file.
#include "server/AdminCommands.h"
#include "server/AppServer.h"
#include "server/Session.h"
#include "wire/Transfer.h"

namespace qwn {

namespace {

// A missing argument reads as an empty string and fails to convert, so it is refused like a
// negative number; the message counts arguments from one.
qint64 numberArgument(const QStringList &args, int i, const QString &statement)
{
    bool ok = false;
    const qint64 n = args.value(i).toLongLong(&ok);
    if (!ok || n < 0)
        throw SqlError(QStringLiteral("argument %1 is no count of bytes").arg(i + 1), statement);
    return n;
}

bool sameName(const QString &a, const QString &b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

} // namespace

// Any SqlError, such as a missing catalogue table, counts as not listed, so the export refuses the
// name rather than failing some other way.
bool Session::listedInCatalogue(const QString &database)
{
    const SqlEngine::Trusted trusted(m_engine);
    try {
        // The name has passed the pattern: it holds no quote.
        const SqlEngine::Outcome found = m_engine.runStatement(
            QStringLiteral("select DataBaseName from [Master]..quorvaneDrugDB where DataBaseName='%1'").arg(database));
        return found.rows.rowCount() > 0;
    } catch (const SqlError &) {
        return false; // no catalogue: no account set
    }
}

// Offset 0 starts a new copy, dropping any earlier one; any other offset continues only the copy
// of the same name, compared without regard to case. Each answer carries the file size, the
// chunk's bytes and the checksum.
Response Session::exportDatabase(const QStringList &args)
{
    const QString database = args.value(0).trimmed();
    const QString statement = QLatin1String(TransferMethod::kExport) + QLatin1Char(' ') + database;
    if (!m_logon.hasDatabaseLogin())
        throw SqlError(QStringLiteral("需要数据库登录\nneeds the database login"), statement);
    try {
        const qint64 offset = numberArgument(args, 1, statement);
        if (offset == 0) {
            // The earlier copy is dropped before the name is checked, so a refused start leaves no
            // copy behind and the old one is gone before the new one is made.
            m_export.reset();
            if (!listedInCatalogue(checkedTransferName(database, statement)))
                throw SqlError(QStringLiteral("'%1' is no account set of this server").arg(database), statement);
            m_export = std::make_unique<DatabaseExport>(m_server, database, statement);
        } else if (!m_export || !sameName(m_export->database(), database)) {
            throw SqlError(QStringLiteral("no copy of '%1' is under way").arg(database), statement);
        }
        DatabaseExport::Chunk chunk = m_export->next(offset, statement);
        // Once the last chunk is out the state is dropped, so a further nonzero offset is refused
        // as no copy under way.
        if (m_export->finished())
            m_export.reset();
        Response response;
        response.outputs = {QVariant(chunk.fileSize), QVariant(std::move(chunk.bytes)), QVariant(chunk.checksum)};
        return response;
    } catch (...) {
        m_export.reset();
        throw;
    }
}

Response Session::importDatabase(const Request &request)
{
    const QString database = request.args.value(0).trimmed();
    const QString action = request.args.value(1);
    const QString statement = QLatin1String(TransferMethod::kImport) + QLatin1Char(' ') + database + QLatin1Char(' ') + action;
    if (!m_logon.hasDatabaseLogin())
        throw SqlError(QStringLiteral("需要数据库登录\nneeds the database login"), statement);
    try {
        if (action == QLatin1String(TransferMethod::kChunkAction))
            return importChunk(database, request);
        if (action == QLatin1String(TransferMethod::kRestoreAction))
            return restoreImported(database);
        throw SqlError(QStringLiteral("unknown action of the import"), statement);
    } catch (...) {
        m_import.reset();
        throw;
    }
}

Response Session::importChunk(const QString &database, const Request &request)
{
    const QString statement = QLatin1String(TransferMethod::kImport) + QLatin1Char(' ') + database;
    // The chunk's offset is argument three and the file's total size argument four; the fifth is
    // handed to append unchecked here.
    const qint64 offset = numberArgument(request.args, 2, statement);
    const qint64 size = numberArgument(request.args, 3, statement);
    if (request.bytes.size() != 1)
        throw SqlError(QStringLiteral("a chunk comes as one byte argument"), statement);
    // Offset 0 replaces any earlier import, sized by the size argument; later chunks must name the
    // same database.
    if (offset == 0)
        m_import = std::make_unique<DatabaseImport>(m_server, database, size, statement);
    else if (!m_import || !sameName(m_import->database(), database))
        throw SqlError(QStringLiteral("no copy into '%1' is under way").arg(database), statement);
    m_import->append(offset, request.bytes.constFirst(), request.args.value(4), statement);
    Response response;
    response.outputs = {QVariant(m_import->received())};
    return response;
}

Response Session::restoreImported(const QString &database)
{
    const QString statement = QLatin1String(TransferMethod::kImport) + QLatin1Char(' ') + database;
    // The restore runs only on a copy that append has verified; if restoreFromFile throws,
    // importDatabase's catch drops the copy as well.
    if (!m_import || !m_import->verified() || !sameName(m_import->database(), database))
        throw SqlError(QStringLiteral("no complete and verified copy of '%1' is here").arg(database), statement);
    AdminCommands(m_server, *this)
        .restoreFromFile(m_import->database(), m_import->file(), QStringLiteral("the copy of %1").arg(database), statement,
                         AdminCommands::Origin::OtherServer);
    m_import.reset();
    return Response();
}

} // namespace qwn
