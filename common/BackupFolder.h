#pragma once

#include <QString>

#include <optional>

namespace qwn {

// The BackupPath setting names a folder inside the server's backup folder. Its folder chooser
// starts at the backup folder as this computer sees it, and a folder chosen there becomes the
// setting: its path inside the backup folder ("" for the folder itself), or nullopt (with
// *refusal) for a folder outside it.
QString backupChooserStartFolder();
std::optional<QString> backupPathForChosenFolder(const QString &chosenFolder, QString *refusal);

} // namespace qwn
