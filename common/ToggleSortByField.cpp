/*
 * Switches a ClientDataSet's order to one field while a wait cursor shows. If the data set already
 * sorts by field names, it moves to a named index on the field, creating that index the first
 * time. Otherwise it sets the field names directly.
 */
#include "common/ToggleSortByField.h"

#include "data/ClientDataSet.h"

#include <QCursor>
#include <QGuiApplication>

namespace qwn {

namespace {

// Restores the cursor also when the order throws.
struct BusyCursor
{
    BusyCursor() { QGuiApplication::setOverrideCursor(Qt::WaitCursor); }
    ~BusyCursor() { QGuiApplication::restoreOverrideCursor(); }
};

} // namespace

void toggleSortByField(ClientDataSet *dataSet, const QString &fieldName)
{
    const BusyCursor busy;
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
