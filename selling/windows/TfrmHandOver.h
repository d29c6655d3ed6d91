#pragma once

#include "common/widgets/WindowContext.h"

#include <QDialog>

class QPushButton;

namespace qwn {

class Report;
struct HandoverFigures;

// 收银员交班: the cashier confirms the end of the shift (the main window then runs the re-login);
// an administrator may also preview or print the day's figures, on the receipt roll when raw
// receipts are on, else through the template 交班小票.frf.
class TfrmHandOver : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmHandOver(const WindowContext &context, QWidget *parent = nullptr);

    // The report as both output buttons give it: the template loaded and its variables set; false
    // when the template is missing (the buttons then do nothing) or the figures cannot be read.
    bool composeReport(Report &report);

private:
    void output(bool print);
    void confirm();

    WindowContext m_context;
    bool m_rowOut = false;
    QString m_receiptDevice;
    int m_feedLines = 4;
};

} // namespace qwn
