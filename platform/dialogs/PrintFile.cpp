#include "platform/dialogs/PrintFile.h"

#include "os/HeldFiles.h"
#include "os/PdfTextMap.h"

#include <QDir>
#include <QFile>
#include <QPrinter>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <cerrno>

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

void PrintFile::propose(QPrinter &printer, const QString &documentName)
{
    if (!printer.outputFileName().isEmpty())
        return;
    // Naming a PDF makes the printer print to a file; the dialog still opens on the printer it would.
    const QPrinter::OutputFormat format = printer.outputFormat();
    printer.setDocName(documentName);
    printer.setOutputFileName(proposedPath(documentName)); // past the door: a name the print dialog weighs, never printed to
    printer.setOutputFormat(format);
}

QString PrintFile::unwritableMessage(const QString &path)
{
    return QStringLiteral("文件无法保存: %1").arg(QDir::toNativeSeparators(path));
}

QString PrintFile::target(const QPrinter &printer)
{
    return printer.outputFormat() == QPrinter::PdfFormat ? printer.outputFileName() : QString();
}

QString PrintFile::print(QPrinter &printer, const Paint &paint)
{
    const QString target = printer.outputFileName();
    const QString unwritten = unwritableMessage(target);
    const QTemporaryDir work;
    if (!work.isValid())
        return unwritten;
    const QString made = work.filePath(QStringLiteral("print.pdf"));
    printer.setOutputFileName(made); // past the door: a print made in a temporary folder of its own
    QString why = unwritten;
    const bool printed = paint(printer, &why);
    printer.setOutputFileName(target); // past the door: the user's file named again, written only by placePdf()
    if (!printed)
        return why;
    QFile pdf(made);
    if (!HeldFiles::open(pdf, QIODevice::ReadOnly))
        return unwritten;
    return placePdf(pdf.readAll(), target, unwritten);
}

QString PrintFile::placePdf(const QByteArray &pdf, const QString &path, const QString &unwritten)
{
    if (HeldFiles::writeFile(path, PdfTextMap::mended(pdf)))
        return QString();
    return errno == EBUSY ? HeldFiles::pickedFileText(path) : unwritten;
}

} // namespace qwn
