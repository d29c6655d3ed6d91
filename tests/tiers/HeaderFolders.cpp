/*
 * Translates between include paths and project paths: fileOf resolves an include to a file that
 * exists under the root, includeOf gives the include that names a header at a path.
 */
#include "tests/tiers/HeaderFolders.h"

#include <utility>

#include <QFileInfo>
#include <QStringList>

namespace qwn::test {

namespace {

// The folder part and the file name of a path; the folder is empty for a bare file name.
std::pair<QString, QString> split(const QString &path)
{
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    if (slash < 0)
        return {QString(), path};
    return {path.left(slash), path.mid(slash + 1)};
}

} // namespace

HeaderFolders::HeaderFolders(const QString &pairs)
{
    // Empty pieces and pairs without a name before '=' are skipped: "selling/logic=selling" files
    // folder selling/logic under the name selling.
    for (const QString &pair : pairs.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const qsizetype equals = pair.indexOf(QLatin1Char('='));
        if (equals > 0)
            add(pair.left(equals), pair.mid(equals + 1));
    }
}

void HeaderFolders::add(const QString &folder, const QString &name)
{
    // A name may gather several folders; a folder holds one name, a later add replacing it.
    m_folders.insert(name, folder);
    m_names.insert(folder, name);
}

QString HeaderFolders::fileOf(const QString &root, const QString &include) const
{
    const auto [name, file] = split(include);
    // Each folder filed under the include's folder part is tried until one holds the file.
    for (auto it = m_folders.constFind(name); it != m_folders.constEnd() && it.key() == name; ++it) {
        const QString path = *it + QLatin1Char('/') + file;
        if (QFileInfo::exists(root + QLatin1Char('/') + path))
            return path;
    }
    return QFileInfo::exists(root + QLatin1Char('/') + include) ? include : QString();
}

QString HeaderFolders::includeOf(const QString &path) const
{
    const auto [folder, file] = split(path);
    const auto name = m_names.constFind(folder);
    return name == m_names.constEnd() ? path : *name + QLatin1Char('/') + file;
}

} // namespace qwn::test
