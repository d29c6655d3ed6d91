#pragma once

#include <QDate>
#include <QHash>
#include <QList>
#include <QString>

namespace qwn {

// One supplier as the editor holds it, by the column names of SupplyerInfo: texts and the two
// balances as typed, dates as picked, and the two flags.
struct SupplierRecord
{
    enum class Kind { Text, Balance, Date, Flag };
    struct Column
    {
        const char *name;
        Kind kind;
    };

    // Every column the editor writes, in the order the insert lists them.
    static const QList<Column> &columns();

    QHash<QString, QString> texts; // text and balance columns
    QHash<QString, QDate> dates;
    bool isSyqy = false;
    bool disUse = false;

    QString text(const char *column) const { return texts.value(QLatin1String(column)); }
    void setText(const char *column, const QString &value) { texts.insert(QLatin1String(column), value); }
    QDate date(const char *column) const { return dates.value(QLatin1String(column)); }
    void setDate(const char *column, const QDate &value) { dates.insert(QLatin1String(column), value); }
    bool flag(const char *column) const;
    void setFlag(const char *column, bool on);
};

} // namespace qwn
