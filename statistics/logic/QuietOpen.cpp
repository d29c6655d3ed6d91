/*
 * Reopens a ClientDataSet on a new statement and turns a DataError into a false return, while
 * other exceptions pass through. The result is closed before the statement is set, so a refused
 * statement leaves it closed rather than showing the old rows.
 */
#include "statistics/QuietOpen.h"

#include "data/ClientDataSet.h"
#include "data/DataError.h"

namespace qwn {

bool openQuietly(ClientDataSet *data, const Sql &sql)
{
    return openQuietly(data, sql, {});
}

bool openQuietly(ClientDataSet *data, const Sql &sql, const std::function<void()> &firstRowsShown)
{
    data->close();
    data->setCommandText(sql);
    try {
        if (firstRowsShown)
            data->openFirstRowsFirst(firstRowsShown);
        else
            data->open();
        return true;
    } catch (const DataError &) {
        return false;
    }
}

} // namespace qwn
