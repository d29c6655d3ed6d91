#include "wire/ResultSet.h"

namespace qwn {

int ResultSet::columnIndex(const QString &name) const
{
    for (int i = 0; i < columns.size(); ++i) {
        if (columns.at(i).name.compare(name, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

QVariant ResultSet::value(int row, const QString &columnName) const
{
    const int c = columnIndex(columnName);
    return c < 0 ? QVariant() : value(row, c);
}

} // namespace qwn
