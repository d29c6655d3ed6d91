/*
 * Makes a flat tool button owned by the panel, with the style's dialog-close icon; a click on it
 * closes the given window.
 */
#include "masterdata/CloseGlyph.h"

#include <QStyle>
#include <QToolButton>

namespace qwn {

QToolButton *closeGlyph(QWidget *window, QWidget *panel)
{
    auto *button = new QToolButton(panel);
    button->setObjectName(QStringLiteral("btnClose"));
    button->setIcon(panel->style()->standardIcon(QStyle::SP_DialogCloseButton));
    button->setToolTip(QStringLiteral("关闭"));
    button->setAutoRaise(true);
    QObject::connect(button, &QToolButton::clicked, window, &QWidget::close);
    return button;
}

} // namespace qwn
