/*
 * Runs the upgrade script against the current account set through the "CommandQry" provider.
 * readScript unscrambles the file into a temporary folder and reads it. runScript executes each
 * batch, collecting error texts instead of stopping, and then refreshes statistics.
 */
#include "app/StructureUpgrade.h"
#include "data/DataError.h"
#include "sqldata/ScriptFile.h"
#include "data/SocketConnection.h"
#include "data/Sql.h"

#include <QFile>
#include <QTemporaryDir>

#include <stdexcept>

namespace qwn {

StructureUpgrade::Result StructureUpgrade::run(const QString &datFile)
{
    return runScript(readScript(datFile));
}

QString StructureUpgrade::readScript(const QString &datFile)
{
    // The temporary folder and the unscrambled copy in it are removed when work goes out of scope,
    // on return and on throw alike.
    QTemporaryDir work;
    const QString plain = work.filePath(QStringLiteral("UpdateDrugDB.sql"));
    QByteArray text;
    try {
        XorCopyFile(datFile, plain, kScriptXorKey, 1);
        QFile file(plain);
        // past the door: a script unscrambled in a temporary folder of its own
        if (!file.open(QIODevice::ReadOnly))
            throw std::runtime_error("cannot read the unscrambled copy");
        text = file.readAll();
    } catch (const std::runtime_error &e) {
        // Read failures come out as DataError carrying the scrambled file's name.
        throw DataError(QString::fromStdString(e.what()), datFile, DataError::Words::Engine);
    }
    return QString::fromUtf8(text);
}

StructureUpgrade::Result StructureUpgrade::runScript(const QString &script)
{
    Result result;
    // A failed batch adds its message and the loop goes on. With five batches of which one fails,
    // batches is 5 and failures holds 1 entry.
    for (const QString &batch : scriptBatches(script)) {
        ++result.batches;
        try {
            m_connection.execute(QStringLiteral("CommandQry"), Sql::typedByUser(batch));
        } catch (const DataError &e) {
            result.failures.append(e.message());
        }
    }
    // New tables and indexes get the planner's statistics.
    try {
        // Runs even after failed batches. Its failure adds to failures but not to batches, so five
        // batches plus a failed refresh can give two failures.
        m_connection.execute(QStringLiteral("CommandQry"), "exec sp_updatestats");
    } catch (const DataError &e) {
        result.failures.append(e.message());
    }
    return result;
}

} // namespace qwn
