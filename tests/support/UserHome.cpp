/*
 * Points HOME at the given folder and restores the value read beforehand on destruction.
 */
#include "tests/support/UserHome.h"

#include <QtGlobal>

namespace qwn::test {

UserHome::UserHome(const QString &folder) : m_before(qgetenv("HOME"))
{
    qputenv("HOME", folder.toUtf8());
}

UserHome::~UserHome()
{
    qputenv("HOME", m_before);
}

} // namespace qwn::test
