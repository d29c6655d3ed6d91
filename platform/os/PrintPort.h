#pragma once

#include <QString>

namespace qwn {

// The device path a receipt device setting names: "LPT1" to "LPT9" are the parallel ports
// /dev/lp0 to /dev/lp8; any other name is a device path or a file, relative names beside the program.
QString printPortPath(const QString &device);

// Copies a text file line by line to the receipt device (a line end "\r\n" after every line),
// byte for byte as the file holds its text. False with a message in *error when the file cannot
// be read or the device cannot be written.
bool copyTextToPrintPort(const QString &fileName, const QString &device, QString *error = nullptr);

} // namespace qwn
