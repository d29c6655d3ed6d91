/*
 * Holds the one fixed column table of Customer that the editor, the insert and the update all walk
 * in the same order, and looks up a column's stored default by name in any letter case.
 */
#include "masterdata/MemberRecord.h"

namespace qwn {

const QList<MemberRecord::Column> &MemberRecord::columns()
{
    using K = Kind;
    static const QList<Column> all = {
        {"PY_Code", K::Text},      {"Name", K::Text},       {"InsureID", K::Text},  {"Tel", K::Text},
        {"Address", K::Text},      {"Receive", K::Number},  {"Pay", K::Number},     {"Credit", K::Number},
        {"DisCount", K::Number, 100}, {"Consume", K::Number}, {"LowPoint", K::Whole}, {"CountPoint", K::Whole, 100},
        {"ConsumePoint", K::Points}, {"Useable", K::Index}, {"CarID", K::Text},     {"Remark", K::Text},
        {"sex", K::Text},          {"id", K::Text},         {"vipname", K::Text},
    };
    return all;
}

double MemberRecord::storedDefault(const QString &column)
{
    for (const Column &c : columns()) {
        // A name not in the table gives 0, the same as the balances.
        if (column.compare(QLatin1String(c.name), Qt::CaseInsensitive) == 0)
            return c.storedDefault;
    }
    return 0;
}

} // namespace qwn
