#include "platform/devices/ReceiptDevice.h"

#include "platform/os/PrintPort.h"

#include <QFile>

namespace qwn {

bool writeToReceiptDevice(const QString &device, const QByteArray &bytes, QString *error)
{
    const QString path = printPortPath(device);
    QFile target(path);
    if (!target.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered) || target.write(bytes) != bytes.size()) {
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

QByteArray cashDrawerKick()
{
    return QByteArray("\x1b\x70\x00\x2d\xfa", 5);
}

QByteArray lineHeightCommand(int mode, int value)
{
    if (mode == 1)
        return QByteArray("\x1b\x02", 2);
    if (mode == 2)
        return QByteArray("\x1b\x03", 2) + char(value & 0xff);
    return QByteArray();
}

} // namespace qwn
