#include "statistics/CustomerPick.h"

#include "common/SqlValue.h"
#include "common/TextRoutines.h"
#include "common/widgets/TfrmForm01.h"
#include "data/ClientDataSet.h"

namespace qwn {

QString pickCustomer(SocketConnection &connection, const QString &typed, QWidget *owner)
{
    TfrmForm01 pick(&connection, owner);
    pick.setupMember(false);
    const QString text = typed.trimmed();
    if (!text.isEmpty()) {
        pick.setSearchText(text);
        const QString patterns[] = {likeContainsLiteral(text), likeStartLiteral(text), likeStartLiteral(text)};
        const QString fields[] = {QStringLiteral("Py_Code"), QStringLiteral("InsureID"), QStringLiteral("name")};
        for (int item = 0; item < 3; ++item) {
            pick.runSql(pick.baseSql() + QStringLiteral(" where ") + fields[item] + QStringLiteral(" like ") + patterns[item]);
            pick.setSearchType(item);
            if (pick.userQuery()->active() && !pick.userQuery()->isEmpty())
                break;
        }
    }
    return pick.pick().value_or(PickListRow()).name();
}

} // namespace qwn
