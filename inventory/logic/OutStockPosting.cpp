/*
 * Checks, posts and drafts out-stock bills made of OutStockLine rows, and keeps a line's computed
 * money cells in step with its typed cells. checkPosting and checkDraft only read data and return
 * the first refusal with the box to focus. post re-reserves the batches inside one transaction
 * before it allocates the number and writes StockOutInfo rows and relative stock decrements. A
 * purchase return also stages negative purchase lines, copies them to Stockinfo, records the
 * number and lowers the supplier's payable. Drafts go to OutstockCaoGao through the BillPosting
 * helpers, and loadDraft recomputes their amounts because drafts keep none.
 */
#include "inventory/OutStockPosting.h"

#include "common/BatchWithdrawal.h"
#include "common/BillNumber.h"
#include "common/ResultValues.h"
#include "common/TextForms.h"
#include "data/DataError.h"
#include "data/NumberText.h"
#include "data/SocketConnection.h"
#include "data/TransactionScope.h"
#include "money/Money.h"
#include "selling/OutStockDrafts.h"
#include "wire/ResultSet.h"

#include <QHash>

#include <utility>

namespace qwn {

using namespace OutStockColumn;

namespace {

// Every write and the payable read-back use this name, while the checks and the draft load query
// under UserQry.
const QString kCommand = QStringLiteral("CommandQry");
// Shared by post and saveDraft as the prefix to which the draft number is appended.
const Sql kDeleteDraft("delete OutstockCaoGao where OutStock_ID=");

// A date cell of the batch: NULL when it is empty or no date, since an empty text is no date.
Sql cellDay(const OutStockLine &line, int column)
{
    return Sql::dayTextOrNull(normalizeDateText(line.cell(column)));
}

// A key cell (the batch's or the drug's), 0 when it holds none.
Sql cellKey(const OutStockLine &line, int column)
{
    // A cell such as " 12 " gives 12, and text that is not a number gives 0, because toInt returns
    // 0 on failure.
    return Sql::key(line.cell(column).trimmed().toInt());
}

QString quantityProblem(const OutStockLine &line)
{
    double quantity = 0;
    // An unreadable quantity is reported before a zero or negative one, and a quantity of 0 is
    // refused.
    if (!line.readPlainNumber(Quantity, &quantity, NumberSign::Any))
        return OutStockText::rowNumber(line.row) + QStringLiteral("行，出库单中出库数量有非法字符，请查！");
    if (quantity <= 0)
        return OutStockText::rowNumber(line.row) + QStringLiteral("行，出库单中有出库数量小于等零的记录，请删除！");
    return {};
}

// illegal is the draft's or the posting's message (after the row) for a cell that is not a number; the
// tax-inclusive amount is read too, since the payable is booked from it. The typed quantity and
// price take no exponent form; the amounts are the program's.
QString priceProblem(const OutStockLine &line, const QString &illegal)
{
    double quantity = 0, price = 0, amount = 0, taxAmount = 0;
    // Price is read first, so a price of -1 is reported even when another cell of the line holds
    // no number.
    const bool priceRead = line.readPlainNumber(Price, &price, NumberSign::Any);
    if (priceRead && price <= 0)
        return OutStockText::rowNumber(line.row) + QStringLiteral("行，不允许出库单中有出库价格小于等于零，请查！");
    // The amounts go through readNumber rather than readPlainNumber, because they are the
    // program's own text.
    if (!line.readPlainNumber(Quantity, &quantity, NumberSign::Any) || !priceRead || !line.readNumber(Amount, &amount) || !line.readNumber(TaxAmount, &taxAmount))
        return OutStockText::rowNumber(line.row) + illegal;
    return {};
}

QString lineChecks(const OutStockBill &bill, const QString &illegal)
{
    // Every line's quantity is checked before any price, so a bad quantity on row 5 is reported
    // before a bad price on row 2.
    QString problem = firstLineProblem(bill.lines, quantityProblem);
    if (problem.isEmpty())
        problem = firstLineProblem(bill.lines, [&](const OutStockLine &line) { return priceProblem(line, illegal); });
    return problem;
}

bool emptyBill(const OutStockBill &bill)
{
    // Only the exact total text "0" counts as empty; other zero spellings go on to the line
    // checks.
    return bill.totalQuantity.trimmed() == QLatin1String("0") || bill.lines.isEmpty();
}

} // namespace

QString OutStockText::rowNumber(int row)
{
    // Row 3 gives "第3", and callers append the rest of the message.
    return QStringLiteral("第") + QString::number(row);
}

// ---- line math ----

QString OutStockLineMath::amountText(double value)
{
    return money::lineText(value);
}

void OutStockLineMath::recalculate(OutStockLine &line)
{
    // An empty tax rate counts as 0, so the tax price then equals the price. Amount is refreshed
    // whenever quantity and price read, even if the rate does not.
    double quantity = 0, price = 0, rate = 0;
    const bool hasQuantity = line.readPlainNumber(Quantity, &quantity, NumberSign::Any);
    const bool hasPrice = line.readPlainNumber(Price, &price, NumberSign::Any);
    const bool hasRate = line.cell(TaxRate).isEmpty() || line.readNumber(TaxRate, &rate);
    if (hasQuantity && hasPrice)
        line.setCell(Amount, amountText(quantity * price));
    if (!hasPrice || !hasRate)
        return;
    // Price 10 at rate 13 gives 11.3, and with quantity 2 the TaxAmount is 22.6.
    const double taxPrice = price * (rate * 0.01 + 1);
    line.setCell(TaxPrice, amountText(taxPrice));
    if (hasQuantity)
        line.setCell(TaxAmount, amountText(quantity * taxPrice));
}

// ---- posting ----

OutStockPosting::OutStockPosting(SocketConnection &connection, QString userId, QString userName)
    : BillPosting(connection, std::move(userId), std::move(userName))
{
}

OutStockCheck OutStockPosting::checkPosting(const OutStockBill &bill)
{
    // Posting needs both the receiver name and a positive ID, while a draft needs only the name.
    if (bill.receiver.trimmed().isEmpty() || bill.receiverId <= 0)
        return OutStockCheck::refuse(QStringLiteral("请选择供应商!"), OutStockFocus::Receiver);
    if (emptyBill(bill))
        return OutStockCheck::refuse(QStringLiteral("请填写出库单!"));
    if (const QString problem = lineChecks(bill, QStringLiteral("行，出库单中<出库数量><出库单价>有非法字符，请查！")); !problem.isEmpty())
        return OutStockCheck::refuse(problem);
    // Lines of one batch together may not take more than it holds; a line whose keys are not
    // those of a batch has nothing to take from.
    const auto batchOf = [](const OutStockLine &line) {
        int stockId = 0;
        return line.holdsKey(StockId, &stockId) && line.holdsKey(DrugId) ? stockId : 0;
    };
    // batchOf gives 0 unless both StockId and DrugId hold keys. Such lines stay out of the
    // withdrawal and are refused below with held 0.
    BatchWithdrawal withdrawal;
    for (const OutStockLine &line : bill.lines) {
        if (const int stockId = batchOf(line))
            withdrawal.take(stockId, line.number(Quantity));
    }
    // All taken batches are read once, outside any transaction. fits compares a batch's summed
    // take with what it holds. For example, two lines of 3 on a batch of 5 refuse at the first of
    // them with "最多:5".
    const QHash<int, BatchWithdrawal::Batch> batches = withdrawal.read(m_connection, QStringLiteral("UserQry"));
    for (const OutStockLine &line : bill.lines) {
        const int stockId = batchOf(line);
        const auto batch = stockId ? batches.constFind(stockId) : batches.constEnd();
        if (batch != batches.constEnd() && withdrawal.fits(stockId, batch->held))
            continue;
        return OutStockCheck::refuse(OutStockText::rowNumber(line.row) + QStringLiteral("行商品与合计数，<库存数量不够>！,最多:")
                                     + plainNumberText(batch == batches.constEnd() ? 0 : batch->held));
    }
    // The handler is checked last, after the stock check, so a stock refusal hides a missing
    // handler.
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
    // A draft reads no stock; a line without both keys is refused with a fixed "最多:0".
    for (const OutStockLine &line : bill.lines)
        if (!line.holdsKey(StockId) || !line.holdsKey(DrugId))
            return OutStockCheck::refuse(OutStockText::rowNumber(line.row) + QStringLiteral("行商品与合计数，<库存数量不够>！,最多:0"));
    if (bill.handler.trimmed().isEmpty())
        return OutStockCheck::refuse(QStringLiteral("请选择经手人"), OutStockFocus::Handler);
    return {};
}

QString OutStockPosting::allocateNumber(bool purchaseReturn)
{
    // The select is the existence check of the candidate number, and the message is shown when the
    // number is already taken.
    return allocatePostingNumber(prefix(purchaseReturn), Sql("select OutStock_ID from StockOutInfo Where OutStock_id="),
                                 QStringLiteral("出库单已存在，请单击【出库】重试，若还出现本提示，则请暂进存入草稿，过一会重试！"));
}

void OutStockPosting::stageReturnLine(const OutStockBill &bill, const OutStockLine &line, const QString &number, const QString &invoiceNo)
{
    const Sql zero("0");
    // The values are positional: quantity and amount are negated while the price stays positive.
    // For example, returning 4 at 2.5 stages -4, 2.5 and -10.
    const QList<Sql> values = {
        Sql::text(number),
        cellKey(line, DrugId),
        Sql::key(bill.receiverId),
        Sql::day(bill.date),
        cellDay(line, ManufacturerTime),
        Sql::trimmedText(line.cell(PasselNo)),
        cellDay(line, ValidTime),
        Sql::number(-line.number(Quantity)),
        Sql::number(line.number(Price)),
        Sql::number(-line.number(Amount)),
        Sql::text(QStringLiteral("0")), // InStockNO
        Sql::text(invoiceNo),
        Sql::number(line.number(Retail)),
        zero,
        zero,
        zero,
        zero,
        Sql::trimmedText(line.cell(Cabinet)),
        Sql::text(QStringLiteral(" ")),
        Sql::number(line.number(Trade)),
        Sql::number(line.number(Member)),
        Sql::keyOrNull(bill.warehouseId),
        Sql::text(m_userId),
        Sql::trimmedText(line.cell(ProducingArea)),
        zero,
        zero,
        Sql::number(line.number(TaxRate)),
    };
    stageLine(values);
}

void OutStockPosting::bookPayable(const OutStockBill &bill, const QString &number, double taxedTotal)
{
    // The balance is lowered first and read back inside the transaction, so the ledger row's
    // NeedPay is the stored balance whatever another workstation booked meanwhile.
    const Sql supplier = Sql::key(bill.receiverId);
    const Sql total = Sql::number(taxedTotal);
    // The payable is lowered by the tax-inclusive total and read back in the same transaction. A
    // missing supplier row gives a NeedPay of 0.
    m_connection.execute(kCommand, Sql("Update Supplyerinfo Set pay=Pay-") + total + Sql(" Where Supplyer_ID=") + supplier);
    const ResultSet balance = m_connection.query(kCommand, Sql("Select Pay from SupplyerInfo where Supplyer_ID=") + supplier);
    const Sql needPay = Sql::number(balance.rowCount() == 0 ? 0 : balance.value(0, 0).toDouble());
    // Each ledger row books the total as Pay and DecPay with IncPay 0, under the purchase-return
    // item and the bill number.
    const QList<Sql> values = {Sql::day(bill.date),
                               supplier,
                               total,
                               needPay,
                               Sql("0"),
                               total,
                               Sql::text(QStringLiteral("采购退货")),
                               Sql::text(number),
                               Sql::trimmedText(bill.handler),
                               Sql::trimmedText(m_userName),
                               Sql::trimmedText(bill.memo)};
    m_connection.execute(kCommand, Sql("insert into SupplyerDetail (PayTime,Supplyer_ID,Pay,NeedPay,IncPay,DecPay,Pay_Type,Pay_Items,PayMan,"
                                       "OpMan,Memo) Values(")
                                       + Sql::join(values, ",") + Sql(")"));
}

QString OutStockPosting::post(const OutStockBill &bill)
{
    // The scope opens before the stock check, so the check, the number and every write commit or
    // fail together.
    TransactionScope scope(m_connection, kCommand);
    // The checks read the stock before the question; another workstation may have taken some since.
    BatchWithdrawal withdrawal;
    for (const OutStockLine &line : bill.lines)
        withdrawal.take(line.cell(StockId).toInt(), line.number(Quantity));
    withdrawal.check(m_connection, kCommand);
    const QString number = allocateNumber(bill.purchaseReturn);
    const Sql billNumber = Sql::text(number);
    const Sql date = Sql::day(bill.date);
    // This sums the TaxAmount cells as they stand and is used only for the payable of a purchase
    // return.
    double taxedTotal = 0;
    for (const OutStockLine &line : bill.lines) {
        const Sql stockId = cellKey(line, StockId);
        const Sql quantity = Sql::number(line.number(Quantity));
        taxedTotal += line.number(TaxAmount);
        const QList<Sql> values = {billNumber,
                                   stockId,
                                   date,
                                   quantity,
                                   Sql::number(line.number(Price)),
                                   Sql::trimmedText(bill.outType),
                                   Sql::text(m_userId),
                                   Sql::trimmedText(line.cell(Reason)),
                                   Sql::keyOrNull(bill.receiverId)};
        m_connection.execute(kCommand, Sql("insert into StockOutInfo (OutStock_ID,Stock_ID,StockOutDate,StockOutAmount,StockOutPrice,"
                                           "StockOutType,Oper_ID,Actionmemo,Supplyer_ID) Values(")
                                           + Sql::join(values, ",") + Sql(")"));
        // The decrement is relative to the stored total. A purchase return also lowers
        // Change_InStocktotal, taking NULL as 0.
        m_connection.execute(kCommand, Sql("Update Stock set InStocktotal=InStocktotal-") + quantity + Sql(" where Stock_id=") + stockId);
        if (bill.purchaseReturn)
            m_connection.execute(kCommand, Sql("Update StockInfo set Change_InStocktotal=IsNull(Change_InStocktotal,0)-") + quantity
                                               + Sql(" where Stock_id=") + stockId);
    }
    // This runs after every line's decrement has been executed.
    withdrawal.storeRestsAsZero(m_connection, kCommand);
    if (bill.purchaseReturn) {
        // The supplier's invoice number is read once and staged on every returned line.
        const QString invoiceNo = supplierInvoiceNo(bill.receiverId);
        for (const OutStockLine &line : bill.lines)
            stageReturnLine(bill, line, number, invoiceNo);
        // One negative purchase line per returned line, keyed by its staging row; the staging
        // rows go once they are copied, their keys are never handed out again.
        const Sql columns("Stock_id,inStock_ID,Drug_ID,Supplyer_ID,InStockTime,ManufacturerTime,PasselNO,ValidTime,InStockTotal,"
                          "Inprice,InStockMoney,InStockNO,InVoiceNo,RetailMoney,CabinetName,Quality,TradePrice,TradePrice2,"
                          "Oper_ID,ProducingArea");
        // Only the staged rows of this bill number are copied, matched through InStock_ID.
        copyStaged("Stockinfo", columns, Sql(" Where InStock_ID=") + billNumber);
        dropStaged(number);
        // Registers the bill number in A_Instock_ID as an in-stock number, after its Stockinfo
        // rows exist.
        m_connection.execute(kCommand, Sql("insert into A_Instock_ID (InStock_ID) values (") + billNumber + Sql(")"));
        bookPayable(bill, number, taxedTotal);
    }
    // The loaded draft is deleted inside the transaction, so a post that fails keeps it.
    dropLoadedDraft(kDeleteDraft, bill.loadedDraft);
    scope.commit();
    return number;
}

// ---- drafts ----

QString OutStockPosting::saveDraft(const OutStockBill &bill)
{
    // Only quantity and price are saved per line; the amounts are rebuilt on load.
    return saveDraftLines(prefix(bill.purchaseReturn), kDeleteDraft, bill.loadedDraft, [&](const QString &number) {
        for (const OutStockLine &line : bill.lines) {
            const QList<Sql> values = {Sql::text(number),
                                       cellKey(line, StockId),
                                       cellKey(line, DrugId),
                                       Sql::day(bill.date),
                                       Sql::trimmedText(bill.outType),
                                       Sql::trimmedText(bill.receiver),
                                       Sql::number(line.number(Quantity)),
                                       Sql::number(line.number(Price)),
                                       Sql::trimmedText(line.cell(Reason)),
                                       Sql::trimmedText(bill.memo),
                                       Sql::trimmedText(m_userName)};
            m_connection.execute(kCommand, Sql("insert into OutStockCaoGao (OutStock_ID,Stock_ID,Drug_ID,OutStockTime,OutType,SupplyerName,"
                                               "OutAmount,OutPrice,Actionmemo,Remark,OpMan) Values(")
                                               + Sql::join(values, ",") + Sql(")"));
        }
    });
}

LoadedOutStock OutStockPosting::loadDraft(const QString &number, int maxLines)
{
    const ResultSet rows = m_connection.query(
        QStringLiteral("UserQry"), OutStockDrafts::linesStatement(number));
    LoadedOutStock draft;
    // When admitRows refuses the row count against maxLines, the draft comes back without lines.
    if (!admitRows(draft, rows.rowCount(), maxLines))
        return draft;
    // The header fields are taken from the first row only.
    draft.date = rows.value(0, QStringLiteral("OutStockTime")).toDateTime().date();
    draft.receiver = resultText(rows, 0, "SupplyerName");
    draft.memo = QStringLiteral("【录单人：") + resultText(rows, 0, "OpMan") + QStringLiteral("】") + resultText(rows, 0, "Remark");
    for (int r = 0; r < rows.rowCount(); ++r) {
        OutStockLine line;
        // Rows are numbered from 1 for the refusal messages.
        line.row = r + 1;
        const std::pair<int, const char *> copied[] = {{DrugNo, "DrugNo"},
                                                       {DrugName, "DrugName"},
                                                       {Packing, "DrugSpec"},
                                                       {Manufacturer, "Manufacturer"},
                                                       {ProducingArea, "ProducingArea"},
                                                       {PassNo, "PassNo"},
                                                       {PasselNo, "PasselNO"},
                                                       {Cabinet, "CabinetName"},
                                                       {TaxRate, "Shlv"},
                                                       {Retail, "RetailMoney"},
                                                       {Trade, "TradePrice"},
                                                       {Member, "TradePrice2"},
                                                       {Reason, "Actionmemo"},
                                                       {DrugId, "Drug_ID"},
                                                       {StockId, "Stock_ID"}};
        for (const auto &[column, name] : copied)
            line.setCell(column, resultText(rows, r, name));
        line.setCell(ManufacturerTime, resultDayText(rows, r, "ManufacturerTime"));
        line.setCell(ValidTime, resultDayText(rows, r, "ValidTime"));
        line.setCell(Quantity, plainNumberText(rows.value(r, QStringLiteral("OutAmount")).toDouble()));
        line.setCell(Price, plainNumberText(rows.value(r, QStringLiteral("Outprice")).toDouble()));
        // StockFigure is the batch's current InStockTotal from the view, not a saved figure.
        line.setCell(StockFigure, plainNumberText(rows.value(r, QStringLiteral("InStockTotal")).toDouble()));
        // Rebuilds Amount, TaxPrice and TaxAmount from the loaded quantity, price and rate.
        OutStockLineMath::recalculate(line);
        draft.lines << line;
    }
    return draft;
}

} // namespace qwn
