/*
 * Runs systemctl poweroff, waits for it to end and counts only a normal exit with code 0 as
 * success, filling *error otherwise.
 */
#include "os/PowerOff.h"

#include <QProcess>

namespace qwn {

bool requestPowerOff(QString *error)
{
    QProcess process;
    process.start(QStringLiteral("systemctl"), {QStringLiteral("poweroff")});
    if (!process.waitForStarted()) {
        if (error)
            *error = process.errorString();
        return false;
    }
    process.waitForFinished();
    if (process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0)
        return true;
    if (error) {
        *error = QString::fromLocal8Bit(process.readAllStandardError()).trimmed();
        // An empty error output still yields a message naming the exit code.
        if (error->isEmpty())
            *error = QStringLiteral("systemctl poweroff: exit code %1").arg(process.exitCode());
    }
    return false;
}

} // namespace qwn
