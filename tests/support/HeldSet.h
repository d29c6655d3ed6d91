#pragma once

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

namespace qwn::test {

// A data folder held as a server of this process holds its own (HeldFiles), with a set's file,
// shop.db, that the process keeps open and locked for writing as SQLite does, and its log,
// shop.db-wal. What opens files through HeldFiles must refuse them under any name, and neither
// change the set nor give up its lock.
class HeldSet
{
public:
    HeldSet();
    ~HeldSet();
    HeldSet(const HeldSet &) = delete;
    HeldSet &operator=(const HeldSet &) = delete;

    QString dataFolder() const { return m_dir.filePath(QStringLiteral("Data")); }
    // A file of the data folder; the set's file by default.
    QString file(const QString &name = QStringLiteral("shop.db")) const { return dataFolder() + QLatin1Char('/') + name; }
    // Gives a file of the data folder another name: a hard link, or a symbolic link to it.
    bool name(const QString &path, bool symbolic, const QString &held = QStringLiteral("shop.db")) const;
    // The set's bytes and its log's, the set's read through the holder's own descriptor (closing
    // another would give up the lock).
    QByteArray bytes() const;
    // Whether another process is still kept off the set's file.
    bool keepsOthersOff() const;

private:
    QTemporaryDir m_dir;
    int m_holder = -1;
};

} // namespace qwn::test
