#pragma once

#include <QUrl>

#include <functional>

namespace qwn {

// Hands a file or an address (http:, mailto:) to the desktop, which opens it in the program the
// user chose for it. False when the desktop has no program for it or the file is missing.
bool shellOpen(const QUrl &url);

// Replaces the desktop for tests, so that no browser or mail program starts; an empty function
// restores the real one.
using ShellOpenHandler = std::function<bool(const QUrl &url)>;
void setShellOpenHandler(ShellOpenHandler handler);

} // namespace qwn
