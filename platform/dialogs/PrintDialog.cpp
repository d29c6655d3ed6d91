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

namespace {

// Qt's check of what 打印 accepts (the printer's options, and the file's name where it prints to
// one), a private slot of its dialog: it is run here with the file's part left out.
constexpr char kQtChecks[] = "_q_checkFields()";

} // namespace

PrintDialog::PrintDialog(QPrinter *printer, QWidget *parent) : QPrintDialog(printer, parent)
{
    m_name = findChild<QLineEdit *>(QStringLiteral("filename"));
    m_printers = findChild<QComboBox *>(QStringLiteral("printers"));
    auto *browse = findChild<QAbstractButton *>(QStringLiteral("fileBrowser"));
    auto *buttons = findChild<QDialogButtonBox *>(QString(), Qt::FindDirectChildrenOnly);
    m_qtChecks = QPrintDialog::staticMetaObject.method(QPrintDialog::staticMetaObject.indexOfSlot(kQtChecks));
    if (!m_name || !m_printers || !browse || !buttons)
        m_noFile = QStringLiteral("its name box, printer list, browse button or buttons are not where this program looks");
    else if (!m_qtChecks.isValid())
        m_noFile = QStringLiteral("it has no slot %1, which checks what 打印 accepts").arg(QLatin1String(kQtChecks));
    if (!m_noFile.isEmpty()) {
        // Qt's dialog as it is, less the print to a file: its own check opens the typed name.
        setOption(QAbstractPrintDialog::PrintToFile, false);
        qWarning("No print to a file is offered: the print dialog of Qt %s is not the one this program knows: %s", qVersion(),
                 qPrintable(m_noFile));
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
    m_qtChecks.invoke(this); // accepts the dialog when they pass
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
