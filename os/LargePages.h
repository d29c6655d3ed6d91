#pragma once

#include <cstddef>

namespace qwn {

// Asks the kernel for the pages of bytes `from` to `to` of a buffer in one call, before they are
// written: the pages a buffer is about to be written into are then not faulted in one at a time.
// Pages already there stay as they are.
void populatePages(void *buffer, std::ptrdiff_t from, std::ptrdiff_t to);

// The capacity to reserve for a large buffer of at least `needed` bytes (a QByteArray, so
// allocated with malloc): the C library maps a block this large on its own, and sized so that
// the mapping is a whole number of huge pages, which the kernel places on a huge-page boundary.
// The whole buffer, its first bytes too, can then be backed by huge pages; a block placed
// anywhere else begins with up to a huge page's worth of small pages, each faulted in alone.
std::ptrdiff_t largePageRoom(std::ptrdiff_t needed);

// Gives the whole pages of a buffer past its first `used` bytes, up to its `capacity`, back to
// the kernel: they read as zeros when touched again. A buffer kept for reuse then holds the memory
// of what it holds now, not of the longest thing it ever held.
void dropPagesPast(void *buffer, std::ptrdiff_t used, std::ptrdiff_t capacity);

// Keeps the blocks of a result in the process once freed, for the next result to reuse: by
// default the C library gives every block from 128 KiB on back to the kernel when it is freed (and
// raises that size only as it sees such blocks go), so each list opened again is faulted in anew,
// page by page, and each block given back costs every processor a flush of its address cache.
// Blocks from 32 MiB on are still mapped on their own and given back at once; freed space above
// 128 MiB at the top of a heap is still returned. Once per process; later calls do nothing.
void keepFreedBlocksForReuse();

// The server program's choice instead: every block from 64 KiB on is mapped on its own and given
// back to the kernel as soon as it is freed. Many sessions answering long lists at once, each on a
// thread of its own, would otherwise keep what each answer freed in that thread's heap: resident,
// counted in no budget, and reused only by the next answer of the same threads. The buffers that
// serve the next answers are kept by the server itself (and counted). Called after
// keepFreedBlocksForReuse(), whose choice it replaces.
void giveFreedBlocksBack();

} // namespace qwn
