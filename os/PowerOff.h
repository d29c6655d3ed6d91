#pragma once

#include <QString>

namespace qwn {

// Asks the system to power the computer off (through logind, as `systemctl poweroff` does).
// False with the system's answer in *error when it refuses (no right, no logind).
bool requestPowerOff(QString *error = nullptr);

} // namespace qwn
