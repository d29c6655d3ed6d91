#pragma once

#include <QString>
#include <QStringList>

namespace qwn::test {

// Where the program opens a file itself, past SQLite. Closing any descriptor of a file gives up
// every lock the process holds on it, so where the server runs inside the client each file the
// program opens is told apart from the sets the server holds, through one door, HeldFiles; and a
// file dialog opens the files it lists, so each is built one way, the program's own.
class FileDoors
{
public:
    // The comment that lets a line open a file past the door, at its end or alone on the line
    // before it, followed by why it may: "// past the door: the settings file beside the program".
    static constexpr char kMark[] = "past the door:";

    // The lines of the program's sources (every tier: not tests or benchmarks) that open a file by
    // its name past HeldFiles: a system open (::open, ::openat, fopen), a file or device of Qt's
    // opened by its name (an open with a mode, written out or held in a variable, of anything but
    // a QBuffer), a copy (QFile::copy), a class that opens or writes files by their names
    // (QSaveFile, QTemporaryFile, QLockFile, QSerialPort, QSettings, a standard file stream, a PDF
    // writer on a file, QImageWriter, a printer's output file), a picture made from a file, or a
    // load of Qt's (a picture's, a translator's) from one.
    struct Finds
    {
        QStringList unmarked; // "path:line: code" of each such line without a mark that says why
        QStringList marked;   // "path:line: why" of each such line with one
        QStringList stray;    // "path:line" of each mark on no such line
    };
    static Finds opensPastTheDoor(const QString &projectRoot);

    // The program's sources, relative to the root and sorted, that build a file or print dialog of
    // Qt's: one made or derived from, or a static QFileDialog::get...() call.
    static QStringList buildFileDialogs(const QString &projectRoot);
};

} // namespace qwn::test
