#pragma once

#include <QString>
#include <QStringList>

namespace qwn {

// The scrambling byte of the script files beside the program (UpdateDrugDB.Dat and its kin).
inline constexpr quint8 kScriptXorKey = 0x5A;

// Copies a file, combining every byte with the key. With truncate 1 the target is created or
// emptied first; otherwise it must exist and is overwritten from its start (bytes beyond the
// source's length stay). Applying it twice with one key gives the first file back. Throws
// std::runtime_error on a missing source or an unwritable target, and a DataError in the user's
// words when either is a database file the server holds.
void XorCopyFile(const QString &source, const QString &target, quint8 key, int truncate);

// The batches of a script: the text between lines that hold only "GO" (any case, blanks around).
QStringList scriptBatches(const QString &script);

// The upgrade form of plain schema scripts: every table created only when missing and every
// column added only when missing, every view created anew; each batch closed by a "GO" line.
QString upgradeScript(const QStringList &schemaScripts);

} // namespace qwn
