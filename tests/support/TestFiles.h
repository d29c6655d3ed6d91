#pragma once

#include <QByteArray>
#include <QString>

namespace qwn::test {

// Whole files in and out; a file that cannot be written or read fails the test.
void writeFile(const QString &path, const QByteArray &bytes);
QByteArray readFile(const QString &path);

// A copy of a set's file and its log in `folder`, as a server program that has the set open last
// wrote them, to read past the server: the server holds the file itself while it has it open.
// Taken when neither changed while it was copied. Returns the copy's path.
QString copyOfServedSet(const QString &dataFolder, const QString &database, const QString &folder);

// Replaces the installation's Ziva.Ini (of the current AppPath) with the text, as UTF-8.
void writeIni(const QString &text);

// Compares a textual snapshot with the golden file at relativePath under the source tree
// ("tests/app/golden/x.txt") and fails the test at the first line that differs. With the
// environment variable QWN6100_WRITE_GOLDEN set, the golden file is rewritten from the snapshot
// first, so a deliberate change is recorded and then shows in the diff of the commit.
void compareWithGolden(const QString &actual, const QString &relativePath);

} // namespace qwn::test
