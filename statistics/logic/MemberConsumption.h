#pragma once

#include "data/Sql.h"

#include <QString>

namespace qwn {

// The statements of the member consumption window: finding a member, the member's bills from the
// consumption ledger (one row per bill and day, returns negative), a bill's lines, and the rows
// and title of a bill's reprint.
class MemberConsumption
{
public:
    enum SearchType { ByPinyin = 0, ByCard = 1, ByName = 2 };

    static QString searchTypeCaption(int type);
    // F3 goes round the three search types.
    static int nextSearchType(int type) { return (type + 1) % 3; }
    // Empty when there is nothing to search for.
    static Sql searchStatement(int type, const QString &typed, const QString &likePrefix);
    static Sql allMembersStatement();
    // The bills of one member, by the member's key: members sharing a card number (or having
    // none) are never listed together.
    static Sql billsStatement(int customerId);
    // The lines of a bill whose batch still exists, with their amount after discount.
    static Sql linesStatement(const QString &saleId);
    static Sql reprintStatement(const QString &saleId);
    // The company name, marked as a write-off for a bill number beginning with "XT".
    static QString reprintTitle(const QString &companyName, const QString &saleId);
};

} // namespace qwn
