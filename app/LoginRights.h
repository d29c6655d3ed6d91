#pragma once

#include <QString>

namespace qwn {

struct LoginState;

// How a login shows in the main window: the menu flags of the stored rights and the caption.
namespace LoginRights {

// The rights as Y/N flags: a text that does not start with Y or N (hexadecimal, the zeros of a
// logged-off state, empty) is unpacked first.
QString asFlags(const QString &stored);
// Flag k (1-based) is granted only by a "Y"; a text too short grants nothing beyond its end.
bool granted(const QString &flags, int k);

// The caption before the account-set suffix: the program's, with the company when one is set up.
QString baseCaption(const LoginState &state);
// The main window's caption, always rebuilt from the base so a suffix never repeats.
QString caption(const LoginState &state);

} // namespace LoginRights

} // namespace qwn
