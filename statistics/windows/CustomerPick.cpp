/*
 * Opens the member pick list, searching first when the user has typed something, and returns the
 * chosen name.
 */
#include "statistics/CustomerPick.h"

#include "common/widgets/TfrmForm01.h"

namespace qwn {

QString pickCustomer(SocketConnection &connection, const QString &typed, QWidget *owner)
{
    TfrmForm01 pick(&connection, owner);
    pick.setupMember(false);
    const QString text = typed.trimmed();
    if (!text.isEmpty()) {
        pick.setSearchText(text);
        pick.searchMemberFirst(text);
    }
    // A cancelled pick falls back to a default-constructed row, whose name is returned.
    return pick.pick().value_or(PickListRow()).name();
}

} // namespace qwn
