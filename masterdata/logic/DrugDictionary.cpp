#include "masterdata/DrugDictionary.h"

#include "common/SqlValue.h"
#include "common/TextRoutines.h"
#include "data/ClientDataSet.h"
#include "data/DataError.h"
#include "data/SocketConnection.h"
#include "masterdata/CategoryTree.h"

namespace qwn {

QString gDrugListFilter;

namespace {

// The beginning of a search statement in the radio group's three forms.
QString searchHead(DrugApproval approval, const QString &allHead)
{
    switch (approval) {
    case DrugApproval::Signed:
        return QStringLiteral("Select * from Druginfo Where IsChecked='1' and ");
    case DrugApproval::Unsigned:
        return QStringLiteral("Select * from Druginfo Where IsChecked='0' and ");
    case DrugApproval::All:
        break;
    }
    return allHead;
}

// Adds one condition: "where" + first when the clause is still empty, else "and" + next.
void addCondition(QString &filter, const QString &first, const QString &next)
{
    filter += filter.isEmpty() ? QStringLiteral(" where ") + first : QStringLiteral(" and ") + next;
}

} // namespace

QString DrugListConditions::filter() const
{
    QString clause;
    if (byEntryDate)
        clause = QStringLiteral(" Where lrrq>='") + dayText(from) + QStringLiteral("' and lrrq<='") + dayText(to) + QLatin1Char('\'');
    if (insured == Insured::Yes)
        addCondition(clause, QStringLiteral("ybflag=1"), QStringLiteral("ybflag=1"));
    else if (insured == Insured::No)
        addCondition(clause, QStringLiteral("(ybflag=0 or ybflag is null)"), QStringLiteral("(ybflag=0 or ybflag is null)"));
    if (const QString text = name.trimmed(); !text.isEmpty())
        addCondition(clause, QStringLiteral("DrugName like ") + likeContainsLiteral(text),
                     QStringLiteral("DrugName like ") + likeContainsLiteral(text));
    if (const QString text = quoteSqlText(kind.trimmed()); !text.isEmpty())
        addCondition(clause, QStringLiteral("DrugKind='") + text + QLatin1Char('\''),
                     QStringLiteral("DrugKind='") + text + QLatin1Char('\''));
    if (usage != Usage::All) {
        const QString term = usage == Usage::Disabled ? QStringLiteral("DisUse=1") : QStringLiteral("DisUse=0");
        addCondition(clause, term, term);
    }
    if (const QString text = passNo.trimmed(); !text.isEmpty())
        addCondition(clause, QStringLiteral("PassNo like") + likeStartLiteral(text),
                     QStringLiteral("PassNo like") + likeStartLiteral(text));
    if (const QString text = quoteSqlText(zone.trimmed()); !text.isEmpty())
        addCondition(clause, QStringLiteral("QuYu='") + text + QLatin1Char('\''), QStringLiteral("QuYu='") + text + QLatin1Char('\''));
    if (special != SpecialPrice::Any) {
        const QString term = special == SpecialPrice::Yes ? QStringLiteral("isTj=1") : QStringLiteral("isTj=0");
        addCondition(clause, term, term);
    }
    return clause;
}

QString DrugDictionary::approvalStatement(DrugApproval approval)
{
    switch (approval) {
    case DrugApproval::Signed:
        return QStringLiteral("Select Top 100 * from Druginfo Where IsChecked='1'");
    case DrugApproval::Unsigned:
        return QStringLiteral("Select Top 100 * from Druginfo Where IsChecked='0'");
    case DrugApproval::All:
        break;
    }
    return QStringLiteral("Select Top 100 * from Druginfo");
}

QString DrugDictionary::allStatement()
{
    return QStringLiteral("Select * from Druginfo ");
}

QString DrugDictionary::numberStatement(DrugApproval approval, const QString &text)
{
    return searchHead(approval, QStringLiteral("Select * from Druginfo Where  ")) + QStringLiteral("DrugNo like ")
           + likeStartLiteral(text.trimmed()) + QStringLiteral("Order by DrugNo");
}

QString DrugDictionary::barCodeStatement(DrugApproval approval, const QString &text)
{
    QString head = searchHead(approval, QStringLiteral("Select * from Druginfo Where  "));
    head.replace(QStringLiteral("Select *"), QStringLiteral("Select Top 200 *"));
    return head + QStringLiteral("Item_Code='") + quoteSqlText(text.trimmed()) + QStringLiteral("'Order by DrugName");
}

QString DrugDictionary::nameStatement(DrugApproval approval, const QString &text)
{
    return searchHead(approval, QStringLiteral("Select * from DrugInfo Where  ")) + QStringLiteral("DrugName like ")
           + likeStartLiteral(text.trimmed()) + QStringLiteral("Order by DrugName");
}

QString DrugDictionary::pinyinStatement(DrugApproval approval, const QString &likePrefix, const QString &text)
{
    return searchHead(approval, QStringLiteral("Select * from Druginfo Where  ")) + QStringLiteral("Upper(PY_Code) like ")
           + likeStartLiteral(text.trimmed().toUpper(), likePrefix.trimmed());
}

QString DrugDictionary::conditionsStatement(DrugApproval approval, const QString &filter)
{
    QString sql = QStringLiteral("Select * from Druginfo ") + filter;
    if (approval == DrugApproval::Signed)
        sql += QStringLiteral(" and IsChecked='1'");
    else if (approval == DrugApproval::Unsigned)
        sql += QStringLiteral(" and IsChecked='0'");
    return sql;
}

QString DrugDictionary::categoryStatement(const QString &typeCode)
{
    return QStringLiteral("select * from DrugInfo where typeID like ") + likeStartLiteral(typeCode);
}

QString DrugDictionary::nodeStatement(const QString &autoCode)
{
    return QStringLiteral("select * from druginfo where DrugNo like ") + likeStartLiteral(autoCode);
}

void DrugDictionary::load(const QString &sql, const std::function<void()> &firstRowsShown)
{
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

bool DrugDictionary::applyConditions(DrugApproval approval, const QString &filter)
{
    if (filter.isEmpty())
        return false;
    load(conditionsStatement(approval, filter));
    return true;
}

QString DrugDictionary::loadNode(const LoginState &login, const QString &nodeKey)
{
    const ResultSet rows = m_connection.query(QStringLiteral("CommandQuery"),
                                              QStringLiteral("select * from wpflset where id=") + sqlTextLiteral(nodeKey));
    if (rows.rowCount() == 0)
        return QString();
    const QString code = TreeIdToAutoCode(rows.value(0, QStringLiteral("id")).toString().trimmed(), login);
    if (!code.isEmpty())
        load(nodeStatement(code));
    return code;
}

void DrugDictionary::reopen()
{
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
    if (!ok)
        throw DataError(QStringLiteral("此药品没有编号，不能被删除！"));
    const QString id = QString::number(key);
    const QString provider = QStringLiteral("CommandQuery");
    const std::pair<Removal, QString> guards[] = {
        {Removal::StockedIn, QStringLiteral("Select * from Druginfo Where Drug_id in (Select Drug_id from Stockinfo ) and drug_id=")},
        {Removal::InStock, QStringLiteral("Select * from Druginfo Where Drug_id in (Select Drug_id from stock ) and drug_id=")},
        {Removal::SplitPack, QStringLiteral("Select * from Druginfo Where Drug_id in (Select Drug_id from DrugPart ) and drug_id=")},
    };
    for (const auto &[refusal, sql] : guards) {
        if (m_connection.query(provider, sql + id).rowCount() > 0)
            return refusal;
    }
    m_connection.execute(provider, QStringLiteral("Delete from DrugInfo Where Drug_ID=") + id);
    reopen();
    return Removal::Removed;
}

} // namespace qwn
