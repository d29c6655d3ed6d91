#pragma once

#include <QProxyStyle>

class QApplication;

namespace qwn {

// The look every window of the program shares: password boxes show "*" for each character,
// read-only boxes are filled with the window colour so that they do not invite typing, Qt's
// standard dialogs and buttons speak Chinese, and every window carries the program's icon.
class ApplicationStyle : public QProxyStyle
{
public:
    ApplicationStyle();

    int styleHint(StyleHint hint, const QStyleOption *option = nullptr, const QWidget *widget = nullptr,
                  QStyleHintReturn *returnData = nullptr) const override;
    void drawPrimitive(PrimitiveElement element, const QStyleOption *option, QPainter *painter,
                       const QWidget *widget = nullptr) const override;
};

// Installs the style, Qt's Chinese translations and the program icon. False when the
// translations could not be found; the program then runs with Qt's English texts.
bool installApplicationLook(QApplication &app);

} // namespace qwn
