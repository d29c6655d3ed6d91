#include "tests/support/FuseMount.h"
#include "tests/support/Leeway.h"

#include <QElapsedTimer>
#include <QFile>

#include <csignal>
#include <sys/mount.h>
#include <sys/prctl.h>
#include <sys/vfs.h>
#include <unistd.h>

namespace qwn::test {

namespace {

constexpr long kFuseMagic = 0x65735546;

bool isFuseMount(const QString &folder)
{
    struct statfs disk;
    return ::statfs(QFile::encodeName(folder).constData(), &disk) == 0 && disk.f_type == kFuseMagic;
}

// The program in the background, and a lazy unmount and its end when the shell is told to stop.
const char kShell[] = "m=$1; shift\n"
                      "\"$@\" & d=$!\n"
                      "trap 'umount -l \"$m\" 2>/dev/null || fusermount -u -z \"$m\" 2>/dev/null; kill $d 2>/dev/null; exit 0' TERM\n"
                      "wait $d\n";

} // namespace

FuseMount::FuseMount(const QString &program, const QStringList &arguments) : m_mountPoint(arguments.value(arguments.size() - 1))
{
    const pid_t test = ::getpid();
    m_shell.setChildProcessModifier([test] {
        if (::prctl(PR_SET_PDEATHSIG, SIGTERM) != 0 || ::getppid() != test)
            ::_exit(127);
    });
    // What the program says goes to a file: a pipe that nobody reads while the test waits on the
    // server would fill, stop the program, and with it every file operation on its mount.
    m_log.open();
    m_shell.setProcessChannelMode(QProcess::MergedChannels);
    m_shell.setStandardOutputFile(m_log.fileName());
    m_shell.start(QStringLiteral("/bin/sh"), QStringList{QStringLiteral("-c"), QLatin1String(kShell), QStringLiteral("sh"), m_mountPoint,
                                                         program, QStringLiteral("-f")}
                                                 + arguments);
    // Mounted once the folder is a FUSE file system; the program gone first mounted nothing.
    QElapsedTimer waited;
    waited.start();
    while (m_shell.state() != QProcess::NotRunning && !(m_mounted = isFuseMount(m_mountPoint)) && waited.elapsed() < kLeewayMs) {
        m_shell.waitForFinished(20);
    }
    if (!m_mounted)
        m_output = QString::fromLocal8Bit(m_log.readAll());
}

FuseMount::~FuseMount()
{
    if (m_shell.state() != QProcess::NotRunning) {
        m_shell.terminate();
        if (!m_shell.waitForFinished(kLeewayMs))
            m_shell.kill();
        m_shell.waitForFinished(kLeewayMs);
    }
    if (m_mounted && isFuseMount(m_mountPoint))
        ::umount2(QFile::encodeName(m_mountPoint).constData(), MNT_DETACH);
}

} // namespace qwn::test
