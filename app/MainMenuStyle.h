#pragma once

#include <QImage>
#include <QProxyStyle>
#include <QRect>

class QAction;
class QMenu;

namespace qwn {

// The look of the main menu's drop-downs: every item carries a band of the strip picture at its
// left (the picture cut into six bands, one per item from the top, so the first six items of a
// menu together show the whole picture), a selected item is shaded in ten blue bands from black,
// and a separator is a line of underscores. Items marked plain keep the desktop's look.
class MainMenuStyle : public QProxyStyle
{
public:
    // The picture's size as placed; the bands and strip width follow from it.
    static constexpr int kPictureWidth = 31;
    static constexpr int kPictureHeight = 81;
    static constexpr int kBandCount = 6;
    static constexpr int kSelectionBands = 10;

    // The one style of the main menu, made on first use and kept for the application's life, so
    // that it outlives every menu that uses it.
    static MainMenuStyle *instance();

    // Draws menu (and nothing beneath it) in this style.
    static void apply(QMenu *menu);
    // The item keeps the desktop's look inside a menu drawn in this style.
    static void markPlain(QAction *item);
    static bool isPlain(const QAction *item);

    // The strip beside an item of the given height: the picture is shrunk by the number of item
    // heights that six of its bands take, at least one, so the strip never outgrows the picture.
    static int stripWidth(int itemHeight);
    // The part of the picture drawn beside item index of its menu; from the seventh item on this
    // lies below the picture, and nothing shows.
    static QRect bandSource(int index);
    // The caption of a separator.
    static QString separatorText();
    // The strip picture.
    static const QImage &stripPicture();

    int pixelMetric(PixelMetric metric, const QStyleOption *option = nullptr, const QWidget *widget = nullptr) const override;
    QSize sizeFromContents(ContentsType type, const QStyleOption *option, const QSize &size, const QWidget *widget) const override;
    void drawControl(ControlElement element, const QStyleOption *option, QPainter *painter, const QWidget *widget) const override;

private:
    MainMenuStyle();
};

} // namespace qwn
