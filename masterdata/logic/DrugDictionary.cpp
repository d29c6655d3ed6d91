/*
 * Builds the statement for each way the drug dictionary's list is filled, and loads it into one
 * ClientDataSet by closing the list, replacing its statement and opening it again. The static
 * builders only assemble SQL; the search methods skip a blank text and report whether they loaded
 * anything. searchHead supplies the approval part shared by the number, bar-code, name and pinyin
 * searches, and DrugListConditions::filter builds the clause that conditionsStatement extends.
 * removeCurrent consults three tables before it deletes and then reruns the list's statement.
 */
#include "masterdata/DrugDictionary.h"

#include "data/ClientDataSet.h"
#include "data/DataError.h"
#include "data/SocketConnection.h"
#include "masterdata/CategoryTree.h"

namespace qwn {

namespace {

// The beginning of a search statement in the radio group's three forms: select then names the
// columns the signed and unsigned forms take.
Sql searchHead(DrugApproval approval, const Sql &allHead, const Sql &select = "Select *")
{
    // Signed and Unsigned end with "and " so that the caller's condition follows; All takes the
    // caller's own head, which ends with "Where ".
    switch (approval) {
    case DrugApproval::Signed:
        return select + " from Druginfo Where IsChecked='1' and ";
    case DrugApproval::Unsigned:
        return select + " from Druginfo Where IsChecked='0' and ";
    case DrugApproval::All:
        break;
    }
    return allHead;
}

// Adds one condition: "where" when the clause is still empty, else "and".
void addCondition(Sql &filter, const Sql &condition)
{
    // Example: an empty clause plus ybflag=1 gives " where ybflag=1", and a later DisUse=0 then
    // adds " and DisUse=0".
    filter += (filter.isEmpty() ? Sql(" where ") : Sql(" and ")) + condition;
}

} // namespace

Sql DrugListConditions::filter() const
{
    Sql clause;
    // When asked for, the date range opens the clause itself, so every later condition joins with
    // "and".
    if (byEntryDate)
        clause = Sql(" Where lrrq>=") + Sql::day(from) + " and lrrq<=" + Sql::day(to);
    if (insured == Insured::Yes)
        addCondition(clause, "ybflag=1");
    else if (insured == Insured::No)
        addCondition(clause, "(ybflag=0 or ybflag is null)");
    if (const QString text = name.trimmed(); !text.isEmpty())
        addCondition(clause, Sql("DrugName like ") + Sql::likeTypedContains(text));
    if (const QString text = kind.trimmed(); !text.isEmpty())
        addCondition(clause, Sql("DrugKind=") + Sql::text(text));
    if (usage != Usage::All)
        addCondition(clause, usage == Usage::Disabled ? Sql("DisUse=1") : Sql("DisUse=0"));
    if (const QString text = passNo.trimmed(); !text.isEmpty())
        addCondition(clause, Sql("PassNo like") + Sql::likeTypedStart(text));
    if (const QString text = zone.trimmed(); !text.isEmpty())
        addCondition(clause, Sql("QuYu=") + Sql::text(text));
    if (special != SpecialPrice::Any)
        addCondition(clause, special == SpecialPrice::Yes ? Sql("isTj=1") : Sql("isTj=0"));
    return clause;
}

Sql DrugDictionary::approvalStatement(DrugApproval approval)
{
    switch (approval) {
    case DrugApproval::Signed:
        // Top 100 limits the list to its first hundred rows.
        return "Select Top 100 * from Druginfo Where IsChecked='1'";
    case DrugApproval::Unsigned:
        return "Select Top 100 * from Druginfo Where IsChecked='0'";
    case DrugApproval::All:
        break;
    }
    return "Select Top 100 * from Druginfo";
}

Sql DrugDictionary::everyDrugStatement()
{
    return "Select * from Druginfo ";
}

Sql DrugDictionary::numberStatement(DrugApproval approval, const QString &text)
{
    // A drug-number prefix search, ordered by DrugNo.
    return searchHead(approval, "Select * from Druginfo Where  ") + "DrugNo like " + Sql::likeTypedStart(text.trimmed()) + "Order by DrugNo";
}

Sql DrugDictionary::barCodeStatement(DrugApproval approval, const QString &text)
{
    // Both forms keep Top 200, and the trimmed bar code must match exactly.
    return searchHead(approval, "Select Top 200 * from Druginfo Where  ", "Select Top 200 *") + "Item_Code=" + Sql::trimmedText(text)
           + "Order by DrugName";
}

Sql DrugDictionary::nameStatement(DrugApproval approval, const QString &text)
{
    return searchHead(approval, "Select * from DrugInfo Where  ") + "DrugName like " + Sql::likeTypedStart(text.trimmed()) + "Order by DrugName";
}

Sql DrugDictionary::pinyinStatement(DrugApproval approval, const QString &likePrefix, const QString &text)
{
    // The typed text is upper-cased and compared with Upper(PY_Code), so case does not matter; no
    // order is given.
    return searchHead(approval, "Select * from Druginfo Where  ") + "Upper(PY_Code) like "
           + Sql::likeTypedStart(text.trimmed().toUpper(), likePrefix.trimmed());
}

Sql DrugDictionary::conditionsStatement(DrugApproval approval, const Sql &filter)
{
    Sql sql = Sql("Select * from Druginfo ") + filter;
    // The approval condition joins with "and", which needs the non-empty filter that
    // applyConditions guarantees.
    if (approval == DrugApproval::Signed)
        sql += " and IsChecked='1'";
    else if (approval == DrugApproval::Unsigned)
        sql += " and IsChecked='0'";
    return sql;
}

Sql DrugDictionary::categoryStatement(const QString &typeCode)
{
    // Prefix match on typeID.
    return Sql("select * from DrugInfo where typeID like ") + Sql::likeStart(typeCode);
}

Sql DrugDictionary::nodeStatement(const QString &autoCode)
{
    // Prefix match on DrugNo with the node's auto code.
    return Sql("select * from druginfo where DrugNo like ") + Sql::likeStart(autoCode);
}

void DrugDictionary::load(const Sql &sql, const std::function<void()> &firstRowsShown)
{
    // The list is closed first so its statement can be replaced.
    m_list.close();
    m_list.setCommandText(sql);
    if (firstRowsShown)
        m_list.openFirstRowsFirst(firstRowsShown);
    else
        m_list.open();
}

bool DrugDictionary::searchNumber(DrugApproval approval, const QString &typed)
{
    if (typed.trimmed().isEmpty())
        return false;
    load(numberStatement(approval, typed));
    // The bar code is tried only when the number prefix finds nothing; the list then shows the
    // bar-code result, empty or not.
    if (m_list.isEmpty())
        load(barCodeStatement(approval, typed));
    return true;
}

bool DrugDictionary::searchName(DrugApproval approval, const QString &typed)
{
    if (typed.trimmed().isEmpty())
        return false;
    load(nameStatement(approval, typed));
    return true;
}

bool DrugDictionary::searchPinyin(DrugApproval approval, const QString &likePrefix, const QString &typed)
{
    if (typed.trimmed().isEmpty())
        return false;
    load(pinyinStatement(approval, likePrefix, typed));
    return true;
}

bool DrugDictionary::applyConditions(DrugApproval approval, const Sql &filter)
{
    if (filter.isEmpty())
        return false;
    load(conditionsStatement(approval, filter));
    return true;
}

QString DrugDictionary::loadNode(const LoginState &login, const QString &nodeKey)
{
    const ResultSet rows = m_connection.query(QStringLiteral("CommandQuery"),
                                              Sql("select * from wpflset where id=") + Sql::text(nodeKey));
    // With no node row, the result is an empty code and the list is left as it was.
    if (rows.rowCount() == 0)
        return QString();
    const QString code = TreeIdToAutoCode(rows.value(0, QStringLiteral("id")).toString().trimmed(), login);
    // An empty auto code also leaves the list untouched.
    if (!code.isEmpty())
        load(nodeStatement(code));
    return code;
}

void DrugDictionary::reopen()
{
    // Reruns the current statement, so deletions and edits show in the list.
    m_list.close();
    m_list.open();
}

bool DrugDictionary::hasRows() const
{
    return m_list.active() && !m_list.isEmpty();
}

DrugDictionary::Removal DrugDictionary::removeCurrent()
{
    bool ok = false;
    const qint64 key = m_list.fieldByName(QStringLiteral("Drug_ID")).asString().trimmed().toLongLong(&ok);
    // A Drug_ID that is not an integer stops here, before any query runs.
    if (!ok)
        throw DataError(QStringLiteral("此药品没有编号，不能被删除！"));
    const Sql id = Sql::key(key);
    const QString provider = QStringLiteral("CommandQuery");
    // The tables are checked in order, and the first one that names the drug decides: stock-in
    // lines, then stock batches, then split-pack units.
    const std::pair<Removal, Sql> guards[] = {
        {Removal::StockedIn, "Select * from Druginfo Where Drug_id in (Select Drug_id from Stockinfo ) and drug_id="},
        {Removal::InStock, "Select * from Druginfo Where Drug_id in (Select Drug_id from stock ) and drug_id="},
        {Removal::SplitPack, "Select * from Druginfo Where Drug_id in (Select Drug_id from DrugPart ) and drug_id="},
    };
    for (const auto &[refusal, sql] : guards) {
        if (m_connection.query(provider, sql + id).rowCount() > 0)
            return refusal;
    }
    // The delete runs only after all three checks came back empty; reopening then drops the row
    // from the list.
    m_connection.execute(provider, Sql("Delete from DrugInfo Where Drug_ID=") + id);
    reopen();
    return Removal::Removed;
}

} // namespace qwn
