#pragma once

#include "app/LoginChecks.h"

#include <QEvent>
#include <QLineEdit>
#include <QTimer>

namespace qwn {

// After a refused login the focus goes where the check says, the text selected when it asks.
inline void focusAfterRefusal(const LoginChecks::Outcome &outcome, QLineEdit *user, QLineEdit *password)
{
    QLineEdit *focus = outcome.focus == LoginChecks::Focus::User ? user
                       : outcome.focus == LoginChecks::Focus::Password ? password
                                                                      : nullptr;
    if (!focus)
        return;
    focus->setFocus();
    if (outcome.selectText)
        focus->selectAll();
}

// The user box selects its text whenever it takes the focus (by Tab, by a click or from the
// window), so that a name typed there replaces the last user's name instead of joining it.
class SelectTextOnFocus : public QObject
{
public:
    explicit SelectTextOnFocus(QLineEdit *box) : QObject(box) { box->installEventFilter(this); }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::FocusIn)
            // After the click that gave the focus has placed the cursor.
            QTimer::singleShot(0, watched, [box = static_cast<QLineEdit *>(watched)] {
                if (box->hasFocus())
                    box->selectAll();
            });
        return QObject::eventFilter(watched, event);
    }
};

} // namespace qwn
