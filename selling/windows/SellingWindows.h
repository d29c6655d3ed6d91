#pragma once

namespace qwn {

class WindowRegistry;

// Registers the finished windows of selling with the shell's registry; the application calls
// it once at start-up.
void registerSellingWindows(WindowRegistry &registry);

} // namespace qwn
