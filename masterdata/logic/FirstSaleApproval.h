#pragma once

#include "data/Sql.h"

#include <QDate>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace qwn {

class SocketConnection;

// The texts of an approval record as the approval panel holds them, keyed by their DrugCheck
// column (DrugName .. QualityAccept); a column not set is written empty.
struct ApprovalTexts
{
    QHash<QString, QString> texts;

    QString text(const QString &column) const { return texts.value(column); }
    void setText(const QString &column, const QString &value) { texts.insert(column, value); }

    // The DrugCheck columns the panel fills, in the order the record is written.
    static const QStringList &columns();
};

// Why an approval was refused; nothing is written then.
enum class ApprovalRefusal { None, NoDrug, ApproverEmpty, NoSuchUser, WrongPassword, NotApprover };

// First-sale approval of new drugs: the statements of the approval and history tabs, and the
// writes, without widgets.
class FirstSaleApproval
{
public:
    explicit FirstSaleApproval(SocketConnection &connection) : m_connection(connection) {}

    // The drugs still waiting, at most 200, by pinyin code; with a code prefix (upper-cased) only
    // those whose code starts with it.
    static Sql waitingStatement(const QString &codePrefix = QString());
    // The first 200 approval records, as the tab shows them when it is entered.
    static Sql recordsStatement();
    // Every approval record, as the list is reopened after a write.
    static Sql allRecordsStatement();
    // The records of the days from..to, both included; an empty approver name or drug type adds no
    // condition.
    static Sql historyStatement(const QDate &from, const QDate &to, const QString &approverName,
                                    const QString &drugType);

    // Approves the drug: the approver (a user ID) must exist, know the password and be an
    // administrator (the server checks, the password first); then the record with today's date and
    // the panel's trimmed texts, and the drug marked approved, in one transaction. No drug, nothing.
    // Throws DataError when the server refuses a statement; nothing is written then.
    ApprovalRefusal approve(std::optional<qint64> drugId, const ApprovalTexts &texts, const QString &approverId,
                            const QString &approverName, const QString &password);
    // Rewrites a record's texts and moves its date to today; the approver stays the first one.
    void change(qint64 autoIndex, const ApprovalTexts &texts);
    // Deletes one record; the drug stays approved.
    void remove(qint64 autoIndex);
    // Deletes every record.
    void clearAll();
    // Marks every waiting drug approved, with no record.
    void approveAllWithoutRecords();

    static QString message(ApprovalRefusal refusal);

private:
    SocketConnection &m_connection;
};

} // namespace qwn
