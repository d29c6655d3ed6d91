#pragma once

#include "server/PrivateFolder.h"

#include <QFile>
#include <QString>

namespace qwn {

class AppServer;

// The check of a whole file against damage on the way: CRC-32, the check of zip archives. It
// guards against broken bits, not against a forger: whoever relays the file holds the database
// login of both servers anyway. A cryptographic hash ran at a few hundred MB/s on each side and
// took most of a large copy's time.
class TransferChecksum
{
public:
    void addData(const QByteArray &bytes);
    QString hex() const; // eight hexadecimal digits, lower case

private:
    quint32 m_crc = 0;
};

// The name itself when it may be copied between servers (the name pattern, never master); throws
// SqlError naming the statement otherwise.
const QString &checkedTransferName(const QString &database, const QString &statement);

// The source side: a consistent backup of one account set, handed out chunk by chunk in order.
class DatabaseExport
{
public:
    // Checks the set (a listed account set, never master) and backs it up; throws SqlError.
    DatabaseExport(AppServer &server, const QString &database, const QString &statement);

    struct Chunk
    {
        qint64 fileSize = 0;
        QByteArray bytes;
        QString checksum; // with the last chunk only (hex)
    };
    // The chunk at offset, which must be where the last one ended; throws SqlError.
    Chunk next(qint64 offset, const QString &statement);
    bool finished() const { return m_position == m_size; }
    QString database() const { return m_database; }

private:
    QString m_database;
    PrivateFolder::File m_file;
    QFile m_reader;
    TransferChecksum m_hash;
    qint64 m_size = 0;
    qint64 m_position = 0;
};

// The target side: the chunks written in order into a file of the server's own; the last one
// makes the server verify the whole file before anything may be restored from it.
class DatabaseImport
{
public:
    // Checks the target (an existing set of this server, never master); throws SqlError.
    DatabaseImport(AppServer &server, const QString &database, qint64 size, const QString &statement);

    // Throws SqlError on a chunk out of order, too large, beyond the announced size, or a complete
    // file that does not match the source's size and checksum or is no backup of ours.
    void append(qint64 offset, const QByteArray &bytes, const QString &checksum, const QString &statement);
    qint64 received() const { return m_received; }
    bool verified() const { return m_verified; }
    QString database() const { return m_database; }
    QString file() const { return m_file.path(); }

private:
    void verify(const QString &checksum, const QString &statement);

    QString m_database;
    qint64 m_size;
    PrivateFolder::File m_file;
    QFile m_writer;
    TransferChecksum m_hash;
    qint64 m_received = 0;
    bool m_verified = false;
};

} // namespace qwn
