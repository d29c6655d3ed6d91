#pragma once

#include <QString>

#include <memory>

class QLockFile;

namespace qwn {

// One running copy of the program per caption and installation folder. The lock lives as long
// as the object; a copy that died leaves a stale lock that the next start takes over.
class SingleInstance
{
public:
    SingleInstance(const QString &caption, const QString &installationFolder);
    ~SingleInstance();
    SingleInstance(const SingleInstance &) = delete;
    SingleInstance &operator=(const SingleInstance &) = delete;

    // False while another copy holds the lock.
    bool tryLock();

private:
    QString m_fileName;
    std::unique_ptr<QLockFile> m_lock;
};

} // namespace qwn
