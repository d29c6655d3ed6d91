#pragma once

// What the picture makers under tests/app share: waiting for the windows to paint, and a picture
// of the whole screen.

#include <QApplication>
#include <QEventLoop>
#include <QScreen>
#include <QString>
#include <QTimer>

namespace qwn::pictures {

// Lets the event loop run for ms, so that what was opened or typed is painted.
inline void settle(int ms = 300)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// The screen as it stands after a moment, as folder/name.png; a "/" in the name (a menu name such
// as 客户/会员应收帐款) becomes "-".
inline void shoot(const QString &folder, const QString &name)
{
    settle();
    QString file = name;
    file.replace(QLatin1Char('/'), QLatin1Char('-'));
    QApplication::primaryScreen()->grabWindow(0).save(folder + QLatin1Char('/') + file + QStringLiteral(".png"));
}

} // namespace qwn::pictures
