#pragma once

#include <QString>

namespace qwn {

class SocketConnection;
struct LoginState;

// The password change: whoever knows a user's current password sets a new one. The stored form
// is a salted hash; the running login takes the new hash when the changed user is the logged-in one.
class PasswordChange
{
public:
    enum class Field { None, UserId, OldPassword, NewPassword, Confirmation };
    struct Outcome
    {
        bool changed = false;
        Field focus = Field::None;
    };

    PasswordChange(SocketConnection &connection, LoginState &state) : m_connection(connection), m_state(state) {}

    // All four texts are trimmed; every refusal is told through the message service.
    Outcome change(const QString &userId, const QString &oldPassword, const QString &newPassword,
                   const QString &confirmation);

private:
    SocketConnection &m_connection;
    LoginState &m_state;
};

} // namespace qwn
