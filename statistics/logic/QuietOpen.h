#pragma once

#include <QString>

#include <functional>

namespace qwn {

class ClientDataSet;

// Opens a statement into a result; a statement the database refuses leaves the result closed and
// is told to the caller only.
bool openQuietly(ClientDataSet *data, const QString &sql);
// The same, and a long result shows its first screen first (ClientDataSet::openFirstRowsFirst).
bool openQuietly(ClientDataSet *data, const QString &sql, const std::function<void()> &firstRowsShown);

} // namespace qwn
