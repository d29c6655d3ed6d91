#include "selling/LayoutBoundary.h"

namespace qwn {

LayoutBoundary::LayoutBoundary(QWidget *parent) : QWidget(parent), m_content(new QWidget(this))
{
    // Its content is laid out by a layout of its own; the boundary has none, so that no change in
    // the content's layout asks the window's layouts to lay out anew.
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
}

QSize LayoutBoundary::sizeHint() const
{
    return m_content->sizeHint();
}

QSize LayoutBoundary::minimumSizeHint() const
{
    return m_content->minimumSizeHint();
}

void LayoutBoundary::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    m_content->setGeometry(rect());
}

} // namespace qwn
