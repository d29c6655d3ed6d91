#include "platform/dialogs/PrintDialog.h"

#include "platform/dialogs/DialogFileKinds.h"
#include "platform/dialogs/FileDialog.h"
#include "os/HeldFiles.h"
#include "platform/services/MessageService.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QCompleter>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QLineEdit>

namespace qwn {

PrintDialog::PrintDialog(QPrinter *printer, QWidget *parent) : QPrintDialog(printer, parent)
{
    m_name = findChild<QLineEdit *>(QStringLiteral("filename"));
    m_printers = findChild<QComboBox *>(QStringLiteral("printers"));
    auto *browse = findChild<QAbstractButton *>(QStringLiteral("fileBrowser"));
    auto *buttons = findChild<QDialogButtonBox *>(QString(), Qt::FindDirectChildrenOnly);
    if (!m_name || !m_printers || !browse || !buttons) {
        setOption(QAbstractPrintDialog::PrintToFile, false);
        return;
    }
    // Before the event loop hands the completion its first listing.
    if (QCompleter *completer = m_name->completer()) {
        if (auto *files = qobject_cast<QFileSystemModel *>(completer->model()))
            files->setIconProvider(new DialogFileKinds(files->iconProvider(), files));
    }
    disconnect(browse, &QAbstractButton::clicked, nullptr, nullptr);
    connect(browse, &QAbstractButton::clicked, this, &PrintDialog::browse);
    disconnect(buttons, &QDialogButtonBox::accepted, this, nullptr);
    connect(buttons, &QDialogButtonBox::accepted, this, &PrintDialog::print);
}

void PrintDialog::print()
{
    // Qt's own checks of 打印, those of the printer's options, run as they would; only the file's
    // part, which opens the name, is left to takesFileName().
    const bool toFile = m_name->isEnabled();
    if (toFile && !takesFileName())
        return;
    m_name->setEnabled(false);
    if (!QMetaObject::invokeMethod(this, "_q_checkFields"))
        accept();
    m_name->setEnabled(toFile);
}

bool PrintDialog::takesFileName()
{
    // A relative name is one in the home folder, as the printer is given it.
    QString path = m_name->text();
    if (QDir::isRelativePath(path))
        path = QDir::homePath() + QLatin1Char('/') + path;
    const QFileInfo file(path);
    if (HeldFiles::isHeld(path)) {
        MessageService::error(HeldFiles::pickedFileText(path), windowTitle(), this);
        return false;
    }
    if (file.isDir()) {
        const QString text = tr("%1 is a directory.\nPlease choose a different file name.").arg(path);
        MessageService::warning(text, windowTitle(), this);
        return false;
    }
    const QString replace = tr("%1 already exists.\nDo you want to overwrite it?").arg(path);
    return !file.exists() || MessageService::question(replace, windowTitle(), this);
}

void PrintDialog::browse()
{
    FileDialog files(this, tr("Print To File ..."));
    files.setAcceptMode(QFileDialog::AcceptSave);
    files.setOption(QFileDialog::DontConfirmOverwrite); // 打印 asks
    files.selectFile(m_name->text());
    if (files.exec() != QDialog::Accepted || files.selectedFiles().isEmpty())
        return;
    m_name->setText(files.selectedFiles().constFirst());
    m_printers->setCurrentIndex(m_printers->count() - 1); // print to a file is the last printer
}

} // namespace qwn
