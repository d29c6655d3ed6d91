#pragma once

#include "platform/report/ReportDataSource.h"

#include <QStringList>

namespace qwn {

class ClientDataSet;

// A window's client dataset as the data of a report: the report walks the dataset's visible
// rows (its filter and order hold) and reads fields by name.
class DataSetReportSource : public ReportDataSource
{
public:
    explicit DataSetReportSource(ClientDataSet &dataSet) : m_dataSet(dataSet) {}

    // Fields a template prints that this dataset may lack, read as empty then: one template that
    // serves lists of two shapes.
    void setBlankFields(const QStringList &names) { m_blankFields = names; }

    int recordCount() const override;
    void first() override;
    void next() override;
    bool eof() const override;
    bool hasField(const QString &name) const override;
    QVariant fieldValue(const QString &name) const override;

private:
    bool isBlank(const QString &name) const;

    ClientDataSet &m_dataSet;
    QStringList m_blankFields;
};

} // namespace qwn
