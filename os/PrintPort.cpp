/*
 * Maps a receipt device setting to a device or file path, trimming blanks first.
 */
#include "os/PrintPort.h"

#include "os/AppPath.h"

#include <QDir>
#include <QRegularExpression>

namespace qwn {

QString printPortPath(const QString &device)
{
    const QString name = device.trimmed();
    static const QRegularExpression parallelPort(QStringLiteral("^LPT([1-9]):?$"), QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch match = parallelPort.match(name);
    if (match.hasMatch())
        return QStringLiteral("/dev/lp") + QString::number(match.captured(1).toInt() - 1);
    if (QDir::isAbsolutePath(name))
        return name;
    // The name is appended to appPath() as it stands, with no separator added here.
    return appPath() + name;
}

} // namespace qwn
