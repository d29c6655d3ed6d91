#pragma once

// PostgreSQL beside our server in the lookup and list benchmarks: a real database server over
// loopback on the same rows. It takes part where the benchmark was built with libpq and the
// environment variable QWN_BENCH_POSTGRES holds a libpq connection string (bench/postgres_peer.sh
// starts a server on loopback for this and prints it). Never used by the tests.

#include <QByteArray>
#include <QString>

#include <memory>

namespace qwn::bench {

class PostgresPeer
{
public:
    // The peer named by QWN_BENCH_POSTGRES with the shop set's Drug and Stock rows (copied once,
    // with the same indexes, and again only when the counts differ), or nothing, with the reason
    // printed.
    static std::unique_ptr<PostgresPeer> open(const QString &shopSet);
    ~PostgresPeer();
    PostgresPeer(const PostgresPeer &) = delete;
    PostgresPeer &operator=(const PostgresPeer &) = delete;

    // One client's connection with the key lookup prepared on it, as pgbench -M prepared runs it.
    class Client
    {
    public:
        explicit Client(const QByteArray &conninfo);
        ~Client();
        Client(const Client &) = delete;
        Client &operator=(const Client &) = delete;
        // select * from drug where drugno = $1, every value of the row read.
        void lookUp(const QByteArray &drugNo);
        // A query's whole result, every value read; the number of rows.
        int fetch(const QByteArray &sql);
        // The server process that serves this connection.
        qint64 backendPid() const { return m_backend; }

    private:
        void *m_conn = nullptr;
        qint64 m_backend = 0;
    };
    std::unique_ptr<Client> connect() const { return std::make_unique<Client>(m_conninfo); }
    QString version() const { return m_version; }

private:
    PostgresPeer() = default;
    QByteArray m_conninfo;
    QString m_version;
};

} // namespace qwn::bench
