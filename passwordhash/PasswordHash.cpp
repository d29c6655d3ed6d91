/*
 * Builds and checks stored PBKDF2-SHA256 password hashes. hash() draws a fresh 16-byte salt from
 * the system generator and writes the scheme, the iteration count, the salt and the derived key
 * joined by '$'. verify() parses that form back, derives again with the stored count and salt, and
 * compares without stopping at the first difference. Both go through derive(), so both encode the
 * password as UTF-8 and produce a 32-byte key.
 */
#include "passwordhash/PasswordHash.h"

#include <QCryptographicHash>
#include <QPasswordDigestor>
#include <QRandomGenerator>
#include <QStringList>

namespace qwn::PasswordHash {

namespace {

const QString kScheme = QStringLiteral("pbkdf2-sha256");
constexpr int kSaltBytes = 16;
constexpr int kHashBytes = 32;

QByteArray derive(const QString &password, const QByteArray &salt, int iterations)
{
    return QPasswordDigestor::deriveKeyPbkdf2(QCryptographicHash::Sha256, password.toUtf8(), salt, iterations,
                                              kHashBytes);
}

// Compares in time that does not depend on where the texts differ.
bool sameBytes(const QByteArray &a, const QByteArray &b)
{
    if (a.size() != b.size())
        return false;
    unsigned char diff = 0;
    for (qsizetype i = 0; i < a.size(); ++i)
        diff |= static_cast<unsigned char>(a.at(i) ^ b.at(i));
    return diff == 0;
}

} // namespace

QString hash(const QString &password)
{
    QByteArray salt(kSaltBytes, Qt::Uninitialized);
    QRandomGenerator::system()->generate(salt.begin(), salt.end());
    // The count is written into the text, so a stored hash keeps verifying at its own count even
    // if kIterations changes.
    return kScheme + QLatin1Char('$') + QString::number(kIterations) + QLatin1Char('$')
           + QString::fromLatin1(salt.toBase64()) + QLatin1Char('$')
           + QString::fromLatin1(derive(password, salt, kIterations).toBase64());
}

bool isHash(const QString &stored)
{
    const QStringList parts = stored.trimmed().split(QLatin1Char('$'));
    // toInt() gives 0 for text that is not a number, so a count that is not a positive integer
    // fails.
    return parts.size() == 4 && parts.at(0) == kScheme && parts.at(1).toInt() > 0;
}

bool verify(const QString &password, const QString &stored)
{
    if (!isHash(stored))
        return false;
    const QStringList parts = stored.trimmed().split(QLatin1Char('$'));
    const int iterations = parts.at(1).toInt();
    const QByteArray salt = QByteArray::fromBase64(parts.at(2).toLatin1());
    const QByteArray expected = QByteArray::fromBase64(parts.at(3).toLatin1());
    // An empty salt, a key other than 32 bytes or more than ten million iterations is refused
    // before any derivation, which bounds the work one check can cost.
    if (salt.isEmpty() || expected.size() != kHashBytes || iterations > 10'000'000)
        return false;
    return sameBytes(derive(password, salt, iterations), expected);
}

} // namespace qwn::PasswordHash
