#pragma once

#include <QEvent>
#include <QObject>
#include <QStringList>

class QWidget;

namespace qwn::test {

// The names of a window's controls that received events of one type while it watched.
class EventsSeen : public QObject
{
public:
    EventsSeen(QWidget *window, QEvent::Type type);

    QStringList names;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *m_window;
    QEvent::Type m_type;
};

// Runs a window's events until a round lays nothing out: a window just shown or changed lays
// itself out a level of its controls a round, and repaints for it.
void settleLayouts(QWidget *window);

} // namespace qwn::test
