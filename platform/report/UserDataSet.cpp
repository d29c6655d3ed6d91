/*
 * Keeps a field list and rows of values, with a cursor that first(), next() and eof() move over
 * the rows. Every row has one slot per field. setValue() writes to the last row, not the cursor's
 * row, and widens every row when it meets a new field.
 */
#include "platform/report/UserDataSet.h"

namespace qwn {

UserDataSet::UserDataSet(const QStringList &fieldNames) : m_fields(fieldNames) {}

void UserDataSet::appendRow()
{
    m_rows.append(QVariantList(m_fields.size()));
}

void UserDataSet::appendRow(const QVariantList &values)
{
    // Extra values are dropped and missing ones left null: with fields a, b, {1, 2, 3} stores {1,
    // 2} and {1} stores {1, null}.
    QVariantList row = values.mid(0, m_fields.size());
    row.resize(m_fields.size());
    m_rows.append(row);
}

void UserDataSet::setValue(const QString &field, const QVariant &value)
{
    if (m_rows.isEmpty())
        appendRow();
    int index = fieldIndex(field);
    if (index < 0) {
        m_fields.append(field);
        for (QVariantList &row : m_rows)
            row.append(QVariant());
        index = int(m_fields.size()) - 1;
    }
    m_rows.last()[index] = value;
}

void UserDataSet::clear()
{
    m_rows.clear();
    m_current = 0;
}

void UserDataSet::next()
{
    if (m_current < m_rows.size())
        ++m_current;
}

bool UserDataSet::hasField(const QString &name) const
{
    return fieldIndex(name) >= 0;
}

QVariant UserDataSet::fieldValue(const QString &name) const
{
    const int index = fieldIndex(name);
    if (index < 0 || eof())
        return QVariant();
    return m_rows.at(m_current).at(index);
}

int UserDataSet::fieldIndex(const QString &name) const
{
    for (qsizetype i = 0; i < m_fields.size(); ++i) {
        if (m_fields.at(i).compare(name, Qt::CaseInsensitive) == 0)
            return int(i);
    }
    return -1;
}

} // namespace qwn
