#include "common/widgets/TMDIChild.h"

#include <QGuiApplication>
#include <QScreen>

namespace qwn {

TMDIChild::TMDIChild(QWidget *parent) : QWidget(parent)
{
    setWindowTitle(QStringLiteral("MDI Child"));
    setAttribute(Qt::WA_DeleteOnClose);
    QFont childFont = font();
    childFont.setPixelSize(12);
    setFont(childFont);
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        resize(screen->size());
    setWindowState(windowState() | Qt::WindowMaximized);
}

} // namespace qwn
