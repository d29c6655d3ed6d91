#pragma once

#include <QByteArray>
#include <QString>

namespace qwn::test {

// The user's home folder (and with it the documents folder) moved to a folder of the test's for
// the life of this object, so that what the program puts there stays out of the real one.
class UserHome
{
public:
    explicit UserHome(const QString &folder);
    ~UserHome();
    UserHome(const UserHome &) = delete;
    UserHome &operator=(const UserHome &) = delete;

private:
    QByteArray m_before;
};

} // namespace qwn::test
