#pragma once

#include <QList>
#include <QString>
#include <QVariant>

namespace qwn {

struct ResultColumn
{
    QString name;
    QString declaredType; // as the table declares it ("datetime", "varchar(20)"); empty for expressions
};

// The rows of one query, fetched whole. Values are row-major: row r, column c at r * columnCount + c.
// Null is an invalid QVariant; integers are qint64, floats double, texts QString, blobs QByteArray.
class ResultSet
{
public:
    QList<ResultColumn> columns;
    QList<QVariant> values;

    int columnCount() const { return int(columns.size()); }
    int rowCount() const { return columns.isEmpty() ? 0 : int(values.size() / columns.size()); }
    int columnIndex(const QString &name) const; // -1 when absent; names compare without regard to case
    const QVariant &value(int row, int column) const { return values.at(qsizetype(row) * columns.size() + column); }
    QVariant value(int row, const QString &columnName) const;
};

} // namespace qwn
