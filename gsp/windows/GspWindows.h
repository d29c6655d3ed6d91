#pragma once

namespace qwn {

class WindowRegistry;

// Registers the finished windows of quality records (GSP) with the shell's registry; the
// application calls it once at start-up.
void registerGspWindows(WindowRegistry &registry);

} // namespace qwn
