#pragma once

#include <QByteArray>
#include <QString>

#include <functional>

class QPrinter;

namespace qwn {

// A print to a file: the file proposed unless the user names another, and the print itself, made
// aside and put in the named place whole through HeldFiles, as a saved PDF is. The print dialog
// weighs the name without opening it; only this puts anything there, so a database file the
// server holds, under whatever name, is refused and left as it was.
class PrintFile
{
public:
    // A PDF named after the document in the user's documents folder (made when missing; the home
    // folder when it cannot be made), the characters a file name cannot hold replaced by "_".
    static QString proposedPath(const QString &documentName);
    // Names the document and proposes its file to the printer, unless the printer names a file
    // already (the user's choice of an earlier print); the printer it prints on stays as it was.
    static void propose(QPrinter &printer, const QString &documentName);

    // The message of a print or PDF that could not be written to the file.
    static QString unwritableMessage(const QString &path);

    // The file the printer prints to, a PDF; empty where it prints on paper.
    static QString target(const QPrinter &printer);

    // Draws every page on the printer: whether it did, and in *why (which holds
    // unwritableMessage() of the file when called) why not, where it knows better.
    using Paint = std::function<bool(QPrinter &printer, QString *why)>;
    // Prints through paint to target(printer), which names the same file after: empty when the
    // file is written, else what the user is told.
    static QString print(QPrinter &printer, const Paint &paint);

    // Puts a PDF made aside at path, whole, through HeldFiles, its text maps mended so that its
    // text can be searched and copied: empty when done; a held file's message for a database file
    // the server holds, else `unwritten`.
    static QString placePdf(const QByteArray &pdf, const QString &path, const QString &unwritten);
};

} // namespace qwn
