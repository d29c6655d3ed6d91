/*
 * Makes each FileDialog Qt's own widget dialog, telling file kinds through DialogFileKinds, owned
 * by the dialog.
 */
#include "platform/dialogs/FileDialog.h"

#include "platform/dialogs/DialogFileKinds.h"

namespace qwn {

FileDialog::FileDialog(QWidget *parent, const QString &title) : QFileDialog(parent, title)
{
    setOption(QFileDialog::DontUseNativeDialog);
    setIconProvider(new DialogFileKinds(iconProvider(), this));
}

} // namespace qwn
