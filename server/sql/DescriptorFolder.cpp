#include "server/sql/DescriptorFolder.h"
#include "server/sql/SqlEngine.h"

#include <sqlite3.h>

#include <cstring>

namespace qwn::DescriptorFolder {

namespace {

constexpr char kPrefix[] = "/proc/self/fd/";
constexpr char kFileSystem[] = "qwn-descriptor-folder";

// The name as it is: the folder's descriptor, not a path, says where it leads.
int fullPathname(sqlite3_vfs *, const char *name, int size, char *out)
{
    const size_t length = std::strlen(name);
    if (std::strncmp(name, kPrefix, sizeof kPrefix - 1) != 0 || length >= size_t(size))
        return SQLITE_CANTOPEN;
    std::memcpy(out, name, length + 1);
    return SQLITE_OK;
}

} // namespace

QString path(int folder, const QString &name)
{
    return QLatin1String(kPrefix) + QString::number(folder) + QLatin1Char('/') + name;
}

bool isPath(const QString &path)
{
    return path.startsWith(QLatin1String(kPrefix));
}

const char *fileSystem()
{
    static const int registered = [] {
        SqlEngine::configureProcess(); // before SQLite starts up
        // SQLite's own file system in all but how it reads a name.
        static sqlite3_vfs asGiven = *sqlite3_vfs_find("unix");
        asGiven.zName = kFileSystem;
        asGiven.pNext = nullptr;
        asGiven.xFullPathname = fullPathname;
        return sqlite3_vfs_register(&asGiven, 0);
    }();
    Q_UNUSED(registered); // unregistered, every open of such a name fails: none is opened as a path
    return kFileSystem;
}

} // namespace qwn::DescriptorFolder
