/*
 * Sends one key click per character to a widget.
 */
#include "tests/support/widgets/KeyTyping.h"

#include <QTest>

namespace qwn::test {

void typeText(QWidget *widget, const QString &text)
{
    for (const QChar c : text) {
        // A non-ASCII character goes as Key_unknown, carrying itself as the text.
        const Qt::Key key = c.unicode() < 0x80 ? Qt::Key(c.toUpper().unicode()) : Qt::Key_unknown;
        QTest::sendKeyEvent(QTest::Click, widget, key, QString(c), Qt::NoModifier);
    }
}

} // namespace qwn::test
