/*
 * Checks and books out-stock bills, including purchase returns to a supplier, and saves and
 * reloads them as drafts. checkPosting and checkDraft validate the receiver, lines, numbers and
 * handler before anything is written. post then works in one transaction. It takes a fresh bill
 * number, writes an outgoing row and lowers stock for each line. For a purchase return it also
 * adds negative purchase lines through a staging table and books the supplier payable. saveDraft
 * replaces a loaded draft's rows under a reserved number, and loadDraft reads them back into lines
 * with their derived amounts recomputed.
 */
#include "inventory/OutStockPosting.h"

#include "common/BillNumber.h"
#include "common/Money.h"
#include "common/TextRoutines.h"
#include "data/DataError.h"
#include "data/NumberText.h"
#include "data/SocketConnection.h"
#include "data/TransactionScope.h"
#include "wire/ResultSet.h"

#include <QHash>

#include <utility>

namespace qwn {

using namespace OutStockColumn;

namespace {

// Every write and the bill-number check go through this query name. The stock and draft reads use
// UserQry.
const QString kCommand = QStringLiteral("CommandQry");
// How many numbers allocateNumber tries before it gives up with the already-exists error.
constexpr int kNumberAttempts = 5;

QString lit(const QString &text)
{
    // Text is trimmed before quoting, so surrounding blanks never reach the stored value.
    return sqlTextLiteral(text.trimmed());
}

bool readCell(const OutStockLine &line, int column, double *value)
{
    // True only when the cell's text reads as a number.
    return readNumberText(line.cell(column), value);
}

double cellValue(const OutStockLine &line, int column)
{
    // An empty or unreadable cell counts as 0.
    double value = 0;
    readCell(line, column, &value);
    return value;
}

// A number cell as it goes into SQL: read, then written in the general number form.
QString num(const OutStockLine &line, int column)
{
    return generalNumberText(cellValue(line, column));
}

bool isKey(const QString &text, int *key = nullptr)
{
    // For example, " 12 " gives key 12 and true, "0" gives key 0 and false, and "abc" gives key 0
    // and false.
    bool ok = false;
    const int value = text.trimmed().toInt(&ok);
    if (key)
        *key = ok ? value : 0;
    return ok && value > 0;
}

QString keyOrNull(int key)
{
    // A zero or negative key is written as NULL, so the column stays empty rather than holding 0.
    return key > 0 ? QString::number(key) : QStringLiteral("NULL");
}

QString dateLiteral(const QDate &date)
{
    // Bill dates always go in quoted as yyyy-MM-dd.
    return sqlTextLiteral(date.toString(QStringLiteral("yyyy-MM-dd")));
}

// A date cell of the batch: NULL when it is empty or no date, since an empty text is no date.
QString cellDateLiteral(const OutStockLine &line, int column)
{
    const QString normalised = normalizeDateText(line.cell(column));
    return normalised.isEmpty() ? QStringLiteral("NULL") : sqlTextLiteral(normalised);
}

QString quantityProblem(const OutStockLine &line)
{
    double quantity = 0;
    // Reading is checked first. A non-number gets the illegal-character message, and a readable
    // zero or negative quantity gets the delete-the-line message.
    if (!readCell(line, Quantity, &quantity))
        return OutStockText::rowNumber(line.row) + QStringLiteral("行，出库单中出库数量有非法字符，请查！");
    if (quantity <= 0)
        return OutStockText::rowNumber(line.row) + QStringLiteral("行，出库单中有出库数量小于等零的记录，请删除！");
    return {};
}

// illegal is the draft's or the posting's message (after the row) for a cell that is not a number; the
// tax-inclusive amount is read too, since the payable is booked from it.
QString priceProblem(const OutStockLine &line, const QString &illegal)
{
    double quantity = 0, price = 0, amount = 0, taxAmount = 0;
    // The price is read once. A readable price of zero or less is refused before the other cells
    // are tried. So price "-1" with quantity "abc" reports the price message.
    const bool priceRead = readCell(line, Price, &price);
    if (priceRead && price <= 0)
        return OutStockText::rowNumber(line.row) + QStringLiteral("行，不允许出库单中有出库价格小于等于零，请查！");
    if (!readCell(line, Quantity, &quantity) || !priceRead || !readCell(line, Amount, &amount) || !readCell(line, TaxAmount, &taxAmount))
        return OutStockText::rowNumber(line.row) + illegal;
    return {};
}

template<typename Check>
QString firstLineProblem(const QList<OutStockLine> &lines, Check check)
{
    // Stops at the first line with a problem, so each check yields at most one message.
    for (const OutStockLine &line : lines) {
        const QString problem = check(line);
        if (!problem.isEmpty())
            return problem;
    }
    return {};
}

QString lineChecks(const OutStockBill &bill, const QString &illegal)
{
    // The quantity check runs over every line before any price check runs. A bad price on row 1 is
    // therefore reported only when no row has a bad quantity.
    QString problem = firstLineProblem(bill.lines, quantityProblem);
    if (problem.isEmpty())
        problem = firstLineProblem(bill.lines, [&](const OutStockLine &line) { return priceProblem(line, illegal); });
    return problem;
}

bool emptyBill(const OutStockBill &bill)
{
    // A bill counts as empty when its total quantity reads exactly "0" after trimming, or when it
    // has no lines.
    return bill.totalQuantity.trimmed() == QLatin1String("0") || bill.lines.isEmpty();
}

QString text(const ResultSet &rows, int row, const char *column)
{
    return rows.value(row, QString::fromUtf8(column)).toString().trimmed();
}

QString dateText(const ResultSet &rows, int row, const char *column)
{
    const QVariant value = rows.value(row, QString::fromUtf8(column));
    const QDateTime time = value.toDateTime();
    // Date-time values come back as the date alone, and anything else as its trimmed text.
    return time.isValid() ? time.date().toString(QStringLiteral("yyyy-MM-dd")) : value.toString().trimmed();
}

} // namespace

QString OutStockText::rowNumber(int row)
{
    // Prefix for row messages: row 3 gives "第3", to which callers append their "行…" text.
    return QStringLiteral("第") + QString::number(row);
}

// ---- line math ----

QString OutStockLineMath::amountText(double value)
{
    return money::lineText(value);
}

void OutStockLineMath::recalculate(OutStockLine &line)
{
    double quantity = 0, price = 0, rate = 0;
    const bool hasQuantity = readCell(line, Quantity, &quantity);
    const bool hasPrice = readCell(line, Price, &price);
    // An empty tax rate counts as 0%. A rate that is present but unreadable stops the taxed
    // figures.
    const bool hasRate = line.cell(TaxRate).isEmpty() || readCell(line, TaxRate, &rate);
    // Amount is refreshed whenever quantity and price both read, even when the rate does not.
    if (hasQuantity && hasPrice)
        line.setCell(Amount, amountText(quantity * price));
    if (!hasPrice || !hasRate)
        return;
    // Worked example: price 10 at rate 13 gives a tax price of 10 × 1.13 = 11.3. With quantity 2
    // the tax amount is 22.6, before amountText formats it.
    const double taxPrice = price * (rate * 0.01 + 1);
    line.setCell(TaxPrice, amountText(taxPrice));
    if (hasQuantity)
        line.setCell(TaxAmount, amountText(quantity * taxPrice));
}

std::optional<double> OutStockLineMath::columnTotal(const QList<OutStockLine> &lines, int column)
{
    // A single unreadable cell makes the whole total absent instead of being skipped. An empty
    // list totals 0.
    double sum = 0;
    for (const OutStockLine &line : lines) {
        double value = 0;
        if (!readCell(line, column, &value))
            return std::nullopt;
        sum += value;
    }
    return sum;
}

// ---- posting ----

OutStockPosting::OutStockPosting(SocketConnection &connection, QString userId, QString userName)
    : m_connection(connection), m_userId(std::move(userId)), m_userName(std::move(userName))
{
}

OutStockCheck OutStockPosting::checkPosting(const OutStockBill &bill)
{
    // Posting needs both a receiver name and a positive receiver id. Drafts need only the name.
    if (bill.receiver.trimmed().isEmpty() || bill.receiverId <= 0)
        return OutStockCheck::refuse(QStringLiteral("请选择供应商!"), OutStockFocus::Receiver);
    if (emptyBill(bill))
        return OutStockCheck::refuse(QStringLiteral("请填写出库单!"));
    if (const QString problem = lineChecks(bill, QStringLiteral("行，出库单中<出库数量><出库单价>有非法字符，请查！")); !problem.isEmpty())
        return OutStockCheck::refuse(problem);
    // Lines of one batch together may not take more than it holds; a line whose keys are not
    // those of a batch has nothing to take from.
    QHash<int, double> wanted;
    // Quantities are summed per batch first. Lines taking 3 and 4 from a batch holding 5 both
    // fail, since 7 > 5, though each alone would fit.
    for (const OutStockLine &line : bill.lines) {
        int stockId = 0;
        if (isKey(line.cell(StockId), &stockId) && isKey(line.cell(DrugId)))
            wanted[stockId] += cellValue(line, Quantity);
    }
    // The first failing line ends the check. Its message carries the batch's held quantity, which
    // is 0 when the keys are not valid or the batch is not found.
    for (const OutStockLine &line : bill.lines) {
        int stockId = 0;
        double held = 0;
        if (isKey(line.cell(StockId), &stockId) && isKey(line.cell(DrugId))) {
            const ResultSet rows = m_connection.query(QStringLiteral("UserQry"), QStringLiteral("select Instocktotal from stock where stock_id=")
                                                                                      + QString::number(stockId));
            // A batch with no stock row counts as holding nothing, and its line fails.
            held = rows.rowCount() == 0 ? 0 : rows.value(0, 0).toDouble();
            if (rows.rowCount() > 0 && wanted.value(stockId) <= held)
                continue;
        }
        return OutStockCheck::refuse(OutStockText::rowNumber(line.row) + QStringLiteral("行商品与合计数，<库存数量不够>！,最多:")
                                     + generalNumberText(held));
    }
    // The handler is checked last, so any stock shortage is reported before a missing handler.
    if (bill.handler.trimmed().isEmpty())
        return OutStockCheck::refuse(QStringLiteral("请选择经手人"), OutStockFocus::Handler);
    return {};
}

OutStockCheck OutStockPosting::checkDraft(const OutStockBill &bill)
{
    if (bill.receiver.trimmed().isEmpty())
        return OutStockCheck::refuse(QStringLiteral("请选择供应商!"), OutStockFocus::Receiver);
    if (emptyBill(bill))
        return OutStockCheck::refuse(QStringLiteral("出库单为空，不能保存!"));
    if (const QString problem = lineChecks(bill, QStringLiteral("行，出库单中<出库数量><出库价格>有非法字符，请查！")); !problem.isEmpty())
        return OutStockCheck::refuse(problem);
    // Drafts are not compared with stock; each line only needs positive stock and drug keys. A
    // failure reports the shortage text with a maximum of 0.
    for (const OutStockLine &line : bill.lines)
        if (!isKey(line.cell(StockId)) || !isKey(line.cell(DrugId)))
            return OutStockCheck::refuse(OutStockText::rowNumber(line.row) + QStringLiteral("行商品与合计数，<库存数量不够>！,最多:0"));
    if (bill.handler.trimmed().isEmpty())
        return OutStockCheck::refuse(QStringLiteral("请选择经手人"), OutStockFocus::Handler);
    return {};
}

QString OutStockPosting::allocateNumber(bool purchaseReturn)
{
    // The allocator registers the number with this transaction; a number that older bills left in
    // StockOutInfo without registering it is passed over too.
    for (int attempt = 0; attempt < kNumberAttempts; ++attempt) {
        QString number;
        try {
            // An allocation failure ends the attempts at once and leads to the same already-exists
            // error below.
            number = allocateBillNumber(m_connection, prefix(purchaseReturn), m_userId);
        } catch (const DataError &) {
            break;
        }
        // Only a number not yet in StockOutInfo is returned; a taken number uses up one attempt.
        const ResultSet used = m_connection.query(kCommand, QStringLiteral("select OutStock_ID from StockOutInfo Where OutStock_id=") + sqlTextLiteral(number));
        if (used.rowCount() == 0)
            return number;
    }
    throw DataError(QStringLiteral("出库单已存在，请单击【出库】重试，若还出现本提示，则请暂进存入草稿，过一会重试！"));
}

void OutStockPosting::stageReturnLine(const OutStockBill &bill, const OutStockLine &line, const QString &number, const QString &invoiceNo)
{
    const QString zero = QStringLiteral("'0'");
    // Values follow the column order of the insert below. Quantity and amount are negated, so
    // returning 4 worth 40 stages -4 and -40, while the prices stay positive.
    const QStringList values = {
        sqlTextLiteral(number), line.cell(DrugId), sqlTextLiteral(QString::number(bill.receiverId)), dateLiteral(bill.date),
        cellDateLiteral(line, ManufacturerTime), lit(line.cell(PasselNo)), cellDateLiteral(line, ValidTime),
        sqlTextLiteral(generalNumberText(-cellValue(line, Quantity))), sqlTextLiteral(num(line, Price)),
        sqlTextLiteral(generalNumberText(-cellValue(line, Amount))), zero, sqlTextLiteral(invoiceNo), sqlTextLiteral(num(line, Retail)),
        zero, zero, zero, zero, lit(line.cell(Cabinet)), QStringLiteral("' '"), sqlTextLiteral(num(line, Trade)),
        sqlTextLiteral(num(line, Member)), keyOrNull(bill.warehouseId), sqlTextLiteral(m_userId), lit(line.cell(ProducingArea)), zero, zero,
        sqlTextLiteral(num(line, TaxRate)),
    };
    // The rows are staged under the bill number as InStock_ID, which post copies into Stockinfo
    // and then deletes.
    m_connection.execute(kCommand, QStringLiteral("Insert into StockinfoTemp (InStock_ID,Drug_ID,Supplyer_ID,InStocktime,ManufacturerTime,PasselNO,"
                                                  "ValidTime,InStocktotal,InPrice,InStockMoney,InStockNO,InvoiceNo,RetailMoney,Retail1,Retail2,"
                                                  "Retail3,Retail4,CabinetName,Quality,TradePrice,TradePrice2,Cabinet_ID,Oper_ID,ProducingArea,"
                                                  "DeDuctMoney,ReturnMoney,Shlv) Values(")
                                       + values.join(QLatin1Char(',')) + QLatin1Char(')'));
}

void OutStockPosting::bookPayable(const OutStockBill &bill, const QString &number, double taxedTotal)
{
    // The balance is lowered first and read back inside the transaction, so the ledger row's
    // NeedPay is the stored balance whatever another workstation booked meanwhile.
    const QString supplier = QString::number(bill.receiverId);
    const QString total = generalNumberText(taxedTotal);
    m_connection.execute(kCommand, QStringLiteral("Update Supplyerinfo Set pay=Pay-") + total + QStringLiteral(" Where Supplyer_ID=") + supplier);
    const ResultSet balance = m_connection.query(kCommand, QStringLiteral("Select Pay from SupplyerInfo where Supplyer_ID=") + supplier);
    // When the supplier row is missing, the ledger's NeedPay is written as 0.
    const QString needPay = balance.rowCount() == 0 ? QStringLiteral("0") : generalNumberText(balance.value(0, 0).toDouble());
    // The total goes into both Pay and DecPay, with IncPay at 0. With a balance of 500 and a taxed
    // return of 120, the row carries 120, 380, 0 and 120.
    const QStringList values = {dateLiteral(bill.date), supplier, total, needPay, QStringLiteral("0"), total,
                                sqlTextLiteral(QStringLiteral("采购退货")), sqlTextLiteral(number), lit(bill.handler), lit(m_userName), lit(bill.memo)};
    m_connection.execute(kCommand, QStringLiteral("insert into SupplyerDetail (PayTime,Supplyer_ID,Pay,NeedPay,IncPay,DecPay,Pay_Type,Pay_Items,PayMan,"
                                                  "OpMan,Memo) Values(")
                                       + values.join(QLatin1Char(',')) + QLatin1Char(')'));
}

QString OutStockPosting::post(const OutStockBill &bill)
{
    // Everything from number allocation to draft removal runs under this one transaction scope,
    // committed at the end.
    TransactionScope scope(m_connection, kCommand);
    const QString number = allocateNumber(bill.purchaseReturn);
    const QString billLiteral = sqlTextLiteral(number);
    const QString date = dateLiteral(bill.date);
    double taxedTotal = 0;
    for (const OutStockLine &line : bill.lines) {
        // The stock id is the cell's integer value, which the checks have already required to be a
        // positive key.
        const QString stockId = QString::number(line.cell(StockId).toInt());
        const QString quantity = num(line, Quantity);
        // The taxed total is summed from the TaxAmount cells and used only for a purchase return's
        // payable.
        taxedTotal += cellValue(line, TaxAmount);
        m_connection.execute(kCommand, QStringLiteral("insert into StockOutInfo (OutStock_ID,Stock_ID,StockOutDate,StockOutAmount,StockOutPrice,"
                                                      "StockOutType,Oper_ID,Actionmemo,Supplyer_ID) Values(")
                                           + QStringList{billLiteral, stockId, date, sqlTextLiteral(quantity), sqlTextLiteral(num(line, Price)),
                                                         lit(bill.outType), sqlTextLiteral(m_userId), lit(line.cell(Reason)),
                                                         keyOrNull(bill.receiverId)}
                                                 .join(QLatin1Char(','))
                                           + QLatin1Char(')'));
        // Stock is lowered by the same quantity text that was written into StockOutInfo.
        m_connection.execute(kCommand, QStringLiteral("Update Stock set InStocktotal=InStocktotal-") + quantity + QStringLiteral(" where Stock_id=") + stockId);
        // A purchase return also lowers the batch's changed in-stock total, with a null total
        // taken as 0.
        if (bill.purchaseReturn)
            m_connection.execute(kCommand, QStringLiteral("Update StockInfo set Change_InStocktotal=IsNull(Change_InStocktotal,0)-") + quantity
                                               + QStringLiteral(" where Stock_id=") + stockId);
    }
    if (bill.purchaseReturn) {
        const ResultSet invoice = m_connection.query(kCommand, QStringLiteral("select InvoiceNo from supplyerinfo where supplyer_id=")
                                                                   + QString::number(bill.receiverId));
        QString invoiceNo = invoice.rowCount() == 0 ? QString() : invoice.value(0, 0).toString().trimmed();
        // A supplier with no invoice number, or with "-1", is staged with "0".
        if (invoiceNo.isEmpty() || invoiceNo == QLatin1String("-1"))
            invoiceNo = QStringLiteral("0");
        for (const OutStockLine &line : bill.lines)
            stageReturnLine(bill, line, number, invoiceNo);
        // One negative purchase line per returned line, keyed by its staging row; the staging
        // rows go once they are copied, their keys are never handed out again.
        const QString columns = QStringLiteral("Stock_id,inStock_ID,Drug_ID,Supplyer_ID,InStockTime,ManufacturerTime,PasselNO,ValidTime,InStockTotal,"
                                               "Inprice,InStockMoney,InStockNO,InVoiceNo,RetailMoney,CabinetName,Quality,TradePrice,TradePrice2,"
                                               "Oper_ID,ProducingArea");
        // Only the staging rows under this bill number are copied, column for column.
        m_connection.execute(kCommand, QStringLiteral("insert into Stockinfo (") + columns + QStringLiteral(") Select ") + columns
                                           + QStringLiteral(" from StockInfoTemp Where InStock_ID=") + billLiteral);
        m_connection.execute(kCommand, QStringLiteral("Delete from StockInfoTemp Where InStock_ID=") + billLiteral);
        m_connection.execute(kCommand, QStringLiteral("insert into A_Instock_ID (InStock_ID) values (") + billLiteral + QLatin1Char(')'));
        bookPayable(bill, number, taxedTotal);
    }
    // A bill loaded from a draft has its draft rows removed in the same transaction, so a posted
    // draft does not linger.
    if (!bill.loadedDraft.trimmed().isEmpty())
        m_connection.execute(kCommand, QStringLiteral("delete OutstockCaoGao where OutStock_ID=") + lit(bill.loadedDraft));
    // The number is returned only after the commit has gone through.
    scope.commit();
    return number;
}

// ---- drafts ----

QString OutStockPosting::saveDraft(const OutStockBill &bill)
{
    // The number is reserved before the scope opens. Only the deletion and the inserts run inside
    // it.
    const QString number = reserveBillNumber(m_connection, prefix(bill.purchaseReturn), m_userId);
    TransactionScope scope(m_connection, kCommand);
    // A loaded draft's old rows are deleted first, so saving it replaces the draft under the new
    // number.
    if (!bill.loadedDraft.trimmed().isEmpty())
        m_connection.execute(kCommand, QStringLiteral("delete OutstockCaoGao where OutStock_ID=") + lit(bill.loadedDraft));
    for (const OutStockLine &line : bill.lines) {
        // Each value lines up with the column list of the insert below.
        const QStringList values = {sqlTextLiteral(number), QString::number(line.cell(StockId).toInt()), QString::number(line.cell(DrugId).toInt()),
                                    dateLiteral(bill.date), lit(bill.outType), lit(bill.receiver), num(line, Quantity),
                                    sqlTextLiteral(num(line, Price)), lit(line.cell(Reason)), lit(bill.memo), lit(m_userName)};
        m_connection.execute(kCommand, QStringLiteral("insert into OutStockCaoGao (OutStock_ID,Stock_ID,Drug_ID,OutStockTime,OutType,SupplyerName,"
                                                      "OutAmount,OutPrice,Actionmemo,Remark,OpMan) Values(")
                                           + values.join(QLatin1Char(',')) + QLatin1Char(')'));
    }
    scope.commit();
    return number;
}

LoadedOutStock OutStockPosting::loadDraft(const QString &number, int maxLines)
{
    // Each row of the view is one line of the draft.
    const ResultSet rows = m_connection.query(QStringLiteral("UserQry"), QStringLiteral("select * from viewOutStockCaoGao where OutStock_ID=") + lit(number));
    LoadedOutStock draft;
    draft.found = rows.rowCount() > 0;
    if (!draft.found)
        return draft;
    // When there are more rows than maxLines, the result is marked found and too many, and carries
    // no lines or header fields.
    if (rows.rowCount() > maxLines) {
        draft.tooMany = true;
        return draft;
    }
    // The date, receiver and memo are taken from the first row.
    draft.date = rows.value(0, QStringLiteral("OutStockTime")).toDateTime().date();
    draft.receiver = text(rows, 0, "SupplyerName");
    // The memo is the entering operator's name in 【录单人：…】 followed by the remark.
    draft.memo = QStringLiteral("【录单人：") + text(rows, 0, "OpMan") + QStringLiteral("】") + text(rows, 0, "Remark");
    for (int r = 0; r < rows.rowCount(); ++r) {
        OutStockLine line;
        // Row numbers start at 1, matching the numbers used in the check messages.
        line.row = r + 1;
        const std::pair<int, const char *> copied[] = {
            {DrugNo, "DrugNo"}, {DrugName, "DrugName"}, {Packing, "DrugSpec"}, {Manufacturer, "Manufacturer"}, {ProducingArea, "ProducingArea"},
            {PassNo, "PassNo"}, {PasselNo, "PasselNO"}, {Cabinet, "CabinetName"}, {TaxRate, "Shlv"}, {Retail, "RetailMoney"},
            {Trade, "TradePrice"}, {Member, "TradePrice2"}, {Reason, "Actionmemo"}, {DrugId, "Drug_ID"}, {StockId, "Stock_ID"}};
        for (const auto &[column, name] : copied)
            line.setCell(column, text(rows, r, name));
        line.setCell(ManufacturerTime, dateText(rows, r, "ManufacturerTime"));
        line.setCell(ValidTime, dateText(rows, r, "ValidTime"));
        // Quantity, price and stock figure are rewritten as general number text, and missing
        // values read as 0.
        line.setCell(Quantity, generalNumberText(rows.value(r, QStringLiteral("OutAmount")).toDouble()));
        line.setCell(Price, generalNumberText(rows.value(r, QStringLiteral("Outprice")).toDouble()));
        line.setCell(StockFigure, generalNumberText(rows.value(r, QStringLiteral("InStockTotal")).toDouble()));
        // Fills Amount, TaxPrice and TaxAmount from the loaded quantity, price and rate.
        OutStockLineMath::recalculate(line);
        draft.lines << line;
    }
    return draft;
}

} // namespace qwn
