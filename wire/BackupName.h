#pragma once

#include <QDate>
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
    // What a name that leads outside the backup folder is refused with.
    static QString outsideRefusal(const QString &written);
};

// A database's name as the server takes it (a regular expression, unanchored).
inline constexpr char kDatabaseNamePattern[] = "[A-Za-z][A-Za-z0-9_]{0,19}";

// The names the program gives an account set's backups: the exit backup's, and the one the menu
// backup offers for a day (the save dialog adds ".bak"). They are that set's alone.
QString exitBackupName(const QString &databaseName);
QString datedBackupName(const QString &databaseName, const QDate &day);
// The database whose backups a file of this name (the last part of a relative name) is given to by
// the program, its letters in any case, with ".bak" or, for the dated name, without; empty for
// any other name.
QString databaseOfBackupName(const QString &relative);

// The account-set template that a new set is restored from: the one restore source outside the
// backup folder. True for a path that ends with its folder and name.
bool isAccountSetTemplate(const QString &written);
inline constexpr char kAccountSetTemplate[] = "sqldata/quorvaneDrugDB";

} // namespace qwn
