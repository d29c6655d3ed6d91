#include "masterdata/FirstSaleApproval.h"

#include "common/CredentialCheck.h"
#include "common/ServerTime.h"
#include "common/SqlValue.h"
#include "common/TextRoutines.h"
#include "data/SocketConnection.h"
#include "data/TransactionScope.h"

namespace qwn {

namespace {

const QString kProvider = QStringLiteral("UserQry");

} // namespace

const QStringList &ApprovalTexts::columns()
{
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

QString FirstSaleApproval::waitingStatement(const QString &codePrefix)
{
    const QString code = codePrefix.trimmed();
    if (code.isEmpty())
        return QStringLiteral("Select top 200 * from Druginfo Where IsChecked='0' Order by PY_Code");
    return QStringLiteral("Select Top 200 * from Druginfo Where IsChecked='0' and Upper(PY_Code) like ")
           + likeStartLiteral(code.toUpper()) + QStringLiteral(" Order by PY_Code");
}

QString FirstSaleApproval::recordsStatement()
{
    return QStringLiteral("Select top 200 * from DrugCheck");
}

QString FirstSaleApproval::allRecordsStatement()
{
    return QStringLiteral("Select * from DrugCheck");
}

QString FirstSaleApproval::historyStatement(const QDate &from, const QDate &to, const QString &approverName,
                                       const QString &drugType)
{
    QString sql = QStringLiteral("Select * from DrugCheck Where (CheckTime>=") + dateLiteral(from)
                  + QStringLiteral(" and CheckTime<=") + dateLiteral(to) + QLatin1Char(')');
    if (!approverName.trimmed().isEmpty())
        sql += QStringLiteral(" and Oper_Id=") + trimmedTextLiteral(approverName);
    if (!drugType.trimmed().isEmpty())
        sql += QStringLiteral(" and DrugType=") + trimmedTextLiteral(drugType);
    return sql;
}

ApprovalRefusal FirstSaleApproval::approve(std::optional<qint64> drugId, const ApprovalTexts &texts,
                                      const QString &approverId, const QString &approverName, const QString &password)
{
    if (!drugId)
        return ApprovalRefusal::NoDrug;
    if (approverId.trimmed().isEmpty())
        return ApprovalRefusal::ApproverEmpty;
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
    QStringList values{dateLiteral(serverNow(m_connection).date())};
    for (const QString &column : ApprovalTexts::columns())
        values << trimmedTextLiteral(texts.text(column));
    values << trimmedTextLiteral(approverName);
    TransactionScope transaction(m_connection, kProvider);
    m_connection.execute(kProvider, QStringLiteral("insert into DrugCheck (CheckTime,") + ApprovalTexts::columns().join(QLatin1Char(','))
                                         + QStringLiteral(",Oper_ID) Values(") + values.join(QLatin1Char(',')) + QLatin1Char(')'));
    m_connection.execute(kProvider, QStringLiteral("Update Druginfo Set ISChecked='1' Where Drug_id=") + QString::number(*drugId));
    transaction.commit();
    return ApprovalRefusal::None;
}

void FirstSaleApproval::change(qint64 autoIndex, const ApprovalTexts &texts)
{
    QStringList assignments{QStringLiteral("CheckTime=") + dateLiteral(serverNow(m_connection).date())};
    for (const QString &column : ApprovalTexts::columns())
        assignments << column + QLatin1Char('=') + trimmedTextLiteral(texts.text(column));
    m_connection.execute(kProvider, QStringLiteral("Update DrugCheck Set ") + assignments.join(QLatin1Char(','))
                                         + QStringLiteral(" Where AutoIndex=") + QString::number(autoIndex));
}

void FirstSaleApproval::remove(qint64 autoIndex)
{
    m_connection.execute(kProvider, QStringLiteral("Delete from DrugCheck Where AutoIndex=") + QString::number(autoIndex));
}

void FirstSaleApproval::clearAll()
{
    m_connection.execute(kProvider, QStringLiteral("Delete DrugCheck"));
}

void FirstSaleApproval::approveAllWithoutRecords()
{
    m_connection.execute(kProvider, QStringLiteral("Update Druginfo Set ISChecked='1' Where ISChecked='0'"));
}

QString FirstSaleApproval::message(ApprovalRefusal refusal)
{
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
