#pragma once

#include <QByteArray>
#include <QString>

namespace qwn {

// The receipt device is written without positioning in it, as a port takes bytes; a plain file
// may stand in for the printer and then holds what was written last (the last receipt, as the
// receipt work file does). Devices are named as printPortPath() reads them ("LPT1" is /dev/lp0).

// Writes raw bytes to the device; false with a message in *error when it cannot be written.
bool writeToReceiptDevice(const QString &device, const QByteArray &bytes, QString *error = nullptr);

// Copies a text file line by line to the receipt device (a line end "\r\n" after every line),
// byte for byte as the file holds its text. False with a message in *error when the file cannot
// be read or the device cannot be written.
bool copyTextToPrintPort(const QString &fileName, const QString &device, QString *error = nullptr);

// Whether the receipt device is the file itself: a plain file standing in for the printer under
// the same name, so that writing the file would write to the printer.
bool isReceiptDeviceFile(const QString &device, const QString &fileName);

// The cash drawer's kick: ESC "p" 0 45 250.
QByteArray cashDrawerKick();

// The line-height command sent before a raw receipt, as ESC/POS printers know it: mode 1 ESC 2
// (the default spacing), mode 2 ESC 3 and the value, mode 0 (or any other) nothing.
QByteArray lineHeightCommand(int mode, int value);

} // namespace qwn
