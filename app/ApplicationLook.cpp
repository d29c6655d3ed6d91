/*
 * A proxy style over the platform style changes two things, the password mask and the read-only
 * edit background. installApplicationLook puts it in place together with the window icon and the
 * Chinese texts.
 */
#include "app/ApplicationLook.h"

#include "app/ChineseQtTexts.h"

#include <QApplication>
#include <QIcon>
#include <QLineEdit>
#include <QStyleOption>

namespace qwn {

ApplicationStyle::ApplicationStyle() = default;

int ApplicationStyle::styleHint(StyleHint hint, const QStyleOption *option, const QWidget *widget, QStyleHintReturn *returnData) const
{
    if (hint == SH_LineEdit_PasswordCharacter)
        return '*';
    return QProxyStyle::styleHint(hint, option, widget, returnData);
}

void ApplicationStyle::drawPrimitive(PrimitiveElement element, const QStyleOption *option, QPainter *painter, const QWidget *widget) const
{
    const auto *edit = qobject_cast<const QLineEdit *>(widget);
    // Only framed read-only line edits are repainted. A copy of the option gets the window brush
    // as its base, so the caller's option stays untouched.
    if (element == PE_PanelLineEdit && edit && edit->isReadOnly() && edit->hasFrame()) {
        QStyleOption readOnly(*option);
        readOnly.palette.setBrush(QPalette::Base, option->palette.brush(QPalette::Window));
        QProxyStyle::drawPrimitive(element, &readOnly, painter, widget);
        return;
    }
    QProxyStyle::drawPrimitive(element, option, painter, widget);
}

bool installApplicationLook(QApplication &app)
{
    QApplication::setStyle(new ApplicationStyle);
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/qwn6100/qwn6100.png")));
    return installChineseQtTexts(app);
}

} // namespace qwn
