#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryFile>

namespace qwn::test {

// A file system in user space mounted at a folder for as long as the object lives, as a stick or
// a share meets the program (bindfs showing a local folder with the modes and owner it is told,
// fusefat serving a FAT image). Its program runs under a small shell that unmounts it when the
// test ends, however it ends (the system tells the shell once the test's thread is gone), so no
// mount outlives the test.
class FuseMount
{
public:
    // Runs program in the foreground with arguments, the mount point last; mounted() tells whether
    // the mount came up (a machine without FUSE, the program or the right to mount has none).
    FuseMount(const QString &program, const QStringList &arguments);
    ~FuseMount();
    FuseMount(const FuseMount &) = delete;
    FuseMount &operator=(const FuseMount &) = delete;

    bool mounted() const { return m_mounted; }
    // What the program said, for a test that skips without the mount.
    QString output() const { return m_output; }

private:
    QTemporaryFile m_log;
    QProcess m_shell;
    QString m_mountPoint;
    QString m_output;
    bool m_mounted = false;
};

} // namespace qwn::test
