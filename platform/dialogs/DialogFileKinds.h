#pragma once

#include <QAbstractFileIconProvider>
#include <QMimeDatabase>
#include <QObject>

namespace qwn {

// The icon and the kind a file dialog shows of each file it lists or is typed. Qt's own provider
// opens a file whose name does not tell its kind and reads its first bytes, past HeldFiles: a
// dialog that showed the data folder, or was typed another name of a set's file, gave up the
// set's locks before the user had picked anything. This one reads a file only through HeldFiles,
// and knows a database file the server holds by its name alone. Folders and drives, which have no
// bytes to read, are shown as the dialog's own provider shows them.
//
// Given to a dialog of Qt's own (QFileDialog::DontUseNativeDialog) once it is told so, before it is
// shown or pointed at a folder, and made its child, so that it lives as long as the dialog's list:
//     dialog.setIconProvider(new DialogFileKinds(dialog.iconProvider(), &dialog));
// The program's FileDialog does so, and PrintDialog for the completion of its file name.
class DialogFileKinds : public QObject, public QAbstractFileIconProvider
{
public:
    DialogFileKinds(QAbstractFileIconProvider *shown, QObject *dialog);

    QIcon icon(IconType type) const override;
    QIcon icon(const QFileInfo &info) const override;
    QString type(const QFileInfo &info) const override;
    void setOptions(Options options) override;
    Options options() const override;

private:
    QMimeType kindOf(const QFileInfo &file) const;

    QAbstractFileIconProvider *m_shown;
    QMimeDatabase m_kinds;
};

} // namespace qwn
