/*
 * Copies one account set between servers as a backup file. The export side backs the set up into a
 * private file and hands it out in chunks strictly in order, with a running CRC-32 sent along with
 * the last chunk. The import side checks the name, the announced size and disk room, writes chunks
 * strictly in order, checks the header on the first chunk and, once the full size is in, verifies
 * size, CRC and backup format. Every failure throws SqlError carrying the statement text.
 */
#include "server/DataTransfer.h"
#include "os/HeldFiles.h"
#include "server/AppServer.h"
#include "server/BackupFolder.h"
#include "server/sql/DatabaseFiles.h"
#include "server/sql/SqlError.h"
#include "wire/Transfer.h"

#include <QFileInfo>

#include <zlib.h>

namespace qwn {

void TransferChecksum::addData(const QByteArray &bytes)
{
    // zlib's crc32 continues from the previous value, starting at 0, so feeding chunks in order
    // gives the CRC of the whole file.
    m_crc = quint32(crc32(m_crc, reinterpret_cast<const Bytef *>(bytes.constData()), uInt(bytes.size())));
}

QString TransferChecksum::hex() const
{
    // A CRC of 0x1a2b becomes "00001a2b".
    return QStringLiteral("%1").arg(m_crc, 8, 16, QLatin1Char('0'));
}

// Returns the caller's own string, so the reference lives only as long as the caller's argument.
const QString &checkedTransferName(const QString &database, const QString &statement)
{
    if (!AppServer::isValidDatabaseName(database))
        throw SqlError(QStringLiteral("'%1' is not a valid database name").arg(database), statement);
    if (AppServer::isMaster(database))
        throw SqlError(QStringLiteral("the master database is not copied between servers"), statement);
    return database;
}

namespace {

QString existingFile(const AppServer &server, const QString &database, const QString &statement)
{
    const QString file = server.databaseFile(database);
    if (!QFileInfo::exists(file))
        throw SqlError(QStringLiteral("database '%1' does not exist").arg(database), statement);
    return file;
}

} // namespace

// m_database is initialised before m_file, so an invalid name throws before any private file is
// made.
DatabaseExport::DatabaseExport(AppServer &server, const QString &database, const QString &statement)
    : m_database(checkedTransferName(database, statement)), m_file(server.dataFolder(), QStringLiteral("export"), statement)
{
    const QString source = existingFile(server, database, statement);
    if (server.sessions().isOffline(database))
        throw SqlError(QStringLiteral("database '%1' is offline").arg(database), statement);
    try {
        DatabaseFiles::backup(source, m_file.path(), DatabaseFiles::Durability::Transient);
    } catch (const SqlError &e) {
        throw SqlError(e.message(), statement);
    }
    m_reader.setFileName(m_file.path());
    QString why;
    if (!HeldFiles::open(m_reader, QIODevice::ReadOnly, &why))
        throw SqlError(QStringLiteral("cannot read the backup of '%1': %2").arg(database, why), statement);
    // The size is fixed by the backup just made, and every chunk is measured against it.
    m_size = m_reader.size();
}

DatabaseExport::Chunk DatabaseExport::next(qint64 offset, const QString &statement)
{
    // Chunks follow without gaps: after a chunk of N bytes from 0, the next must be asked at N.
    if (offset != m_position)
        throw SqlError(QStringLiteral("chunk asked at %1, the transfer stands at %2").arg(offset).arg(m_position), statement);
    Chunk chunk;
    chunk.fileSize = m_size;
    // The last chunk may be short: with a chunk size of 4 and a 10-byte file, chunks of 4, 4 and 2
    // bytes.
    chunk.bytes = m_reader.read(std::min<qint64>(kTransferChunkSize, m_size - m_position));
    if (chunk.bytes.size() != std::min<qint64>(kTransferChunkSize, m_size - m_position))
        throw SqlError(QStringLiteral("cannot read the backup of '%1': %2").arg(m_database, m_reader.errorString()), statement);
    m_hash.addData(chunk.bytes);
    m_position += chunk.bytes.size();
    // Only the chunk that reaches the end carries the checksum.
    if (finished())
        chunk.checksum = m_hash.hex();
    return chunk;
}

DatabaseImport::DatabaseImport(AppServer &server, const QString &database, qint64 size, const QString &statement)
    : m_database(checkedTransferName(database, statement)), m_size(size), m_file(server.dataFolder(), QStringLiteral("import"), statement)
{
    existingFile(server, database, statement);
    // The size must be positive before disk room is checked for it.
    if (size <= 0)
        throw SqlError(QStringLiteral("the announced size %1 is no file's").arg(size), statement);
    try {
        PrivateFolder::requireRoom(server.dataFolder(), size, QStringLiteral("the copy of %1").arg(database));
    } catch (const SqlError &e) {
        throw SqlError(e.message(), statement);
    }
    m_writer.setFileName(m_file.path());
    QString why;
    if (!HeldFiles::open(m_writer, QIODevice::WriteOnly, &why))
        throw SqlError(QStringLiteral("cannot write the copy: %1").arg(why), statement);
}

void DatabaseImport::append(qint64 offset, const QByteArray &bytes, const QString &checksum, const QString &statement)
{
    // After verification, or out of order, a chunk is refused.
    if (m_verified || offset != m_received)
        throw SqlError(QStringLiteral("chunk at %1 out of order: %2 bytes are in").arg(offset).arg(m_received), statement);
    // After a failed verification the full size is already in, so any further nonempty chunk fails
    // here.
    if (bytes.isEmpty() || bytes.size() > kTransferChunkSize || m_received + bytes.size() > m_size)
        throw SqlError(QStringLiteral("a chunk of %1 bytes does not fit the transfer").arg(bytes.size()), statement);
    // The size announced is the size the copy's header states, or nothing is written.
    if (offset == 0 && DatabaseFiles::headerFileSize(bytes.left(100)) != m_size)
        throw SqlError(QStringLiteral("the copy is not a backup of a QWN6100 database, or not of the size announced"), statement);
    if (m_writer.write(bytes) != bytes.size())
        throw SqlError(QStringLiteral("cannot write the copy: %1").arg(m_writer.errorString()), statement);
    m_hash.addData(bytes);
    m_received += bytes.size();
    // The checksum argument matters only on the chunk that completes the file.
    if (m_received == m_size)
        verify(checksum, statement);
}

void DatabaseImport::verify(const QString &checksum, const QString &statement)
{
    // Flushing and closing first makes the size read from disk the written size.
    if (!m_writer.flush())
        throw SqlError(QStringLiteral("cannot write the copy: %1").arg(m_writer.errorString()), statement);
    m_writer.close();
    // hex() is lower case, so the sender's checksum is compared lower-cased.
    if (QFileInfo(m_file.path()).size() != m_size || m_hash.hex() != checksum.toLower())
        throw SqlError(QStringLiteral("the copy differs from the source's file: it was damaged in transit"), statement);
    // The restore reads the whole file through again before it touches the set.
    if (!BackupFolder::isOurBackup(m_file.path()))
        throw SqlError(QStringLiteral("the copy is not a backup of a QWN6100 database"), statement);
    // Reached only when every check passed; verified() stays false on any throw.
    m_verified = true;
}

} // namespace qwn
