#include "masterdata/InsuranceCatalogue.h"

namespace qwn {

Sql InsuranceCatalogue::byName(const QString &typed)
{
    return Sql("select ypdm,zwm,ypcd,zffl  from sys_yb_ypml where zwm like ") + Sql::likeContains(typed) + " or ypcd like "
           + Sql::likeContains(typed);
}

Sql InsuranceCatalogue::byPinyin(const QString &typed)
{
    return Sql("select ypdm,zwm,ypcd,zffl  from sys_yb_ypml where PYJM like ") + Sql::likeTypedContains(typed);
}

} // namespace qwn
