#pragma once

#include <QString>
#include <QVariant>

namespace qwn {

// What the report engine reads from a dataset: a forward walk over its records and field values
// by name. Field names are matched without regard to case. The engine calls first() before it
// walks and never assumes the cursor stays where it left it.
class ReportDataSource
{
public:
    virtual ~ReportDataSource();

    virtual int recordCount() const = 0;
    virtual void first() = 0;
    virtual void next() = 0;
    virtual bool eof() const = 0;
    virtual bool hasField(const QString &name) const = 0;
    // The value of a field of the current record; a null QVariant when the field is empty.
    virtual QVariant fieldValue(const QString &name) const = 0;
};

} // namespace qwn
