/*
 * Builds the SELECT statements that the approval and history tabs run, and sends the first-sale
 * approval writes on the UserQry provider. approve checks its inputs and the approver's
 * credentials in a fixed order and returns the first refusal before anything is sent. Only then
 * does it insert a DrugCheck record and flag the drug, both inside one transaction. change,
 * remove, clearAll and approveAllWithoutRecords each send a single statement with no checks.
 * ApprovalTexts::columns fixes the column order that approve and change both walk.
 */
#include "masterdata/FirstSaleApproval.h"

#include "common/CredentialCheck.h"
#include "common/ServerTime.h"
#include "data/SocketConnection.h"
#include "data/TransactionScope.h"

namespace qwn {

namespace {

const QString kProvider = QStringLiteral("UserQry");

} // namespace

const QStringList &ApprovalTexts::columns()
{
    // The static list is built once, on the first call. approve pairs names with values by walking
    // it, so this order is the record's column order after CheckTime.
    static const QStringList names = {
        QStringLiteral("DrugName"),       QStringLiteral("DrugSpec"),         QStringLiteral("DrugUnit"),
        QStringLiteral("DrugType"),       QStringLiteral("MedicamentType"),   QStringLiteral("ValidTime"),
        QStringLiteral("PassNo"),         QStringLiteral("RegisterNo"),       QStringLiteral("AllowNO"),
        QStringLiteral("Manufacturer"),   QStringLiteral("DrugApply"),        QStringLiteral("XingNeng"),
        QStringLiteral("CheckType"),      QStringLiteral("StorAgeRequire"),   QStringLiteral("Quality"),
        QStringLiteral("Package"),        QStringLiteral("BiaoQian"),         QStringLiteral("ShuoMingShu"),
        QStringLiteral("Wujiapijian"),    QStringLiteral("QualityAsure"),     QStringLiteral("RenZhengZhengShu"),
        QStringLiteral("QualityAccept"),
    };
    return names;
}

Sql FirstSaleApproval::waitingStatement(const QString &codePrefix)
{
    const QString code = codePrefix.trimmed();
    // A blank or whitespace-only prefix lists the waiting drugs with no code condition.
    if (code.isEmpty())
        return "Select top 200 * from Druginfo Where IsChecked='0' Order by PY_Code";
    // The prefix is upper-cased and compared with Upper(PY_Code), so typing "abc" or "ABC" matches
    // the same codes.
    return Sql("Select Top 200 * from Druginfo Where IsChecked='0' and Upper(PY_Code) like ") + Sql::likeTypedStart(code.toUpper()) + " Order by PY_Code";
}

Sql FirstSaleApproval::recordsStatement()
{
    return "Select top 200 * from DrugCheck";
}

Sql FirstSaleApproval::allRecordsStatement()
{
    return "Select * from DrugCheck";
}

Sql FirstSaleApproval::historyStatement(const QDate &from, const QDate &to, const QString &approverName, const QString &drugType)
{
    // The approver condition tests Oper_Id against a name, because approve stores the approver's
    // name in Oper_ID, not the ID.
    Sql sql = Sql("Select * from DrugCheck Where (CheckTime>=") + Sql::day(from) + " and CheckTime<=" + Sql::day(to) + ")";
    if (!approverName.trimmed().isEmpty())
        sql += Sql(" and Oper_Id=") + Sql::trimmedText(approverName);
    if (!drugType.trimmed().isEmpty())
        sql += Sql(" and DrugType=") + Sql::trimmedText(drugType);
    return sql;
}

ApprovalRefusal FirstSaleApproval::approve(std::optional<qint64> drugId, const ApprovalTexts &texts,
                                      const QString &approverId, const QString &approverName, const QString &password)
{
    // The checks run in order: drug, approver, then credentials. For example, with no drug chosen
    // and an empty approver, the result is NoDrug.
    if (!drugId)
        return ApprovalRefusal::NoDrug;
    if (approverId.trimmed().isEmpty())
        return ApprovalRefusal::ApproverEmpty;
    // Both the ID and the password are trimmed before the check. Any result other than Ok returns
    // without a statement being sent.
    switch (checkCredentials(approverId.trimmed(), password.trimmed())) {
    case CredentialResult::NoSuchUser:
        return ApprovalRefusal::NoSuchUser;
    case CredentialResult::WrongPassword:
        return ApprovalRefusal::WrongPassword;
    case CredentialResult::NotAdministrator:
        return ApprovalRefusal::NotApprover;
    case CredentialResult::Ok:
        break;
    }
    QList<Sql> names;
    // The server's date comes first, matching the leading CheckTime in the insert's column list.
    QList<Sql> values{Sql::day(serverNow(m_connection).date())};
    for (const QString &column : ApprovalTexts::columns()) {
        names << Sql::name(column);
        values << Sql::trimmedText(texts.text(column));
    }
    // The approver's name goes last, matching the trailing Oper_ID column.
    values << Sql::trimmedText(approverName);
    // The transaction starts only after every check has passed. If either execute throws, commit
    // is never reached.
    TransactionScope transaction(m_connection, kProvider);
    m_connection.execute(kProvider, Sql("insert into DrugCheck (CheckTime,") + Sql::join(names, ",") + ",Oper_ID) Values(" + Sql::join(values, ",")
                                        + ")");
    m_connection.execute(kProvider, Sql("Update Druginfo Set ISChecked='1' Where Drug_id=") + Sql::key(*drugId));
    transaction.commit();
    return ApprovalRefusal::None;
}

void FirstSaleApproval::change(qint64 autoIndex, const ApprovalTexts &texts)
{
    // Oper_ID is not among the assignments, so only CheckTime and the panel columns change.
    QList<Sql> assignments{Sql("CheckTime=") + Sql::day(serverNow(m_connection).date())};
    for (const QString &column : ApprovalTexts::columns())
        assignments << Sql::name(column) + "=" + Sql::trimmedText(texts.text(column));
    m_connection.execute(kProvider, Sql("Update DrugCheck Set ") + Sql::join(assignments, ",") + " Where AutoIndex=" + Sql::key(autoIndex));
}

void FirstSaleApproval::remove(qint64 autoIndex)
{
    m_connection.execute(kProvider, Sql("Delete from DrugCheck Where AutoIndex=") + Sql::key(autoIndex));
}

void FirstSaleApproval::clearAll()
{
    // There is no Where clause, so every DrugCheck row goes. Druginfo is not touched.
    m_connection.execute(kProvider, "Delete DrugCheck");
}

void FirstSaleApproval::approveAllWithoutRecords()
{
    // Only drugs still flagged '0' change, and no DrugCheck row is written for them.
    m_connection.execute(kProvider, "Update Druginfo Set ISChecked='1' Where ISChecked='0'");
}

QString FirstSaleApproval::message(ApprovalRefusal refusal)
{
    // None and NoDrug fall through to an empty text.
    switch (refusal) {
    case ApprovalRefusal::ApproverEmpty:
        return QStringLiteral("审批人不能为空");
    case ApprovalRefusal::NoSuchUser:
        return QStringLiteral("此用户不存在！");
    case ApprovalRefusal::WrongPassword:
        return QStringLiteral("密码不正确！");
    case ApprovalRefusal::NotApprover:
        return QStringLiteral("此用户不是店主不能审批！");
    case ApprovalRefusal::None:
    case ApprovalRefusal::NoDrug:
        break;
    }
    return QString();
}

} // namespace qwn
