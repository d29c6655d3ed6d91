#include "selling/ReceiptPreview.h"

#include "os/ShellOpen.h"
#include "platform/devices/ReceiptDevice.h"
#include "platform/services/MessageService.h"
#include "selling/RawReceipt.h"

#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QWidget>

namespace qwn {

namespace {

// The lines in UTF-8 with its byte-order mark, so that a viewer that guesses needs not guess.
bool writeUtf8Copy(const QString &fileName, const QStringList &lines)
{
    QByteArray bytes("\xef\xbb\xbf");
    for (const QString &line : lines)
        bytes += line.toUtf8() + "\r\n";
    QFile file(fileName);
    // past the door: the receipt's preview copy beside its work files
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

// The file the viewer gets for a work file: "output.txt" gives "output.preview.txt" beside it.
QString receiptPreviewFile(const QString &workFile)
{
    const QFileInfo work(workFile);
    return work.path() + QLatin1Char('/') + work.completeBaseName() + QStringLiteral(".preview.") + work.suffix();
}

} // namespace

void previewReceiptText(const QStringList &lines, const QString &workFile, const QString &device, QWidget *parent)
{
    // The work file keeps the last receipt as a print leaves it.
    if (!isReceiptDeviceFile(device, workFile) && !writeReceiptFile(workFile, lines)) {
        MessageService::error(QStringLiteral("不能写入文件：") + workFile, QStringLiteral("错误"), parent);
        return;
    }
    const QString copy = receiptPreviewFile(workFile);
    if (isReceiptDeviceFile(device, copy) || !writeUtf8Copy(copy, lines)) {
        MessageService::error(QStringLiteral("不能写入文件：") + copy, QStringLiteral("错误"), parent);
        return;
    }
    QPointer<QWidget> window(parent);
    shellOpenFile(copy, [window, copy] {
        MessageService::warning(QStringLiteral("无法预览：没有可以打开文本文件的程序。\n小票已存入文件：") + copy, QStringLiteral("提示"),
                                window);
    });
}

} // namespace qwn
