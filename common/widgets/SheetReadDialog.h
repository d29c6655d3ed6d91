#pragma once

#include <QString>

#include <functional>

class QWidget;

namespace qwn {

class SheetProgress;

// Reads a sheet file off the window's thread while a progress dialog with a cancel button shows
// how far it has come: a large file never freezes the window, and the user can stop it. The work
// may only read and check (it runs on another thread: no widgets, no connection); whatever it
// makes is used by the caller once it is over.
class SheetReadDialog
{
public:
    // Runs work and returns true when it ended; false when the user cancelled (whatever the work
    // got to, the caller then writes nothing). An exception of the work is thrown again here.
    static bool run(QWidget *parent, const QString &text, const std::function<void(SheetProgress &)> &work);
};

} // namespace qwn
