#pragma once

#include "server/KnownAddresses.h"

#include <QByteArray>
#include <QString>

#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>

namespace qwn {

// Where a server reached over the network keeps its known addresses across restarts: a file of
// its own in the data folder, for the server's user alone (users as "database/user ID" and
// addresses, no password). Every till logs on again after a restart, while guessers may already
// be at work; a till whose address were forgotten would wait in their line. The file is read
// once, and written whole under a fresh name renamed over it, on a thread of its own, so that no
// logon waits on the disk or fails for it; records handed over while one is written fold into
// the next write, which is always the latest.
class KnownAddressesFile
{
public:
    using Log = std::function<void(const QString &)>;

    KnownAddressesFile(const QString &dataFolder, Log log);
    ~KnownAddressesFile(); // writes the record still to be written, then ends its thread
    KnownAddressesFile(const KnownAddressesFile &) = delete;
    KnownAddressesFile &operator=(const KnownAddressesFile &) = delete;

    static QString path(const QString &dataFolder);

    // What the file holds: an empty record where there is none, or it cannot be read (a link, no
    // regular file) or is not one of ours (malformed, longer than a record can be), which the log
    // hears of. The server starts either way.
    KnownAddresses read() const;
    // Hands over the record's text (KnownAddresses::toText()) to be written; never waits on the disk.
    void write(QByteArray text);

private:
    void writeWhatComes();

    QString m_dataFolder;
    Log m_log;
    std::mutex m_mutex;
    std::condition_variable m_handedOver;
    std::optional<QByteArray> m_next;
    bool m_ending = false;
    std::thread m_writer;
};

} // namespace qwn
