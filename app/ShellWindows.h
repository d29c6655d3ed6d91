#pragma once

namespace qwn {

class WindowRegistry;

// Registers every finished window with the registry: each subsystem's, then the shell's own.
// The main window calls it once when it is made.
void registerAllWindows(WindowRegistry &registry);

} // namespace qwn
