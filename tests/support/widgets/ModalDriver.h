#pragma once

#include <functional>

class QFileDialog;
class QString;
class QWidget;

namespace qwn::test {

// Runs action on the next modal dialog once it is shown, so a test can answer a dialog that the
// code under test opens with exec(). The dialog is found as the application's active modal widget.
void onNextModal(std::function<void(QWidget *dialog)> action);

// Answers the file dialog that opens next with the file typed in (an empty file cancels); seen,
// when given, looks at the dialog first.
void answerNextFileDialog(const QString &file, std::function<void(QFileDialog *dialog)> seen = {});

} // namespace qwn::test
