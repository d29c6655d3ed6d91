/*
 * Shared steps of bill postings, all run through the CommandQry provider of one connection.
 * Posting numbers come from allocateBillNumber and are passed over while the bill's own table
 * already holds them. Draft saves reserve a number, then drop the loaded draft and write the new
 * lines in one transaction. Purchase lines are staged row by row in the temporary stock table,
 * copied into their target tables and then deleted by bill number.
 */
#include "common/BillPosting.h"

#include "common/BillNumber.h"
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

bool BillPosting::numberTaken(const Sql &usedQuery, const QString &number)
{
    // usedQuery must end where a text literal can follow, as in "... where BillNo=".
    return m_connection.query(kCommand, usedQuery + Sql::text(number)).rowCount() > 0;
}

QString BillPosting::allocatePostingNumber(const QString &prefix, const Sql &usedQuery, const QString &refusal)
{
    return allocateUntaken(prefix, refusal, [&](const QString &number) { return numberTaken(usedQuery, number); });
}

QString BillPosting::allocateUntaken(const QString &prefix, const QString &refusal, const std::function<bool(const QString &)> &taken)
{
    // Each attempt is itself a run of up to kBillNumberAttempts seconds in allocateBillNumber. A
    // number found taken here has already been registered, so registerBillNumber refuses it on the
    // next attempt.
    for (int attempt = 0; attempt < kNumberAttempts; ++attempt) {
        QString number;
        try {
            number = allocateBillNumber(m_connection, prefix, m_userId);
        } catch (const DataError &) {
            break; // the register gave up: the bill's own refusal says what to do
        }
        if (!taken(number))
            return number;
    }
    // Reached after 5 taken numbers or the register's own failure; either way the caller sees only
    // the refusal.
    throw DataError(refusal);
}

void BillPosting::dropLoadedDraft(const Sql &deleteDraft, const QString &loadedDraft)
{
    // A blank draft number deletes nothing.
    if (!loadedDraft.trimmed().isEmpty())
        m_connection.execute(kCommand, deleteDraft + Sql::trimmedText(loadedDraft));
}

QString BillPosting::saveDraftLines(const QString &prefix, const Sql &deleteDraft, const QString &loadedDraft,
                                    const std::function<void(const QString &number)> &insertLines)
{
    return saveDraftReplacing(prefix, [&] { dropLoadedDraft(deleteDraft, loadedDraft); }, insertLines);
}

QString BillPosting::saveDraftReplacing(const QString &prefix, const std::function<void()> &dropDraft,
                                        const std::function<void(const QString &number)> &insertLines)
{
    // The number is reserved in its own committed transaction before this one opens, so it stays
    // reserved even when the later steps throw.
    const QString number = reserveBillNumber(m_connection, prefix, m_userId);
    TransactionScope scope(m_connection, kCommand);
    dropDraft();
    insertLines(number);
    // Reached only when both dropDraft and insertLines return.
    scope.commit();
    return number;
}

QString BillPosting::supplierInvoiceNo(int supplierId)
{
    const ResultSet invoice = m_connection.query(kCommand, Sql("select InvoiceNo from supplyerinfo where supplyer_id=") + Sql::key(supplierId));
    const QString invoiceNo = invoice.rowCount() == 0 ? QString() : invoice.value(0, 0).toString().trimmed();
    // No supplier row, an empty invoice number and "-1" all come out as "0"; " A12 " comes out as
    // "A12".
    return invoiceNo.isEmpty() || invoiceNo == QLatin1String("-1") ? QStringLiteral("0") : invoiceNo;
}

Sql BillPosting::stagingColumns()
{
    // 27 columns; the values handed to stageLine must match them in count and order.
    return "InStock_ID,Drug_ID,Supplyer_ID,InStocktime,ManufacturerTime,PasselNO,ValidTime,InStocktotal,InPrice,"
           "InStockMoney,InStockNO,InvoiceNo,RetailMoney,Retail1,Retail2,Retail3,Retail4,CabinetName,Quality,TradePrice,"
           "TradePrice2,Cabinet_ID,Oper_ID,ProducingArea,DeDuctMoney,ReturnMoney,Shlv";
}

void BillPosting::stageLine(const QList<Sql> &values)
{
    m_connection.execute(kCommand, Sql("Insert into StockinfoTemp (") + stagingColumns() + ") Values(" + Sql::join(values, ",") + ")");
}

void BillPosting::copyStaged(const Sql &table, const Sql &columns, const Sql &condition)
{
    // The same column list is selected and inserted, so the target table needs columns of those
    // names. condition is appended as it stands and needs its own leading space.
    m_connection.execute(kCommand, Sql("insert into ") + table + " (" + columns + ") select " + columns + " from StockInfoTemp" + condition);
}

void BillPosting::dropStaged(const QString &number)
{
    m_connection.execute(kCommand, Sql("Delete from StockInfoTemp Where InStock_ID=") + Sql::text(number));
}

} // namespace qwn
