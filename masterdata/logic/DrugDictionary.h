#pragma once

#include "data/Sql.h"

#include <QDate>
#include <QString>

#include <functional>

namespace qwn {

class ClientDataSet;
class SocketConnection;
struct LoginState;

// Which drugs the dictionary's radio group lets through: 选择全部, 签字药品, 未签字药品.
enum class DrugApproval { All = 0, Signed = 1, Unsigned = 2 };

// The conditions of the drug-list dialog, turned into the clause of the list's statement.
struct DrugListConditions
{
    enum class Insured { All, Yes, No };
    enum class Usage { All, Disabled, InUse };
    enum class SpecialPrice { Any, No, Yes };

    bool byEntryDate = false; // 录入时间 从: both days included
    QDate from;
    QDate to;
    Insured insured = Insured::All;
    QString name;   // the generic name contains it
    QString kind;   // 药品类型
    Usage usage = Usage::All;
    QString passNo; // the approval number begins with it
    QString zone;   // 区    域
    SpecialPrice special = SpecialPrice::Any;

    // " Where ..." with the conditions in their order, each text trimmed and quoted; empty
    // without any condition.
    Sql filter() const;
};

// What the drug dictionary's first tab lists and how a drug leaves it, without its widgets. Every
// load replaces the list's statement; the list stays empty until the first one. Statements the
// server refuses throw DataError and leave the list as the failing open left it.
class DrugDictionary
{
public:
    DrugDictionary(ClientDataSet &list, SocketConnection &connection) : m_list(list), m_connection(connection) {}

    static Sql approvalStatement(DrugApproval approval); // the radio group's Top 100
    static Sql everyDrugStatement();                    // 所有药品
    static Sql numberStatement(DrugApproval approval, const QString &text);
    static Sql barCodeStatement(DrugApproval approval, const QString &text);
    static Sql nameStatement(DrugApproval approval, const QString &text);
    static Sql pinyinStatement(DrugApproval approval, const QString &likePrefix, const QString &text);
    static Sql conditionsStatement(DrugApproval approval, const Sql &filter);
    static Sql categoryStatement(const QString &typeCode);
    static Sql nodeStatement(const QString &autoCode);

    // Opens the list; given firstRowsShown, a long list shows its first screen first
    // (ClientDataSet::openFirstRowsFirst).
    void load(const Sql &sql, const std::function<void()> &firstRowsShown = {});
    // The number box: the drug-number prefix, and the exact bar code when that finds nothing.
    // False, touching nothing, for an empty (trimmed) text; so are the others.
    bool searchNumber(DrugApproval approval, const QString &typed);
    bool searchName(DrugApproval approval, const QString &typed);
    bool searchPinyin(DrugApproval approval, const QString &likePrefix, const QString &typed);
    bool applyConditions(DrugApproval approval, const Sql &filter);
    // The drugs of a numbering-tree node: returns its auto code (shown under the tree) and lists
    // the drugs numbered under it when there is one.
    QString loadNode(const LoginState &login, const QString &nodeKey);
    void reopen();

    bool hasRows() const;

    enum class Removal { Removed, StockedIn, InStock, SplitPack };
    // Deletes the current drug unless a posted stock-in line, a stock batch or a split-pack unit
    // names it, then reopens the list.
    Removal removeCurrent();

private:
    ClientDataSet &m_list;
    SocketConnection &m_connection;
};

} // namespace qwn
