/*
 * Finds the installation folder: QWN6100_HOME when set and not empty, else the executable's
 * folder, made absolute, cleaned and given one trailing slash.
 */
#include "os/AppPath.h"

#include <QCoreApplication>
#include <QDir>

namespace qwn {

QString appPath()
{
    QString folder = qEnvironmentVariable("QWN6100_HOME");
    if (folder.isEmpty())
        folder = QCoreApplication::applicationDirPath();
    folder = QDir::cleanPath(QDir(folder).absolutePath());
    // cleanPath drops a trailing slash except on "/", so "/opt/qwn/" becomes "/opt/qwn/" again and
    // "/" stays "/".
    return folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');
}

} // namespace qwn
