/*
 * Wraps the dialog's own icon provider: folders, drives and the generic icon types go to it
 * unchanged, while a plain file's icon and type text come from its MIME kind.
 */
#include "platform/dialogs/DialogFileKinds.h"

#include "os/HeldFiles.h"

#include <QFile>
#include <QFileInfo>
#include <QIcon>
#include <QList>

namespace qwn {

DialogFileKinds::DialogFileKinds(QAbstractFileIconProvider *shown, QObject *dialog) : QObject(dialog), m_shown(shown)
{
}

QIcon DialogFileKinds::icon(IconType type) const
{
    return m_shown->icon(type);
}

QIcon DialogFileKinds::icon(const QFileInfo &info) const
{
    if (!info.isFile())
        return m_shown->icon(info);
    const QIcon themed = QIcon::fromTheme(kindOf(info).iconName());
    return themed.isNull() ? m_shown->icon(File) : themed;
}

QString DialogFileKinds::type(const QFileInfo &info) const
{
    if (!info.isFile())
        return m_shown->type(info);
    const QMimeType kind = kindOf(info);
    return kind.comment().isEmpty() ? kind.name() : kind.comment();
}

void DialogFileKinds::setOptions(Options options)
{
    m_shown->setOptions(options);
}

QAbstractFileIconProvider::Options DialogFileKinds::options() const
{
    return m_shown->options();
}

// As Qt tells it: by the name where it names one kind, else by the first bytes too.
QMimeType DialogFileKinds::kindOf(const QFileInfo &file) const
{
    const QList<QMimeType> named = m_kinds.mimeTypesForFileName(file.fileName());
    // Only a name with exactly one match settles the kind; no match or several fall through to
    // reading the file.
    if (named.size() == 1)
        return named.constFirst();
    QFile bytes(file.filePath());
    if (HeldFiles::open(bytes, QIODevice::ReadOnly))
        return m_kinds.mimeTypeForFileNameAndData(file.filePath(), &bytes);
    // Reached when HeldFiles refuses the open, so a held file's kind comes from its extension
    // alone and it is never read.
    return m_kinds.mimeTypeForFile(file, QMimeDatabase::MatchExtension);
}

} // namespace qwn
