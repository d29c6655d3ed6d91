#pragma once

#include <QString>

namespace qwn {

// The modes of the one-edit input dialog.
enum InputMode {
    InputBold = 0,     // the value shown in bold (any mode but the two below)
    InputPassword = 1, // the value masked with "*"
    InputAlert = 9,    // the value in bold, prompt and value in red
};

// Asks for one value in a modal dialog with the caption and prompt, the value preselected.
// On 确定 the value takes the typed text (not trimmed) and the result is true; otherwise the value
// is unchanged and the result is false.
bool inputQueryEx(const QString &caption, const QString &prompt, QString &value, int mode = InputBold);

// As inputQueryEx, starting from defaultValue.
bool inputBoxEx(const QString &caption, const QString &prompt, const QString &defaultValue, QString &value,
                int mode = InputBold);

} // namespace qwn
