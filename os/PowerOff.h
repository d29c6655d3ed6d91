#pragma once

#include <QString>

#include <functional>

namespace qwn {

// Asks the system to power the computer off (through logind, as `systemctl poweroff` does).
// False with the system's answer in *error when it refuses (no right, no logind).
bool requestPowerOff(QString *error = nullptr);

// Replaces the request for tests; an empty function restores the real one.
using PowerOffHandler = std::function<bool(QString *error)>;
void setPowerOffHandler(PowerOffHandler handler);

} // namespace qwn
