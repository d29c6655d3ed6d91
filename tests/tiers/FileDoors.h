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
    // The program's sources (every tier: not tests or benchmarks), relative to the root and
    // sorted, that open a file by its name past HeldFiles: a system open (::open, ::openat,
    // fopen), a file or device of Qt's opened by its name (a QBuffer's open aside), a copy
    // (QFile::copy), a class that opens files by their names (QSaveFile, QTemporaryFile,
    // QLockFile, QSerialPort, QSettings, a standard file stream, a PDF writer on a file), or a
    // picture made from a file.
    static QStringList opensPastTheDoor(const QString &projectRoot);

    // The program's sources, relative to the root and sorted, that build a file or print dialog of
    // Qt's: one made or derived from, or a static QFileDialog::get...() call.
    static QStringList buildFileDialogs(const QString &projectRoot);
};

} // namespace qwn::test
