/*
 * Sets up one FileDialog for each of the backup windows' file questions. The three public
 * functions choose the accept mode and file mode. run then gives every dialog the same object
 * name, starting folder, name filters and default suffix, runs it modally and returns the first
 * chosen path, or an empty text on cancel.
 */
#include "common/widgets/FileDialogs.h"

#include "platform/dialogs/FileDialog.h"

#include <QDir>
#include <QStringList>

namespace qwn {

namespace {

// "text|*.bak|all|*.*" as Qt's name filters: "text (*.bak)", "all (*)".
QStringList nameFilters(const QString &filter)
{
    // Example: "Backup|*.bak|all|*.*" gives "Backup (*.bak)" and "all (*)"; a last description
    // without a pattern is dropped, and an empty filter gives an empty list.
    QStringList result;
    const QStringList parts = filter.split(QLatin1Char('|'));
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        QString pattern = parts.at(i + 1);
        if (pattern == QStringLiteral("*.*"))
            pattern = QStringLiteral("*");
        result << parts.at(i) + QStringLiteral(" (") + pattern + QLatin1Char(')');
    }
    return result;
}

QString run(QFileDialog &dialog, const QString &folder, const QString &suggestedName, const QString &filter,
            const QString &defaultSuffix)
{
    dialog.setObjectName(QStringLiteral("FileDialog"));
    // The folder is created first, so the dialog can open in it even when it does not yet exist.
    QDir().mkpath(folder);
    dialog.setDirectory(folder);
    dialog.setNameFilters(nameFilters(filter));
    // ".bak" and "bak" give the same suffix.
    dialog.setDefaultSuffix(defaultSuffix.startsWith(QLatin1Char('.')) ? defaultSuffix.mid(1) : defaultSuffix);
    if (!suggestedName.isEmpty())
        dialog.selectFile(suggestedName);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return QString();
    return dialog.selectedFiles().constFirst();
}

} // namespace

QString askSaveFileName(QWidget *parent, const QString &folder, const QString &suggestedName, const QString &filter,
                        const QString &defaultSuffix)
{
    FileDialog dialog(parent);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    // Replacing an existing file is not asked about.
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
    return run(dialog, folder, suggestedName, filter, defaultSuffix);
}

QString askOpenFileName(QWidget *parent, const QString &folder, const QString &filter, const QString &defaultSuffix)
{
    FileDialog dialog(parent);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    return run(dialog, folder, QString(), filter, defaultSuffix);
}

QString askFolderName(QWidget *parent, const QString &folder, const QString &title)
{
    FileDialog dialog(parent, title);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly);
    // No filter and no suffix: the empty filter text yields no name filters.
    return run(dialog, folder, QString(), QString(), QString());
}

} // namespace qwn
