#include "selling/ReceiptPreview.h"

#include "os/ShellOpen.h"
#include "platform/devices/ReceiptDevice.h"
#include "platform/services/MessageService.h"
#include "selling/RawReceipt.h"

#include <QFileInfo>
#include <QUrl>

namespace qwn {

void previewReceiptText(const QStringList &lines, const QString &workFile, const QString &device, QWidget *parent)
{
    QString file = workFile;
    if (isReceiptDeviceFile(device, workFile)) {
        const QFileInfo work(workFile);
        file = work.path() + QLatin1Char('/') + work.completeBaseName() + QStringLiteral(".preview.") + work.suffix();
    }
    if (!writeReceiptFile(file, lines)) {
        MessageService::error(QStringLiteral("不能写入文件：") + file, QStringLiteral("错误"), parent);
        return;
    }
    if (!shellOpen(QUrl::fromLocalFile(file)))
        MessageService::warning(QStringLiteral("无法预览：没有可以打开文本文件的程序。\n小票已存入文件：") + file, QStringLiteral("提示"), parent);
}

} // namespace qwn
