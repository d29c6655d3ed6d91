#include "app/PasswordChange.h"

#include "common/DataErrorText.h"
#include "data/DataError.h"
#include "common/login/LoginState.h"
#include "platform/services/MessageService.h"
#include "common/login/PasswordHash.h"
#include "data/SocketConnection.h"
#include "common/TextRoutines.h"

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
    if (confirmation != newPassword) {
        MessageService::notice(QStringLiteral("确认密码和新密码不相同！"));
        return {false, Field::NewPassword};
    }
    try {
        const QString key = QStringLiteral(" Where UserID='") + quoteSqlText(userId) + QLatin1Char('\'');
        // The server checks the old password; the stored hash never comes to the client.
        const LogonOutcome old = m_connection.checkUser(userId, oldPassword);
        if (old == LogonOutcome::NoSuchUser || old == LogonOutcome::NoAccountSet) {
            MessageService::notice(QStringLiteral("此员工不存在，请从输！"));
            return {};
        }
        if (old == LogonOutcome::WrongPassword) {
            MessageService::notice(QStringLiteral("旧密码输入有误，请从试!"));
            return {};
        }
        const QString hash = PasswordHash::hash(newPassword);
        m_connection.execute(QStringLiteral("UserQry"),
                             QStringLiteral("Update UserInfo Set UserPSW='") + quoteSqlText(hash) + QLatin1Char('\'') + key);
        MessageService::notice(QStringLiteral("密码修改成功!"));
        return {true, Field::None};
    } catch (const DataError &e) {
        MessageService::error(dataErrorText(e));
        return {};
    }
}

} // namespace qwn
