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

// Answers the print dialog that opens next with 打印: keeps the file it proposes for a print to a
// file (given back in proposed) or, when file is not empty, types that one over it. A name the
// dialog refuses at 打印 leaves it open; it is then cancelled.
void answerNextPrintDialog(const QString &file, QString *proposed);

} // namespace qwn::test
