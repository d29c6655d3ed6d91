/*
 * Checks, stores, drafts, loads and re-saves purchase contracts for ContractPosting, on top of the
 * BillPosting base. The check methods run checkLines, which refuses the first problem found and
 * leaves the dates normalised in the bill. store and resave write inside one TransactionScope: new
 * lines are inserted into StockinfoTemp_cght by stageLines and moved into Stock_cght by
 * copyStagedLines, which then clears the staging rows. Drafts go into StockinfoCaoGao_cght through
 * the base's saveDraftLines, and loadPlan, loadDraft and loadContract fill grid lines from views.
 */
#include "purchasing/ContractPosting.h"

#include "common/BillNumber.h"
#include "common/ResultValues.h"
#include "common/TextForms.h"
#include "data/DataError.h"
#include "data/NumberText.h"
#include "data/SocketConnection.h"
#include "data/TransactionScope.h"
#include "money/Money.h"
#include "wire/ResultSet.h"

#include <functional>

#include <utility>

namespace qwn {

namespace {

using namespace StockInColumn;

// Provider name of every write here and of resave's read of the stored lines; the loads use
// UserQry.
const QString kCommand = QStringLiteral("CommandQry");
// Prefix of the statement that deletes a draft's lines by number, handed to the base so the draft
// a bill was loaded from is removed.
const Sql kDeleteDraft("delete stockInfoCaoGao_cght where InStock_ID=");

// The texts of one family of messages: the storing's "合同单中", the draft's "采购合同中".
struct LineTexts
{
    QString where;
};

// Returns the first refusal in this order: no drug key, a quantity that readPlainNumber rejects, a
// quantity of zero or less. An empty text means the line passes, so a quantity of "0" reads fine
// and is refused by the third test.
QString quantityProblem(const StockInLine &line, const LineTexts &texts)
{
    const QString row = StockInText::rowPrefix(line.row);
    if (line.drugKey() == 0)
        return row + texts.where + QStringLiteral("的药品不在药品字典中，请查！");
    double quantity = 0;
    if (!line.readPlainNumber(Quantity, &quantity, NumberSign::Any))
        return row + texts.where + QStringLiteral("进货量有非法字符，请查！");
    if (quantity <= 0)
        return row + texts.where + QStringLiteral("有进货量小于等零的记录，请删除！");
    return {};
}

// Checks the purchase price, then the retail, trade and member prices with readPlainNumber, then
// the amount, tax rate and sales quantity with readNumberText. Only the draft gives a bad sale
// price its own text; otherwise it shares the purchase price's text.
QString priceProblem(const StockInLine &line, const LineTexts &texts, bool draft)
{
    const QString row = StockInText::rowPrefix(line.row);
    double value = 0;
    // The typed prices without the exponent form; the amount, the drug's tax rate and the sales
    // figure are the program's.
    if (!line.readPlainNumber(Price, &value, NumberSign::Any))
        return row + texts.where + QStringLiteral("<进货单价>有非法字符，请查！");
    for (int column : {Retail, Trade, Member})
        if (!line.readPlainNumber(column, &value, NumberSign::Any))
            return row + texts.where + (draft ? QStringLiteral("<零售价><批发价><会员价>有非法字符，请查！") : QStringLiteral("<进货单价>有非法字符，请查！"));
    // The three entries must share one type for the braced list to form, hence the casts; empty
    // cells in this group are skipped.
    for (int column : {int(Amount), int(TaxRate), ContractColumn::SaleAmount})
        if (!line.cell(column).isEmpty() && !readNumberText(line.cell(column), &value))
            return row + texts.where + QStringLiteral("<金额><税率><销量>有非法字符，请查！");
    return {};
}

// Normalises the dates in place; a typed date that is no date is refused rather than dropped.
QString dateProblem(StockInLine &line)
{
    bool bad = false;
    for (int column : {ManufacturerTime, ValidTime}) {
        const QString typed = line.cell(column);
        line.setCell(column, normalizeDateText(typed));
        // Both columns are normalised before the result is decided, so the second date is
        // rewritten even when the first is refused.
        bad = bad || (!typed.isEmpty() && line.cell(column).isEmpty());
    }
    // This text is the same for storing and draft; it does not take texts.where.
    return bad ? StockInText::rowPrefix(line.row) + QStringLiteral("采购合同单中<生产日期><有效期>越界，请查！") : QString();
}

// Refuses in this order: no supplier, an empty bill (total quantity exactly "0" after trimming, or
// no lines), then the lines, then no handler. The lines run check by check, not line by line, so a
// price problem on row 1 is reported only after every row passes the quantity check. When a date
// is refused, the rows up to it are already rewritten and the later ones not.
StockInCheck checkLines(StockInBill &bill, const QString &emptyText, const LineTexts &texts, bool draft)
{
    if (bill.supplier.trimmed().isEmpty())
        return StockInCheck::refuse(QStringLiteral("请选择供应商!"), StockInFocus::Supplier);
    if (bill.totalQuantity.trimmed() == QLatin1String("0") || bill.lines.isEmpty())
        return StockInCheck::refuse(emptyText);
    // std::function gives the three checks one type so they can sit in one braced list; the line
    // is taken by non-const reference because dateProblem edits it.
    for (const auto &check : {std::function<QString(StockInLine &)>([&](StockInLine &l) { return quantityProblem(l, texts); }),
                              std::function<QString(StockInLine &)>([&](StockInLine &l) { return priceProblem(l, texts, draft); }),
                              std::function<QString(StockInLine &)>(dateProblem)})
        for (StockInLine &line : bill.lines)
            if (const QString problem = check(line); !problem.isEmpty())
                return StockInCheck::refuse(problem);
    if (bill.handler.trimmed().isEmpty())
        return StockInCheck::refuse(QStringLiteral("请选择经手人"), StockInFocus::Handler);
    return {};
}

// A number cell in the general number form, 0 when it is none.
Sql cellNumber(const StockInLine &line, int column)
{
    return Sql::number(line.number(column));
}

// The values of columns 1 to 27 of the staging and draft tables, in their order.
QList<Sql> lineValues(const StockInBill &bill, const StockInLine &line, const QString &number, const QString &userName)
{
    // The literal entries fill InStockNO, InvoiceNo, Retail1 to Retail4, DeDuctMoney and
    // ReturnMoney; the grid's cabinet cell goes to CabinetName and the bill's warehouse to
    // Cabinet_ID. Callers append their extra values after these 27.
    return {Sql::text(number),
            Sql::key(line.drugKey()),
            Sql::keyOrNull(bill.supplierId),
            Sql::day(bill.date),
            Sql::dayTextOrNull(line.cell(ManufacturerTime)),
            Sql::trimmedText(line.cell(PasselNo)),
            Sql::dayTextOrNull(line.cell(ValidTime)),
            cellNumber(line, Quantity),
            cellNumber(line, Price),
            cellNumber(line, Amount),
            "'0'",
            "'0'",
            cellNumber(line, Retail),
            "0",
            "0",
            "0",
            "0",
            Sql::trimmedText(line.cell(Cabinet)),
            Sql::trimmedText(line.cell(Quality)),
            cellNumber(line, Trade),
            cellNumber(line, Member),
            Sql::keyOrNull(bill.warehouseId),
            Sql::text(userName),
            Sql::trimmedText(line.cell(ProducingArea)),
            "0",
            "0",
            cellNumber(line, TaxRate)};
}

// Shared by the staging and draft inserts; its 27 names match lineValues position by position, so
// a column added to one must be added to the other at the same place.
const Sql kLineColumns("InStock_ID,Drug_ID,Supplyer_ID,InStocktime,ManufacturerTime,PasselNO,ValidTime,InStocktotal,InPrice,"
                       "InStockMoney,InStockNO,InvoiceNo,RetailMoney,Retail1,Retail2,Retail3,Retail4,CabinetName,Quality,"
                       "TradePrice,TradePrice2,Cabinet_ID,Oper_ID,ProducingArea,DeDuctMoney,ReturnMoney,Shlv");

} // namespace

ContractPosting::ContractPosting(SocketConnection &connection, QString userId, QString userName)
    : BillPosting(connection, std::move(userId), std::move(userName))
{
}

StockInCheck ContractPosting::checkStoring(StockInBill &bill)
{
    return checkLines(bill, QStringLiteral("请填写采购合同!"), {QStringLiteral("合同单中")}, false);
}

StockInCheck ContractPosting::checkResaving(StockInBill &bill)
{
    return checkLines(bill, QStringLiteral("本合同未曾修改，不需保存;或请填写采购合同(无内容)!"), {QStringLiteral("合同单中")}, false);
}

// Only the draft passes true for the sale price text and uses the draft's own where text.
StockInCheck ContractPosting::checkDraft(StockInBill &bill)
{
    return checkLines(bill, QStringLiteral("采购合同为空，不能保存!"), {QStringLiteral("采购合同中")}, true);
}

QString ContractPosting::allocateNumber()
{
    // The base's allocatePostingNumber makes an HT number, using this statement, which selects a
    // stored contract by number, and this text for a number already in use.
    return allocatePostingNumber(prefix(), Sql("select InStock_ID from Stock_cght Where InStock_id="),
                                 QStringLiteral("合同单已存在，请单击【保存】重试，若还出现本提示，则请暂进存入草稿，过一会重试！"));
}

void ContractPosting::updateSalePrices(const StockInBill &bill)
{
    // One update per line, in line order, so when two lines hold the same drug the later line's
    // prices remain.
    for (const StockInLine &line : bill.lines)
        m_connection.execute(kCommand, Sql("Update DrugInfo Set RetailMoney=") + cellNumber(line, Retail) + ",TradePrice=" + cellNumber(line, Trade)
                                           + ",TradePrice2=" + cellNumber(line, Member) + " where Drug_ID=" + Sql::key(line.drugKey()));
}

void ContractPosting::stageLines(const StockInBill &bill, const QList<StockInLine> &lines, const QString &number)
{
    for (const StockInLine &line : lines) {
        // The sales quantity of column 22 becomes the 28th value, matching the saleAmount column
        // added to the insert.
        const QList<Sql> values = lineValues(bill, line, number, m_userName) << cellNumber(line, ContractColumn::SaleAmount);
        try {
            m_connection.execute(kCommand, Sql("Insert into StockinfoTemp_cght (") + kLineColumns + ",saleAmount) Values(" + Sql::join(values, ",") + ")");
        } catch (const DataError &error) {
            throw DataError(StockInText::rowPrefix(line.row) + QStringLiteral("采购合同单中<生产日期><有效期>越界，请查！"), error.statement());
        }
    }
}

void ContractPosting::copyStagedLines(const QString &number)
{
    // Only these 19 columns are carried over; Stock_id is taken from the staging rows, which the
    // staging insert does not set itself.
    const Sql columns("Stock_id,inStock_ID,Drug_ID,Supplyer_ID,InStockTime,ManufacturerTime,PasselNO,ValidTime,InStockTotal,Inprice,"
                      "InStockMoney,InStockNO,InVoiceNo,CabinetName,Quality,Cabinet_ID,ProducingArea,oper_ID,saleAmount");
    m_connection.execute(kCommand, Sql("insert into Stock_cght (") + columns + ") Select " + columns + " from StockInfoTemp_cght Where InStock_ID="
                                       + Sql::text(number));
    // The staging rows go right after the copy, within the caller's transaction.
    discardStaging(number);
}

void ContractPosting::discardStaging(const QString &number)
{
    m_connection.execute(kCommand, Sql("Delete from StockInfoTemp_cght Where InStock_id=") + Sql::text(number));
}

QString ContractPosting::store(const StockInBill &bill, bool changeSalePrices)
{
    // Every step below runs in this one scope, the number allocation included, and nothing is
    // committed before the last step.
    TransactionScope scope(m_connection, kCommand);
    const QString number = allocateNumber();
    if (changeSalePrices)
        updateSalePrices(bill);
    stageLines(bill, bill.lines, number);
    copyStagedLines(number);
    // Registers the new number in A_Instock_ID_ht as well.
    m_connection.execute(kCommand, Sql("insert into A_Instock_ID_ht (InStock_ID) values (") + Sql::text(number) + ")");
    // The loaded draft is dropped only after the contract lines are written.
    dropLoadedDraft(kDeleteDraft, bill.loadedDraft);
    scope.commit();
    return number;
}

QString ContractPosting::saveDraft(const StockInBill &bill)
{
    // The base supplies the new draft number and the handling of the loaded draft; the lambda only
    // inserts the lines.
    return saveDraftLines(prefix(), kDeleteDraft, bill.loadedDraft, [&](const QString &number) {
        for (const StockInLine &line : bill.lines) {
            // The supplier's name and the memo passed through draftRemark become the 28th and 29th
            // values, for SupplyerName and remark.
            const QList<Sql> values = lineValues(bill, line, number, m_userName) << Sql::trimmedText(bill.supplier)
                                                                                  << Sql::trimmedText(draftRemark(bill.memo));
            m_connection.execute(kCommand, Sql("Insert into StockinfoCaoGao_cght (") + kLineColumns + ",SupplyerName,remark) Values("
                                               + Sql::join(values, ",") + ")");
        }
    });
}

LoadedBill ContractPosting::loadDraft(const QString &number, int maxLines)
{
    const ResultSet rows
        = m_connection.query(QStringLiteral("UserQry"), Sql("select * from viewInStockCaoGao_cght where InStock_ID=") + Sql::trimmedText(number)
                                                            + " order by Stock_id");
    // Quantities come from InStockTotal and no field is read into column 22, which stays empty.
    LoadedBill bill = loadedBillFromRows(rows, maxLines, "InStockTotal", nullptr);
    // Supplier and remark are read only for a found draft within maxLines, both from the first
    // row; the remark is added to the memo the loader set.
    if (bill.found && !bill.tooMany) {
        bill.supplier = resultText(rows, 0, "Name");
        bill.memo += draftRemark(resultText(rows, 0, "Remark"));
    }
    return bill;
}

LoadedBill ContractPosting::loadPlan(int maxLines)
{
    const ResultSet rows
        = m_connection.query(QStringLiteral("UserQry"), Sql("select * from viewjhCaiGou  order by DrugName,DrugSpec"));
    LoadedBill bill;
    // When admitRows turns the row count down, the bill comes back without lines.
    if (!admitRows(bill, rows.rowCount(), maxLines))
        return bill;
    for (int r = 0; r < rows.rowCount(); ++r) {
        StockInLine line;
        // Grid rows are numbered from 1.
        line.row = r + 1;
        // Each pair maps a grid column to the view column copied into it: the planned Need becomes
        // the quantity and SaleAmount fills column 22.
        const std::pair<int, const char *> copied[] = {
            {DrugNo, "DrugNo"}, {DrugName, "DrugName"}, {Packing, "DrugSpec"}, {Manufacturer, "Manufacturer"}, {PassNo, "PassNo"},
            {Quantity, "Need"}, {TaxRate, "Shlv"}, {Retail, "RetailMoney"}, {Trade, "TradePrice"}, {Member, "TradePrice2"},
            {DrugId, "Drug_ID"}, {ContractColumn::SaleAmount, "SaleAmount"}};
        for (const auto &[column, name] : copied)
            line.setCell(column, resultText(rows, r, name));
        // The plan gives no purchase price or amounts, so they start at "0".
        for (int column : {Price, Amount, TaxPrice, TaxAmount})
            line.setCell(column, QStringLiteral("0"));
        bill.lines << line;
    }
    return bill;
}

ReplayedContract ContractPosting::loadContract(const QString &number, int maxLines)
{
    const ResultSet rows
        = m_connection.query(QStringLiteral("UserQry"), Sql("select * from viewStock_cght where InStock_ID=") + Sql::trimmedText(number)
                                                            + " order by Stock_ID");
    ReplayedContract contract;
    // Quantities come from cgAmount, the part still to receive, and column 22 from SaleAmount.
    contract.bill = loadedBillFromRows(rows, maxLines, "cgAmount", "SaleAmount");
    // A contract that is not found, or has too many lines, is returned without the amounts and
    // with an empty lineOfRow.
    if (!contract.bill.found || contract.bill.tooMany)
        return contract;
    contract.bill.supplier = resultText(rows, 0, "Name");
    for (int r = 0; r < rows.rowCount(); ++r) {
        // The line's amount is that of the quantity still to receive, the quantity shown.
        StockInLine &line = contract.bill.lines[r];
        // For example cgAmount 10 and Inprice 2.5 give 25; with Shlv 13 the factor is 1.13 and the
        // tax amount 28.25 goes through money::lineText.
        const double amount = rows.value(r, QStringLiteral("cgAmount")).toDouble() * rows.value(r, QStringLiteral("Inprice")).toDouble();
        const double factor = rows.value(r, QStringLiteral("Shlv")).toDouble() * 0.01 + 1;
        line.setCell(Amount, plainNumberText(amount));
        line.setCell(TaxAmount, money::lineText(factor * amount));
        // Keyed by the grid row number; resave uses it to tell kept lines from new ones, so a row
        // must keep its number until then.
        contract.lineOfRow.insert(line.row,
                                  {rows.value(r, QStringLiteral("Stock_ID")).toInt(), rows.value(r, QStringLiteral("Drug_ID")).toInt()});
    }
    return contract;
}

void ContractPosting::resave(const QString &number, const StockInBill &bill, const QHash<int, ContractLineRef> &lineOfRow,
                             bool changeSalePrices)
{
    const Sql contract = Sql::trimmedText(number);
    TransactionScope scope(m_connection, kCommand);
    // Staging rows already under the number are cleared first, so copyStagedLines below moves only
    // this re-save's new lines.
    discardStaging(number);
    if (changeSalePrices)
        updateSalePrices(bill);

    // Reads each stored line's key, drug and finishAmount within the transaction; both hashes are
    // keyed by Stock_id.
    const ResultSet stored = m_connection.query(kCommand, Sql("select Stock_id, Drug_ID, finishAmount from Stock_cght where inStock_ID=") + contract);
    QHash<int, double> received;
    QHash<int, int> drugOf;
    for (int r = 0; r < stored.rowCount(); ++r) {
        received.insert(stored.value(r, 0).toInt(), stored.value(r, 2).toDouble());
        drugOf.insert(stored.value(r, 0).toInt(), stored.value(r, 1).toInt());
    }
    QHash<int, StockInLine> kept;
    QList<StockInLine> added;
    for (const StockInLine &line : bill.lines) {
        const ContractLineRef ref = lineOfRow.value(line.row);
        // A grid line keeps a stored line only when its row's ref names a stored Stock_id, the
        // stored drug, the ref's drug and the line's drug are all the same, and no earlier grid
        // line took that Stock_id. A row whose drug was changed, a row with no ref (stockId 0), or
        // a second row on the same line is added as new.
        if (ref.stockId > 0 && drugOf.value(ref.stockId) == line.drugKey() && ref.drugId == line.drugKey() && !kept.contains(ref.stockId))
            kept.insert(ref.stockId, line);
        else
            added << line;
    }
    // Each stored line takes one of three paths: updated from its kept grid line, closed at its
    // received quantity, or deleted.
    for (auto it = received.cbegin(); it != received.cend(); ++it) {
        const Sql key = Sql::key(it.key());
        if (kept.contains(it.key())) {
            const StockInLine &line = kept[it.key()];
            // The typed quantity is what is still to receive, so the total is received plus typed:
            // with finishAmount 4 and 6 typed the line becomes 10 at the typed price, InStockMoney
            // 10 times that price, and flag 0 since 4 is below 10.
            const double total = it.value() + line.number(Quantity);
            const double price = line.number(Price);
            m_connection.execute(kCommand, Sql("update Stock_cght set InStockTotal=") + Sql::number(total) + ",Inprice=" + Sql::number(price)
                                               + ",InStockMoney=" + Sql::number(total * price)
                                               + ",ManufacturerTime=" + Sql::dayTextOrNull(line.cell(ManufacturerTime))
                                               + ",ValidTime=" + Sql::dayTextOrNull(line.cell(ValidTime))
                                               + ",PasselNO=" + Sql::trimmedText(line.cell(PasselNo))
                                               + ",CabinetName=" + Sql::trimmedText(line.cell(Cabinet))
                                               + ",Quality=" + Sql::trimmedText(line.cell(Quality))
                                               + ",ProducingArea=" + Sql::trimmedText(line.cell(ProducingArea))
                                               + ",saleAmount=" + cellNumber(line, ContractColumn::SaleAmount)
                                               + ",flag=case when finishAmount>=" + Sql::number(total) + " then 1 else 0 end where Stock_id=" + key);
        } else if (it.value() > 0) {
            // No grid line kept it but something was received: the line shrinks to finishAmount,
            // its money follows, and flag 1 closes it.
            m_connection.execute(kCommand, Sql("update Stock_cght set InStockTotal=finishAmount,InStockMoney=finishAmount*Inprice,flag=1 "
                                               "where Stock_id=")
                                               + key);
        } else {
            // Nothing received and no grid line kept it: the line is deleted.
            m_connection.execute(kCommand, Sql("delete from Stock_cght where Stock_id=") + key);
        }
    }
    // New lines are staged and copied only after the stored lines are settled; the loop above
    // works from the hashes read before them.
    stageLines(bill, added, number);
    copyStagedLines(number);
    // Rewrites the header fields on every line of the contract, old and new, and clears the
    // approval: ispass 0, passman empty, flag2 0.
    m_connection.execute(kCommand, Sql("update Stock_cght set Supplyer_ID=") + Sql::keyOrNull(bill.supplierId) + ",InStockTime=" + Sql::day(bill.date)
                                       + ",Cabinet_ID=" + Sql::keyOrNull(bill.warehouseId) + ",oper_ID=" + Sql::text(m_userName)
                                       + ",ispass=0,passman='',flag2=0 where inStock_ID=" + contract);
    // flag2 becomes 1 again only when no line of the contract is left with flag 0.
    m_connection.execute(kCommand, Sql("update Stock_cght set flag2=1 where inStock_ID=") + contract + " and (select count(*) from Stock_cght where inStock_ID="
                                       + contract + " and flag=0)=0");
    scope.commit();
}

} // namespace qwn
