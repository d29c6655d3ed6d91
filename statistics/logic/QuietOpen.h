#pragma once

#include "data/Sql.h"

#include <functional>

namespace qwn {

class ClientDataSet;

// Opens a statement into a result; a statement the database refuses leaves the result closed and
// is told to the caller only.
bool openQuietly(ClientDataSet *data, const Sql &sql);
// The same, and a long result shows its first screen first (ClientDataSet::openFirstRowsFirst).
bool openQuietly(ClientDataSet *data, const Sql &sql, const std::function<void()> &firstRowsShown);

} // namespace qwn
