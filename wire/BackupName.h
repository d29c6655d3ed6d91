#pragma once

#include <QString>

namespace qwn {

// Backup files live in the server's backup folder only. A client names one relative to that
// folder ("AutoBackup.bak", "2026/20261212备份.bak"); "\" separates folders as well as "/", a
// leading "Backup\" (the program folder's Backup, as the windows always wrote it) is the folder
// itself, and an absolute path is accepted when it lies inside backupRoot (the folder's absolute
// path as this side sees it; empty when nothing absolute is accepted).
struct BackupName
{
    QString relative; // folders joined by "/"; empty when refused
    QString refusal;  // why the name was refused, for the user

    bool ok() const { return !relative.isEmpty(); }
    static BackupName parse(const QString &written, const QString &backupRoot = QString());
};

// The account-set template that a new set is restored from: the one restore source outside the
// backup folder. True for a path that ends with its folder and name.
bool isAccountSetTemplate(const QString &written);
inline constexpr char kAccountSetTemplate[] = "sqldata/quorvaneDrugDB";

} // namespace qwn
