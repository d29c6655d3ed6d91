/*
 * Turns the member list's search choices into prefix-matching selects on Customer and runs them
 * through the inherited list query, cycles the search types for F3, and reads the list's current
 * row out of the dataset. currentRecord, currentStored and removeCurrent all read the row the
 * dataset stands on, so they depend on the list not having moved or reopened in between;
 * removeCurrent deletes by that row's Customer_ID and then reopens.
 */
#include "masterdata/MemberList.h"

#include "data/ClientDataSet.h"
#include "data/NumberText.h"
#include "data/SocketConnection.h"

namespace qwn {

QString MemberList::caption(MemberSearch search)
{
    // Name breaks out to the shared return, so it and any value outside the four cases get the 名称
    // caption.
    switch (search) {
    case MemberSearch::CardNumber:
        return QStringLiteral("会员卡号");
    case MemberSearch::PinyinCode:
        return QStringLiteral("拼音编码");
    case MemberSearch::Number:
        return QStringLiteral("编号");
    case MemberSearch::Name:
        break;
    }
    return QStringLiteral("名称");
}

MemberSearch MemberList::next(MemberSearch search)
{
    // The cycle runs card number, pinyin code, number, name, then back to card number; Name breaks
    // out to the final return.
    switch (search) {
    case MemberSearch::CardNumber:
        return MemberSearch::PinyinCode;
    case MemberSearch::PinyinCode:
        return MemberSearch::Number;
    case MemberSearch::Number:
        return MemberSearch::Name;
    case MemberSearch::Name:
        break;
    }
    return MemberSearch::CardNumber;
}

Sql MemberList::searchStatement(MemberSearch search, const QString &likePrefix, const QString &typed)
{
    // Blanks around the typed text are dropped, so " 12 " searches for "12"; text of blanks only
    // gives an empty statement, which search() treats as nothing to run.
    const QString text = typed.trimmed();
    if (text.isEmpty())
        return Sql();
    // Each branch only picks the matched column, the pattern and the sort column: the pinyin
    // search sorts by Name, the others by the column they match.
    const auto matching = [&](const Sql &column, const Sql &pattern, const Sql &order) -> Sql {
        return Sql("Select * from Customer Where  ") + column + " like " + pattern + "Order by " + order;
    };
    switch (search) {
    case MemberSearch::PinyinCode:
        // Both the column and the typed text are put in capitals, so the pinyin match ignores
        // letter case; the workstation's like prefix is trimmed and used only here.
        return matching("Upper(PY_Code)", Sql::likeTypedStart(text.toUpper(), likePrefix.trimmed()), "Name");
    case MemberSearch::CardNumber:
        return matching("InsureID", Sql::likeTypedStart(text), "InsureID");
    case MemberSearch::Number:
        return matching("CarID", Sql::likeTypedStart(text), "CarID");
    case MemberSearch::Name:
        break;
    }
    return matching("Name", Sql::likeTypedStart(text), "Name");
}

bool MemberList::search(MemberSearch search, const QString &likePrefix, const QString &typed)
{
    const Sql sql = searchStatement(search, likePrefix, typed);
    if (sql.isEmpty())
        return false;
    run(sql);
    return true;
}

void MemberList::showAll()
{
    run("Select * from Customer");
}

void MemberList::showAllByKey()
{
    runToLast("Select * from Customer order by Customer_ID");
}

MemberRecord MemberList::currentRecord()
{
    MemberRecord record;
    for (const MemberRecord::Column &column : MemberRecord::columns()) {
        const Field field = m_list.fieldByName(QLatin1String(column.name));
        // A figure stored empty (older imports left blank cells so) is the column's default,
        // which the save then takes as any other figure.
        if (field.isNull() && column.kind != MemberRecord::Kind::Text) {
            record.setText(column.name, plainNumberText(column.storedDefault));
            continue;
        }
        // The balances are money, shown to the cent; the rate as finely as any figure.
        const bool money = column.kind == MemberRecord::Kind::Number && qstrcmp(column.name, "DisCount") != 0;
        // Example: a Receive of 12.5 shows as "12.50", while DisCount and the Whole, Points and
        // Index columns use kFinestBoxDecimals.
        record.setText(column.name, field.asBoxText(money ? 2 : kFinestBoxDecimals).trimmed());
    }
    // Any stored value but "1" (such as "0", "2" or an empty text) becomes "0", so the editor only
    // sees the two states.
    if (record.text("Useable") != QLatin1String("1"))
        record.setText("Useable", QStringLiteral("0"));
    return record;
}

StoredMember MemberList::currentStored()
{
    StoredMember stored;
    // When the row carries no key the id stays empty, and updateStatement then finds the row by
    // the card number and name read here.
    stored.id = currentKey();
    stored.insureId = m_list.fieldByName(QStringLiteral("InsureID")).asString();
    stored.name = m_list.fieldByName(QStringLiteral("Name")).asString();
    return stored;
}

void MemberList::removeCurrent()
{
    // The key is taken before the delete; reopen afterwards refreshes the list so the removed row
    // disappears from it.
    const Sql id = Sql::key(m_list.fieldByName(QStringLiteral("Customer_ID")).asInteger());
    m_connection.execute(QStringLiteral("UserQry"), Sql("Delete from Customer Where Customer_ID=") + id);
    reopen();
}

} // namespace qwn
