#include "gsp/DrugAcceptance.h"

#include "common/ServerTime.h"
#include "common/SqlValue.h"
#include "common/TextRoutines.h"
#include "data/SocketConnection.h"
#include "data/TransactionScope.h"

#include <QDateTime>

namespace qwn {

namespace {

const QString kProvider = QStringLiteral("CommandQry");
const QString kAll = QStringLiteral("全部");

QString startsWith(const QString &column, const QString &typed)
{
    const QString text = typed.trimmed();
    return text.isEmpty() ? QString()
                          : QStringLiteral(" and ") + column + QStringLiteral(" like ") + likeStartLiteral(text);
}

QString conclusionCondition(ConclusionFilter filter)
{
    switch (filter) {
    case ConclusionFilter::Passed:
        return QStringLiteral(" and Quality='合格'");
    case ConclusionFilter::Failed:
        return QStringLiteral(" and Quality='不合格'");
    case ConclusionFilter::Unknown:
        return QStringLiteral(" and Quality=''");
    case ConclusionFilter::All:
        break;
    }
    return QString();
}

QString chosenName(const QString &column, const QString &chosen)
{
    const QString text = chosen.trimmed();
    return text == kAll ? QString() : QStringLiteral(" and ") + column + QLatin1Char('=') + trimmedTextLiteral(text);
}

// The server's time for each line, read before the transaction so that none is asked inside it.
QList<QString> stampsFor(SocketConnection &connection, qsizetype lines)
{
    QList<QString> stamps;
    for (qsizetype i = 0; i < lines; ++i)
        stamps << sqlDateTimeText(serverNow(connection));
    return stamps;
}

} // namespace

QString DrugAcceptance::acceptanceListStatement(const AcceptanceFilter &filter)
{
    return QStringLiteral("Select top 1000 * from viewStockNote Where InStockTime>='") + filter.from.toString(QStringLiteral("yyyy-MM-dd"))
         + QStringLiteral("' and InStockTime<='") + filter.to.toString(QStringLiteral("yyyy-MM-dd")) + QLatin1Char('\'')
         + startsWith(QStringLiteral("PY_Code"), filter.pinyinCode) + startsWith(QStringLiteral("DrugNo"), filter.drugNo)
         + conclusionCondition(filter.conclusion);
}

QString DrugAcceptance::maintenanceListStatement(const MaintenanceFilter &filter)
{
    QString sql = QStringLiteral("Select top 1000 * from viewConserve Where Stock_ID>0 ")
                + startsWith(QStringLiteral("PY_Code"), filter.pinyinCode) + startsWith(QStringLiteral("DrugNo"), filter.drugNo)
                + conclusionCondition(filter.conclusion) + chosenName(QStringLiteral("DrugType"), filter.drugType)
                + chosenName(QStringLiteral("DrugType1"), filter.drugType1) + chosenName(QStringLiteral("DrugKind"), filter.drugKind);
    if (filter.imported != ImportFilter::All)
        sql += QStringLiteral(" and DrugNation='") + (filter.imported == ImportFilter::Imported ? QLatin1Char('1') : QLatin1Char('0'))
             + QLatin1Char('\'');
    if (!filter.cabinet.trimmed().isEmpty())
        sql += QStringLiteral(" and CabinetName=") + trimmedTextLiteral(filter.cabinet);
    return sql;
}

void DrugAcceptance::accept(const QList<qint64> &stockIds, const AcceptanceEntry &entry)
{
    checkEach(QStringLiteral("Stockinfo"), stockIds, entry.acceptor,
              QStringLiteral(",Quality=") + trimmedTextLiteral(entry.conclusion) + QStringLiteral(",DoWay=") + trimmedTextLiteral(entry.method)
                  + QStringLiteral(",Ys_zczhm=") + trimmedTextLiteral(entry.certificate) + QStringLiteral(",Ys_jybgs=") + trimmedTextLiteral(entry.report));
}

void DrugAcceptance::maintain(const QList<qint64> &stockIds, const MaintenanceEntry &entry)
{
    checkEach(QStringLiteral("Stock"), stockIds, entry.maintainer,
              QStringLiteral(",Quality=") + trimmedTextLiteral(entry.conclusion) + QStringLiteral(",DoWay=") + trimmedTextLiteral(entry.method));
}

void DrugAcceptance::checkEach(const QString &table, const QList<qint64> &stockIds, const QString &checker, const QString &fields)
{
    const QList<QString> stamps = stampsFor(m_connection, stockIds.size());
    TransactionScope transaction(m_connection);
    for (qsizetype i = 0; i < stockIds.size(); ++i) {
        m_connection.execute(kProvider, QStringLiteral("Update ") + table + QStringLiteral(" Set CheckName=") + trimmedTextLiteral(checker)
                                            + QStringLiteral(",CheckDate='") + stamps[i] + QLatin1Char('\'') + fields
                                            + QStringLiteral(" Where Stock_ID=") + QString::number(stockIds[i]));
    }
    transaction.commit();
}

qint64 DrugAcceptance::acceptAllUnaccepted(const QString &userName)
{
    return m_connection.execute(kProvider, QStringLiteral("Update Stockinfo Set CheckName=") + trimmedTextLiteral(userName)
                                               + QStringLiteral(",CheckDate=InstockTime,Quality='合格' Where checkDate is Null"));
}

qint64 DrugAcceptance::maintainAllBatches(const QString &userName, const QDate &today)
{
    return m_connection.execute(kProvider, QStringLiteral("Update Stock Set CheckName=") + trimmedTextLiteral(userName) + QStringLiteral(",CheckDate='")
                                               + today.toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral("',Quality='合格'"));
}

} // namespace qwn
