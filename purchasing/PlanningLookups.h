#pragma once

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

namespace qwn {

class SocketConnection;

// The lists the planning windows fill their filter boxes from, in table order. Every function
// throws DataError.
namespace PlanningLookups {

// Level-1 categories as (name, CodeID).
QList<QPair<QString, QString>> firstLevelCategories(SocketConnection &connection);
// The level-2 category names under a level-1 CodeID.
QStringList secondLevelCategories(SocketConnection &connection, const QString &codeId);
QStringList drugKinds(SocketConnection &connection);
QStringList warehouses(SocketConnection &connection);

} // namespace PlanningLookups

} // namespace qwn
