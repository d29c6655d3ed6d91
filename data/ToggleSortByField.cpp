/*
 * Flips a grid dataset's order between plain index field names and a named index made for the
 * clicked field, so that repeated clicks on one title alternate.
 */
#include "data/ToggleSortByField.h"

#include "data/ClientDataSet.h"

namespace qwn {

void toggleSortByField(ClientDataSet *dataSet, const QString &fieldName)
{
    if (!dataSet->indexFieldNames().isEmpty()) {
        const QString indexName = QStringLiteral("i") + fieldName;
        if (!dataSet->hasIndex(indexName))
            dataSet->addIndex(indexName, fieldName, fieldName);
        dataSet->setIndexName(indexName);
    } else {
        dataSet->setIndexFieldNames(fieldName);
    }
}

} // namespace qwn
