#include "os/ShellOpen.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QFileInfo>
#include <QProcess>

namespace qwn {

namespace {

ShellOpenHandler &installed()
{
    static ShellOpenHandler handler;
    return handler;
}

// The last line the opener wrote on its error output: why it opened nothing.
QString lastLine(QProcess &process)
{
    const QList<QByteArray> lines = process.readAllStandardError().trimmed().split('\n');
    return QString::fromLocal8Bit(lines.constLast()).trimmed();
}

// Whether the opener's exit says it handed the file to no program: its own failures, a malformed
// call (1), a missing file (2), no program found for the file (3) or an unreadable file (5). Every
// other end comes after it started a program: success (0), the failure of the program it ran (4)
// and the program's own status, which is also what a viewer run in the foreground gives when the
// user closes it, and an opener ended by a signal (the session or this program ending).
bool openedNothing(int exitCode, QProcess::ExitStatus status)
{
    if (status != QProcess::NormalExit)
        return false;
    return exitCode == 1 || exitCode == 2 || exitCode == 3 || exitCode == 5;
}

} // namespace

bool shellOpen(const QUrl &url)
{
    if (installed())
        return installed()(url);
    // A missing file is the desktop's business on some systems and silently ignored on others.
    if (url.isLocalFile() && !QFileInfo::exists(url.toLocalFile()))
        return false;
    return QDesktopServices::openUrl(url);
}

void shellOpenFile(const QString &path, std::function<void()> notOpened)
{
    if (installed()) {
        if (!installed()(QUrl::fromLocalFile(path)))
            notOpened();
        return;
    }
    if (!QFileInfo::exists(path)) {
        notOpened();
        return;
    }
    // The desktop's own call only tells whether its opener started: the opener's exit status tells
    // whether it found a program. It belongs to the application, not to a window, so that closing
    // the window neither ends the viewer nor waits for it.
    auto *opener = new QProcess(QCoreApplication::instance());
    opener->setStandardInputFile(QProcess::nullDevice());
    opener->setStandardOutputFile(QProcess::nullDevice());
    QObject::connect(opener, &QProcess::errorOccurred, opener, [opener, notOpened](QProcess::ProcessError error) {
        if (error != QProcess::FailedToStart)
            return; // the end of a crashed opener comes as finished
        qWarning("xdg-open: %s", qPrintable(opener->errorString()));
        notOpened();
        opener->deleteLater();
    });
    QObject::connect(opener, &QProcess::finished, opener, [opener, notOpened](int exitCode, QProcess::ExitStatus status) {
        if (status != QProcess::NormalExit || exitCode != 0)
            qWarning("xdg-open ended with %d: %s", exitCode, qPrintable(lastLine(*opener)));
        if (openedNothing(exitCode, status))
            notOpened();
        opener->deleteLater();
    });
    opener->start(QStringLiteral("xdg-open"), {path});
}

void setShellOpenHandler(ShellOpenHandler handler)
{
    installed() = std::move(handler);
}

} // namespace qwn
