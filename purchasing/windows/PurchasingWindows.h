#pragma once

namespace qwn {

class WindowRegistry;

// Registers the finished windows of purchasing with the shell's registry; the application calls
// it once at start-up.
void registerPurchasingWindows(WindowRegistry &registry);

} // namespace qwn
