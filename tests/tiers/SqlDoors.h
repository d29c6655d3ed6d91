#pragma once

#include <QStringList>

namespace qwn::test {

// Where SQL that no factory quoted may enter a statement. Sql::typedByUser takes a user's typed
// condition or a script's batch as it stands; each place that calls it is a door to keep in view.
class SqlDoors
{
public:
    // The program's files (not tests, benchmarks or the data layer itself) that call
    // Sql::typedByUser, relative to the root and sorted.
    static QStringList typedSqlCallers(const QString &projectRoot);
};

} // namespace qwn::test
