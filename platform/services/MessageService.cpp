/*
 * Routes every message box through ask(), which receives a MessageRequest filled by showMsgBox()
 * or box(). Two installable answerers live in function-local statics, and the scripted one set by
 * setAnswerer() takes precedence over the dialogs set by setDialogs(). The convenience calls only
 * fix the buttons and icon for box(), then map its result to a bool or to nothing.
 */
#include "platform/services/MessageService.h"

#include "data/TransactionScope.h"

#include <QGuiApplication>
#include <QLoggingCategory>

namespace qwn {

namespace {

// Returned by reference so that setAnswerer() can assign through it; the static starts null,
// meaning no scripted answerer.
MessageAnswerer *&current()
{
    static MessageAnswerer *answerer = nullptr;
    return answerer;
}

// The same pattern for the dialogs answerer, which stays null until setDialogs() is called.
MessageAnswerer *&dialogs()
{
    static MessageAnswerer *answerer = nullptr;
    return answerer;
}

// What a box answers when nobody can be asked: the answer that changes nothing.
int unanswered(const MessageRequest &request)
{
    // The countdown box answers MsgClosed whatever its kind. A plain box answers OK when that is
    // its only button and No or Cancel otherwise, so question() and confirm() both come back
    // false.
    if (request.style == MessageRequest::Style::MsgShowFrm)
        return MsgClosed;
    switch (request.buttons) {
    case MessageButtons::Ok:
        return MsgOk;
    case MessageButtons::YesNo:
        return MsgNo;
    case MessageButtons::OkCancel:
    case MessageButtons::YesNoCancel:
        return MsgCancel;
    }
    // Reached only for a value outside the four enumerators.
    return MsgCancel;
}

int ask(MessageRequest &request)
{
    // This check comes before any answerer is chosen, so even a scripted test answerer never sees
    // a request made inside a transaction.
    if (TransactionScope::anyOpen()) {
        // Nobody may be kept waiting while the database holds a transaction open.
        Q_ASSERT_X(false, "MessageService", "a message inside an open transaction");
        // Q_ASSERT_X stops debug builds above; when QT_NO_DEBUG is defined it does nothing, and
        // this log line plus the no-change answer are the only effect.
        qCritical("A message inside an open transaction, not shown: %s", qUtf8Printable(request.text));
        return unanswered(request);
    }
    // A null value from setAnswerer() falls back to the dialogs.
    MessageAnswerer *answerer = current() ? current() : dialogs();
    if (!answerer) {
        qCritical("No message dialogs installed; not shown: %s", qUtf8Printable(request.text));
        return unanswered(request);
    }
    return answerer->answer(request);
}

} // namespace

MessageAnswerer *MessageService::setAnswerer(MessageAnswerer *answerer)
{
    MessageAnswerer *previous = current();
    current() = answerer;
    return previous;
}

void MessageService::setDialogs(MessageAnswerer *answerer)
{
    dialogs() = answerer;
}

QStringList MessageService::buttonTexts(MessageButtons buttons)
{
    const QString ok = QStringLiteral("确定"), cancel = QStringLiteral("取消");
    const QString yes = QStringLiteral("是(&Y)"), no = QStringLiteral("否(&N)");
    switch (buttons) {
    case MessageButtons::Ok:
        return {ok};
    case MessageButtons::OkCancel:
        return {ok, cancel};
    case MessageButtons::YesNo:
        return {yes, no};
    case MessageButtons::YesNoCancel:
        return {yes, no, cancel};
    }
    return {};
}

QStringList MessageService::buttonTexts(int kind, const QString &first, const QString &second, const QString &third)
{
    switch (kind) {
    case MsgBoxOk:
        return {QStringLiteral("确 定")};
    case MsgBoxOkCancel:
        return {QStringLiteral("确 定"), QStringLiteral("取 消")};
    case MsgBoxYesNo:
        return {QStringLiteral("是(&Y)"), QStringLiteral("否(&N)")};
    case MsgBoxOkDetail:
        return {QStringLiteral("确 定"), QStringLiteral("详细>>>")};
    // The caller's three texts pass through as given, empty ones included; any kind not listed
    // yields no buttons.
    case MsgBoxThreeButtons:
        return {first, second, third};
    default:
        return {};
    }
}

int MessageService::showMsgBox(const QString &text, const QString &caption, const QString &detail, int kind,
                               int iconIndex, int countdownSeconds, const QString &firstButton,
                               const QString &secondButton, const QString &thirdButton)
{
    MessageRequest request;
    request.style = MessageRequest::Style::MsgShowFrm;
    request.text = text;
    request.caption = caption;
    request.detail = detail;
    request.kind = kind;
    request.iconIndex = iconIndex;
    request.countdownSeconds = countdownSeconds;
    // request.parent stays null here; only box() passes a parent.
    request.buttonTexts = buttonTexts(kind, firstButton, secondButton, thirdButton);
    return ask(request);
}

int MessageService::box(const QString &text, const QString &caption, MessageButtons buttons, MessageIcon icon,
                        QWidget *parent)
{
    MessageRequest request;
    request.style = MessageRequest::Style::Box;
    request.text = text;
    request.caption = caption;
    request.buttons = buttons;
    request.icon = icon;
    request.buttonTexts = buttonTexts(buttons);
    request.parent = parent;
    return ask(request);
}

void MessageService::notice(const QString &text, QWidget *parent)
{
    // The caption is read from QGuiApplication::applicationDisplayName at the time of each call.
    box(text, QGuiApplication::applicationDisplayName(), MessageButtons::Ok, MessageIcon::None, parent);
}

void MessageService::information(const QString &text, const QString &caption, QWidget *parent)
{
    box(text, caption, MessageButtons::Ok, MessageIcon::Information, parent);
}

void MessageService::warning(const QString &text, const QString &caption, QWidget *parent)
{
    box(text, caption, MessageButtons::Ok, MessageIcon::Warning, parent);
}

void MessageService::error(const QString &text, const QString &caption, QWidget *parent)
{
    box(text, caption, MessageButtons::Ok, MessageIcon::Error, parent);
}

bool MessageService::question(const QString &text, const QString &caption, QWidget *parent)
{
    // Only MsgYes counts; MsgNo and the no-change answer both give false.
    return box(text, caption, MessageButtons::YesNo, MessageIcon::Question, parent) == MsgYes;
}

bool MessageService::confirm(const QString &text, const QString &caption, MessageIcon icon, QWidget *parent)
{
    return box(text, caption, MessageButtons::OkCancel, icon, parent) == MsgOk;
}

} // namespace qwn
