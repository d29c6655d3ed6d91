#include "platform/devices/ReceiptDevice.h"

#include "os/PrintPort.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace qwn {

bool writeToReceiptDevice(const QString &device, const QByteArray &bytes, QString *error)
{
    const QString path = printPortPath(device);
    QFile target(path);
    // A port takes the bytes as they come and cannot be positioned in, so it is neither seeked
    // nor appended to; a plain file standing in for the printer is rewritten.
    const QFileInfo info(path);
    QIODevice::OpenMode mode = QIODevice::WriteOnly | QIODevice::Unbuffered;
    mode |= !info.exists() || info.isFile() ? QIODevice::Truncate : QIODevice::ExistingOnly;
    if (!target.open(mode) || target.write(bytes) != bytes.size()) {
        if (error)
            *error = QStringLiteral("无法写入打印端口 ") + path + QStringLiteral(": ") + target.errorString();
        return false;
    }
    return true;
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
    text.replace("\r\n", "\n");
    text.replace('\r', '\n');
    QList<QByteArray> lines = text.split('\n');
    if (!lines.isEmpty() && lines.constLast().isEmpty())
        lines.removeLast();
    QByteArray out;
    for (const QByteArray &line : lines)
        out += line + "\r\n";
    return writeToReceiptDevice(device, out, error);
}

bool isReceiptDeviceFile(const QString &device, const QString &fileName)
{
    const QFileInfo target(printPortPath(device));
    const QFileInfo file(fileName);
    if (target.exists() && file.exists())
        return target.canonicalFilePath() == file.canonicalFilePath();
    return QDir::cleanPath(target.absoluteFilePath()) == QDir::cleanPath(file.absoluteFilePath());
}

QByteArray cashDrawerKick()
{
    return QByteArray("\x1b\x70\x00\x2d\xfa", 5);
}

QByteArray lineHeightCommand(int mode, int value)
{
    if (mode == 1)
        return QByteArrayLiteral("\x1b\x32"); // ESC 2: the printer's default line spacing
    if (mode == 2)
        return QByteArrayLiteral("\x1b\x33") + char(value & 0xff); // ESC 3 n: n motion units
    return QByteArray();
}

} // namespace qwn
