/*
 * Reads and writes one column of a dataset's current record by index, using the dataset's result
 * columns, kinds and current-record value, with FieldValue doing each conversion. A writer first
 * makes the dataset require edit or insert state, then converts, then stores. A typed read or
 * write whose conversion fails is rethrown with the dataset's label and the field name in front.
 */
#include "data/Field.h"
#include "data/ClientDataSet.h"
#include "data/DataError.h"

namespace qwn {

// Runs a conversion and rethrows any DataError in engine words with the dataset's command text as
// the statement. For example, "'x' is not a valid integer" becomes "label.field: 'x' is not a
// valid integer".
template<typename F>
auto Field::named(F &&f) const
{
    try {
        return f();
    } catch (const DataError &e) {
        throw DataError(m_dataSet->label() + QLatin1Char('.') + fieldName() + QStringLiteral(": ") + e.message(),
                        m_dataSet->commandText(), DataError::Words::Engine);
    }
}

QString Field::fieldName() const
{
    return m_dataSet->m_data.columns.at(m_index).name;
}

FieldKind Field::kind() const
{
    return m_dataSet->m_kinds.at(m_index);
}

QVariant Field::value() const
{
    return m_dataSet->currentValue(m_index);
}

QString Field::asString() const
{
    return FieldValue::toText(m_dataSet->currentValue(m_index), kind());
}

QString Field::asBoxText(int decimals) const
{
    return FieldValue::boxText(value(), kind(), decimals);
}

qint64 Field::asInteger() const
{
    return named([&] { return FieldValue::toInteger(m_dataSet->currentValue(m_index)); });
}

double Field::asFloat() const
{
    return named([&] { return FieldValue::toFloat(m_dataSet->currentValue(m_index)); });
}

QDateTime Field::asDateTime() const
{
    return named([&] { return FieldValue::toDateTime(m_dataSet->currentValue(m_index)); });
}

bool Field::asBoolean() const
{
    return named([&] { return FieldValue::toBoolean(m_dataSet->currentValue(m_index)); });
}

void Field::setValue(const QVariant &value)
{
    m_dataSet->requireEditing();
    // The conversion runs inside the argument, before setCurrentValue, so a value that throws
    // leaves the record unchanged.
    m_dataSet->setCurrentValue(m_index, named([&] { return FieldValue::fromVariant(value, kind()); }));
}

void Field::setAsString(const QString &value)
{
    m_dataSet->requireEditing();
    m_dataSet->setCurrentValue(m_index, named([&] { return FieldValue::fromText(value, kind()); }));
}

void Field::setAsInteger(qint64 value)
{
    m_dataSet->requireEditing();
    m_dataSet->setCurrentValue(m_index, named([&] { return FieldValue::fromInteger(value, kind()); }));
}

void Field::setAsFloat(double value)
{
    m_dataSet->requireEditing();
    m_dataSet->setCurrentValue(m_index, named([&] { return FieldValue::fromFloat(value, kind()); }));
}

void Field::clear()
{
    m_dataSet->requireEditing();
    // Clearing stores null directly, with no conversion, so it cannot fail once editing is
    // allowed.
    m_dataSet->setCurrentValue(m_index, QVariant());
}

} // namespace qwn
