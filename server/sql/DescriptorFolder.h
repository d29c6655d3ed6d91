#pragma once

#include <QString>

namespace qwn {

// A folder the process holds open by a descriptor, named for SQLite as /proc/self/fd/<n>/<name>:
// the system leads that name to the folder the descriptor holds, whatever is done meanwhile to the
// folder's path, so nobody else can make SQLite write elsewhere through it. SQLite's own file
// system resolves every link of a name into a path and opens that path instead, so such names are
// opened through a file system of ours that takes them as they are.
namespace DescriptorFolder {

// The name of a file of the folder held by the descriptor.
QString path(int folder, const QString &name);
// Whether a path is such a name.
bool isPath(const QString &path);
// The file system SQLite opens such names with (registered on the first call).
const char *fileSystem();

} // namespace DescriptorFolder

} // namespace qwn
