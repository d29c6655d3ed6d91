#pragma once

#include <QWidget>

namespace qwn {

// The base of the business windows: an MDI child shown maximised inside the main window, and
// freed when it is closed, so opening its menu command again makes a new one. A derived window
// sets its own caption and objectName.
//
// The maximised state belongs to the sub-window that frames the child in the MDI area, not to
// the child: whoever adds the window to an area, the first time its frame is shown it is
// maximised there. The user may restore, cascade or minimise it afterwards.
class TMDIChild : public QWidget
{
    Q_OBJECT
public:
    explicit TMDIChild(QWidget *parent = nullptr);

protected:
    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    // Called once, when the window first shows: lists and queries that want the window on the
    // screen and at its size.
    virtual void firstShown() {}
    bool hasShown() const { return m_shown; }

private:
    bool m_shown = false;
    bool m_framePlaced = false;
    bool m_maximizeInFrame = false;
};

} // namespace qwn
