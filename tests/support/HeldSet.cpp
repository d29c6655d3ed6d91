/*
 * Builds a temporary data folder holding shop.db and shop.db-wal, opens shop.db and takes a write
 * lock on it through one descriptor kept for the object's lifetime, and only then holds the folder
 * through HeldFiles. The destructor releases the folder first and closes the descriptor last.
 * name() links further names to a held file, and bytes() reads back what the set and its log hold.
 * keepsOthersOff() asks a forked child whether the lock still stands, because a process's own
 * record locks never block its own F_GETLK.
 */
#include "tests/support/HeldSet.h"
#include "os/HeldFiles.h"

#include <QDir>
#include <QFile>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace qwn::test {

namespace {

void write(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        qFatal("cannot write %s", qPrintable(path));
}

} // namespace

HeldSet::HeldSet()
{
    QDir().mkpath(dataFolder());
    write(file(), "the held set");
    write(file(QStringLiteral("shop.db-wal")), "its log");
    m_holder = ::open(QFile::encodeName(file()).constData(), O_RDWR | O_CLOEXEC);
    struct flock lock = {};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    if (::fcntl(m_holder, F_SETLK, &lock) != 0)
        qFatal("cannot lock %s", qPrintable(file()));
    HeldFiles::hold(dataFolder());
}

HeldSet::~HeldSet()
{
    HeldFiles::release(dataFolder());
    ::close(m_holder);
}

bool HeldSet::name(const QString &path, bool symbolic, const QString &held) const
{
    const QByteArray from = QFile::encodeName(file(held));
    const QByteArray to = QFile::encodeName(path);
    return (symbolic ? ::symlink(from.constData(), to.constData()) : ::link(from.constData(), to.constData())) == 0;
}

QByteArray HeldSet::bytes() const
{
    QByteArray set(64, '\0');
    // A failed pread returns -1, which is clamped to 0 so the set reads as empty; here the 12
    // bytes written come back.
    set.truncate(qMax<qsizetype>(::pread(m_holder, set.data(), size_t(set.size()), 0), 0));
    QFile log(file(QStringLiteral("shop.db-wal")));
    return set + '|' + (log.open(QIODevice::ReadOnly) ? log.readAll() : QByteArray("(gone)"));
}

bool HeldSet::keepsOthersOff() const
{
    const QByteArray name = QFile::encodeName(file());
    const pid_t child = ::fork();
    if (child == 0) {
        const int fd = ::open(name.constData(), O_RDWR);
        struct flock lock = {};
        lock.l_type = F_WRLCK;
        lock.l_whence = SEEK_SET;
        ::_exit(fd >= 0 && ::fcntl(fd, F_GETLK, &lock) == 0 && lock.l_type != F_UNLCK ? 0 : 1);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

} // namespace qwn::test
