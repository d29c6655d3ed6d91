/*
 * Gives the message service a concrete answerer. Each request goes either to the countdown box or
 * to a QMessageBox built from the request's caption, text, icon and button set. The answer comes
 * back as one of the Msg result codes. installMessageDialogs hands a single static answerer to the
 * service.
 */
#include "common/widgets/MessageDialogs.h"

#include "common/widgets/TMsgShowFrm.h"
#include "platform/services/MessageService.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>

namespace qwn {

namespace {

// The dialogs the user sees.
class DialogAnswerer : public MessageAnswerer
{
public:
    int answer(const MessageRequest &request) override
    {
        if (request.style == MessageRequest::Style::MsgShowFrm)
            return showMsgShowFrm(request);
        return showBox(request);
    }

private:
    static int showMsgShowFrm(const MessageRequest &request)
    {
        // Without a parent in the request, the active window becomes the owner.
        TMsgShowFrm box(request.parent ? request.parent : QApplication::activeWindow());
        const QStringList &texts = request.buttonTexts;
        // Missing button texts become empty strings through value().
        box.setMessage(request.text, request.caption, request.detail, request.kind, request.iconIndex,
                       request.countdownSeconds, texts.value(0), texts.value(1), texts.value(2));
        box.exec();
        return box.msgResult();
    }

    static int showBox(const MessageRequest &request)
    {
        QMessageBox box(request.parent ? request.parent : QApplication::activeWindow());
        box.setWindowTitle(request.caption);
        box.setTextFormat(Qt::PlainText);
        box.setText(request.text);
        switch (request.icon) {
        case MessageIcon::None:
            break;
        case MessageIcon::Information:
            box.setIcon(QMessageBox::Information);
            break;
        case MessageIcon::Question:
            box.setIcon(QMessageBox::Question);
            break;
        case MessageIcon::Warning:
            box.setIcon(QMessageBox::Warning);
            break;
        case MessageIcon::Error:
            box.setIcon(QMessageBox::Critical);
            break;
        }
        struct Choice
        {
            QMessageBox::ButtonRole role;
            int result;
        };
        // Each button set lists roles and results in screen order, with the answer that changes
        // nothing last.
        QList<Choice> choices;
        switch (request.buttons) {
        case MessageButtons::Ok:
            choices = {{QMessageBox::AcceptRole, MsgOk}};
            break;
        case MessageButtons::OkCancel:
            choices = {{QMessageBox::AcceptRole, MsgOk}, {QMessageBox::RejectRole, MsgCancel}};
            break;
        case MessageButtons::YesNo:
            choices = {{QMessageBox::YesRole, MsgYes}, {QMessageBox::NoRole, MsgNo}};
            break;
        case MessageButtons::YesNoCancel:
            choices = {{QMessageBox::YesRole, MsgYes}, {QMessageBox::NoRole, MsgNo}, {QMessageBox::RejectRole, MsgCancel}};
            break;
        }
        QList<QAbstractButton *> buttons;
        for (qsizetype i = 0; i < choices.size(); ++i)
            buttons.append(box.addButton(request.buttonTexts.value(i), choices.at(i).role));
        // Enter presses the first button.
        box.setDefaultButton(qobject_cast<QPushButton *>(buttons.constFirst()));
        // Closing a box through its title bar gives the answer that changes nothing.
        box.setEscapeButton(buttons.constLast());
        box.exec();
        const qsizetype pressed = buttons.indexOf(box.clickedButton());
        // A press is mapped back by position; when no button was clicked, the last choice is the
        // answer, so YesNoCancel closed by Escape answers MsgCancel.
        return pressed >= 0 ? choices.at(pressed).result : choices.constLast().result;
    }
};

} // namespace

void installMessageDialogs()
{
    // Static, so the pointer the service keeps stays valid for the whole run.
    static DialogAnswerer dialogs;
    MessageService::setDialogs(&dialogs);
}

} // namespace qwn
