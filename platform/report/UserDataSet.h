#pragma once

#include "platform/report/ReportDataSource.h"

#include <QList>
#include <QStringList>
#include <QVariant>

namespace qwn {

// A dataset held in memory that a window fills row by row for a report (sums it worked out,
// lines it gathered from several queries). Rows are appended; a value set for a field that was
// not declared adds the field, so the filler need not list the fields first.
class UserDataSet : public ReportDataSource
{
public:
    UserDataSet() = default;
    explicit UserDataSet(const QStringList &fieldNames);

    // Starts a new row (all fields empty) and makes it the one that setValue() fills.
    void appendRow();
    // Appends a whole row, values in the order of the declared fields.
    void appendRow(const QVariantList &values);
    void setValue(const QString &field, const QVariant &value);
    void clear();

    QStringList fieldNames() const { return m_fields; }

    int recordCount() const override { return int(m_rows.size()); }
    void first() override { m_current = 0; }
    void next() override;
    bool eof() const override { return m_current >= m_rows.size(); }
    bool hasField(const QString &name) const override;
    QVariant fieldValue(const QString &name) const override;

private:
    int fieldIndex(const QString &name) const;

    QStringList m_fields;
    QList<QVariantList> m_rows;
    qsizetype m_current = 0;
};

} // namespace qwn
