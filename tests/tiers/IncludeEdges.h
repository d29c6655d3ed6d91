#pragma once

#include <QString>
#include <QStringList>

#include "tests/tiers/HeaderFolders.h"

namespace qwn::test {

// The tiers of the source tree as folders, and which folder may include which. A folder may
// include itself and whatever it may use; using is transitive through public edges only. A private
// edge lets the folder's sources (not its headers) include the other folder, and passes nothing on.
class IncludeEdges
{
public:
    // The tier a source file belongs to, by its path from the project root; empty for files no
    // tier owns (tests, benchmarks, tools of the build).
    static QString tierOf(const QString &path);

    // The folders holding sources (paths from the project root) that no tier owns and that are
    // not tests or benchmarks: a new folder must be given its tier before its includes are checked.
    static QStringList foldersWithoutTier(const QString &projectRoot);

    // Whether the file may include the header (both paths from the project root).
    static bool allowed(const QString &file, const QString &header);

    // The project's include lines "file: header" that cross a forbidden edge, or that name no
    // header of the folders.
    static QStringList violations(const QString &projectRoot, const HeaderFolders &folders);

    // The sources of the tiers whose first include is not their own header, and the headers
    // that do not start with #pragma once; as "file: what is wrong". A source that includes its own
    // header first (by the name the folders give it) proves, in the library's build, that the
    // header compiles on its own.
    static QStringList ownHeaderFirst(const QString &projectRoot, const HeaderFolders &folders);

    // The tables that the schema scripts create (sqldata/*.sql).
    static QStringList businessTables(const QString &projectRoot);
    // The business tables that a string literal in a source file of the folder names, as
    // "file: table".
    static QStringList tablesNamedIn(const QString &projectRoot, const QString &folder);

    // What in a windows/ folder changes a table, as "file:line: what": a call that runs a
    // statement or opens a transaction, or a string literal (adjacent ones joined) that is a
    // statement changing a table. Windows show; the logic classes read and write.
    static QStringList writesInWindows(const QString &projectRoot);
};

} // namespace qwn::test
