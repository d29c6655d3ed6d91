#pragma once

#include <QString>

class QWidget;

namespace qwn {

class SocketConnection;

// The save and open dialogs of backup files, which live in the server's backup folder. On the
// in-process server that folder is this computer's and the ordinary file dialogs start there; on a
// server program elsewhere the server's list of its backup files stands in for the folder (a dialog
// named "BackupFileDialog" with the list "files" and the name box "name"). Both return the name the
// server reads inside its folder, or an empty text when the dialog was cancelled; a typed name
// without an extension gets defaultSuffix. The local open dialog shows `filter` when one is given
// (the menu's restore words its filter a little differently from the other dialogs).
QString askBackupSaveName(QWidget *parent, SocketConnection &connection, const QString &suggestedName,
                          const QString &defaultSuffix);
QString askBackupOpenName(QWidget *parent, SocketConnection &connection, const QString &defaultSuffix,
                          const QString &filter = QString());

} // namespace qwn
