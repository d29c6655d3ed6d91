/*
 * Provides a one-line input dialog. Its 确 定 button stores the trimmed text as the result and then
 * accepts; cancelling leaves the result empty. ask() builds the dialog on the stack, fills in
 * caption, prompt and initial text, runs it modally and returns inputResult().
 */
#include "common/widgets/TfrmInputDlg.h"
#include "common/widgets/FormKit.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace qwn {

TfrmInputDlg::TfrmInputDlg(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmInputDlg"));
    setWindowTitle(QStringLiteral("frmInputDlg"));
    QFont dialogFont = font();
    dialogFont.setPixelSize(14);
    setFont(dialogFont);
    resize(279, 120);

    m_label1 = new QLabel(QStringLiteral("请输入..."), this);
    m_label1->setObjectName(QStringLiteral("Label1"));
    m_edtContent = new QLineEdit(this);
    m_edtContent->setObjectName(QStringLiteral("edtContent"));

    auto *button1 = new QPushButton(QStringLiteral("确 定"), this);
    button1->setObjectName(QStringLiteral("Button1"));
    // As the default button, 确 定 is pressed by Enter in the line edit.
    button1->setDefault(true);
    connect(button1, &QPushButton::clicked, this, [this] {
        // This is the only place the result is written, so a cancelled dialog keeps an empty
        // result.
        m_result = m_edtContent->text().trimmed();
        accept();
    });
    auto *button2 = namedButton(QStringLiteral("取 消"), "Button2", this);
    connect(button2, &QPushButton::clicked, this, &QDialog::reject);

    auto *buttons = buttonRow({button1, button2}, RowAlign::Centre);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_label1);
    layout->addWidget(m_edtContent);
    layout->addLayout(buttons);
    m_edtContent->setFocus();
}

void TfrmInputDlg::setPrompt(const QString &prompt)
{
    m_label1->setText(prompt);
}

void TfrmInputDlg::setContent(const QString &content)
{
    m_edtContent->setText(content);
}

QString TfrmInputDlg::ask(QWidget *owner, const QString &caption, const QString &prompt, const QString &initial)
{
    TfrmInputDlg dialog(owner);
    dialog.setWindowTitle(caption);
    dialog.setPrompt(prompt);
    dialog.setContent(initial);
    // The result of exec() is not looked at. Cancelling and confirming a cleared field both give
    // an empty string.
    dialog.exec();
    return dialog.inputResult();
}

} // namespace qwn
