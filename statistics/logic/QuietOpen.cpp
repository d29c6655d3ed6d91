#include "statistics/QuietOpen.h"

#include "data/ClientDataSet.h"
#include "data/DataError.h"

namespace qwn {

bool openQuietly(ClientDataSet *data, const QString &sql)
{
    data->close();
    data->setCommandText(sql);
    try {
        data->open();
        return true;
    } catch (const DataError &) {
        return false;
    }
}

} // namespace qwn
