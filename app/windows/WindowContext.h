#pragma once

#include <functional>

class QMdiArea;
class QWidget;

namespace qwn {

struct LoginState;
struct WindowModes;
class SocketConnection;

// What a menu command needs from the main window to open a window. Everything is owned by the
// main window and outlives the windows it opens.
struct WindowContext
{
    QMdiArea *mdiArea = nullptr;            // business windows become its children
    QWidget *owner = nullptr;               // parent of the modal dialogs and of the messages
    LoginState *login = nullptr;            // who is logged in; the handover writes FReloginAfterHandover
    SocketConnection *connection = nullptr; // the one connection of the run
    WindowModes *modes = nullptr;           // the mode fields that multi-mode windows read
    std::function<void()> relogin;          // the re-login, run after a confirmed cashier handover
};

} // namespace qwn
