/*
 * Defines the two shared text constants of the login state.
 */
#include "common/login/LoginState.h"

namespace qwn {

const QString LoginState::kNotLoggedIn = QStringLiteral("未登入");
const QString LoginState::kNoMenuRights = QStringLiteral("0000000000000000000000000");

} // namespace qwn
