#pragma once

namespace qwn {

class WindowRegistry;

// Registers the finished windows of inventory with the shell's registry; the application calls
// it once at start-up.
void registerInventoryWindows(WindowRegistry &registry);

} // namespace qwn
