#pragma once

#include <QHash>
#include <QList>
#include <QString>

namespace qwn {

// One member as the editor holds it: the text of each box by its Customer column.
struct MemberRecord
{
    enum class Kind {
        Text,   // written quoted, trimmed
        Number, // a floating-point number
        Whole,  // a whole number
        Points, // the computed points: a whole number, or NULL while the box is empty
        Index,  // Useable: "1" in use, anything else disabled
    };
    struct Column
    {
        const char *name;
        Kind kind;
        // A number column's default in Customer: what a member stored without the figure holds.
        double storedDefault = 0;
    };

    // Every column of the editor, in the order the insert lists them.
    static const QList<Column> &columns();
    // The default of a number column of Customer, the name in any letter case: 100 for the rate
    // and the count, 0 for balances, points and the card state.
    static double storedDefault(const QString &column);

    QHash<QString, QString> texts;

    QString text(const char *column) const { return texts.value(QLatin1String(column)); }
    void setText(const char *column, const QString &value) { texts.insert(QLatin1String(column), value); }
};

} // namespace qwn
