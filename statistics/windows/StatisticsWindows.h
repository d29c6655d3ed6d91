#pragma once

namespace qwn {

class WindowRegistry;

// Registers the finished windows of statistics with the shell's registry; the application calls
// it once at start-up.
void registerStatisticsWindows(WindowRegistry &registry);

} // namespace qwn
