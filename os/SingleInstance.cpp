#include "os/SingleInstance.h"

#include <QCryptographicHash>
#include <QDir>
#include <QLockFile>

namespace qwn {

SingleInstance::SingleInstance(const QString &caption, const QString &installationFolder)
{
    // The folder takes part in the key so that two installations (and tests with their own
    // folders) run side by side, while two starts of one installation do not.
    const QByteArray key = QCryptographicHash::hash(
        (caption + QLatin1Char('\n') + QDir(installationFolder).absolutePath()).toUtf8(), QCryptographicHash::Sha1);
    m_fileName = QDir::tempPath() + QStringLiteral("/qwn6100-") + QString::fromLatin1(key.toHex().left(16))
        + QStringLiteral(".lock");
}

SingleInstance::~SingleInstance() = default;

bool SingleInstance::tryLock()
{
    if (m_lock && m_lock->isLocked())
        return true;
    // past the door: the lock that keeps one copy of the program running
    m_lock = std::make_unique<QLockFile>(m_fileName);
    m_lock->setStaleLockTime(0); // only a lock whose process is gone is stale
    return m_lock->tryLock(0);
}

} // namespace qwn
