#pragma once

#include <QString>
#include <QWidget>

class QLabel;
class QMovie;

namespace qwn {

// The please-wait window shown while a query or a long loop runs. Esc sets a cancel request that
// long loops test after each row; the request is cleared every time the window is shown, so an
// Esc from an earlier wait never stops the next one.
class TfrmWaitForm : public QWidget
{
    Q_OBJECT
public:
    explicit TfrmWaitForm(QWidget *parent = nullptr);
    ~TfrmWaitForm() override;

    // The one instance the windows share, made on first use and kept for the whole run.
    static TfrmWaitForm *shared();

    // Replaces the text and repaints at once.
    void setText(const QString &text);
    QString text() const;

    // Shows the window and repaints it at once, so it is seen before the caller's work starts.
    void showWait();
    void showWait(const QString &text);

    // Whether Esc was pressed since the window was shown. Loops let events through before
    // testing it (QCoreApplication::processEvents).
    bool cancelled() const { return m_cancelled; }

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    QLabel *m_panel1;
    QLabel *m_animate1;
    QMovie *m_movie = nullptr;
    bool m_cancelled = false;
    bool m_cursorSet = false;
};

// Shows the shared wait window for the lifetime of the object and closes it however the work
// ends, also when a query throws.
class WaitWindowScope
{
public:
    explicit WaitWindowScope(const QString &text);
    ~WaitWindowScope();
    WaitWindowScope(const WaitWindowScope &) = delete;
    WaitWindowScope &operator=(const WaitWindowScope &) = delete;

    void setText(const QString &text);
    // Lets pending events through (Esc among them) and tells whether the user asked to stop.
    bool cancelRequested();

private:
    TfrmWaitForm *m_window;
};

} // namespace qwn
