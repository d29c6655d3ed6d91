#pragma once

#include "app/LoginChecks.h"

#include <QLineEdit>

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

} // namespace qwn
