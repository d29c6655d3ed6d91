#pragma once

#include "data/Sql.h"

#include <QString>

namespace qwn {

// The insurance catalogue (sys_yb_ypml) that the drug editor searches to take a drug's insurance
// number and name: code, name, former name and payment class of the entries whose name or former
// name holds the typed text, or whose pinyin code does.
class InsuranceCatalogue
{
public:
    static Sql byName(const QString &typed);
    static Sql byPinyin(const QString &typed);
};

} // namespace qwn
