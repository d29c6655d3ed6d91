/*
 * Watches every event of the application for one type on one window's controls; settleLayouts
 * pumps events until a round brings no layout request.
 */
#include "tests/support/widgets/EventsSeen.h"

#include <QApplication>
#include <QWidget>

namespace qwn::test {

EventsSeen::EventsSeen(QWidget *window, QEvent::Type type) : m_window(window), m_type(type)
{
    QCoreApplication::instance()->installEventFilter(this);
}

bool EventsSeen::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == m_type && watched->isWidgetType() && static_cast<QWidget *>(watched)->window() == m_window
        && !names.contains(watched->objectName()))
        names << watched->objectName();
    return false;
}

void settleLayouts(QWidget *window)
{
    EventsSeen laidOut(window, QEvent::LayoutRequest);
    do {
        // Cleared each round, so the loop stops after a round in which no control asked to be laid
        // out.
        laidOut.names.clear();
        QApplication::processEvents();
        QCoreApplication::sendPostedEvents();
    } while (!laidOut.names.isEmpty());
}

} // namespace qwn::test
