#pragma once

#include <QString>

namespace qwn {

class ClientDataSet;

// Opens a statement into a result; a statement the database refuses leaves the result closed and
// is told to the caller only.
bool openQuietly(ClientDataSet *data, const QString &sql);

} // namespace qwn
