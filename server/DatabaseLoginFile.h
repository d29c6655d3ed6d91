#pragma once

#include <QString>

namespace qwn {

// The database login that creates, drops, backs up and restores account sets: Databaseset.ini in
// the server's data folder, section Login, UserName as typed and PassWord as a password hash.
// The installation lays a default one beside the program; a server starting on a data folder
// without one takes that one over, and from then on the data folder's file holds.
namespace DatabaseLoginFile {

QString path(const QString &dataFolder);
// Copies the program folder's file into a data folder that has none; false when it cannot.
bool install(const QString &dataFolder, const QString &programFolder, QString *error);
// The typed login against the data folder's file, read each time so that a changed file holds at
// once; a missing file or key refuses everyone. Both texts are trimmed; case matters.
bool verify(const QString &dataFolder, const QString &userName, const QString &password);

} // namespace DatabaseLoginFile

} // namespace qwn
