#include "platform/devices/ReceiptDevice.h"

#include "os/HeldFiles.h"
#include "os/PrintPort.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace qwn {

bool writeToReceiptDevice(const QString &device, const QByteArray &bytes, QString *error)
{
    const QString path = printPortPath(device);
    // A port takes the bytes as they come and cannot be positioned in, so it is neither seeked
    // nor appended to; a plain file standing in for the printer is rewritten. Opened through
    // HeldFiles: a name that leads to a database file the server holds is refused, not emptied.
    const QFileInfo info(path);
    const int fd = HeldFiles::open(path, O_WRONLY | (!info.exists() || info.isFile() ? O_CREAT | O_TRUNC : 0));
    const auto failed = [&](const QString &why) {
        if (error)
            *error = QStringLiteral("无法写入打印端口 ") + path + QStringLiteral(": ") + why;
        return false;
    };
    if (fd < 0) {
        if (errno != EBUSY)
            return failed(HeldFiles::whyText(errno));
        if (error)
            *error = HeldFiles::pickedFileText(path);
        return false;
    }
    QFile target;
    if (!target.open(fd, QIODevice::WriteOnly | QIODevice::Unbuffered, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return failed(target.errorString());
    }
    if (target.write(bytes) != bytes.size())
        return failed(target.errorString());
    return true;
}

bool copyTextToPrintPort(const QString &fileName, const QString &device, QString *error)
{
    QFile source(fileName);
    QString why;
    if (!HeldFiles::open(source, QIODevice::ReadOnly, &why)) {
        if (error)
            *error = QStringLiteral("无法读取文件 ") + fileName + QStringLiteral(": ") + why;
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
