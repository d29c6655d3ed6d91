#pragma once

#include <QString>

namespace qwn {

// An exclusive lock on a server's data folder, held for the server's life. The kernel releases
// it when the process ends, however it ends, so a crashed server never locks the folder out.
class DataFolderLock
{
public:
    DataFolderLock() = default;
    ~DataFolderLock();
    DataFolderLock(const DataFolderLock &) = delete;
    DataFolderLock &operator=(const DataFolderLock &) = delete;

    bool acquire(const QString &folder, QString *error);
    void release();

private:
    int m_fd = -1;
};

} // namespace qwn
