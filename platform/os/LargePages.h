#pragma once

#include <cstddef>

namespace qwn {

// Asks the kernel to back a large buffer of ours with huge pages where it can: a result of
// many megabytes is then faulted in with a few hundred page faults instead of thousands.
// Only whole huge pages inside the buffer are advised; a no-op where the system has none.
void adviseLargePages(void *buffer, std::ptrdiff_t size);

} // namespace qwn
