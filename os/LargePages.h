#pragma once

#include <cstddef>

namespace qwn {

// Asks the kernel to back a large buffer of ours with huge pages where it can: a result of
// many megabytes is then faulted in with a few hundred page faults instead of thousands.
// Only whole huge pages inside the buffer are advised; a no-op where the system has none.
void adviseLargePages(void *buffer, std::ptrdiff_t size);

// The capacity to reserve for a large buffer of at least `needed` bytes (a QByteArray, so
// allocated with malloc): the C library maps a block this large on its own, and sized so that
// the mapping is a whole number of huge pages, which the kernel places on a huge-page boundary.
// The whole buffer, its first bytes too, can then be backed by huge pages; a block placed
// anywhere else begins with up to a huge page's worth of small pages, each faulted in alone.
std::ptrdiff_t largePageRoom(std::ptrdiff_t needed);

} // namespace qwn
