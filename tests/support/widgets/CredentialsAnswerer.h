#pragma once

#include <functional>

class QString;
class QWidget;

namespace qwn::test {

// Types a user ID and password into a credentials dialog (EdtUser, EdtPassword) and presses
// BtnOk, or BtnClose when confirm is false.
void typeCredentials(QWidget *dialog, const QString &user, const QString &password, bool confirm = true);

// Answers the credentials dialog that opens next that way; seen, when given, looks at it first.
void answerNextCredentials(const QString &user, const QString &password, bool confirm = true,
                           std::function<void(QWidget *dialog)> seen = {});

} // namespace qwn::test
