#pragma once

#include <QString>

class QWidget;

namespace qwn {

// The save and open dialogs of the backup windows. They are the program's FileDialog, Qt's own
// rather than the desktop's, so that they behave alike everywhere and a test can answer them as
// any modal dialog (objectName "FileDialog"). Filters are given as "description|pattern|description|pattern".
// Both return the chosen file's full name, or an empty text when the dialog was cancelled.

// A typed name without an extension gets defaultSuffix; an existing file is replaced without a
// question, as a backup "with init" replaces it.
QString askSaveFileName(QWidget *parent, const QString &folder, const QString &suggestedName, const QString &filter,
                        const QString &defaultSuffix);
// Only an existing file is accepted.
QString askOpenFileName(QWidget *parent, const QString &folder, const QString &filter, const QString &defaultSuffix);
// A folder chooser with the title, starting in folder; an existing folder only.
QString askFolderName(QWidget *parent, const QString &folder, const QString &title);

} // namespace qwn
