#pragma once

#include <QString>

namespace qwn {

// The device path a receipt device setting names: "LPT1" to "LPT9" are the parallel ports
// /dev/lp0 to /dev/lp8; any other name is a device path or a file, relative names beside the program.
QString printPortPath(const QString &device);

} // namespace qwn
