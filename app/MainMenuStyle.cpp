/*
 * A QProxyStyle that redraws menu items with a picture strip, banded selection shading and
 * underscore separators. One shared instance is made lazily and parented to the application. Menus
 * opt in through apply, and single actions opt out through markPlain's dynamic property, which
 * isPlain reads. sizeFromContents and drawControl both take the strip width from the item height
 * through stripWidth, so measuring and painting agree. Every other element and metric goes to the
 * base style.
 */
#include "app/MainMenuStyle.h"

#include <QAction>
#include <QApplication>
#include <QLinearGradient>
#include <QMenu>
#include <QPainter>
#include <QPointer>
#include <QStyleOptionMenuItem>
#include <QTextLayout>

#include <cmath>

namespace qwn {

namespace {

const char kPlainProperty[] = "plainMenuItem";
// Pixels between the strip and the caption, and again at the item's right end.
constexpr int kTextIndent = 5;
// Added to the font height to give an item's height.
constexpr int kTextPadding = 10;
constexpr int kIndicatorWidth = 16;
constexpr int kShortcutGap = 16;

// Rounds to the nearest integer, halves to the even neighbour.
int roundEven(double value)
{
    // std::nearbyint follows the current rounding mode, by default to nearest with ties to even:
    // 2.5 gives 2, 3.5 gives 4, 15.5 gives 16.
    return int(std::nearbyint(value));
}

QImage makeStripPicture()
{
    // Draws a vertical gradient with a light line on the right edge and a bold 11-pixel caption.
    // The painter is moved near the bottom centre and turned by -90 degrees, so the text reads
    // upward along the strip.
    QImage picture(MainMenuStyle::kPictureWidth, MainMenuStyle::kPictureHeight, QImage::Format_ARGB32_Premultiplied);
    QPainter p(&picture);
    QLinearGradient shade(0, 0, 0, picture.height());
    shade.setColorAt(0.0, QColor(0x10, 0x3C, 0x8C));
    shade.setColorAt(1.0, QColor(0x1E, 0x9E, 0x9A));
    p.fillRect(picture.rect(), shade);
    p.setPen(QColor(0x8F, 0xD8, 0xE8));
    p.drawLine(picture.width() - 1, 0, picture.width() - 1, picture.height());
    QFont font = QApplication::font();
    font.setPixelSize(11);
    font.setBold(true);
    p.setFont(font);
    p.setPen(Qt::white);
    p.translate(picture.width() / 2.0 + 5, picture.height() - 4);
    p.rotate(-90);
    p.drawText(0, 0, QStringLiteral("QWN6100"));
    return picture;
}

// The ascent of one line of text as it is drawn, with the fonts that stand in for glyphs the
// font lacks.
qreal lineAscent(const QString &text, const QFont &font)
{
    // Laying out a real line makes the layout pick fallback fonts, so the ascent is that of the
    // glyphs actually drawn; the plain font's ascent is used when no line forms.
    QTextLayout layout(text, font);
    layout.beginLayout();
    const QTextLine line = layout.createLine();
    layout.endLayout();
    return line.isValid() ? line.ascent() : QFontMetricsF(font).ascent();
}

QAction *actionOf(const QStyleOption *option, const QWidget *widget)
{
    // The centre of the option's rect picks the action, which works while painting because the
    // rect is then the item's own; a widget that is not a menu has none.
    const auto *menu = qobject_cast<const QMenu *>(widget);
    return menu ? menu->actionAt(option->rect.center()) : nullptr;
}

// Whether the item being measured keeps the desktop's look. While a menu lays itself out, the
// option's rect is the menu's, not the item's: the item is the one with the option's caption.
bool measuresPlainItem(const QStyleOptionMenuItem *item, const QWidget *widget)
{
    const auto *menu = qobject_cast<const QMenu *>(widget);
    if (!menu)
        return false;
    // The first visible, non-separator action whose text equals the caption before the tab
    // decides; two actions with the same caption both take the first one's look.
    for (const QAction *action : menu->actions()) {
        if (action->isVisible() && !action->isSeparator() && action->text() == item->text.section(QLatin1Char('\t'), 0, 0))
            return MainMenuStyle::isPlain(action);
    }
    return false;
}

} // namespace

// The proxy is built on a new style made from the current application style's name, not on the
// application's style object itself.
MainMenuStyle::MainMenuStyle() : QProxyStyle(QApplication::style()->name())
{
    // Kept by the application, never by a window: a menu may be destroyed after its window's
    // other children.
    setParent(qApp);
}

MainMenuStyle *MainMenuStyle::instance()
{
    // The QPointer turns null if the style is ever destroyed, and the next call then makes a new
    // one.
    static QPointer<MainMenuStyle> style;
    if (!style)
        style = new MainMenuStyle;
    return style;
}

void MainMenuStyle::apply(QMenu *menu)
{
    menu->setStyle(instance());
}

void MainMenuStyle::markPlain(QAction *item)
{
    item->setProperty(kPlainProperty, true);
}

bool MainMenuStyle::isPlain(const QAction *item)
{
    return item && item->property(kPlainProperty).toBool();
}

int MainMenuStyle::stripWidth(int itemHeight)
{
    // k is how many item heights fit in one 13.5-pixel band, rounded. For 24-pixel items, 13.5 /
    // 24 rounds to 1 and the strip is the full 31 pixels. For 7-pixel items, k is 2, and 31 / 2 =
    // 15.5 rounds to 16. A height of 0 or less uses k = 1.
    const int k = itemHeight > 0 ? roundEven(double(kPictureHeight) / (kBandCount * itemHeight)) : 1;
    return roundEven(double(kPictureWidth) / std::max(k, 1));
}

QRect MainMenuStyle::bandSource(int index)
{
    const double band = double(kPictureHeight) / kBandCount;
    // Bands are 13.5 pixels, so each source rect is 14 tall at a rounded offset: index 1 starts at
    // 14, index 3 at 40 (40.5 to even), index 6 at 81, the picture's height.
    return QRect(0, roundEven(band * index), kPictureWidth, roundEven(band));
}

QString MainMenuStyle::separatorText()
{
    return QStringLiteral("___________________________________");
}

const QImage &MainMenuStyle::stripPicture()
{
    static const QImage picture = makeStripPicture();
    return picture;
}

int MainMenuStyle::pixelMetric(PixelMetric metric, const QStyleOption *option, const QWidget *widget) const
{
    switch (metric) {
    // No menu margins, so the first item's strip reaches the menu's frame and the strips of
    // stacked items join.
    case PM_MenuHMargin:
    case PM_MenuVMargin:
        return 0;
    case PM_MenuPanelWidth:
        return 1;
    default:
        return QProxyStyle::pixelMetric(metric, option, widget);
    }
}

QSize MainMenuStyle::sizeFromContents(ContentsType type, const QStyleOption *option, const QSize &size, const QWidget *widget) const
{
    const auto *item = qstyleoption_cast<const QStyleOptionMenuItem *>(option);
    // Plain items and anything other than a menu item take the base style's size. Example: a
    // 14-pixel font gives a 24-pixel item with a 31-pixel strip, so a 60-pixel caption without
    // shortcut or indicators measures 60 + 5 + 31 + 5 = 101.
    if (type != CT_MenuItem || !item || measuresPlainItem(item, widget))
        return QProxyStyle::sizeFromContents(type, option, size, widget);
    // Measured from the caption alone; the shortcut, check mark and sub-menu arrow add their room.
    const QFontMetrics &fm = item->fontMetrics;
    const bool separator = item->menuItemType == QStyleOptionMenuItem::Separator;
    // A separator is measured as a one-character caption, so it takes a full item height.
    const QString text = separator ? QStringLiteral("-") : item->text;
    const qsizetype tab = text.indexOf(QLatin1Char('\t'));
    const QString caption = tab < 0 ? text : text.left(tab);
    const int height = fm.height() + kTextPadding;
    // A mnemonic's ampersand is not drawn, so it is removed before measuring; the size passed in
    // is not used.
    int width = fm.horizontalAdvance(QString(caption).remove(QLatin1Char('&'))) + kTextIndent + stripWidth(height);
    if (tab >= 0)
        width += kShortcutGap + fm.horizontalAdvance(text.mid(tab + 1));
    if (item->menuItemType == QStyleOptionMenuItem::SubMenu)
        width += kIndicatorWidth;
    if (item->menuHasCheckableItems)
        width += kIndicatorWidth;
    return QSize(width + kTextIndent, height);
}

void MainMenuStyle::drawControl(ControlElement element, const QStyleOption *option, QPainter *painter, const QWidget *widget) const
{
    const auto *item = qstyleoption_cast<const QStyleOptionMenuItem *>(option);
    const auto *menu = qobject_cast<const QMenu *>(widget);
    QAction *action = actionOf(option, widget);
    // A null action (nothing under the rect's centre) is not plain, so the item is still drawn in
    // this style.
    if (element != CE_MenuItem || !item || !menu || isPlain(action)) {
        QProxyStyle::drawControl(element, option, painter, widget);
        return;
    }
    const QRect r = item->rect;
    const int strip = stripWidth(r.height());
    const QRect rest = r.adjusted(strip, 0, 0, 0);
    const bool separator = item->menuItemType == QStyleOptionMenuItem::Separator;
    const bool enabled = item->state & State_Enabled;
    const bool selected = !separator && enabled && (item->state & State_Selected);

    painter->save();
    const QColor light = item->palette.color(QPalette::Active, QPalette::Midlight);
    painter->fillRect(r, light);
    // The position counts every action of the menu, separators and hidden ones included; from
    // index 6 on, the band's source lies below the picture.
    const int index = int(menu->actions().indexOf(action));
    if (index >= 0)
        painter->drawImage(QRect(r.left(), r.top(), strip, r.height()), stripPicture().copy(bandSource(index)));

    QColor textColour = Qt::black;
    if (selected) {
        // Bands are whole pixels and the last runs to the right edge: a 105-pixel area gives nine
        // bands of 10 and a last one of 15. Band i is blue 25 * i, from black up to 225.
        const int bandWidth = rest.width() / kSelectionBands;
        for (int i = 0; i < kSelectionBands; ++i) {
            const int left = rest.left() + i * bandWidth;
            const int right = i == kSelectionBands - 1 ? rest.right() : left + bandWidth - 1;
            painter->fillRect(QRect(QPoint(left, rest.top()), QPoint(right, rest.bottom())), QColor(0, 0, 25 * i));
        }
        textColour = Qt::white;
    } else if (!enabled) {
        textColour = item->palette.color(QPalette::Disabled, QPalette::WindowText);
    }
    painter->setPen(textColour);
    painter->setFont(item->font);

    const QRect textArea(rest.left() + kTextIndent, r.top(), rest.width() - 2 * kTextIndent, r.height());
    if (separator) {
        // The underscores sit at the text's baseline, so the separator's text is raised 5 pixels
        // within the item.
        painter->drawText(textArea.translated(0, -5), Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, separatorText());
        painter->restore();
        return;
    }
    const qsizetype tab = item->text.indexOf(QLatin1Char('\t'));
    const QString caption = tab < 0 ? item->text : item->text.left(tab);
    painter->drawText(textArea, Qt::AlignLeft | Qt::AlignTop | Qt::TextShowMnemonic | Qt::TextSingleLine, caption);

    // From the right: the sub-menu arrow, the check mark, the shortcut.
    int right = r.right() - kTextIndent;
    // A copy of the option with each text role set to the text colour, so the style's arrow is
    // white on a selected item and takes the disabled colour on a disabled one.
    QStyleOption indicator(*option);
    indicator.palette.setColor(QPalette::ButtonText, textColour);
    indicator.palette.setColor(QPalette::WindowText, textColour);
    indicator.palette.setColor(QPalette::Text, textColour);
    if (item->menuItemType == QStyleOptionMenuItem::SubMenu) {
        indicator.rect = QRect(right - kIndicatorWidth + 1, r.top(), kIndicatorWidth, r.height());
        proxy()->drawPrimitive(PE_IndicatorArrowRight, &indicator, painter, widget);
        right -= kIndicatorWidth;
    }
    // Each item of a menu with checkable items reserves the check mark's width, checked or not, as
    // sizeFromContents counted it.
    if (item->menuHasCheckableItems) {
        if (item->checked)
            painter->drawText(QRect(right - kIndicatorWidth + 1, r.top(), kIndicatorWidth, r.height()),
                              Qt::AlignCenter, QStringLiteral("✓"));
        right -= kIndicatorWidth;
    }
    if (tab >= 0) {
        // A line's height follows the tallest font in it: a Chinese caption stands lower than a
        // Latin shortcut drawn from the same top. The shortcut goes down to the caption's line.
        const QString shortcut = item->text.mid(tab + 1);
        // Example: a caption whose drawn glyphs have an ascent of 16 and a shortcut with an ascent
        // of 12 give a drop of 4, so the shortcut's rect moves 4 pixels down; its right end stops
        // before the indicators.
        const int drop = qRound(lineAscent(QString(caption).remove(QLatin1Char('&')), item->font) - lineAscent(shortcut, item->font));
        painter->drawText(QRect(textArea.left(), r.top() + drop, right - textArea.left(), r.height()),
                          Qt::AlignRight | Qt::AlignTop | Qt::TextSingleLine, shortcut);
    }
    painter->restore();
}

} // namespace qwn
