#pragma once

#include <QString>

namespace qwn {

// Passwords are never stored or compared as typed: a salted PBKDF2-SHA256 hash is stored, and
// a typed password is checked against it. The stored form is
// "pbkdf2-sha256$<iterations>$<salt, base64>$<hash, base64>". Passwords are case-sensitive.
namespace PasswordHash {

QString hash(const QString &password);
bool verify(const QString &password, const QString &stored);
// True for a stored text in the hash form (as opposed to an empty or foreign value).
bool isHash(const QString &stored);

inline constexpr int kIterations = 60000;

} // namespace PasswordHash

} // namespace qwn
