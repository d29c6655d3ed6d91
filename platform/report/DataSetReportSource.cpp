/*
 * Reads an active client dataset for a report; an inactive one is empty and at its end, and listed
 * blank fields read as null.
 */
#include "platform/report/DataSetReportSource.h"
#include "data/ClientDataSet.h"
#include "data/Field.h"

namespace qwn {

int DataSetReportSource::recordCount() const
{
    return m_dataSet.active() ? m_dataSet.recordCount() : 0;
}

void DataSetReportSource::first()
{
    if (m_dataSet.active())
        m_dataSet.first();
}

void DataSetReportSource::next()
{
    m_dataSet.next();
}

bool DataSetReportSource::eof() const
{
    return !m_dataSet.active() || m_dataSet.eof();
}

bool DataSetReportSource::isBlank(const QString &name) const
{
    // A field the dataset really has is read from it even when it is listed as blank.
    return m_blankFields.contains(name, Qt::CaseInsensitive) && !(m_dataSet.active() && m_dataSet.fieldIndex(name) >= 0);
}

bool DataSetReportSource::hasField(const QString &name) const
{
    return (m_dataSet.active() && m_dataSet.fieldIndex(name) >= 0) || isBlank(name);
}

QVariant DataSetReportSource::fieldValue(const QString &name) const
{
    // Any other name goes to the dataset as it is, without a check that it exists.
    if (isBlank(name))
        return QVariant();
    return m_dataSet.fieldByName(name).value();
}

} // namespace qwn
