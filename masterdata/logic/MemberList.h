#pragma once

#include "masterdata/ListQuery.h"
#include "masterdata/MemberSaving.h"

#include <QString>

namespace qwn {

class ClientDataSet;
class SocketConnection;

// What the member list's search box looks for; F3 moves on in this order.
enum class MemberSearch { CardNumber, PinyinCode, Number, Name };

// The member list without its widgets: searches, the whole list, the row the editor works on,
// and deleting a member. The list's dataset stays empty until a search or showAll().
class MemberList : public ListQuery
{
public:
    MemberList(ClientDataSet &list, SocketConnection &connection)
        : ListQuery(list, QStringLiteral("Customer_ID")), m_connection(connection)
    {
    }

    // The search type's caption ("会员卡号", "拼音编码", "编号", "名称") and the one after it.
    static QString caption(MemberSearch search);
    static MemberSearch next(MemberSearch search);
    // The prefix search of a type; an empty text (after trimming) gives no statement. Each matches
    // as typed ("%" and "_" the characters); only the pinyin code is matched in capitals and after
    // the workstation's like prefix.
    static Sql searchStatement(MemberSearch search, const QString &likePrefix, const QString &typed);

    // Runs the search and returns true, or returns false without touching the list.
    bool search(MemberSearch search, const QString &likePrefix, const QString &typed);
    void showAll();
    // After an add: every member by key, standing on the last one.
    void showAllByKey();

    // The current row as the editor is filled from it (trimmed texts; "1" or "0" for Useable).
    MemberRecord currentRecord();
    StoredMember currentStored();
    // Deletes the current member and reopens the list. Throws DataError.
    void removeCurrent();

private:
    SocketConnection &m_connection;
};

} // namespace qwn
