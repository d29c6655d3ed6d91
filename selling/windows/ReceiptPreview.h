#pragma once

#include <QString>
#include <QStringList>

class QWidget;

namespace qwn {

// Shows a raw receipt's text (a reprint, the handover) in the desktop's text viewer instead of
// printing it. The work file beside the program gets the receipt as the printer takes it, unless
// the receipt device is the work file itself: a preview never writes to the printer. The viewer
// gets a copy beside it in UTF-8, which every viewer reads (the printer's GB18030 is read as
// another code page by most). A file that cannot be written, or a desktop that opens nothing for
// it, is said in a message.
void previewReceiptText(const QStringList &lines, const QString &workFile, const QString &device, QWidget *parent);

} // namespace qwn
