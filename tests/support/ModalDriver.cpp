/*
 * Polls every 10 ms until a visible modal widget other than the one active at the call appears. It
 * then stops and deletes the timer before running the action, so the action runs once.
 */
#include "ModalDriver.h"

#include <QApplication>
#include <QPointer>
#include <QTimer>
#include <QWidget>

namespace qwn::test {

void onNextModal(std::function<void(QWidget *dialog)> action)
{
    auto *poll = new QTimer(qApp);
    const QPointer<QWidget> before = QApplication::activeModalWidget();
    QObject::connect(poll, &QTimer::timeout, poll, [poll, before, action = std::move(action)] {
        QWidget *modal = QApplication::activeModalWidget();
        if (!modal || modal == before.data() || !modal->isVisible())
            return;
        poll->stop();
        poll->deleteLater();
        action(modal);
    });
    poll->start(10);
}

} // namespace qwn::test
