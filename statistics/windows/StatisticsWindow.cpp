/*
 * Gives each statistics window its reading of lists under a wait window, with any data error shown
 * by reportDataError. A window built with EnterKey::MovesOn turns Return and Enter into a move to
 * the next control.
 */
#include "statistics/StatisticsWindow.h"

#include "common/widgets/TfrmWaitForm.h"

#include <QKeyEvent>

namespace qwn {

StatisticsWindow::StatisticsWindow(const WindowContext &context, EnterKey enter, QWidget *parent)
    : TMDIChild(parent), m_context(context), m_enter(enter)
{
}

void StatisticsWindow::readLists(const std::function<void(SocketConnection &)> &read)
{
    reportDataError(this, [&] {
        WaitWindowScope wait(QStringLiteral("正在打开窗口......"));
        read(*m_context.connection);
    });
}

void StatisticsWindow::keyPressEvent(QKeyEvent *event)
{
    if (m_enter == EnterKey::MovesOn && (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)) {
        // The key is consumed here, so the base class never sees Return or Enter in this mode.
        focusNextChild();
        return;
    }
    TMDIChild::keyPressEvent(event);
}

} // namespace qwn
