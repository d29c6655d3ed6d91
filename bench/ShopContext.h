#pragma once

// What the benchmarks open the shop's windows with: the set's login with every right, selling from
// the shop's warehouse "A", and a workstation's own settings and modes.

#include "common/WorkstationSettings.h"
#include "common/login/LoginState.h"
#include "common/widgets/WindowContext.h"
#include "common/widgets/WindowModes.h"

namespace qwn::bench {

struct ShopContext
{
    explicit ShopContext(const LoginState &setLogin, SocketConnection *connection = nullptr)
        : login(setLogin)
    {
        login.FSaleWarehouses = QStringLiteral("'A'");
        login.FUserMenuRights = QString(74, QLatin1Char('Y'));
        context.login = &login;
        context.connection = connection;
        context.settings = &settings;
        context.modes = &modes;
    }
    // The context points into the members.
    ShopContext(const ShopContext &) = delete;
    ShopContext &operator=(const ShopContext &) = delete;

    LoginState login;
    WorkstationSettings settings;
    WindowModes modes;
    WindowContext context;
};

} // namespace qwn::bench
