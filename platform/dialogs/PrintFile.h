#pragma once

#include <QString>

namespace qwn {

// The file a print to a file goes to unless the user names another, and what is said when it
// cannot be written.
class PrintFile
{
public:
    // A PDF named after the document in the user's documents folder (made when missing; the home
    // folder when it cannot be made), the characters a file name cannot hold replaced by "_".
    static QString proposedPath(const QString &documentName);

    // The message of a print or PDF that could not be written to the file.
    static QString unwritableMessage(const QString &path);
};

} // namespace qwn
