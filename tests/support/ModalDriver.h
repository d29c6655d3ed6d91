#pragma once

#include <functional>

class QWidget;

namespace qwn::test {

// Runs action on the next modal dialog once it is shown, so a test can answer a dialog that the
// code under test opens with exec(). The dialog is found as the application's active modal widget.
void onNextModal(std::function<void(QWidget *dialog)> action);

} // namespace qwn::test
