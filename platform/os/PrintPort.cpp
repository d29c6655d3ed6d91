/*
 * Maps a device setting to a path and copies a text file there with "\r\n" line ends.
 */
#include "platform/os/PrintPort.h"

#include "platform/os/AppPath.h"

#include <QDir>
#include <QFile>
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
    return appPath() + name;
}

bool copyTextToPrintPort(const QString &fileName, const QString &device, QString *error)
{
    QFile source(fileName);
    if (!source.open(QIODevice::ReadOnly)) {
        if (error)
            *error = QStringLiteral("无法读取文件 ") + fileName + QStringLiteral(": ") + source.errorString();
        return false;
    }
    QByteArray text = source.readAll();
    // "\r\n" is replaced before lone "\r", so a Windows line end does not become two lines.
    text.replace("\r\n", "\n");
    text.replace('\r', '\n');
    QList<QByteArray> lines = text.split('\n');
    // A final line end leaves an empty last piece; dropping it avoids an extra blank line, and an
    // empty file writes nothing.
    if (!lines.isEmpty() && lines.constLast().isEmpty())
        lines.removeLast();
    QByteArray out;
    for (const QByteArray &line : lines)
        out += line + "\r\n";

    const QString path = printPortPath(device);
    QFile target(path);
    // A short write counts as a failure, as does a failed open.
    if (!target.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered) || target.write(out) != out.size()) {
        if (error)
            *error = QStringLiteral("无法写入打印端口 ") + path + QStringLiteral(": ") + target.errorString();
        return false;
    }
    return true;
}

} // namespace qwn
