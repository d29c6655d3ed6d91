#pragma once

#include "common/widgets/FormKit.h"
#include "common/widgets/TMDIChild.h"
#include "common/widgets/WindowContext.h"

#include <functional>

namespace qwn {

class SocketConnection;

// The base of the statistics windows: the window's context, the lists its filter boxes choose
// from read once, when the window first shows, and with EnterKey::MovesOn Enter moving on
// through the window's controls.
class StatisticsWindow : public TMDIChild
{
    Q_OBJECT

protected:
    StatisticsWindow(const WindowContext &context, EnterKey enter, QWidget *parent);

    // The place to fill the filter boxes.
    void firstShown() override = 0;
    // Reads lists under the wait window of an opening window; a data error is shown and ends the reading.
    void readLists(const std::function<void(SocketConnection &)> &read);

    void keyPressEvent(QKeyEvent *event) override;

    WindowContext m_context;

private:
    EnterKey m_enter;
};

} // namespace qwn
