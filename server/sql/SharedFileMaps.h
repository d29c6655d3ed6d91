#pragma once

#include <sys/types.h>

namespace qwn {

// Every connection of the process to one file reads its pages through one memory map of the file,
// kept while any connection has it mapped, instead of a map of its own. A new session's first
// list otherwise pays again for every page it touches, as a fresh map is touched page by page: on
// the virtual machines we measured, about 2 µs a page even where the system had filled the map
// beforehand, which made the till's first letter of a new logon two to four times as slow as the
// same letter a minute later (the file's pages all in the system's cache). SQLite still decides
// how far each connection may read into the map (the file's size when it last looked, within its
// mmap_size), as with maps of its own: the shared map reaches as far as SQLite may ever map a file,
// and the part past the file's end is never handed out.
// Installed once per process, before the first connection opens a file; a map SQLite asks for
// otherwise (another size, place or kind) is made as SQLite asked.
void shareFileMaps();

// Whether the file has a shared map that no one has filled yet (see readSetAhead).
bool sharedMapWantsFilling(dev_t device, ino_t inode);
// True once for the shared map that holds `pages`: the caller fills it, touching each of its
// pages within the file, so that the sessions' lists find them in the process's map.
bool takeFilling(const void *pages);

} // namespace qwn
