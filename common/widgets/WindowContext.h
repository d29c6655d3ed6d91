#pragma once

#include <functional>

class QMdiArea;
class QWidget;

namespace qwn {

struct LoginState;
struct WindowModes;
struct WorkstationSettings;
class SocketConnection;
class WindowRegistry;

// What a window receives from the shell when it is made: everything it may reach outside itself.
// The shell owns all of it, and all of it outlives the windows it opens.
struct WindowContext
{
    QMdiArea *mdiArea = nullptr;            // business windows become its children
    QWidget *owner = nullptr;               // parent of the modal dialogs and of the messages
    LoginState *login = nullptr;            // who is logged in; the handover writes FReloginAfterHandover
    SocketConnection *connection = nullptr; // the one connection of the run
    WindowModes *modes = nullptr;           // the mode fields that multi-mode windows read
    std::function<void()> relogin;          // the re-login, run after a confirmed cashier handover
    WindowRegistry *windows = nullptr;      // finds and opens the other windows
    WorkstationSettings *settings = nullptr; // the main window's Ziva.Ini reads; tests give their own
    // Repaints the main window's background in settings->FBackgroundColor (the parameters window
    // changes it); empty where there is no main window.
    std::function<void()> repaintBackground;
    std::function<void()> backup;           // the main window's 数据备份 of the current account set
};

} // namespace qwn
