#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace qwn {

// A folder the process makes for itself inside another: for its user alone (0700), held by a
// descriptor while the object lives, and locked meanwhile, so that another process's tidy-up
// leaves it alone; removed with the files it holds when the object goes. Whatever is done to the
// names around it, the descriptor leads to it, and nobody else can put a name in it.
class OwnFolder
{
public:
    // A new folder in parent (the folder as the path names it), named prefix and a random part;
    // isValid() is false, with errno, when none can be made, and with EPERM where the file system
    // keeps no Unix modes (a stick, a share) and shows the folder as others' too: such a folder
    // is removed at once, and none is left.
    OwnFolder(const QString &parent, const QByteArray &prefix);
    ~OwnFolder();
    OwnFolder(const OwnFolder &) = delete;
    OwnFolder &operator=(const OwnFolder &) = delete;

    bool isValid() const { return m_folder >= 0; }
    int descriptor() const { return m_folder; }

    // Removes the folders of parent named prefix... that no process holds (what a stopped one
    // left): the user's own with their files, any other only while it is empty; the files' names
    // relative to parent.
    static QStringList removeLeftovers(const QString &parent, const QByteArray &prefix);

private:
    int m_parent = -1;
    int m_folder = -1;
    QByteArray m_name;
};

} // namespace qwn
