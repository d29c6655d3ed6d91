/*
 * Lists the 31 SupplyerInfo columns the supplier editor holds, each with its kind, and maps the
 * two flag columns onto their fields.
 */
#include "masterdata/SupplierRecord.h"

namespace qwn {

const QList<SupplierRecord::Column> &SupplierRecord::columns()
{
    // The list is built once on first call; insertStatement and currentRecord walk it in this
    // order, and updateStatement looks its kinds up by name.
    static const QList<Column> list = {
        {"PY_Code", Kind::Text},        {"Name", Kind::Text},          {"Receive", Kind::Balance},
        {"Pay", Kind::Balance},         {"C_Man", Kind::Text},         {"Tel", Kind::Text},
        {"Zip_Code", Kind::Text},       {"Address", Kind::Text},       {"C_ManShangGang", Kind::Text},
        {"C_ManWeiTuo", Kind::Text},    {"C_ManID", Kind::Text},       {"C_ManMemo", Kind::Text},
        {"L_No", Kind::Text},           {"L_RegisterAdd", Kind::Text}, {"L_BussiAdd", Kind::Text},
        {"L_Manager", Kind::Text},      {"L_BusisCope", Kind::Text},   {"L_ValidTime", Kind::Date},
        {"L_Department", Kind::Text},   {"SL_NO", Kind::Text},         {"SL_SaleMode", Kind::Text},
        {"SL_ValidTime", Kind::Date},   {"SL_Department", Kind::Text}, {"Gys_gsphm", Kind::Text},
        {"Gys_gspxq", Kind::Date},      {"Gys_htksrq", Kind::Date},    {"Gys_htjsrq", Kind::Date},
        {"gys_syrq", Kind::Date},       {"lrrq", Kind::Date},          {"isSyqy", Kind::Flag},
        {"DisUse", Kind::Flag},
    };
    return list;
}

bool SupplierRecord::flag(const char *column) const
{
    // There are only two flags: any name other than exactly isSyqy, in that letter case, reads and
    // writes disUse.
    return qstrcmp(column, "isSyqy") == 0 ? isSyqy : disUse;
}

void SupplierRecord::setFlag(const char *column, bool on)
{
    (qstrcmp(column, "isSyqy") == 0 ? isSyqy : disUse) = on;
}

} // namespace qwn
