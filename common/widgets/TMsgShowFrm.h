#pragma once

#include <QDialog>

class QLabel;
class QPlainTextEdit;
class QPushButton;
class QTimer;

namespace qwn {

// The countdown message box: a message beside an icon, the buttons of its kind, an optional
// detail text that 详细>>> unfolds, and an optional countdown that closes the box by itself with
// the kind's default result. Created, shown modally and freed for every message.
class TMsgShowFrm : public QDialog
{
    Q_OBJECT
public:
    explicit TMsgShowFrm(QWidget *parent = nullptr);

    // The message, caption, detail text, kind (MsgBoxKind), icon number, countdown seconds
    // (-1 none) and the three button texts of the three-button kind.
    void setMessage(const QString &text, const QString &caption, const QString &detail, int kind, int iconIndex,
                    int countdownSeconds, const QString &firstButton, const QString &secondButton,
                    const QString &thirdButton);

    // The result of the button pressed or of the countdown: 1, 2, 6 or 7; 0 until one of them.
    int msgResult() const { return m_result; }

    // The result a countdown of the kind ends with.
    static int countdownResult(int kind);

public Q_SLOTS:
    // One second of the countdown: shows the seconds left and closes the box after showing 0.
    void timerTick();
    void done(int result) override;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void fitToMessage();
    void createMsgButtons();
    void setMsgIcon();
    void msgButtonClick(QPushButton *button);
    void closeOnTimeout();
    int foldedHeight() const;

    QLabel *m_imgIcon;
    QLabel *m_labMsg;
    QLabel *m_l01;
    QLabel *m_l02;
    QLabel *m_l03;
    QLabel *m_showTime;
    QWidget *m_panel1;
    QPlainTextEdit *m_meoOption;
    QTimer *m_timer1;

    int m_result = 0;
    int m_kind = -2;
    int m_iconIndex = 0;
    int m_elapsed = 0;
    int m_countdown = -1;
    bool m_buttonsCreated = false;
    QPushButton *m_lastButton = nullptr;
};

} // namespace qwn
