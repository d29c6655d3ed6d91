#include "server/sql/SharedFileMaps.h"

#include <sqlite3.h>

#include <sys/mman.h>
#include <sys/stat.h>

#include <cstdarg>
#include <mutex>
#include <vector>

namespace qwn {

namespace {

using MapCall = void *(*)(void *, size_t, int, int, int, off_t);
using UnmapCall = int (*)(void *, size_t);
using RemapCall = void *(*)(void *, size_t, size_t, int, ...);

// SQLite maps no more of a file than this on Linux (its largest mmap_size).
constexpr size_t kMapReach = 0x7fff0000;

struct SharedMap
{
    dev_t device;
    ino_t inode;
    char *pages;
    int users;           // the connections' maps it stands for
    bool filled = false; // someone has taken the filling of it
};

std::mutex g_mutex;
std::vector<SharedMap> g_maps;
MapCall g_map = nullptr;
UnmapCall g_unmap = nullptr;
RemapCall g_remap = nullptr;

SharedMap *mapHolding(const void *at)
{
    for (SharedMap &map : g_maps) {
        if (at >= map.pages && at < map.pages + kMapReach)
            return &map;
    }
    return nullptr;
}

SharedMap *mapOf(dev_t device, ino_t inode)
{
    for (SharedMap &map : g_maps) {
        if (map.device == device && map.inode == inode)
            return &map;
    }
    return nullptr;
}

// A connection's map of a whole file for reading, as SQLite makes them: the file's shared map.
void *sharedMap(void *place, size_t bytes, int protection, int kind, int descriptor, off_t offset)
{
    struct stat file;
    if (place || offset != 0 || protection != PROT_READ || kind != MAP_SHARED || bytes > kMapReach || ::fstat(descriptor, &file) != 0
        || !S_ISREG(file.st_mode))
        return nullptr;
    const std::lock_guard<std::mutex> lock(g_mutex);
    if (SharedMap *map = mapOf(file.st_dev, file.st_ino)) {
        ++map->users;
        return map->pages;
    }
    // Past the file's end the map has no pages yet; SQLite hands out none of them.
    void *pages = g_map(nullptr, kMapReach, PROT_READ, MAP_SHARED, descriptor, 0);
    if (pages == MAP_FAILED)
        return nullptr;
    g_maps.push_back({file.st_dev, file.st_ino, static_cast<char *>(pages), 1});
    return pages;
}

void *mapFile(void *place, size_t bytes, int protection, int kind, int descriptor, off_t offset)
{
    if (void *shared = sharedMap(place, bytes, protection, kind, descriptor, offset))
        return shared;
    {
        // A map grown in place after its first part (where SQLite cannot move a map): the shared
        // map already reaches there.
        const std::lock_guard<std::mutex> lock(g_mutex);
        if (SharedMap *map = place ? mapHolding(place) : nullptr; map && static_cast<char *>(place) + bytes <= map->pages + kMapReach)
            return place;
    }
    return g_map(place, bytes, protection, kind, descriptor, offset);
}

int unmapFile(void *pages, size_t bytes)
{
    {
        const std::lock_guard<std::mutex> lock(g_mutex);
        if (SharedMap *map = mapHolding(pages)) {
            // The tail a connection gives back before growing its map stays: others may read it.
            if (pages != map->pages || --map->users > 0)
                return 0;
            const int unmapped = g_unmap(map->pages, kMapReach);
            g_maps.erase(g_maps.begin() + (map - g_maps.data()));
            return unmapped;
        }
    }
    return g_unmap(pages, bytes);
}

void *remapFile(void *pages, size_t bytes, size_t grownBytes, int flags, ...)
{
    {
        const std::lock_guard<std::mutex> lock(g_mutex);
        if (SharedMap *map = mapHolding(pages)) {
            if (pages == map->pages && grownBytes <= kMapReach)
                return pages;
            return MAP_FAILED; // not a map SQLite makes: it reads the file instead
        }
    }
    if (flags & MREMAP_FIXED) {
        va_list rest;
        va_start(rest, flags);
        void *place = va_arg(rest, void *);
        va_end(rest);
        return g_remap(pages, bytes, grownBytes, flags, place);
    }
    return g_remap(pages, bytes, grownBytes, flags);
}

} // namespace

bool sharedMapWantsFilling(dev_t device, ino_t inode)
{
    const std::lock_guard<std::mutex> lock(g_mutex);
    const SharedMap *map = mapOf(device, inode);
    return map && !map->filled;
}

bool takeFilling(const void *pages)
{
    const std::lock_guard<std::mutex> lock(g_mutex);
    SharedMap *map = mapHolding(pages);
    if (!map || map->filled)
        return false;
    map->filled = true;
    return true;
}

void shareFileMaps()
{
    static const bool installed = [] {
        sqlite3_vfs *files = sqlite3_vfs_find("unix");
        if (!files || files->iVersion < 3 || !files->xGetSystemCall)
            return false;
        g_map = reinterpret_cast<MapCall>(files->xGetSystemCall(files, "mmap"));
        g_unmap = reinterpret_cast<UnmapCall>(files->xGetSystemCall(files, "munmap"));
        g_remap = reinterpret_cast<RemapCall>(files->xGetSystemCall(files, "mremap"));
        if (!g_map || !g_unmap)
            return false;
        // The calls are the unix file systems' own, for every connection of the process.
        files->xSetSystemCall(files, "mmap", reinterpret_cast<sqlite3_syscall_ptr>(&mapFile));
        files->xSetSystemCall(files, "munmap", reinterpret_cast<sqlite3_syscall_ptr>(&unmapFile));
        if (g_remap)
            files->xSetSystemCall(files, "mremap", reinterpret_cast<sqlite3_syscall_ptr>(&remapFile));
        return true;
    }();
    (void)installed;
}

} // namespace qwn
