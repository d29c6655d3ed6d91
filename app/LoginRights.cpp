/*
 * Free functions that turn a LoginState into the main window's menu flags and caption, reading
 * only its rights text, company and account-set name.
 */
#include "app/LoginRights.h"

#include "app/AppInfo.h"
#include "common/login/LoginState.h"
#include "common/login/RightsCodec.h"

namespace qwn::LoginRights {

QString asFlags(const QString &stored)
{
    if (stored.startsWith(QLatin1Char('Y')) || stored.startsWith(QLatin1Char('N')))
        return stored;
    return HexToYN(stored);
}

bool granted(const QString &flags, int k)
{
    // Example: granted("YNY", 3) is true; granted("YNY", 4) and any k of 0 are false.
    return k >= 1 && k <= flags.size() && flags.at(k - 1) == QLatin1Char('Y');
}

QString baseCaption(const LoginState &state)
{
    if (!state.FUnitInfoFound)
        return mainCaption();
    return mainCaption() + QLatin1Char('(') + state.FCompanyName + QLatin1Char(')');
}

QString caption(const LoginState &state)
{
    return baseCaption(state) + QStringLiteral("【当前帐套：") + state.gAccountSetName + QStringLiteral("】");
}

} // namespace qwn::LoginRights
