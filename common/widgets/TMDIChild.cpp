/*
 * Makes a widget act as a maximised, self-deleting MDI child. When it is reparented into a
 * QMdiSubWindow, it remembers whether it wanted maximising and maximises that frame the first time
 * the frame shows. A separate flag runs firstShown once, on the child's own first show.
 */
#include "common/widgets/TMDIChild.h"

#include <QEvent>
#include <QGuiApplication>
#include <QMdiSubWindow>
#include <QScreen>

namespace qwn {

TMDIChild::TMDIChild(QWidget *parent) : QWidget(parent)
{
    setWindowTitle(QStringLiteral("MDI Child"));
    setAttribute(Qt::WA_DeleteOnClose);
    QFont childFont = font();
    childFont.setPixelSize(12);
    setFont(childFont);
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        resize(screen->size());
    // This flag is read later, when a frame takes the child.
    setWindowState(windowState() | Qt::WindowMaximized);
}

bool TMDIChild::event(QEvent *event)
{
    // The frame takes the child without its window state; what the child asked for is kept
    // until the frame is first shown.
    if (event->type() == QEvent::ParentChange && !m_framePlaced) {
        if (auto *frame = qobject_cast<QMdiSubWindow *>(parentWidget())) {
            m_maximizeInFrame = windowState().testFlag(Qt::WindowMaximized);
            // The filter waits for the frame's first Show and is removed there.
            frame->installEventFilter(this);
        }
    }
    return QWidget::event(event);
}

void TMDIChild::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Later shows, after hiding or restoring, skip firstShown.
    if (m_shown)
        return;
    m_shown = true;
    firstShown();
}

bool TMDIChild::eventFilter(QObject *watched, QEvent *event)
{
    auto *frame = qobject_cast<QMdiSubWindow *>(watched);
    if (frame && event->type() == QEvent::Show && !m_framePlaced && frame == parentWidget()) {
        m_framePlaced = true;
        frame->removeEventFilter(this);
        if (m_maximizeInFrame)
            frame->showMaximized();
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace qwn
