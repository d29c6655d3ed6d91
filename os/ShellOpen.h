#pragma once

#include <QString>
#include <QUrl>

#include <functional>

namespace qwn {

// Hands a file or an address (http:, mailto:) to the desktop, which opens it in the program the
// user chose for it. False when the desktop has no program for it or the file is missing.
bool shellOpen(const QUrl &url);

// Opens a local file in the desktop's program for it through the desktop's opener (xdg-open), and
// calls notOpened when no program got it: the file is missing, the opener did not start, or it
// ended with one of its own failures (no program for the file, a file it cannot read). The opener
// may run as long as the viewer it starts, so notOpened may come later, from the event loop; it
// never comes once a program got the file, whatever status the program ends with when the user
// closes it. With a test's handler installed, notOpened comes at once when the handler says false.
void shellOpenFile(const QString &path, std::function<void()> notOpened);

// Replaces the desktop for tests, so that no browser or mail program starts; an empty function
// restores the real one.
using ShellOpenHandler = std::function<bool(const QUrl &url)>;
void setShellOpenHandler(ShellOpenHandler handler);

} // namespace qwn
