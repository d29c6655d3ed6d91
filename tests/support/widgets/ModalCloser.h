#pragma once

#include <QStringList>
#include <QTimer>

namespace qwn::test {

// Closes every modal dialog shown while it lives and keeps the class name of each: a step that
// must open none fails at once, naming the dialog, where one left open would wait for an answer
// no one gives until the test's time ran out.
class ModalCloser
{
public:
    ModalCloser();
    ModalCloser(const ModalCloser &) = delete;
    ModalCloser &operator=(const ModalCloser &) = delete;

    const QStringList &opened() const { return m_opened; }

private:
    QTimer m_poll;
    QStringList m_opened;
};

} // namespace qwn::test
