#pragma once

#include <QString>

#include <functional>

class QWidget;

namespace qwn {

struct WindowContext;

// The shell's list of window classes, as the subsystems see it: each subsystem registers its
// finished windows here through its one registration function, and a window finds or opens
// another through it. The shell implements it; no subsystem includes the shell.
class WindowRegistry
{
public:
    // Makes a window of one class, with the context the shell gives every window.
    using Factory = std::function<QWidget *(const WindowContext &context)>;

    enum class Result {
        Created,        // a new window was made and shown
        BroughtToFront, // the open window was reused
        Recreated,      // the open window showed another mode; it was freed and made anew
        ShownModal,     // a dialog was shown and has closed
        NotEnabled,     // the login does not enable the command; nothing happened
        Refused,        // the user was told why not, left the credentials dialog, or a window would not close
        Failed,         // the window could not be made; the error was shown
        UnknownItem,
    };

    virtual ~WindowRegistry() = default;

    // A window class: the class name of its menu commands, the component name it is found by
    // while open, and how to make it.
    virtual void registerWindow(const QString &className, const QString &componentName, Factory factory) = 0;

    // The open window with the component name (without regard to case), or nullptr.
    virtual QWidget *findWindow(const QString &componentName) const = 0;

    // Opens the window with the component name as the menu command named by mode (its caption)
    // does: in that command's mode, with its rights checks. An empty mode takes the first
    // command that opens the window.
    virtual Result openWindow(const QString &componentName, const QString &mode = QString()) = 0;
};

} // namespace qwn
