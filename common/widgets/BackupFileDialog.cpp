/*
 * Picks the name of a backup file to save or restore. On a local connection it opens the ordinary
 * file dialogs in the Backup folder under the application path. Otherwise it fetches the server's
 * list of backup files and shows it in a small dialog. When saving, that dialog accepts a typed
 * name and adds the suffix. When restoring, it accepts only a name from the server's list.
 */
#include "common/widgets/BackupFileDialog.h"
#include "common/DataErrorText.h"
#include "common/widgets/FileDialogs.h"
#include "platform/services/MessageService.h"
#include "common/widgets/FormKit.h"
#include "data/DataError.h"
#include "data/SocketConnection.h"
#include "os/AppPath.h"

#include <QDialog>
#include <QFileInfo>
#include <QLabel>
#include <QListWidget>
#include <QVBoxLayout>

namespace qwn {

namespace {

const QString kFilter = QStringLiteral("(*.bak)SQL Server数据库备份文件|*.bak|(*.*)显示所有文件|*.*");

QString withSuffix(const QString &name, const QString &suffix)
{
    const QString trimmed = name.trimmed();
    // The name is returned trimmed but otherwise unchanged when it is empty, when no suffix is
    // given or when it already has an extension: "db" with "bak" or ".bak" becomes "db.bak", while
    // "db.old" stays.
    if (trimmed.isEmpty() || suffix.isEmpty() || !QFileInfo(trimmed).suffix().isEmpty())
        return trimmed;
    return trimmed + (suffix.startsWith(QLatin1Char('.')) ? suffix : QLatin1Char('.') + suffix);
}

// The server's backup files as a list to pick from; on save, a new name may be typed.
QString askOnServer(QWidget *parent, SocketConnection &connection, const QString &suggestedName, const QString &suffix,
                    bool save)
{
    QStringList files;
    try {
        // A failure to fetch the list is shown to the user and returns an empty text, the same as
        // a cancel.
        files = connection.backupFiles();
    } catch (const DataError &e) {
        MessageService::error(dataErrorText(e), QStringLiteral("错误"), parent);
        return QString();
    }
    QDialog dialog(parent);
    dialog.setObjectName(QStringLiteral("BackupFileDialog"));
    dialog.setWindowTitle(save ? QStringLiteral("备份到服务器的备份文件夹") : QStringLiteral("从服务器的备份文件夹还原"));
    auto *list = named<QListWidget>("files", &dialog);
    list->addItems(files);
    auto *name = named<QLineEdit>("name", &dialog, suggestedName);
    // When restoring, the box only reflects the selection, so the returned name always comes from
    // the list.
    name->setReadOnly(!save);
    auto *ok = namedButton(QStringLiteral("确定"), "ok", &dialog);
    auto *cancel = namedButton(QStringLiteral("取消"), "cancel", &dialog);
    ok->setDefault(true);
    // Selecting an item copies its text into the name box, which is what an accept reads.
    QObject::connect(list, &QListWidget::itemSelectionChanged, name, [list, name] {
        if (!list->selectedItems().isEmpty())
            name->setText(list->selectedItems().constFirst()->text());
    });
    // A double click first selects the item, so the accepted name is the clicked one.
    QObject::connect(list, &QListWidget::itemDoubleClicked, &dialog, &QDialog::accept);
    QObject::connect(ok, &QPushButton::clicked, &dialog, &QDialog::accept);
    QObject::connect(cancel, &QPushButton::clicked, &dialog, &QDialog::reject);
    auto *layout = new QVBoxLayout(&dialog);
    layout->addWidget(new QLabel(QStringLiteral("备份文件:"), &dialog));
    layout->addWidget(list);
    layout->addWidget(name);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);
    if (dialog.exec() != QDialog::Accepted)
        return QString();
    const QString chosen = save ? withSuffix(name->text(), suffix) : name->text().trimmed();
    // When restoring, a name absent from the fetched list, such as the empty box when nothing was
    // selected, yields an empty text.
    return !save && !files.contains(chosen) ? QString() : chosen;
}

QString localFolder()
{
    return appPath() + QStringLiteral("Backup");
}

} // namespace

QString askBackupSaveName(QWidget *parent, SocketConnection &connection, const QString &suggestedName,
                          const QString &defaultSuffix)
{
    // On the in-process server the backup folder is on this computer, so the ordinary dialog can
    // browse it.
    if (connection.isLocal())
        return askSaveFileName(parent, localFolder(), suggestedName, kFilter, defaultSuffix);
    return askOnServer(parent, connection, suggestedName, defaultSuffix, true);
}

QString askBackupOpenName(QWidget *parent, SocketConnection &connection, const QString &defaultSuffix,
                          const QString &filter)
{
    if (connection.isLocal())
        return askOpenFileName(parent, localFolder(), filter.isEmpty() ? kFilter : filter, defaultSuffix);
    return askOnServer(parent, connection, QString(), defaultSuffix, false);
}

} // namespace qwn
