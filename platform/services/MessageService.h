#pragma once

#include <QString>
#include <QStringList>

class QWidget;

namespace qwn {

// What the user answered; the values are those the windows test.
enum MessageResult {
    MsgClosed = 0, // the box was closed through its title bar
    MsgOk = 1,
    MsgCancel = 2,
    MsgYes = 6,
    MsgNo = 7,
};

enum class MessageIcon { None, Information, Question, Warning, Error };

enum class MessageButtons { Ok, OkCancel, YesNo, YesNoCancel };

// The kinds of the countdown box, by their button layout.
enum MsgBoxKind {
    MsgBoxOk = -2,          // 确 定
    MsgBoxOkCancel = -3,    // 确 定, 取 消
    MsgBoxYesNo = -5,       // 是(&Y), 否(&N)
    MsgBoxOkDetail = -7,    // 确 定, 详细>>>
    MsgBoxThreeButtons = -9 // three texts of the caller's, results 6, 7, 2
};

// One message to show, as the answerer receives it and the test record keeps it.
struct MessageRequest
{
    enum class Style {
        Box,       // a plain notice or question box
        MsgShowFrm // the countdown box with its kinds
    };
    Style style = Style::Box;
    QString text;
    QString caption;
    QStringList buttonTexts; // the buttons as shown, left to right
    // Box
    MessageButtons buttons = MessageButtons::Ok;
    MessageIcon icon = MessageIcon::None;
    // MsgShowFrm
    QString detail;
    int kind = MsgBoxOk;
    int iconIndex = 0;
    int countdownSeconds = -1; // -1: none
    QWidget *parent = nullptr;
};

// Shows a message and returns the user's answer. The shared dialogs are one answerer (installed at
// start-up); tests install a scripted one over them.
class MessageAnswerer
{
public:
    virtual ~MessageAnswerer() = default;
    virtual int answer(const MessageRequest &request) = 0;
};

// The one way windows talk to the user in message boxes. The boxes themselves are widgets of the
// shared dialogs; everything below them (grid, report engine) reaches the user only through here.
// While a transaction scope is open no message is shown: asking then is a programming error (an
// assertion in debug builds, a logged error otherwise), and the box answers what changes nothing.
class MessageService
{
public:
    // Installs an answerer (not owned) and returns the previous one; nullptr restores the dialogs.
    static MessageAnswerer *setAnswerer(MessageAnswerer *answerer);
    // The answerer that shows the dialogs (not owned). Until one is installed, a message is logged
    // as an error and answered with what changes nothing.
    static void setDialogs(MessageAnswerer *dialogs);

    // The countdown box: see ShowMsgBox.
    static int showMsgBox(const QString &text, const QString &caption, const QString &detail, int kind, int iconIndex,
                          int countdownSeconds, const QString &firstButton = QString(),
                          const QString &secondButton = QString(), const QString &thirdButton = QString());

    // A box with the given buttons and icon; returns MsgOk, MsgCancel, MsgYes, MsgNo.
    static int box(const QString &text, const QString &caption, MessageButtons buttons, MessageIcon icon,
                   QWidget *parent = nullptr);

    // A notice with the program's title and an OK button.
    static void notice(const QString &text, QWidget *parent = nullptr);
    static void information(const QString &text, const QString &caption = QStringLiteral("提示"), QWidget *parent = nullptr);
    static void warning(const QString &text, const QString &caption = QStringLiteral("警告"), QWidget *parent = nullptr);
    static void error(const QString &text, const QString &caption = QStringLiteral("错误"), QWidget *parent = nullptr);
    // A yes/no question; true on 是.
    static bool question(const QString &text, const QString &caption = QStringLiteral("提示"), QWidget *parent = nullptr);
    // An OK/cancel question; true on 确定.
    static bool confirm(const QString &text, const QString &caption = QStringLiteral("提示"),
                        MessageIcon icon = MessageIcon::Question, QWidget *parent = nullptr);

    // The button texts of a plain box, as the dialogs show them.
    static QStringList buttonTexts(MessageButtons buttons);
    // The button texts of a countdown box of the kind.
    static QStringList buttonTexts(int kind, const QString &first, const QString &second, const QString &third);
};

// The countdown box: a message, caption, detail text (shown by 详细>>>), kind (MsgBoxKind), icon
// number, countdown in seconds (-1 none) and the three button texts of MsgBoxThreeButtons.
// Returns the pressed button's result, the kind's default result when the countdown ends, or
// MsgClosed when the box is closed through its title bar.
inline int ShowMsgBox(const QString &text, const QString &caption, const QString &detail, int kind, int iconIndex,
                      int countdownSeconds, const QString &firstButton = QString(),
                      const QString &secondButton = QString(), const QString &thirdButton = QString())
{
    return MessageService::showMsgBox(text, caption, detail, kind, iconIndex, countdownSeconds, firstButton,
                                      secondButton, thirdButton);
}

} // namespace qwn
