/*
 * Fills the statistics filter boxes from the lookup lists and the server. The operator and pay-way
 * lists, the category and kind boxes, and the server's date are each read through LookupLists or
 * serverNow. Categories keeps the name-to-code pairs from its last refill, and follow() needs them
 * to turn the first box's choice into the code that selects second-level categories.
 */
#include "statistics/FilterLists.h"

#include "common/LookupLists.h"
#include "common/ServerTime.h"
#include "data/SocketConnection.h"
#include "platform/services/MessageService.h"
#include "statistics/SalesStatisticsRules.h"

#include <QComboBox>

namespace qwn::statisticsparts {

QStringList operatorIds(SocketConnection &connection)
{
    // 全部 comes first, followed by each user's trimmed key.
    QStringList ids{kAll};
    for (const LookupEntry &user : LookupLists(connection).users())
        ids << user.key.trimmed();
    return ids;
}

PayWays PayWays::read(SocketConnection &connection)
{
    PayWays ways;
    for (const LookupEntry &way : LookupLists(connection).payWays()) {
        ways.names << way.name.trimmed();
        ways.codes << way.key.trimmed();
    }
    return ways;
}

QString PayWays::codeAt(int boxIndex) const
{
    // Box index 0 stands for the entry before the codes and gives an empty code, as does any index
    // past the end. Index 2 gives codes[1].
    return boxIndex > 0 && boxIndex <= codes.size() ? codes.at(boxIndex - 1) : QString();
}

void Categories::refill(SocketConnection &connection, const QList<QPair<QComboBox *, QComboBox *>> &boxes)
{
    const QList<LookupEntry> types = LookupLists(connection).categories();
    // An empty category list leaves both the boxes and the stored codes as they were.
    if (types.isEmpty())
        return;
    codes.clear();
    for (const LookupEntry &type : types)
        codes.append({type.name.trimmed(), type.key.trimmed()});
    const QStringList names = LookupLists::trimmedNames(types);
    for (const auto &[first, second] : boxes) {
        fillBox(first, QStringList{kAll} + names);
        // Each second box is reset to 全部 alone until follow() fills it for a choice in its first
        // box.
        fillBox(second, {kAll});
    }
}

QString Categories::codeOf(const QString &name) const
{
    QString code;
    for (const auto &[itemName, codeId] : codes) {
        // With duplicate names the last code wins; an unknown name gives an empty code.
        if (itemName == name)
            code = codeId;
    }
    return code;
}

void Categories::follow(QWidget *owner, SocketConnection &connection, QComboBox *first, QComboBox *second, NoneListed none) const
{
    const QString chosen = first->currentText().trimmed();
    if (chosen == kAll) {
        fillBox(second, {kAll});
        return;
    }
    QStringList names;
    // When the read fails, the error is reported and the second box keeps its list.
    if (!reportDataError(owner, [&] { names = SalesStatisticsRules::secondLevelCategories(connection, codeOf(chosen)); }))
        return;
    // With KeepBox, a result of at most one name leaves the box's current list untouched.
    if (none == NoneListed::KeepBox && names.size() <= 1)
        return;
    for (QString &name : names)
        name = name.trimmed();
    fillBox(second, names);
}

void fillKinds(SocketConnection &connection, const QList<QComboBox *> &boxes)
{
    // An empty kinds list leaves every box as it was.
    const QStringList kinds = LookupLists::trimmedNames(LookupLists(connection).kinds());
    if (kinds.isEmpty())
        return;
    for (QComboBox *box : boxes)
        fillBox(box, QStringList{kAll} + kinds);
}

QDate serverToday(QWidget *owner, SocketConnection &connection)
{
    QDate today = QDate::currentDate();
    // If the server time cannot be read, the error is reported and the local date is returned.
    reportDataError(owner, [&] { today = serverNow(connection).date(); });
    return today;
}

} // namespace qwn::statisticsparts
