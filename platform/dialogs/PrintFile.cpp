#include "platform/dialogs/PrintFile.h"

#include <QDir>
#include <QRegularExpression>
#include <QStandardPaths>

namespace qwn {

QString PrintFile::proposedPath(const QString &documentName)
{
    QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (folder.isEmpty() || !QDir().mkpath(folder))
        folder = QDir::homePath();
    // A title such as "客户/会员清单" would otherwise name a folder that does not exist.
    static const QRegularExpression unfit(QStringLiteral("[\\\\/:*?\"<>|\\x00-\\x1f]"));
    QString name = QString(documentName).replace(unfit, QStringLiteral("_")).trimmed();
    if (name.isEmpty() || name.startsWith(QLatin1Char('.')))
        name.prepend(QStringLiteral("打印"));
    return QDir(folder).filePath(name + QStringLiteral(".pdf"));
}

QString PrintFile::unwritableMessage(const QString &path)
{
    return QStringLiteral("文件无法保存: %1").arg(QDir::toNativeSeparators(path));
}

} // namespace qwn
