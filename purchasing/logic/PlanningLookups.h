#pragma once

#include <QString>
#include <QStringList>

namespace qwn {

class SocketConnection;

// The second-level categories of the planning windows' filter boxes, in table order; the rest of
// their lists are the common look-up lists. Throws DataError.
namespace PlanningLookups {

// The level-2 category names under a level-1 CodeID.
QStringList secondLevelCategories(SocketConnection &connection, const QString &codeId);

} // namespace PlanningLookups

} // namespace qwn
