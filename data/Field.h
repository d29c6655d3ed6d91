#pragma once

#include "data/FieldValue.h"
#include "data/NumberText.h"

#include <QDateTime>
#include <QString>
#include <QVariant>

namespace qwn {

class ClientDataSet;

// One field of a dataset's current record, found by name. Reading follows FieldValue's rules;
// writing needs the dataset in edit or insert state (edit() or append()) and stores the value
// as a column of the field's kind holds it. A conversion that fails throws DataError naming the
// field, and the record keeps its value.
class Field
{
public:
    Field(ClientDataSet *dataSet, int index) : m_dataSet(dataSet), m_index(index) {}

    int index() const { return m_index; }
    QString fieldName() const;
    FieldKind kind() const;

    QVariant value() const;
    bool isNull() const { return value().isNull(); }
    QString asString() const;
    // The text a box shows for the field (FieldValue::boxText): a stored number as plainNumberText
    // writes it to at most `decimals` places, anything else as asString.
    QString asBoxText(int decimals = kFinestBoxDecimals) const;
    qint64 asInteger() const;
    double asFloat() const;
    QDateTime asDateTime() const;
    bool asBoolean() const;

    void setValue(const QVariant &value);
    void setAsString(const QString &value);
    void setAsInteger(qint64 value);
    void setAsFloat(double value);
    void clear();

private:
    template<typename F>
    auto named(F &&f) const;

    ClientDataSet *m_dataSet;
    int m_index;
};

} // namespace qwn
