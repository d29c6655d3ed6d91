#pragma once

namespace qwn {

class WindowRegistry;

// Registers the finished windows of master data with the shell's registry; the application calls
// it once at start-up.
void registerMasterDataWindows(WindowRegistry &registry);

} // namespace qwn
