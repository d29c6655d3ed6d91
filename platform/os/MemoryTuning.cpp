#include "platform/os/MemoryTuning.h"

#if defined(__linux__)
#include <malloc.h> // defines __GLIBC__ when the C library is glibc
#endif

namespace qwn {

void tuneMemoryForLargeResults()
{
#if defined(__GLIBC__)
    // A result of a few hundred thousand rows is millions of small values and a few very large
    // blocks (the value list, the message body). With glibc's defaults each open pays for the
    // kernel faulting in fresh pages, which costs more than the work on the rows themselves:
    // - one arena for all threads: the server answers each client on a thread of its own, and a
    //   thread's arena hands its memory back to the kernel as soon as a result is freed;
    // - large blocks from the heap rather than from a mapping of their own, which is unmapped on
    //   free and faulted in again page by page for the next result;
    // - keep up to 512 MiB freed at the top of the heap (a larger peak is still given back), and
    //   grow the heap in steps of 64 MiB.
    mallopt(M_ARENA_MAX, 1);
    mallopt(M_MMAP_MAX, 0);
    mallopt(M_TRIM_THRESHOLD, 512 * 1024 * 1024);
    mallopt(M_TOP_PAD, 64 * 1024 * 1024);
#endif
}

} // namespace qwn
