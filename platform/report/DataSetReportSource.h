#pragma once

#include "platform/report/ReportDataSource.h"

namespace qwn {

class ClientDataSet;

// A window's client dataset as the data of a report: the report walks the dataset's visible
// rows (its filter and order hold) and reads fields by name.
class DataSetReportSource : public ReportDataSource
{
public:
    explicit DataSetReportSource(ClientDataSet &dataSet) : m_dataSet(dataSet) {}

    int recordCount() const override;
    void first() override;
    void next() override;
    bool eof() const override;
    bool hasField(const QString &name) const override;
    QVariant fieldValue(const QString &name) const override;

private:
    ClientDataSet &m_dataSet;
};

} // namespace qwn
