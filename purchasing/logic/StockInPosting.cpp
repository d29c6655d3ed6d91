/*
 * Turns the stock-in window's bill into database rows and back. The static checks walk the header
 * and then the lines in passes (quantity, prices, dates), normalising dates in place and
 * collecting non-accepted lines into the rejected list; post expects a bill that passed
 * checkPosting. Posting runs in one transaction: drug prices, staging rows in StockInfoTemp,
 * contract progress, copies of the staged rows into the stock tables by quality, the supplier
 * payable for a purchase, then staging and the loaded draft removed. Drafts go to StockinfoCaoGao
 * and come back, like a contract's open lines, through loadedBillFromRows.
 */
#include "purchasing/StockInPosting.h"

#include "common/BillNumber.h"
#include "common/ServerTime.h"
#include "common/ResultValues.h"
#include "common/TextForms.h"
#include "data/DataError.h"
#include "data/NumberText.h"
#include "money/Money.h"
#include "wire/ResultSet.h"
#include "data/SocketConnection.h"
#include "data/TransactionScope.h"

#include <QRegularExpression>

#include <utility>

namespace qwn {

namespace {

// Command name that every statement of this file passes to the connection, except the two loads,
// which use UserQry.
const QString kCommand = QStringLiteral("CommandQry");
// Completed by a draft number; post and saveDraft both hand it on so the draft the bill was loaded
// from is removed.
const Sql kDeleteDraft("delete stockInfoCaoGao where InStock_ID=");
// Quality text of an accepted line: only such lines reach Stockinfo, Stock and the payable, the
// others go to Stockinfo_js and the rejected list.
const QString kAccepted = QStringLiteral("合格");

// Reads a date cell after normalizeDateText; an empty or differently shaped text gives an invalid
// QDate, which the date checks treat as no date.
QDate normalisedDate(const QString &normalised)
{
    return QDate::fromString(normalised, QStringLiteral("yyyy-M-d"));
}

// A number cell as it goes into SQL: read, then written in the general number form between
// quotes. An empty optional cell (tax rate) is 0.
Sql quotedCellNumber(const StockInLine &line, int column)
{
    return Sql::text(line.numberText(column));
}

// Check 4: the quantity must be a number above 0.
QString quantityProblem(const StockInLine &line)
{
    const QString row = StockInText::rowPrefix(line.row);
    // A line whose Drug_ID cell holds no key is refused before its quantity is read.
    if (!line.holdsKey(StockInColumn::DrugId))
        return row + QStringLiteral("入库单中的药品不在药品字典中，请查！");
    double quantity = 0;
    // Read with any sign allowed, so "-2" reads as -2 and gets the message of the next test rather
    // than the illegal-character one; only text that is no number stops here.
    if (!line.readPlainNumber(StockInColumn::Quantity, &quantity, NumberSign::Any))
        return row + QStringLiteral("入库单中进货量有非法字符，请查！");
    if (quantity <= 0)
        return row + QStringLiteral("入库单中有进货量小于等零的记录，请删除！");
    return {};
}

// Check 5 and the further numbers the statements write (amount, tax rate, tax-inclusive price):
// none reaches SQL unread. retailAlways: the draft wants a retail price above 0 whatever the price.
QString priceProblem(const StockInLine &line, bool retailAlways)
{
    const QString row = StockInText::rowPrefix(line.row);
    double price = 0, retail = 0, trade = 0, member = 0, amount = 0, taxPrice = 0, taxRate = 0;
    const QString illegal = row + QStringLiteral("入库单中<进货单价><零售价><批发价><会员价>有非法字符，请查！");
    // Plain-number reader for the price columns; amount and tax rate are read with readNumber
    // instead.
    const auto typed = [&line](int column, double *value) { return line.readPlainNumber(column, value, NumberSign::Any); };
    if (!typed(StockInColumn::Price, &price) || !typed(StockInColumn::Retail, &retail))
        return illegal;
    // On a posting a retail price of 0 passes only when the purchase price is 0 too: price "0"
    // with retail "0" passes, price "5" with retail "0" is refused; with retailAlways both are
    // refused.
    if (retail <= 0 && (retailAlways || price != 0))
        return row + QStringLiteral("不允许入库单中有零售价小于等于零，请查！");
    if (!typed(StockInColumn::Trade, &trade) || !typed(StockInColumn::Member, &member) || !line.readNumber(StockInColumn::Amount, &amount))
        return illegal;
    // The tests run in message order: an unreadable trade price is reported before a negative
    // purchase price.
    if (price < 0 || trade < 0 || member < 0)
        return row + QStringLiteral("入库单中<进货单价><批发价><会员价>不能小于零，请查！");
    // An empty tax rate is allowed and leaves 0; stagingValues and the draft write '0' for it.
    if (!line.cell(StockInColumn::TaxRate).isEmpty() && !line.readNumber(StockInColumn::TaxRate, &taxRate))
        return row + QStringLiteral("入库单中<税率>有非法字符，请查！");
    if (!typed(StockInColumn::TaxPrice, &taxPrice))
        return row + QStringLiteral("入库单中<含税单价>有非法字符，请查！");
    if (taxPrice < 0)
        return row + QStringLiteral("入库单中<含税单价>不能小于零，请查！");
    return {};
}

// Check 6: normalises the dates of the line in place; a production date that was typed must be
// a date too, so that nothing typed is dropped without a word.
QString dateProblem(StockInLine &line, const QDateTime &now, bool checkValidity)
{
    const QString row = StockInText::rowPrefix(line.row);
    const QString made = line.cell(StockInColumn::ManufacturerTime);
    const QString valid = line.cell(StockInColumn::ValidTime);
    // Both cells are rewritten before any test, so even a refused line leaves with its dates
    // normalised; made and valid keep the texts as typed for the tests below.
    line.setCell(StockInColumn::ManufacturerTime, normalizeDateText(made));
    line.setCell(StockInColumn::ValidTime, normalizeDateText(valid));
    const QDate validDate = normalisedDate(line.cell(StockInColumn::ValidTime));
    // A production date is bad only when something was typed and normalising left nothing.
    const bool madeBad = !made.isEmpty() && line.cell(StockInColumn::ManufacturerTime).isEmpty();
    if (!checkValidity)
        return madeBad || (!valid.isEmpty() && !validDate.isValid()) ? row + QStringLiteral("生产日期或有效期有误，请查！") : QString();
    if (madeBad || !validDate.isValid())
        return row + QStringLiteral("生产日期或有效期有误，请查！");
    // The validity date at midnight must lie after now, so a date of today is refused at any hour
    // and tomorrow passes.
    if (QDateTime(validDate, QTime(0, 0)) <= now)
        return row + QStringLiteral("有效期有误，请查证！");
    return {};
}

QString rejectedEntry(const StockInLine &line)
{
    // One entry per rejected line: row 3 gives "第(3)行", number/name/packing/manufacturer and the
    // quantity in 【数量：…】, ended by a carriage return so the entries stack in the question text.
    return QStringLiteral("第(") + QString::number(line.row) + QStringLiteral(")行") + line.cell(StockInColumn::DrugNo) + QLatin1Char('/')
           + line.cell(StockInColumn::DrugName) + QLatin1Char('/') + line.cell(StockInColumn::Packing) + QLatin1Char('/')
           + line.cell(StockInColumn::Manufacturer) + QStringLiteral("【数量：") + line.cell(StockInColumn::Quantity) + QStringLiteral("】\r");
}

} // namespace

LoadedBill loadedBillFromRows(const ResultSet &rows, int maxLines, const char *quantityColumn, const char *column22Field)
{
    LoadedBill bill;
    // When admitRows refuses the row count, the bill is returned as admitRows left it, without
    // lines.
    if (!admitRows(bill, rows.rowCount(), maxLines))
        return bill;
    using namespace StockInColumn;
    for (int r = 0; r < rows.rowCount(); ++r) {
        StockInLine line;
        line.row = r + 1;
        // Grid column to view field; only the quantity field differs between a draft
        // (InStockTotal) and a contract (cgAmount).
        const std::pair<int, const char *> copied[] = {{DrugNo, "DrugNo"},
                                                       {DrugName, "DrugName"},
                                                       {Packing, "DrugSpec"},
                                                       {Manufacturer, "Manufacturer"},
                                                       {ProducingArea, "ProducingArea"},
                                                       {PassNo, "PassNo"},
                                                       {PasselNo, "PasselNO"},
                                                       {Quantity, quantityColumn},
                                                       {Price, "Inprice"},
                                                       {Amount, "InStockMoney"},
                                                       {TaxRate, "Shlv"},
                                                       {Retail, "RetailMoney"},
                                                       {Trade, "TradePrice"},
                                                       {Member, "TradePrice2"},
                                                       {Quality, "Quality"},
                                                       {Cabinet, "CabinetName"},
                                                       {DrugId, "Drug_ID"}};
        for (const auto &[column, name] : copied)
            line.setCell(column, resultText(rows, r, name));
        // A null field name leaves ContractLineId empty, so holdsKey later finds no contract line
        // on the line.
        if (column22Field)
            line.setCell(ContractLineId, resultText(rows, r, column22Field));
        line.setCell(ManufacturerTime, resultDayText(rows, r, "ManufacturerTime"));
        line.setCell(ValidTime, resultDayText(rows, r, "ValidTime"));
        // Tax factor from the rate in percent: Shlv 13 gives 1.13, so an Inprice of 10 shows 11.3
        // as tax price and an InStockMoney of 100 shows 113 as tax amount, formatted by
        // money::lineText.
        const double factor = rows.value(r, QStringLiteral("Shlv")).toDouble() * 0.01 + 1;
        line.setCell(TaxPrice, money::lineText(factor * rows.value(r, QStringLiteral("Inprice")).toDouble()));
        line.setCell(TaxAmount, money::lineText(factor * rows.value(r, QStringLiteral("InStockMoney")).toDouble()));
        bill.lines << line;
    }
    // The header boxes take the first row's values only.
    bill.warehouse = resultText(rows, 0, "CabinetName");
    bill.date = rows.value(0, QStringLiteral("InStockTime")).toDateTime().date();
    // Oper_ID is wrapped in the recorder marker that draftRemark strips before a draft is saved.
    bill.memo = QStringLiteral("【录单人：") + resultText(rows, 0, "Oper_ID") + QStringLiteral("】");
    return bill;
}

QString draftRemark(const QString &memo)
{
    // Anchored at the start: removes leading spaces and one or more markers with the spaces after
    // each, so "  【录单人：a】【录单人：b】 note" becomes "note"; a marker later in the text stays.
    static const QRegularExpression recorders(QStringLiteral("^\\s*(?:【录单人：[^】]*】\\s*)+"));
    // Works on a copy; the caller's memo is unchanged.
    return QString(memo).remove(recorders);
}

QString StockInText::rowPrefix(int row)
{
    return QStringLiteral("第") + QString::number(row) + QStringLiteral("行，");
}

StockInPosting::StockInPosting(SocketConnection &connection, QString userId, QString userName)
    : BillPosting(connection, std::move(userId), std::move(userName))
{
}

StockInCheck StockInPosting::checkPosting(StockInBill &bill, const QDateTime &now)
{
    // Warehouse and supplier need both the box text and a key the window found for it; checkDraft
    // asks only for the supplier text.
    if (bill.warehouse.trimmed().isEmpty() || bill.warehouseId <= 0)
        return StockInCheck::refuse(QStringLiteral("请选择存放仓库!"), StockInFocus::Warehouse);
    if (bill.supplier.trimmed().isEmpty() || bill.supplierId <= 0)
        return StockInCheck::refuse(QStringLiteral("请选择供应商!"), StockInFocus::Supplier);
    // A total shown as "0" refuses even with lines present, and no lines refuses whatever the
    // total shows.
    if (bill.totalQuantity.trimmed() == QLatin1String("0") || bill.lines.isEmpty())
        return StockInCheck::refuse(QStringLiteral("请填写入库单!"));
    // Each pass runs only when the one before found nothing, so every line's quantity is checked
    // before any price and every price before any date.
    QString problem = firstLineProblem(bill.lines, quantityProblem);
    if (problem.isEmpty())
        problem = firstLineProblem(bill.lines, [](const StockInLine &line) { return priceProblem(line, false); });
    StockInCheck result;
    if (problem.isEmpty())
        problem = firstLineProblem(bill.lines, [&](StockInLine &line) {
            const QString dates = dateProblem(line, now, true);
            if (dates.isEmpty() && line.cell(StockInColumn::Quality) != kAccepted)
                result.rejectedList += rejectedEntry(line);
            return dates;
        });
    if (!problem.isEmpty())
        return StockInCheck::refuse(problem);
    // The handler is asked for after the line checks, so a faulty line is reported first.
    if (bill.handler.trimmed().isEmpty())
        return StockInCheck::refuse(QStringLiteral("请选择经手人"), StockInFocus::Handler);
    return result;
}

StockInCheck StockInPosting::checkDraft(StockInBill &bill)
{
    if (bill.supplier.trimmed().isEmpty())
        return StockInCheck::refuse(QStringLiteral("请选择供应商!"), StockInFocus::Supplier);
    if (bill.totalQuantity.trimmed() == QLatin1String("0") || bill.lines.isEmpty())
        return StockInCheck::refuse(QStringLiteral("入库单为空，不能保存!"));
    QString problem = firstLineProblem(bill.lines, quantityProblem);
    if (problem.isEmpty())
        problem = firstLineProblem(bill.lines, [](const StockInLine &line) { return priceProblem(line, true); });
    if (problem.isEmpty())
        problem = firstLineProblem(bill.lines, [](StockInLine &line) { return dateProblem(line, QDateTime(), false); });
    if (!problem.isEmpty())
        return StockInCheck::refuse(problem);
    if (bill.handler.trimmed().isEmpty())
        return StockInCheck::refuse(QStringLiteral("请选择经手人"), StockInFocus::Handler);
    return {};
}

QString StockInPosting::allocateNumber(bool purchase)
{
    // The allocator gets the prefix (CR for a purchase, QR otherwise), the query that finds a
    // stored bill of a number, and the message for a number already taken.
    return allocatePostingNumber(prefix(purchase), Sql("select InStock_ID from StockInfo Where InStock_id="),
                                 QStringLiteral("入库单已存在，请单击【入库】重试，若还出现本提示，则请暂进存入草稿，过一会重试！"));
}

QList<Sql> StockInPosting::stagingValues(const StockInBill &bill, const StockInLine &line, const QString &number,
                                         const QString &invoiceNo) const
{
    using namespace StockInColumn;
    // A line without a cabinet of its own is staged under the bill's trimmed warehouse; the draft
    // keeps the empty cell.
    const QString lineCabinet = line.cell(Cabinet).isEmpty() ? bill.warehouse.trimmed() : line.cell(Cabinet);
    const Sql taxRate = line.cell(TaxRate).isEmpty() ? Sql("'0'") : quotedCellNumber(line, TaxRate);
    // Same order as the first 27 values of a draft row in saveDraft, except the supplier invoice
    // number in 12th place, keys that are never NULL, the cabinet fallback and the user id instead
    // of the user name.
    return {
        Sql::text(number),
        Sql::key(line.drugKey()),
        Sql::key(bill.supplierId),
        Sql::day(bill.date),
        Sql::dayTextOrNull(line.cell(ManufacturerTime)),
        Sql::trimmedText(line.cell(PasselNo)),
        Sql::dayTextOrNull(line.cell(ValidTime)),
        quotedCellNumber(line, Quantity),
        quotedCellNumber(line, Price),
        quotedCellNumber(line, Amount),
        "'0'",
        Sql::text(invoiceNo),
        quotedCellNumber(line, Retail),
        "'0'",
        "'0'",
        "'0'",
        "'0'",
        Sql::text(lineCabinet),
        Sql::trimmedText(line.cell(Quality)),
        quotedCellNumber(line, Trade),
        quotedCellNumber(line, Member),
        Sql::key(bill.warehouseId),
        Sql::text(m_userId),
        Sql::trimmedText(line.cell(ProducingArea)),
        "'0'",
        "'0'",
        taxRate,
    };
}

void StockInPosting::bookContractProgress(const StockInBill &bill)
{
    // Contract progress is a help to the buyer, not part of the stock: a failing update here does
    // not stop the bill, so each runs on its own and its failure is passed over.
    const auto tryRun = [this](const Sql &sql) {
        try {
            m_connection.execute(kCommand, sql);
        } catch (const DataError &) {
            // Passed over: contract progress does not stop the bill.
        }
    };
    // Nothing to book when the bill has neither a contract number nor contract-line mode.
    if (bill.contractNo.trimmed().isEmpty() && !bill.contractLineMode)
        return;
    for (const StockInLine &line : bill.lines) {
        int lineKey = 0;
        // Only lines whose column 22 holds a contract line key are booked; the rest are skipped.
        if (!line.holdsKey(StockInColumn::ContractLineId, &lineKey))
            continue;
        double quantity = 0;
        // The read's result is not tested: a quantity that does not read adds 0.
        line.readNumber(StockInColumn::Quantity, &quantity);
        // The quantity is added first so the flag test of the next statement sees the new total:
        // InstockTotal 50 with finishAmount 30 plus 20 reaches 50 and the line is marked done.
        tryRun(Sql("update Stock_cght set finishAmount=finishAmount+ ") + Sql::number(quantity) + " where stock_id=" + Sql::key(lineKey));
        tryRun(Sql("update Stock_cght set flag=1  where stock_ID=") + Sql::key(lineKey) + " and finishAmount>=InstockTotal");
    }
    if (!bill.contractNo.trimmed().isEmpty()) {
        const Sql contract = Sql::trimmedText(bill.contractNo);
        // The contract gets flag2 only when none of its lines still has flag 0, counting lines
        // booked by earlier bills as well.
        tryRun(Sql("update Stock_cght set flag2=1  where Instock_ID=") + contract
               + " and (select count(flag) as aaa from stock_cght where  Instock_ID=" + contract + " and flag=0)=0");
    }
}

void StockInPosting::bookPayable(const StockInBill &bill, const QString &number, const QDate &today)
{
    // Only accepted lines are owed to the supplier: rejected goods go back on the rejected-goods bill.
    const ResultSet sums = m_connection.query(
        kCommand, Sql("select inStock_ID,Supplyer_ID,Sum(InStockMoney*(shlv+100)*0.01) as InStockMoney from StockInfoTemp Where InStock_id=")
                      + Sql::text(number) + " and Quality=" + Sql::text(kAccepted) + " Group by inStock_ID,Supplyer_ID");
    // Every staging row carries the bill's supplier, so this runs at most once; a bill without an
    // accepted line books nothing. The sum includes tax: InStockMoney 100 at shlv 13 counts as
    // 113.
    for (int r = 0; r < sums.rowCount(); ++r) {
        const Sql amount = Sql::number(sums.value(r, 2).toDouble());
        const Sql supplier = Sql::key(sums.value(r, 1).toInt());
        // The balance is read before the Pay update below, so NeedPay is the old balance plus this
        // bill, the balance after it; a supplier missing from SupplyerInfo gets NeedPay 0.
        const ResultSet balance = m_connection.query(kCommand, Sql("Select Pay from SupplyerInfo where Supplyer_ID=") + supplier);
        const Sql needPay = balance.rowCount() == 0 ? Sql("0") : Sql::number(balance.value(0, 0).toDouble() + sums.value(r, 2).toDouble());
        // Pay and IncPay both take the bill's amount, DecPay is 0, and Pay_Items holds the bill
        // number.
        m_connection.execute(kCommand, Sql("insert into SupplyerDetail (PayTime,Supplyer_ID,Pay,NeedPay,IncPay,DecPay,Pay_Type,Pay_Items,"
                                           "PayMan,OpMan,Memo) Values(")
                                           + Sql::join({Sql::day(today), supplier, amount, needPay, amount, "0", Sql::text(QStringLiteral("采购入库")),
                                                        Sql::text(number), Sql::trimmedText(bill.handler), Sql::text(m_userName),
                                                        Sql::trimmedText(bill.memo)},
                                                       ",")
                                           + ")");
        m_connection.execute(kCommand, Sql("Update Supplyerinfo Set pay=Pay+") + amount + " Where Supplyer_ID=" + supplier);
    }
}

QString StockInPosting::post(const StockInBill &bill, bool changeSalePrices)
{
    // Server date read before the transaction starts; it dates the payable rows.
    const QDate today = serverNow(m_connection).date();
    // Every statement up to scope.commit() runs in this transaction; a DataError thrown on the way
    // leaves before the commit.
    TransactionScope scope(m_connection, kCommand);
    // Allocated inside the transaction, before any row uses the number.
    const QString number = allocateNumber(bill.purchase);
    const Sql billLiteral = Sql::text(number);
    const Sql supplier = Sql::key(bill.supplierId);

    for (const StockInLine &line : bill.lines) {
        // Each line sets the drug's last purchase price (tax-inclusive) and supplier; when a drug
        // is on two lines, the later line's values remain.
        m_connection.execute(kCommand, Sql("Update DrugInfo Set lastjj=") + Sql::number(line.number(StockInColumn::TaxPrice)) + ",supplyer_id="
                                           + supplier + " where Drug_ID=" + Sql::key(line.drugKey()));
        // The dictionary's sale prices change only when the caller asks.
        if (changeSalePrices)
            m_connection.execute(kCommand, Sql("Update DrugInfo Set RetailMoney=") + quotedCellNumber(line, StockInColumn::Retail) + ",TradePrice="
                                               + quotedCellNumber(line, StockInColumn::Trade) + ",TradePrice2="
                                               + quotedCellNumber(line, StockInColumn::Member) + " where Drug_ID=" + Sql::key(line.drugKey()));
    }

    // Looked up once and written on every staged line.
    const QString invoiceNo = supplierInvoiceNo(bill.supplierId);
    for (const StockInLine &line : bill.lines) {
        // Any DataError from staging a line becomes the date-range message for that row, keeping
        // the failing statement.
        try {
            stageLine(stagingValues(bill, line, number, invoiceNo));
        } catch (const DataError &error) {
            throw DataError(StockInText::rowPrefix(line.row) + QStringLiteral("入库单中<生产日期><有效期>越界，请查！"), error.statement());
        }
    }

    // Contract progress is booked before the stock copies; its failures never stop the posting.
    bookContractProgress(bill);
    const Sql accepted = Sql(" Where InStock_ID=") + billLiteral + " and Quality=" + Sql::text(kAccepted);
    const Sql stockColumns("Stock_id,inStock_ID,Drug_ID,Supplyer_ID,InStockTime,ManufacturerTime,PasselNO,ValidTime,"
                           "InStockTotal,Inprice,InStockMoney,InStockNO,InVoiceNo,CabinetName,Quality,Cabinet_ID,ProducingArea");
    const Sql infoColumns("Stock_id,inStock_ID,Drug_ID,Supplyer_ID,InStockTime,ManufacturerTime,PasselNO,ValidTime,"
                          "InStockTotal,Inprice,InStockMoney,InStockNO,InVoiceNo,RetailMoney,CabinetName,Quality,TradePrice,"
                          "TradePrice2,Oper_ID,ProducingArea");
    // Accepted lines go to Stockinfo and Stock, lines of any other quality only to Stockinfo_js.
    copyStaged("Stockinfo", infoColumns, accepted);
    copyStaged("Stock", stockColumns, accepted);
    copyStaged("Stockinfo_js", stockColumns, Sql(" Where InStock_ID=") + billLiteral + " and Quality<>" + Sql::text(kAccepted));
    // Only a purchase bill creates a payable and a register row.
    if (bill.purchase) {
        bookPayable(bill, number, today);
        m_connection.execute(kCommand, Sql("insert into A_Instock_ID (InStock_ID) values (") + billLiteral + ")");
    }
    // The staging rows and the draft the bill came from are removed before the commit.
    dropStaged(number);
    dropLoadedDraft(kDeleteDraft, bill.loadedDraft);
    scope.commit();
    return number;
}

QString StockInPosting::saveDraft(const StockInBill &bill)
{
    using namespace StockInColumn;
    // saveDraftLines gets the draft prefix, the delete statement for the loaded draft and a writer
    // that inserts the lines under the number it hands over.
    return saveDraftLines(prefix(bill.purchase), kDeleteDraft, bill.loadedDraft, [&](const QString &number) {
        for (const StockInLine &line : bill.lines) {
            int contractLine = 0;
            const bool hasContractLine = line.holdsKey(ContractLineId, &contractLine);
            // Unlike the staging values, supplier and warehouse may be NULL, the cabinet stays as
            // typed, Oper_ID takes the user name, and four more values keep the supplier text, the
            // remark, the contract number and the contract line key.
            const QList<Sql> values = {
                Sql::text(number),
                Sql::key(line.drugKey()),
                Sql::keyOrNull(bill.supplierId),
                Sql::day(bill.date),
                Sql::dayTextOrNull(line.cell(ManufacturerTime)),
                Sql::trimmedText(line.cell(PasselNo)),
                Sql::dayTextOrNull(line.cell(ValidTime)),
                quotedCellNumber(line, Quantity),
                quotedCellNumber(line, Price),
                quotedCellNumber(line, Amount),
                "'0'",
                "'0'",
                quotedCellNumber(line, Retail),
                "'0'",
                "'0'",
                "'0'",
                "'0'",
                Sql::trimmedText(line.cell(Cabinet)),
                Sql::trimmedText(line.cell(Quality)),
                quotedCellNumber(line, Trade),
                quotedCellNumber(line, Member),
                Sql::keyOrNull(bill.warehouseId),
                Sql::text(m_userName),
                Sql::trimmedText(line.cell(ProducingArea)),
                "'0'",
                "'0'",
                line.cell(TaxRate).isEmpty() ? Sql("'0'") : quotedCellNumber(line, TaxRate),
                Sql::trimmedText(bill.supplier),
                Sql::trimmedText(draftRemark(bill.memo)),
                Sql::trimmedText(bill.contractNo),
                hasContractLine ? Sql::key(contractLine) : Sql::null(),
            };
            m_connection.execute(kCommand, Sql("Insert into StockinfoCaoGao (InStock_ID,Drug_ID,Supplyer_ID,InStocktime,ManufacturerTime,"
                                               "PasselNO,ValidTime,InStocktotal,InPrice,InStockMoney,InStockNO,InvoiceNo,RetailMoney,Retail1,"
                                               "Retail2,Retail3,Retail4,CabinetName,Quality,TradePrice,TradePrice2,Cabinet_ID,Oper_ID,"
                                               "ProducingArea,DeDuctMoney,ReturnMoney,Shlv,SupplyerName,remark,htbh,ht_stock_ID) Values(")
                                               + Sql::join(values, ",") + ")");
        }
    });
}

LoadedBill StockInPosting::loadDraft(const QString &number, int maxLines)
{
    // Rows in Stock_id order.
    const ResultSet rows
        = m_connection.query(QStringLiteral("UserQry"), Sql("select * from viewInStockCaoGao where InStock_ID=") + Sql::trimmedText(number)
                                                            + " order by Stock_id");
    // Draft quantity comes from InStockTotal; ht_Stock_ID fills column 22, so contract lines keep
    // their key through a save and load.
    LoadedBill bill = loadedBillFromRows(rows, maxLines, "InStockTotal", "ht_Stock_ID");
    // The extra header fields are filled only when the draft was found and fits into maxLines.
    if (bill.found && !bill.tooMany) {
        bill.contractNo = resultText(rows, 0, "htbh");
        bill.supplier = resultText(rows, 0, "SupplyerName");
        // The memo becomes the recorder marker from loadedBillFromRows followed by the remark with
        // any older markers removed.
        bill.memo += draftRemark(resultText(rows, 0, "Remark"));
    }
    return bill;
}

LoadedBill StockInPosting::loadContractLines(const QString &contractNo, int maxLines)
{
    // Open lines only: flag 0 and something still to receive.
    const ResultSet rows = m_connection.query(QStringLiteral("UserQry"), Sql("select * from viewStock_cght where InStock_ID=")
                                                                         + Sql::trimmedText(contractNo) + " and flag=0 and cgAmount>0  order by Stock_id");
    // cgAmount, the quantity still to receive, becomes the line's quantity; the contract line's
    // Stock_ID goes in column 22, the key bookContractProgress updates on posting.
    LoadedBill bill = loadedBillFromRows(rows, maxLines, "cgAmount", "Stock_ID");
    if (bill.found && !bill.tooMany) {
        // Contract number and supplier name come from the first row.
        bill.contractNo = resultText(rows, 0, "InStock_ID");
        bill.supplier = resultText(rows, 0, "Name");
    }
    return bill;
}

void StockInPosting::discardStaging(const QString &number)
{
    // Removes every StockInfoTemp row of the number.
    m_connection.execute(kCommand, Sql("Delete from StockInfoTemp Where InStock_id=") + Sql::text(number));
}

} // namespace qwn
