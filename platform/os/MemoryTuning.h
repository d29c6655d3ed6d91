#pragma once

namespace qwn {

// Asks the C library's allocator to keep the memory that opening a large result set frees, so that
// the next result reuses it instead of having the kernel hand out (and fault in) fresh pages.
// Call once, at the top of main, before any thread starts.
void tuneMemoryForLargeResults();

} // namespace qwn
