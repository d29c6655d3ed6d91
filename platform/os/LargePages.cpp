/*
 * Rounds the buffer's start up and its end down to 2 MiB and advises only that span: a buffer of 6
 * MiB at 1 MiB gives 2 MiB to 6 MiB.
 */
#include "platform/os/LargePages.h"

#include <cstdint>

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace qwn {

void adviseLargePages(void *buffer, std::ptrdiff_t size)
{
#if defined(__linux__) && defined(MADV_HUGEPAGE)
    constexpr std::uintptr_t kHuge = 2 * 1024 * 1024;
    const auto begin = (reinterpret_cast<std::uintptr_t>(buffer) + kHuge - 1) & ~(kHuge - 1);
    const auto end = (reinterpret_cast<std::uintptr_t>(buffer) + std::uintptr_t(size)) & ~(kHuge - 1);
    // A buffer holding no whole huge page is left alone.
    if (end > begin)
        madvise(reinterpret_cast<void *>(begin), end - begin, MADV_HUGEPAGE);
#else
    (void)buffer;
    (void)size;
#endif
}

} // namespace qwn
