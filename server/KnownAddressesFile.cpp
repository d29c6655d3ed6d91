/*
 * Reads the known addresses' file once and writes later records on a thread of its own. write()
 * sets the newest text into m_next under the mutex and wakes writeWhatComes(). That thread writes
 * outside the lock, so a record handed over during a write replaces any that is still waiting.
 */
#include "server/KnownAddressesFile.h"
#include "os/HeldFiles.h"

#include <QDir>

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qwn {

namespace {

const QString kName = QStringLiteral(".qwn6100-known-addresses");

// At most `most` bytes of an open file and one more, so that a longer file shows as such.
std::optional<QByteArray> readUpTo(int fd, qsizetype most)
{
    // One byte past most is asked for, so an overlong file comes back as most + 1 bytes and
    // fromText() rejects it by size.
    QByteArray bytes(most + 1, Qt::Uninitialized);
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t got = ::read(fd, bytes.data() + done, size_t(bytes.size() - done));
        if (got == 0)
            break;
        if (got < 0 && errno != EINTR)
            return std::nullopt;
        // An interrupted read adds nothing and is tried again.
        done += qMax<ssize_t>(got, 0);
    }
    bytes.truncate(done);
    return bytes;
}

} // namespace

KnownAddressesFile::KnownAddressesFile(const QString &dataFolder, Log log)
    : m_dataFolder(dataFolder), m_log(std::move(log)), m_writer([this] { writeWhatComes(); })
{
}

KnownAddressesFile::~KnownAddressesFile()
{
    {
        const std::lock_guard lock(m_mutex);
        m_ending = true;
    }
    m_handedOver.notify_one();
    m_writer.join();
}

QString KnownAddressesFile::path(const QString &dataFolder)
{
    return QDir(dataFolder).filePath(kName);
}

KnownAddresses KnownAddressesFile::read() const
{
    // A regular file, no link followed, and an open that never waits (a pipe at its name).
    const int fd = HeldFiles::openBelow(m_dataFolder, kName, O_RDONLY);
    if (fd < 0) {
        // A missing file means a first start and is not logged.
        if (errno != ENOENT)
            m_log(QStringLiteral("the known addresses' file %1 cannot be read (%2): no address is known for now").arg(kName, HeldFiles::whyText(errno)));
        return {};
    }
    const std::optional<QByteArray> bytes = readUpTo(fd, KnownAddresses::kMostBytes);
    // errno is kept before close() can change it.
    const int error = errno;
    ::close(fd);
    if (!bytes) {
        m_log(QStringLiteral("the known addresses' file %1 cannot be read (%2): no address is known for now").arg(kName, HeldFiles::whyText(error)));
        return {};
    }
    std::optional<KnownAddresses> record = KnownAddresses::fromText(*bytes);
    if (!record) {
        m_log(QStringLiteral("the known addresses' file %1 is not one the server wrote: no address is known for now").arg(kName));
        return {};
    }
    return std::move(*record);
}

void KnownAddressesFile::write(QByteArray text)
{
    {
        const std::lock_guard lock(m_mutex);
        m_next = std::move(text);
    }
    m_handedOver.notify_one();
}

void KnownAddressesFile::writeWhatComes()
{
    std::unique_lock lock(m_mutex);
    for (;;) {
        m_handedOver.wait(lock, [this] { return m_next || m_ending; });
        // m_next is checked before m_ending, so a text handed over before the destructor is still
        // written before the thread returns.
        if (!m_next)
            return;
        const QByteArray text = std::move(*m_next);
        m_next.reset();
        lock.unlock();
        QString why;
        if (!HeldFiles::writeFile(path(m_dataFolder), text, &why, 0600))
            m_log(QStringLiteral("the known addresses' file %1 cannot be written (%2): the addresses stay known until the server stops").arg(kName, why));
        lock.lock();
    }
}

} // namespace qwn
