/*
 * Wraps the calls that move a server's account set onto the local server. The static accountSets
 * and useSet work on whichever connection they are given, through the "UserQry" provider. The
 * member calls use the two connections given at construction. The caller runs logOn, then copy,
 * endTargetSessions and restore in that order, so the target is replaced only after every chunk
 * has been relayed.
 */
#include "app/ServerDataImport.h"
#include "data/DataError.h"
#include "data/SocketConnection.h"
#include "data/Sql.h"
#include "wire/Transfer.h"

namespace qwn {

namespace {
const QString kProvider = QStringLiteral("UserQry");
} // namespace

ResultSet ServerDataImport::accountSets(SocketConnection &connection)
{
    // The catalogue is read with master as the current database.
    connection.execute(kProvider, "Use Master ");
    return connection.query(kProvider, " Select * from [Master]..quorvaneDrugDB");
}

void ServerDataImport::useSet(SocketConnection &connection, const QString &database)
{
    // The name is trimmed and goes through Sql::databaseName, so it is never pasted in as raw
    // text.
    connection.execute(kProvider, Sql("Use ") + Sql::databaseName(database.trimmed()));
}

bool ServerDataImport::logOn(const QString &name, const QString &password)
{
    // Short-circuits: the local server is not asked when the source refuses.
    return m_source.databaseLogin(name, password) && m_local.databaseLogin(name, password);
}

void ServerDataImport::copy(const QString &sourceDb, const QString &targetDb, const std::function<void()> &betweenChunks)
{
    qint64 offset = 0;
    qint64 size = 0;
    // The offset advances by the bytes received, and the size is read again from each reply. With
    // a size of 250 and chunks of 100, 100 and 50 bytes, the offsets are 0, 100 and 200, and the
    // loop ends at 250. At least one chunk is always requested.
    do {
        const Response chunk = m_source.send(Request::call(QLatin1String(TransferMethod::kExport), {sourceDb, QString::number(offset)}));
        // An empty chunk would leave the offset unchanged and the loop would never end, so it is
        // refused here.
        if (chunk.outputs.size() != 3 || chunk.outputs.at(1).toByteArray().isEmpty())
            throw DataError(QStringLiteral("the server sent no part of the account set"), QString(), DataError::Words::Engine);
        size = chunk.outputs.at(0).toLongLong();
        const QByteArray bytes = chunk.outputs.at(1).toByteArray();
        // The local side gets the offset, the total size and the chunk's third output along with
        // the bytes.
        const QStringList args = {targetDb, QLatin1String(TransferMethod::kChunkAction), QString::number(offset),
                                  QString::number(size), chunk.outputs.at(2).toString()};
        m_local.send(Request::call(QLatin1String(TransferMethod::kImport), args, {bytes}));
        offset += bytes.size();
        if (betweenChunks)
            betweenChunks();
    } while (offset < size);
}

void ServerDataImport::endTargetSessions(const QString &targetDb)
{
    m_local.execute(kProvider, "Use Master");
    m_local.execute(kProvider, Sql("exec killspid ") + Sql::text(targetDb));
}

void ServerDataImport::restore(const QString &targetDb)
{
    m_local.send(Request::call(QLatin1String(TransferMethod::kImport), {targetDb, QLatin1String(TransferMethod::kRestoreAction)}));
}

} // namespace qwn
