/*
 * Provides a frameless, always-on-top please-wait window shared through one lazily made instance.
 * Showing it clears the cancel flag, sets a wait override cursor once and starts an optional
 * animation. Hiding stops the animation and restores the cursor, and the destructor restores the
 * cursor if the window is destroyed while shown. Esc sets the cancel flag, which WaitWindowScope
 * reads after letting pending events run. The scope shows the window when constructed and closes
 * it when destroyed.
 */
#include "common/widgets/TfrmWaitForm.h"

#include "os/AppPath.h"

#include <QApplication>
#include <QFile>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMovie>
#include <QPointer>

namespace qwn {

TfrmWaitForm::TfrmWaitForm(QWidget *parent)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
{
    setObjectName(QStringLiteral("frmWaitForm"));
    setWindowTitle(QStringLiteral("正在加载数据，请稍后........"));
    setFocusPolicy(Qt::StrongFocus);
    setMinimumSize(273, 39);

    // The panel fills the window: white text on teal with a raised edge, the animation on its left.
    auto *frame = new QWidget(this);
    frame->setObjectName(QStringLiteral("Panel1Frame"));
    frame->setAttribute(Qt::WA_StyledBackground);
    frame->setStyleSheet(QStringLiteral("#Panel1Frame { background: #008080; border: 2px outset #40a0a0; }"));

    m_animate1 = new QLabel(frame);
    m_animate1->setObjectName(QStringLiteral("Animate1"));
    m_animate1->setFixedSize(31, 33);

    m_panel1 = new QLabel(QStringLiteral("正在加载数据，请稍后"), frame);
    m_panel1->setObjectName(QStringLiteral("Panel1"));
    m_panel1->setTextFormat(Qt::PlainText);
    m_panel1->setAlignment(Qt::AlignCenter);
    m_panel1->setStyleSheet(QStringLiteral("color: white; background: transparent;"));
    QFont panelFont = m_panel1->font();
    panelFont.setPixelSize(14);
    m_panel1->setFont(panelFont);

    auto *inner = new QHBoxLayout(frame);
    inner->setContentsMargins(3, 2, 3, 2);
    inner->addWidget(m_animate1);
    inner->addWidget(m_panel1, 1);

    auto *outer = new QHBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(frame);
}

TfrmWaitForm::~TfrmWaitForm()
{
    // Balances the override cursor pushed in showEvent when the window is destroyed while still
    // shown.
    if (m_cursorSet)
        QApplication::restoreOverrideCursor();
}

TfrmWaitForm *TfrmWaitForm::shared()
{
    // A QPointer becomes null once its object is deleted, so a later call makes a new instance
    // instead of returning a dangling pointer.
    static QPointer<TfrmWaitForm> instance;
    if (!instance) {
        instance = new TfrmWaitForm;
        // The instance has no parent, so its deletion is tied to the application's quit signal.
        QObject::connect(qApp, &QCoreApplication::aboutToQuit, instance.data(), &QObject::deleteLater);
    }
    return instance;
}

void TfrmWaitForm::setText(const QString &text)
{
    m_panel1->setText(text);
    // adjustSize lets the window grow to fit a longer text; it never shrinks below the minimum
    // size.
    adjustSize();
    // repaint draws at once instead of waiting for the event loop, which a caller busy in a loop
    // may not reach.
    if (isVisible())
        repaint();
}

QString TfrmWaitForm::text() const
{
    return m_panel1->text();
}

void TfrmWaitForm::showWait()
{
    show();
    raise();
    activateWindow();
    // Focus lets the window receive Esc in keyPressEvent.
    setFocus();
    repaint();
}

void TfrmWaitForm::showWait(const QString &text)
{
    setText(text);
    showWait();
}

void TfrmWaitForm::showEvent(QShowEvent *event)
{
    m_cancelled = false;
    // m_cursorSet allows one override-cursor push per showing, so hideEvent's single restore
    // balances it.
    if (!m_cursorSet) {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        m_cursorSet = true;
    }
    // The animation is optional: any animation Qt's image reader plays, under this one name.
    const QString animation = appPath() + QStringLiteral("qwn6kavi.avi");
    // Any movie from an earlier showing is deleted and rebuilt from the file, so each showing
    // reads the file afresh.
    delete m_movie;
    m_movie = nullptr;
    if (QFile::exists(animation)) {
        // past the door: the wait form's animation beside the program
        m_movie = new QMovie(animation, QByteArray(), this);
        if (m_movie->isValid()) {
            m_animate1->setMovie(m_movie);
            m_movie->start();
        } else {
            delete m_movie;
            m_movie = nullptr;
        }
    }
    // Without a playable animation the label is cleared, so no earlier frame stays on screen.
    if (!m_movie)
        m_animate1->clear();
    QWidget::showEvent(event);
}

void TfrmWaitForm::hideEvent(QHideEvent *event)
{
    if (m_movie)
        m_movie->stop();
    if (m_cursorSet) {
        QApplication::restoreOverrideCursor();
        m_cursorSet = false;
    }
    QWidget::hideEvent(event);
}

void TfrmWaitForm::keyPressEvent(QKeyEvent *event)
{
    // Esc only records the request; the window stays up until its owner closes it.
    if (event->key() == Qt::Key_Escape)
        m_cancelled = true;
    else
        QWidget::keyPressEvent(event);
}

WaitWindowScope::WaitWindowScope(const QString &text) : m_window(TfrmWaitForm::shared())
{
    m_window->showWait(text);
}

WaitWindowScope::~WaitWindowScope()
{
    // close hides the window and runs hideEvent, which restores the cursor; the shared instance
    // itself is kept.
    m_window->close();
}

void WaitWindowScope::setText(const QString &text)
{
    m_window->setText(text);
}

bool WaitWindowScope::cancelRequested()
{
    // Without this call an Esc would wait in the queue, and the flag would not change while a loop
    // keeps the thread busy.
    QCoreApplication::processEvents();
    return m_window->cancelled();
}

} // namespace qwn
