#pragma once

#include <QFileDialog>

namespace qwn {

// The program's file dialog: Qt's own, never the desktop's. A desktop's dialog (a GNOME or XFCE
// session's, through the platform theme) opens the files it lists to tell their kinds, past
// HeldFiles, so where the server runs inside the client, a dialog showing the data folder gave up
// the locks of the sets it holds before anything was picked. Qt's own is told the kinds by
// DialogFileKinds, which reads a file only through HeldFiles.
//
// Both are settled here, before the dialog is pointed at a folder or a file; the caller sets the
// rest (mode, filters, folder, name) on the dialog as on any QFileDialog.
class FileDialog : public QFileDialog
{
public:
    explicit FileDialog(QWidget *parent, const QString &title = QString());
};

} // namespace qwn
