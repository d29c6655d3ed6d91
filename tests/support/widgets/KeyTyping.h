#pragma once

class QString;
class QWidget;

namespace qwn::test {

// Types the text into the widget key by key (a press and a release per character), as a user or
// a bar-code scanner would. Unlike QTest::keyClicks it takes any character, Chinese ones too.
void typeText(QWidget *widget, const QString &text);

} // namespace qwn::test
