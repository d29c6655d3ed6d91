#include "common/BillPosting.h"

#include "common/BillNumber.h"
#include "common/SqlValue.h"
#include "common/TextRoutines.h"
#include "data/DataError.h"
#include "data/SocketConnection.h"
#include "data/TransactionScope.h"
#include "wire/ResultSet.h"

#include <utility>

namespace qwn {

namespace {

const QString kCommand = QStringLiteral("CommandQry");

} // namespace

BillPosting::BillPosting(SocketConnection &connection, QString userId, QString userName)
    : m_connection(connection), m_userId(std::move(userId)), m_userName(std::move(userName))
{
}

bool BillPosting::numberTaken(const QString &usedQuery, const QString &number)
{
    return m_connection.query(kCommand, usedQuery + sqlTextLiteral(number)).rowCount() > 0;
}

QString BillPosting::allocatePostingNumber(const QString &prefix, const QString &usedQuery, const QString &refusal)
{
    for (int attempt = 0; attempt < kNumberAttempts; ++attempt) {
        QString number;
        try {
            number = allocateBillNumber(m_connection, prefix, m_userId);
        } catch (const DataError &) {
            break; // the register gave up: the bill's own refusal says what to do
        }
        if (!numberTaken(usedQuery, number))
            return number;
    }
    throw DataError(refusal);
}

void BillPosting::dropLoadedDraft(const QString &deleteDraft, const QString &loadedDraft)
{
    if (!loadedDraft.trimmed().isEmpty())
        m_connection.execute(kCommand, deleteDraft + trimmedTextLiteral(loadedDraft));
}

QString BillPosting::saveDraftLines(const QString &prefix, const QString &deleteDraft, const QString &loadedDraft,
                                    const std::function<void(const QString &number)> &insertLines)
{
    const QString number = reserveBillNumber(m_connection, prefix, m_userId);
    TransactionScope scope(m_connection, kCommand);
    dropLoadedDraft(deleteDraft, loadedDraft);
    insertLines(number);
    scope.commit();
    return number;
}

QString BillPosting::supplierInvoiceNo(int supplierId)
{
    const ResultSet invoice = m_connection.query(kCommand, QStringLiteral("select InvoiceNo from supplyerinfo where supplyer_id=")
                                                               + QString::number(supplierId));
    const QString invoiceNo = invoice.rowCount() == 0 ? QString() : invoice.value(0, 0).toString().trimmed();
    return invoiceNo.isEmpty() || invoiceNo == QLatin1String("-1") ? QStringLiteral("0") : invoiceNo;
}

QString BillPosting::stagingColumns()
{
    return QStringLiteral("InStock_ID,Drug_ID,Supplyer_ID,InStocktime,ManufacturerTime,PasselNO,ValidTime,InStocktotal,InPrice,"
                          "InStockMoney,InStockNO,InvoiceNo,RetailMoney,Retail1,Retail2,Retail3,Retail4,CabinetName,Quality,TradePrice,"
                          "TradePrice2,Cabinet_ID,Oper_ID,ProducingArea,DeDuctMoney,ReturnMoney,Shlv");
}

void BillPosting::stageLine(const QStringList &values)
{
    m_connection.execute(kCommand, QStringLiteral("Insert into StockinfoTemp (") + stagingColumns() + QStringLiteral(") Values(")
                                       + values.join(QLatin1Char(',')) + QLatin1Char(')'));
}

void BillPosting::copyStaged(const QString &table, const QString &columns, const QString &condition)
{
    m_connection.execute(kCommand, QStringLiteral("insert into ") + table + QStringLiteral(" (") + columns + QStringLiteral(") select ") + columns
                                       + QStringLiteral(" from StockInfoTemp") + condition);
}

void BillPosting::dropStaged(const QString &number)
{
    m_connection.execute(kCommand, QStringLiteral("Delete from StockInfoTemp Where InStock_ID=") + sqlTextLiteral(number));
}

} // namespace qwn
