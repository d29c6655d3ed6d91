/*
 * Builds two searches of sys_yb_ypml that return the same four columns. One matches the typed text
 * anywhere in zwm or ypcd; the other matches it anywhere in PYJM.
 */
#include "masterdata/InsuranceCatalogue.h"

namespace qwn {

Sql InsuranceCatalogue::byName(const QString &typed)
{
    return Sql("select ypdm,zwm,ypcd,zffl  from sys_yb_ypml where zwm like ") + Sql::likeTypedContains(typed) + " or ypcd like "
           + Sql::likeTypedContains(typed);
}

Sql InsuranceCatalogue::byPinyin(const QString &typed)
{
    return Sql("select ypdm,zwm,ypcd,zffl  from sys_yb_ypml where PYJM like ") + Sql::likeTypedContains(typed);
}

} // namespace qwn
