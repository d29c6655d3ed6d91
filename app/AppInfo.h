#pragma once

#include <QString>

namespace qwn {

// The program's caption: the application title, the main window's caption before the company and
// account-set suffixes, and the key of the single-instance lock.
inline QString mainCaption()
{
    return QStringLiteral("岚川素QWN6100药品经营管理系统[V8.12]");
}

// The maker's web address of the exit question; a reserved example address until the installation
// names its own.
inline QString makerWebAddress()
{
    return QStringLiteral("http://www.example.com/qwn6100");
}

// The maker's support mail address of the help menu.
inline QString makerSupportMail()
{
    return QStringLiteral("support@example.com");
}

} // namespace qwn
