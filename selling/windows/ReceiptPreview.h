#pragma once

#include <QString>
#include <QStringList>

class QWidget;

namespace qwn {

// Shows a raw receipt's text (a reprint, the handover) in the desktop's text viewer instead of
// printing it. The text goes to its work file beside the program, or to a file beside that when
// the receipt device is the work file itself: a preview never writes to the printer. A file that
// cannot be written or a desktop without a viewer for it is said in a message.
void previewReceiptText(const QStringList &lines, const QString &workFile, const QString &device, QWidget *parent);

} // namespace qwn
