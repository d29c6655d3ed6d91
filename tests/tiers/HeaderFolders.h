#pragma once

#include <QHash>
#include <QString>

namespace qwn::test {

// The folders whose headers the libraries' include trees hold, each under the name an include
// uses for it: a subsystem's logic/ and windows/ subfolders are both included by the subsystem's
// name ("selling/RawReceipt.h" is selling/logic/RawReceipt.h). Paths from the project root; a
// folder not listed is included by its own path.
class HeaderFolders
{
public:
    HeaderFolders() = default;
    // From "folder=name" pairs separated by commas, as the build notes them.
    explicit HeaderFolders(const QString &pairs);

    void add(const QString &folder, const QString &name);

    // The file (path from the root) that the include names in the tree under root, or an empty
    // string if there is none.
    QString fileOf(const QString &root, const QString &include) const;
    // How a source includes the header at the path (from the root).
    QString includeOf(const QString &path) const;

private:
    QMultiHash<QString, QString> m_folders; // by the name that includes use
    QHash<QString, QString> m_names;        // by folder
};

} // namespace qwn::test
