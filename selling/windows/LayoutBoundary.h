#pragma once

#include <QWidget>

namespace qwn {

// A part of a window whose controls come and go, laid out apart from the rest of the window. A
// change in a layout travels up through every layout around it, and a tab widget on the way lays
// itself out anew and repaints its whole page, every box, total and button of it, though nothing
// outside the part moved. Inside the boundary the part's own layout places its controls in the
// room the window gives the boundary, and only what moved is repainted; the window lays the
// boundary out by the hints its content had when the window was last laid out, so a control that
// comes and goes changes no size of the window.
class LayoutBoundary : public QWidget
{
    Q_OBJECT
public:
    explicit LayoutBoundary(QWidget *parent);

    // The parent of the part's controls, whose layout places them.
    QWidget *content() const { return m_content; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    QWidget *m_content;
};

} // namespace qwn
