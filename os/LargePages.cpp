#include "os/LargePages.h"

#include <cstdint>

#if defined(__linux__)
#include <malloc.h>
#include <sys/mman.h>
#endif

namespace qwn {

namespace {
constexpr std::ptrdiff_t kHugePage = 2 * 1024 * 1024;
// What the allocators take of a block's mapping besides the capacity asked for (the array's
// header, the C library's chunk header, the terminating zero), rounded up to a page.
constexpr std::ptrdiff_t kBlockOverhead = 4096;
} // namespace

void keepFreedBlocksForReuse()
{
#if defined(__GLIBC__)
    static const bool kept = [] {
        return mallopt(M_MMAP_THRESHOLD, 32 * 1024 * 1024) == 1 && mallopt(M_TRIM_THRESHOLD, 128 * 1024 * 1024) == 1;
    }();
    (void)kept;
#endif
}

void giveFreedBlocksBack()
{
#if defined(__GLIBC__)
    mallopt(M_MMAP_THRESHOLD, 64 * 1024);
#endif
}

std::ptrdiff_t largePageRoom(std::ptrdiff_t needed)
{
    const std::ptrdiff_t mapping = (needed + kBlockOverhead + kHugePage - 1) / kHugePage * kHugePage;
    return mapping - kBlockOverhead;
}

void dropPagesPast(void *buffer, std::ptrdiff_t used, std::ptrdiff_t capacity)
{
#if defined(__linux__)
    constexpr std::uintptr_t kPage = 4096;
    const auto at = reinterpret_cast<std::uintptr_t>(buffer);
    // Only pages wholly inside the buffer: the allocator's headers lie around it.
    const auto begin = (at + std::uintptr_t(used) + kPage - 1) & ~(kPage - 1);
    const auto end = (at + std::uintptr_t(capacity)) & ~(kPage - 1);
    if (end > begin)
        madvise(reinterpret_cast<void *>(begin), end - begin, MADV_DONTNEED);
#else
    (void)buffer;
    (void)used;
    (void)capacity;
#endif
}

void populatePages(void *buffer, std::ptrdiff_t from, std::ptrdiff_t to)
{
#if defined(__linux__) && defined(MADV_POPULATE_WRITE)
    constexpr std::uintptr_t kPage = 4096;
    const auto at = reinterpret_cast<std::uintptr_t>(buffer);
    // The pages the bytes lie in: the first and last are the buffer's own, if only in part.
    const auto begin = (at + std::uintptr_t(from)) & ~(kPage - 1);
    const auto end = (at + std::uintptr_t(to) + kPage - 1) & ~(kPage - 1);
    if (end > begin)
        madvise(reinterpret_cast<void *>(begin), end - begin, MADV_POPULATE_WRITE); // Linux 5.14; older kernels refuse it
#else
    (void)buffer;
    (void)from;
    (void)to;
#endif
}

} // namespace qwn
