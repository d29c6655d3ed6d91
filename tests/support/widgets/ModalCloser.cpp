/*
 * Every 10 ms while it lives, closes the active modal widget, if any, after noting its class name
 * in opened().
 */
#include "tests/support/widgets/ModalCloser.h"

#include <QApplication>
#include <QWidget>

namespace qwn::test {

ModalCloser::ModalCloser()
{
    QObject::connect(&m_poll, &QTimer::timeout, [this] {
        if (QWidget *modal = QApplication::activeModalWidget()) {
            m_opened << QString::fromLatin1(modal->metaObject()->className());
            modal->close();
        }
    });
    m_poll.start(10);
}

} // namespace qwn::test
