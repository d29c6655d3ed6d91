#pragma once

#include <QString>
#include <QStringList>

namespace qwn {

class SocketConnection;

// Brings the current account set's structure up to this program's: the scrambled upgrade
// script beside the program is unscrambled into a temporary copy and run batch by batch.
class StructureUpgrade
{
public:
    explicit StructureUpgrade(SocketConnection &connection) : m_connection(connection) {}

    struct Result
    {
        int batches = 0;
        QStringList failures; // one text per failed batch: its error and statement
        bool ok() const { return failures.isEmpty(); }
    };
    // Runs every batch even after a failure, so one bad batch does not hold back the rest;
    // throws DataError only when the script itself cannot be read.
    Result run(const QString &datFile);
    // The script's text, unscrambled through a temporary copy that is gone afterwards; throws
    // DataError when it cannot be read.
    static QString readScript(const QString &datFile);
    Result runScript(const QString &script);

private:
    SocketConnection &m_connection;
};

} // namespace qwn
