#pragma once

class QApplication;

namespace qwn {

// Qt's own texts in Chinese: Qt's translations (from Qt's installation, or a translations folder
// beside the program), the locale of calendars and number boxes, and what those translations and
// the locale leave in English in the file dialogs: the kinds of entries ("文件夹", "驱动器"), sizes
// (in KB, MB, GB) and dates of change (yyyy-MM-dd hh:mm, as every date of the program). False when
// Qt's translations could not be found; the rest is installed all the same.
bool installChineseQtTexts(QApplication &app);

} // namespace qwn
