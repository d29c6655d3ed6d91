/*
 * Checks the four typed texts of a password change and asks the server, through the socket
 * connection, to make the change. The checks run in a fixed order and stop at the first refusal.
 * Each refusal is shown as a notice and returns the field that should take the focus.
 */
#include "app/PasswordChange.h"

#include "common/DataErrorText.h"
#include "data/DataError.h"
#include "common/login/LoginState.h"
#include "platform/services/MessageService.h"
#include "data/SocketConnection.h"

namespace qwn {

PasswordChange::Outcome PasswordChange::change(const QString &typedUserId, const QString &typedOld,
                                               const QString &typedNew, const QString &typedConfirmation)
{
    const QString userId = typedUserId.trimmed();
    const QString oldPassword = typedOld.trimmed();
    const QString newPassword = typedNew.trimmed();
    const QString confirmation = typedConfirmation.trimmed();
    if (userId.isEmpty()) {
        MessageService::notice(QStringLiteral("员工编号不能为空！"));
        return {false, Field::UserId};
    }
    if (oldPassword.isEmpty()) {
        MessageService::notice(QStringLiteral("旧密码不能为空！"));
        return {false, Field::OldPassword};
    }
    if (newPassword.isEmpty()) {
        MessageService::notice(QStringLiteral("新密码不能为空！"));
        return {false, Field::NewPassword};
    }
    if (confirmation.isEmpty()) {
        MessageService::notice(QStringLiteral("确认密码不能为空！"));
        return {false, Field::Confirmation};
    }
    // A mismatch sends the focus to the new password, not to the confirmation.
    if (confirmation != newPassword) {
        MessageService::notice(QStringLiteral("确认密码和新密码不相同！"));
        return {false, Field::NewPassword};
    }
    try {
        // The server's password routine checks the old password and stores the new one as a hash;
        // the stored hash never comes to the client, nor may a client write it.
        const LogonOutcome outcome = m_connection.changePassword(userId, oldPassword, newPassword);
        // Any outcome other than WrongPassword or LoggedOn is reported as an unknown employee, and
        // the default Outcome (not changed, no focus) is returned.
        if (outcome == LogonOutcome::WrongPassword) {
            MessageService::notice(QStringLiteral("旧密码输入有误，请从试!"));
            return {};
        }
        if (outcome != LogonOutcome::LoggedOn) {
            MessageService::notice(QStringLiteral("此员工不存在，请从输！"));
            return {};
        }
        MessageService::notice(QStringLiteral("密码修改成功!"));
        return {true, Field::None};
    } catch (const DataError &e) {
        MessageService::error(dataErrorText(e));
        return {};
    }
}

} // namespace qwn
