#pragma once

#include "server/sql/SqlEngine.h"

#include <QMap>
#include <QString>
#include <QVariantList>

#include <functional>

namespace qwn {

class AppServer;
class Session;

// The stored procedures that clients call with "exec <name> <arguments>", written in C++ inside
// the server. Arguments arrive as the literals the client wrote (texts and numbers).
class StoredProcedures
{
public:
    struct Call
    {
        AppServer &server;
        Session &session;
        const QVariantList &args;
    };
    using Procedure = std::function<SqlEngine::Outcome(const Call &)>;

    static const StoredProcedures &instance();
    // Null when no procedure has that name (names compare without regard to case).
    const Procedure *find(const QString &name) const;

private:
    StoredProcedures();
    void add(const QString &name, Procedure procedure);
    QMap<QString, Procedure> m_procedures;
};

} // namespace qwn
