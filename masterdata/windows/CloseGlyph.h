#pragma once

class QToolButton;
class QWidget;

namespace qwn {

// The glyph button at the right end of a list window's tool panel that closes the window.
QToolButton *closeGlyph(QWidget *window, QWidget *panel);

} // namespace qwn
