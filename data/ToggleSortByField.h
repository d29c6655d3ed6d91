#pragma once

#include <QString>

namespace qwn {

class ClientDataSet;

// The title-click order of a grid's dataset. When the dataset is ordered by index field names
// (whichever), it becomes ordered downwards by the field, through a named index "i" + field that
// is made on first use and kept; otherwise (ordered by a named index, or not ordered) it becomes
// ordered upwards by the field. Clicks on one title therefore alternate.
// An unknown field throws DataError and leaves the order as it was.
void toggleSortByField(ClientDataSet *dataSet, const QString &fieldName);

} // namespace qwn
