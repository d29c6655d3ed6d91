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
#if defined(__linux__)
// Joining a range's small pages into huge pages at once (Linux 6.1); older kernels refuse it.
constexpr int kCollapse = 25;
#endif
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

void adviseLargePages(void *buffer, std::ptrdiff_t size)
{
#if defined(__linux__) && defined(MADV_HUGEPAGE)
    constexpr std::uintptr_t kHuge = kHugePage;
    constexpr std::uintptr_t kPage = 4096;
    // From the page the buffer starts in: a block placed on a huge-page boundary keeps its
    // headers in the first bytes of that page, and its first huge page is the buffer's too.
    const auto first = reinterpret_cast<std::uintptr_t>(buffer) & ~(kPage - 1);
    const auto begin = (first + kHuge - 1) & ~(kHuge - 1);
    const auto end = (reinterpret_cast<std::uintptr_t>(buffer) + std::uintptr_t(size)) & ~(kHuge - 1);
    if (end <= begin)
        return;
    madvise(reinterpret_cast<void *>(begin), end - begin, MADV_HUGEPAGE);
    // The allocator wrote its headers before the advice, so the first huge page is already one
    // small page; it would stay small pages, each faulted in alone. Joined now, while it holds
    // only those headers, it costs one page's copy.
    if (begin == first)
        madvise(reinterpret_cast<void *>(begin), kHuge, kCollapse);
#else
    (void)buffer;
    (void)size;
#endif
}

} // namespace qwn
