#pragma once

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

namespace qwn {

// The one-line input dialog. Its result is the trimmed text confirmed with 确 定; an empty result
// means nothing was confirmed (cancelled, or confirmed empty), so callers test the result only.
class TfrmInputDlg : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmInputDlg(QWidget *parent = nullptr);

    void setPrompt(const QString &prompt);
    void setContent(const QString &content);
    QString inputResult() const { return m_result; }

    // Asks for one value with a caption, prompt and initial text; the confirmed trimmed text or empty.
    static QString ask(QWidget *owner, const QString &caption, const QString &prompt,
                       const QString &initial = QString());

private:
    QLabel *m_label1;
    QLineEdit *m_edtContent;
    QString m_result;
};

} // namespace qwn
