#pragma once

class QWidget;

namespace qwn {

struct WindowDescription;

// Gives a stand-in window its component name, caption and named controls, laid out top to
// bottom, so menu commands and tests find them exactly where the finished window will have them.
void buildPlaceholder(QWidget *host, const WindowDescription &description);

} // namespace qwn
