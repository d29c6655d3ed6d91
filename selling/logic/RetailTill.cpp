#include "selling/RetailTill.h"

#include "common/BatchWithdrawal.h"
#include "common/BillNumber.h"
#include "common/ServerTime.h"
#include "common/ResultValues.h"
#include "data/DataError.h"
#include "data/NumberText.h"
#include "data/SocketConnection.h"
#include "data/TransactionScope.h"
#include "money/Money.h"
#include "selling/BookedLine.h"
#include "selling/MemberBalances.h"

#include <utility>

namespace qwn {

namespace {

const QString kQuery = QStringLiteral("UserQry");
const QString kCommand = QStringLiteral("CommandQry");

// The columns every look-up of the stock list selects. A batch's ChangeSale is its kind's, from the
// kinds grouped by name once per look-up: the view's own column scans the kinds for every batch,
// which costs a one-letter look-up in a shop of a few dozen kinds about as much again as the rest
// of its reading. It stays a column's subquery: as a join it turned the planner to walking every
// drug in name order on a set without statistics, and the order of rows that sort alike with it.
const Sql kViewStockColumns(
    " DrugName,ValidTime,DrugNo,DrugSpec,InstockTotal,CabinetName,Manufacturer,PasselNo,RetailMoney,Py_Code,TradePrice,TradePrice2,"
    "(Select ChangeSale from (Select Name,Max(ChangeSale) as ChangeSale from DrugKind group by Name) K where K.Name=V.DrugKind) as ChangeSale,"
    "Inprice,Stock_ID,Drug_ID,DrugUnit,NotZK,isTj ");

// The pinyin look-up's pattern: the setting's prefix (a "%" finds the letters anywhere), the typed
// letters in capitals, then anything.
Sql pinyinPattern(const QString &typed, const QString &likePrefix)
{
    return Sql::likeTypedStart(typed.trimmed().toUpper(), likePrefix.trimmed());
}

// The first screen's warehouse condition: the look-ups' own, with each key compared as a value
// (Cabinet_ID+0). SQLite guesses what share of the batches an equality with a column holds for
// from the value it is compared with (half for 1, a quarter for any other key), and on a large
// shop the smaller share, or a set without statistics, turned it to reading every batch and
// sorting them all; a value's comparison weighs little, and the drugs are walked in name order in
// every warehouse.
Sql firstScreenCabinets(const QList<int> &cabinetFilter, const Sql &column = Sql("Cabinet_ID"))
{
    if (cabinetFilter.isEmpty())
        return {};
    QList<Sql> keys;
    for (const int key : cabinetFilter)
        keys << column + "+0=" + Sql::key(key);
    return Sql(" and (") + Sql::join(keys, " or ") + ")";
}

// The first screen's rows in the list's order; rows that sort alike in the order the whole list
// most often gives them.
const Sql kFirstScreenOrder(" Order by DrugName,ValidTime,PY_Code,Drug_ID,Stock_ID");

// Cash against the amount due: both are figures of cents, which binary sums leave a hair off.
constexpr double kCashTolerance = 0.000000001;

bool flag(const ResultSet &rows, int row, const char *column)
{
    const QVariant v = rows.value(row, QLatin1String(column));
    const QString t = v.toString().trimmed();
    return t.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0 || t.toDouble() != 0;
}

// A typed number that must be one; the message names what is wrong.
double requireNumber(const QString &typed, const QString &message)
{
    const std::optional<double> value = typedNumber(typed);
    if (!value)
        throw DataError(message);
    return *value;
}

// A price box used for a line: its number, or nullopt when it is empty or 0 (then the ordinary
// price applies).
std::optional<double> specialPrice(const QString &typed, bool *bad)
{
    if (typed.trimmed().isEmpty())
        return std::nullopt;
    const std::optional<double> value = typedNumber(typed);
    if (!value) {
        *bad = true;
        return std::nullopt;
    }
    if (*value == 0)
        return std::nullopt;
    return value;
}

} // namespace

bool expiredAt(const QDateTime &validTime, const QDateTime &now)
{
    return validTime.isValid() && now > QDateTime(validTime.date(), QTime(0, 0));
}

bool nearExpiry(const QDateTime &validTime, const QDateTime &from, int warnDays)
{
    return validTime.isValid() && from.isValid() && from.msecsTo(validTime) < qint64(warnDays) * 86400000;
}

std::optional<double> typedNumber(const QString &text)
{
    double value = 0;
    if (!readPlainNumberText(text, &value, NumberSign::Any))
        return std::nullopt;
    return value;
}

StockRow StockRow::fromResult(const ResultSet &rows, int row)
{
    StockRow r;
    r.stockId = rows.value(row, QStringLiteral("Stock_ID")).toInt();
    r.drugId = rows.value(row, QStringLiteral("Drug_ID")).toInt();
    r.drugName = resultText(rows, row, "DrugName");
    r.drugNo = resultText(rows, row, "DrugNo");
    r.drugSpec = resultText(rows, row, "DrugSpec");
    r.drugUnit = resultText(rows, row, "DrugUnit");
    r.manufacturer = resultText(rows, row, "Manufacturer");
    r.passelNo = resultText(rows, row, "PasselNo");
    r.cabinetName = resultText(rows, row, "CabinetName");
    r.pyCode = resultText(rows, row, "Py_Code");
    r.changeSale = resultText(rows, row, "ChangeSale");
    r.validTime = dateTimeFromServerValue(rows.value(row, QStringLiteral("ValidTime")));
    r.inStockTotal = resultNumber(rows, row, "InstockTotal");
    r.retailMoney = resultNumber(rows, row, "RetailMoney");
    r.tradePrice = resultNumber(rows, row, "TradePrice");
    r.tradePrice2 = resultNumber(rows, row, "TradePrice2");
    r.inPrice = resultNumber(rows, row, "Inprice");
    r.notZk = flag(rows, row, "NotZK");
    r.isTj = flag(rows, row, "isTj");
    return r;
}

RetailTill::RetailTill(SocketConnection &connection, QString userId)
    : m_connection(connection), m_userId(std::move(userId))
{
}

QString RetailTill::startBill()
{
    m_billNo = reserveBillNumber(m_connection, QStringLiteral("LS"), m_userId);
    return m_billNo;
}

Sql RetailTill::cabinetCondition(const QList<int> &cabinetFilter)
{
    if (cabinetFilter.isEmpty())
        return {};
    QList<Sql> keys;
    for (const int key : cabinetFilter)
        keys << Sql::key(key);
    return Sql(" and ( Cabinet_ID=") + Sql::join(keys, " or Cabinet_id=") + ")";
}

Sql RetailTill::lookUpStatement(StockLookUp kind, const QString &typed, const QList<int> &cabinetFilter, const QString &likePrefix,
                                DrugNoMatch match)
{
    const QString t = typed.trimmed();
    Sql condition;
    switch (kind) {
    case StockLookUp::BarCode:
        condition = Sql(" and Item_Code=") + Sql::text(t);
        break;
    case StockLookUp::PinYin:
        condition = Sql(" and Upper(PY_Code) like ") + pinyinPattern(t, likePrefix);
        break;
    case StockLookUp::DrugName:
        condition = Sql(" and DrugName like ") + Sql::likeTypedStart(t);
        break;
    case StockLookUp::DrugNo:
        switch (match) {
        case DrugNoMatch::Whole:
            condition = Sql(" and DrugNo=") + Sql::text(t);
            break;
        case DrugNoMatch::Left:
            condition = Sql(" and DrugNo like ") + Sql::likeTypedStart(t);
            break;
        case DrugNoMatch::Right:
            condition = Sql(" and DrugNo like ") + Sql::likeTypedEnd(t);
            break;
        case DrugNoMatch::Part:
            condition = Sql(" and DrugNo like ") + Sql::likeTypedContains(t);
            break;
        }
        break;
    }
    return Sql("Select ") + kViewStockColumns + "from viewStock V Where InStockTotal>0 and IsChecked='1'" + condition
           + cabinetCondition(cabinetFilter) + " Order by DrugName,ValidTime";
}

ResultSet RetailTill::lookUp(StockLookUp kind, const QString &typed, const QList<int> &cabinetFilter,
                             const QString &likePrefix, DrugNoMatch match)
{
    return m_connection.query(kQuery, lookUpStatement(kind, typed, cabinetFilter, likePrefix, match));
}

Sql RetailTill::firstScreenStatement(StockLookUp kind, const QString &typed, const QList<int> &cabinetFilter, const QString &likePrefix)
{
    const QString t = typed.trimmed();
    if (kind != StockLookUp::PinYin || t.size() != 1)
        return {};
    // The code inside an expression keeps the planner off the pinyin index, so that the drugs are
    // read in name order and the first rows come without reading and sorting the whole list. The
    // walk ends at the name of the kFirstScreenWalk-th drug: every row of a later name comes after
    // the rows it found there, so a screen of them begins the list. A drug without a name comes
    // first in the list, before any bound: where one is (an older set's), nothing is walked.
    return Sql("Select top ") + Sql::integer(kFirstScreenRows) + " " + kViewStockColumns
           + "from viewStock V Where InStockTotal>0 and IsChecked='1' and Upper(PY_Code+'') like " + pinyinPattern(t, likePrefix)
           + " and DrugName<=(Select max(DrugName) from (Select top " + Sql::integer(kFirstScreenWalk)
           + " DrugName from DrugInfo Order by DrugName) F) and not exists (Select * from DrugInfo Where DrugName is null)"
           + firstScreenCabinets(cabinetFilter) + kFirstScreenOrder;
}

Sql RetailTill::firstScreenByBatchesStatement(StockLookUp kind, const QString &typed, const QList<int> &cabinetFilter,
                                              const QString &likePrefix)
{
    const QString t = typed.trimmed();
    if (kind != StockLookUp::PinYin || t.size() != 1)
        return {};
    // The letter's drugs are read from the pinyin index alone and their batches judged first
    // (stock, warehouse) from the index of a drug's batches; a drug's own row is read for the
    // batches that pass only, and only those are sorted. The view's drug is named by the batch's
    // too: with the batch's key alone, statistics that call the drugs few (a set analyzed while
    // small) let the planner read every drug again for each of the letter's drugs.
    return Sql("Select top ") + Sql::integer(kFirstScreenRows) + " " + kViewStockColumns
           + "from (Select S.Stock_ID as Batch,S.Drug_ID as Drug from Stock S inner join DrugInfo D on D.Drug_ID=S.Drug_ID Where S.InStockTotal>0"
             " and Upper(D.PY_Code) like "
           + pinyinPattern(t, likePrefix) + firstScreenCabinets(cabinetFilter, Sql("S.Cabinet_ID"))
           + ") B cross join viewStock V Where V.Stock_ID=B.Batch and V.Drug_ID=B.Drug and IsChecked='1'" + kFirstScreenOrder;
}

ResultSet RetailTill::lookUpFirstScreen(StockLookUp kind, const QString &typed, const QList<int> &cabinetFilter, const QString &likePrefix)
{
    const Sql walk = firstScreenStatement(kind, typed, cabinetFilter, likePrefix);
    if (walk.isEmpty())
        return ResultSet();
    const ResultSet rows = m_connection.query(kQuery, walk);
    if (rows.rowCount() == kFirstScreenRows)
        return rows;
    return m_connection.query(kQuery, firstScreenByBatchesStatement(kind, typed, cabinetFilter, likePrefix));
}

QStringList RetailTill::warehouseNames(const QString &list)
{
    QStringList names;
    for (QString item : list.split(QLatin1Char(','))) {
        item = item.trimmed();
        if (item.size() >= 2 && item.startsWith(QLatin1Char('\'')) && item.endsWith(QLatin1Char('\'')))
            item = item.mid(1, item.size() - 2).trimmed();
        names << item;
    }
    return names;
}

bool RetailTill::warehouseInList(const QString &name, const QString &list)
{
    const QString wanted = name.trimmed();
    if (wanted.isEmpty())
        return false;
    for (const QString &item : warehouseNames(list)) {
        if (item.compare(wanted, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

SaleWarehouses RetailTill::saleWarehouses(const QList<LookupEntry> &cabinets, const QString &saleList, const QString &queryList)
{
    SaleWarehouses result;
    if (cabinets.isEmpty())
        return result;
    if (queryList.contains(QStringLiteral("单仓库操作")))
        result.entries.append({QStringLiteral("单仓库操作"), 0});
    // The user's whole list, shown by its names as the warehouses after it are.
    result.entries.append({warehouseNames(saleList).join(QLatin1Char(',')), -100});
    for (const LookupEntry &cabinet : cabinets) {
        const QString name = cabinet.name.trimmed();
        if (!warehouseInList(name, saleList))
            continue;
        const int id = cabinet.key.toInt();
        result.entries.append({name, id});
        result.allowedCabinetIds.append(id);
    }
    return result;
}

double RetailTill::wholePackQuantityOnBill(int stockId)
{
    const ResultSet sum = m_connection.query(kQuery, Sql("select sum(SaleAmount) as s from SaleTemp where Sale_ID=") + Sql::text(m_billNo)
                                                         + " and HangIt=0 and Stock_ID=" + Sql::key(stockId) + " and PartStock_ID is null");
    return sum.rowCount() ? sum.value(0, 0).toDouble() : 0.0;
}

QString RetailTill::refuseStockRow(const StockRow &row, const QDateTime &now)
{
    if (expiredAt(row.validTime, now))
        return QStringLiteral("此药品已经过期不能被销售！");
    if (BatchWithdrawal::atMost(row.inStockTotal, wholePackQuantityOnBill(row.stockId)))
        return QStringLiteral("此药品已经无药可卖了！");
    return QString();
}

AmountCheck RetailTill::checkSaleAmount(const StockRow &row, const QString &quantity, bool stockColumnShown)
{
    AmountCheck check;
    check.quantity = quantity;
    const std::optional<double> amount = typedNumber(quantity);
    if (!amount) {
        check.message = QStringLiteral("数量输入的不是一个有效数量，请重输！");
        return check;
    }
    if (*amount == 0) {
        check.message = QStringLiteral("数量不能为0！");
        return check;
    }
    const double onBill = wholePackQuantityOnBill(row.stockId);
    if (!BatchWithdrawal::atMost(onBill + *amount, row.inStockTotal)) {
        const double rest = BatchWithdrawal::rest(row.inStockTotal, onBill);
        if (stockColumnShown) {
            check.message = QStringLiteral("这批药品最多只有") + plainNumberText(rest);
            check.quantity = rest > 0 ? plainNumberText(rest) : QStringLiteral("1");
        } else {
            check.message = QStringLiteral("这批药品已不足销售!");
        }
        return check;
    }
    check.ok = true;
    return check;
}

AmountCheck RetailTill::checkPickedAmount(const StockRow &picked, const QString &quantity)
{
    AmountCheck check = checkSaleAmount(picked, quantity, true);
    if (!check.ok && check.message.startsWith(QStringLiteral("这批药品最多只有"))) {
        check.message = QStringLiteral("本批次药品最多只有") + plainNumberText(BatchWithdrawal::rest(picked.inStockTotal, wholePackQuantityOnBill(picked.stockId)))
            + QStringLiteral("，或请选择其它批次！");
    }
    return check;
}

std::optional<LinePrices> RetailTill::linePrices(const LinePriceInput &input)
{
    LinePrices prices;
    const std::optional<double> price = typedNumber(input.price);
    if (!price && !input.price.trimmed().isEmpty())
        throw DataError(QStringLiteral("单价输入的不是一个有效数，请重输!"));
    const double ordinary = price.value_or(0);
    bool badVip = false;
    bool badMember = false;
    const std::optional<double> vip = specialPrice(input.vipPrice, &badVip);
    const std::optional<double> member = specialPrice(input.memberPrice, &badMember);
    if (input.vipTicked && badVip)
        throw DataError(QStringLiteral("批发价输入的不是一个有效数，请重输!"));
    if (input.memberTicked && badMember)
        throw DataError(QStringLiteral("会员价输入的不是一个有效数，请重输!"));

    prices.outPriceTemp = ordinary;
    prices.outPrice = ordinary;
    if (input.vipTicked && vip)
        prices.outPrice = *vip;
    else if (input.memberTicked && member)
        prices.outPrice = *member;
    // The price a member's repricing gives the line, whichever comes first, the card or the line.
    prices.outPrice2 = member && !badMember && input.memberPriceAllowed ? *member : ordinary;

    if (input.notZk) {
        prices.discount = 100;
    } else if (input.lineDiscountEnabled) {
        const std::optional<double> discount = typedNumber(input.lineDiscount);
        if (!discount || *discount < 0 || *discount > 100)
            return std::nullopt;
        prices.discount = *discount;
    } else {
        prices.discount = typedNumber(input.billDiscount).value_or(100);
    }
    return prices;
}

void RetailTill::addLine(const StockRow &row, const QString &quantity, const LinePrices &prices, int customerId)
{
    const double amount = requireNumber(quantity, QStringLiteral("数量输入的不是一个有效数量，请重输！"));
    const QString name = row.isTj ? QStringLiteral("#") + row.drugName : row.drugName;
    const QList<Sql> values = {
        Sql::text(m_billNo),
        "getdate()",
        Sql::key(row.stockId),
        Sql::key(row.drugId),
        Sql::text(row.manufacturer),
        Sql::text(row.drugSpec),
        Sql::number(amount),
        Sql::number(row.inPrice),
        Sql::number(prices.outPrice),
        Sql::key(customerId),
        Sql::text(m_userId),
        Sql::text(name),
        Sql::number(prices.discount),
        Sql::number(prices.outPrice2),
        Sql::number(prices.outPriceTemp),
        "'8'",
        Sql::text(row.passelNo),
        "0",
        Sql::text(row.drugNo),
        Sql::text(row.drugUnit),
        Sql::bit(row.notZk),
        Sql::bit(row.isTj),
    };
    m_connection.execute(kCommand, Sql("Insert into saleTemp (sale_ID,SaleTime,Stock_ID,Drug_ID,Manufacturer,DrugSpec,SaleAmount,Inprice,"
                                       "OutPrice,CusTomer_ID,Oper_ID,DrugName,Discount,OutPrice2,OutPriceTemp,SaleOnce,PasselNo,HangIt,"
                                       "DrugNo,DrugUnit,NotZK,isTj) Values(")
                                       + Sql::join(values, ",") + ")");
}

ResultSet RetailTill::billLines()
{
    return m_connection.query(kQuery, Sql("Select * from ViewsaleTemp Where Sale_ID=") + Sql::text(m_billNo) + " and HangIt=0 order by temp_id");
}

BillTotals RetailTill::totals(const ResultSet &lines)
{
    BillTotals t;
    const int amountColumn = lines.columnIndex(QStringLiteral("SaleAmount"));
    const int priceColumn = lines.columnIndex(QStringLiteral("OutPrice"));
    const int discountColumn = lines.columnIndex(QStringLiteral("Discount"));
    const int ordinaryPriceColumn = lines.columnIndex(QStringLiteral("OutPriceTemp"));
    const int tjColumn = lines.columnIndex(QStringLiteral("isTj"));
    t.lineCount = lines.rowCount();
    double ordinary = 0;
    for (int row = 0; row < lines.rowCount(); ++row) {
        const double amount = lines.value(row, amountColumn).toDouble();
        const BookedLine line =
            BookedLine::of(amount, lines.value(row, priceColumn).toDouble(), lines.value(row, discountColumn).toDouble());
        t.itemCount += amount;
        t.totalBefore += line.before;
        // A line without its ordinary price is taken at the price it is sold at: no saving.
        const QVariant ordinaryPrice = ordinaryPriceColumn < 0 ? QVariant() : lines.value(row, ordinaryPriceColumn);
        ordinary += ordinaryPrice.isNull() ? line.before : BookedLine::ordinaryAmount(amount, ordinaryPrice.toDouble());
        t.discountTotal += line.discount;
        t.totalAfter += line.due;
        if (tjColumn >= 0 && lines.value(row, tjColumn).toDouble() != 0)
            t.specialTotal += line.due;
        else
            t.ordinaryTotal += line.due;
    }
    // Sums of cents, kept to the cent: a sum of many doubles drifts off it in the last bits.
    for (double *sum : {&t.totalBefore, &t.discountTotal, &t.totalAfter, &t.specialTotal, &t.ordinaryTotal})
        *sum = money::cents(*sum);
    t.saved = money::cents(money::cents(ordinary) - t.totalAfter);
    return t;
}

void RetailTill::removeLine(int tempId, bool asNegativeLine)
{
    // The negative copy carries every column that tells the line apart (no-discount drug, split
    // unit, batch number), so a later repricing and the batch's rest treat it as the line it cancels.
    const Sql sql = asNegativeLine
        ? Sql("Insert into saleTemp (sale_ID,SaleTime,Stock_ID,Drug_ID,Manufacturer,DrugSpec,SaleAmount,Inprice,OutPrice,"
              "CusTomer_ID,Oper_ID,DrugName,Discount,OutPrice2,OutPriceTemp,SaleOnce,Part_ID,PartStock_ID,PasselNo,DrugNo,"
              "DrugUnit,NotZK,isTj)  select sale_ID,SaleTime,Stock_ID,Drug_ID,Manufacturer,DrugSpec,-SaleAmount,Inprice,"
              "OutPrice,CusTomer_ID,Oper_ID,DrugName,Discount,OutPrice2,OutPriceTemp,SaleOnce,Part_ID,PartStock_ID,PasselNo,"
              "DrugNo,DrugUnit,NotZK,isTj from SaleTemp Where Temp_ID=")
              + Sql::key(tempId)
        : Sql("Delete from SaleTemp Where Temp_ID=") + Sql::key(tempId);
    m_connection.execute(kCommand, sql);
}

void RetailTill::holdBill()
{
    m_connection.execute(kCommand, Sql("update saleTemp set HangIt=1  where  sale_ID=") + Sql::text(m_billNo));
    startBill();
}

ResultSet RetailTill::heldBills(const QString &user)
{
    return m_connection.query(kQuery, Sql("select Sale_ID from saleTemp where Oper_ID=") + Sql::text(user) + " and HangIt=1 GROUP BY Sale_ID");
}

ResultSet RetailTill::heldLines(const QString &billNo, const QString &user)
{
    return m_connection.query(kQuery, Sql("select * from saletemp where sale_ID=") + Sql::text(billNo) + " and Oper_ID=" + Sql::text(user)
                                          + " and HangIt=1");
}

void RetailTill::deleteHeldBill(const QString &billNo, const QString &user)
{
    m_connection.execute(kCommand, Sql("delete saletemp where sale_ID=") + Sql::text(billNo) + " and Oper_ID=" + Sql::text(user) + " and HangIt=1");
}

void RetailTill::takeBack(const QString &billNo, const QString &user)
{
    m_connection.execute(kCommand,
                         Sql("update saleTemp set HangIt=0  where Oper_ID=") + Sql::text(user) + " and HangIt=1 and sale_ID=" + Sql::text(billNo));
    m_billNo = billNo;
}

QString RetailTill::setDoses(int currentDoses, int doses)
{
    // Doses below one would zero every line, and the next change would divide by it.
    if (doses < 1 || currentDoses < 1)
        throw DataError(QStringLiteral("数量输入的不是一个有效数量(整数)，请重输！"));
    m_connection.execute(kCommand, Sql("Update SaleTemp set SaleAmount=SaleAmount/") + Sql::integer(currentDoses) + "*" + Sql::integer(doses)
                                       + " Where Sale_id=" + Sql::text(m_billNo) + " and HangIt=0");
    const ResultSet lines = m_connection.query(
        kQuery, Sql("select T.DrugName, T.SaleAmount, S.InStocktotal from SaleTemp T inner join Stock S on S.Stock_ID=T.Stock_ID"
                    " where T.Sale_id=")
                    + Sql::text(m_billNo) + " and T.HangIt=0 and T.Part_ID is null order by T.Temp_ID");
    for (int row = 0; row < lines.rowCount(); ++row) {
        if (resultNumber(lines, row, "SaleAmount") > resultNumber(lines, row, "InStocktotal"))
            return resultText(lines, row, "DrugName");
    }
    return QString();
}

void RetailTill::repriceForCustomer(bool member, int customerId, double discount)
{
    const Sql bill = Sql::text(m_billNo);
    m_connection.executeInTransaction(
        kCommand, {member ? Sql("Update SaleTemp Set OutPrice=OutPrice2,Customer_ID=") + Sql::key(customerId) + " Where Sale_ID=" + bill
                          : Sql("Update SaleTemp Set OutPrice=OutPriceTemp,Customer_ID=0 Where Sale_ID=") + bill,
                   Sql("Update SaleTemp Set  DisCount=") + Sql::number(discount) + " Where Sale_ID=" + bill + " and NotZK=0 "});
}

ResultSet RetailTill::memberByCard(const QString &card)
{
    return m_connection.query(kQuery, Sql("Select * from Customer where InsureID=") + Sql::text(card));
}

double RetailTill::memberRate(const ResultSet &member)
{
    const QVariant rate = member.value(0, QStringLiteral("DisCount"));
    return rate.toString().trimmed().isEmpty() ? 100 : rate.toDouble();
}

CardReaderSettings RetailTill::cardReader(SocketConnection &connection)
{
    const ResultSet reader = connection.query(kQuery, Sql("select * from hyCarWay"));
    CardReaderSettings settings;
    if (reader.rowCount() == 0)
        return settings;
    auto flag = [&](const char *column) {
        const QString t = reader.value(0, QLatin1String(column)).toString().trimmed();
        return t == QLatin1String("1") || t.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0;
    };
    settings.configured = true;
    settings.on = flag("CarWay");
    settings.delay = reader.value(0, QStringLiteral("CarWay_Delay")).toInt();
    settings.anyRead = flag("AnyReadCar");
    if (settings.on)
        settings.prefix = reader.value(0, QStringLiteral("firststr")).toString();
    return settings;
}

CashJudgement RetailTill::judgeCash(double cash, double due, bool member, bool mayBuyOnAccount)
{
    if (cash + kCashTolerance >= due)
        return CashJudgement::Enough;
    if (!member)
        return CashJudgement::WalkInShort;
    return mayBuyOnAccount ? CashJudgement::AskOnAccount : CashJudgement::MemberShort;
}

double RetailTill::change(double cash, double due)
{
    return money::change(cash, due);
}

void RetailTill::registerForCheckout(const Sql &bill)
{
    try {
        registerReservedBillNumber(m_connection, m_billNo);
    } catch (const DataError &e) {
        const ResultSet paid = m_connection.query(kCommand, Sql("select count(*) from BillNumbers where BillNo=") + bill);
        if (paid.value(0, 0).toInt() == 0)
            throw;
        throw DataError(QStringLiteral("此单据已在其它收款台结算，不能重复结算！") + QLatin1Char('\n') + e.message(), e.statement());
    }
}

QString RetailTill::checkout(const CheckoutInput &input)
{
    const double before = input.totalBefore;
    const double discount = input.discountRate;
    const double due = input.totalAfter;
    const double cash = input.cash;
    const double change = RetailTill::change(cash, due);
    const Sql bill = Sql::text(m_billNo);
    const Sql ofBill = Sql(" Where Sale_id=") + bill;

    TransactionScope scope(m_connection, kCommand);
    registerForCheckout(bill);
    QString serial;
    try {
        m_connection.execute(kCommand, Sql("Insert Into SaleTotal (sale_id,saleMoney,Discount,trueMoney,ShouMoney,ZhaoMoney,PayWay,"
                                           "SaleTime,userID) values (")
                                           + Sql::join({bill, Sql::number(before), Sql::number(discount), Sql::number(due), Sql::number(cash),
                                                        Sql::number(change), Sql::text(QString::number(input.payWayIndex)), "getdate()",
                                                        Sql::text(m_userId)},
                                                       ",")
                                           + ")");
        if (input.readSerial) {
            const ResultSet row = m_connection.query(kCommand, Sql("select AutoID from saleTotal where Sale_id=") + bill);
            if (row.rowCount() == 0)
                throw DataError(QStringLiteral("no serial"));
            serial = row.value(0, 0).toString();
        }
    } catch (const DataError &) {
        throw DataError(QStringLiteral("请查网络连接是否正常!"));
    }

    QList<Sql> statements = {
        Sql("Update SaleTemp set SaleTime=getdate()") + ofBill + " and HangIt=0",
        Sql("insert into SaleDetail (Sale_ID,SaleTime,Stock_ID,Drug_ID,DrugName,SaleAmount,SaleOnce,Inprice,OutPrice,CusTomer_id,"
            "Oper_ID,DisCount,Rt,PartStock_ID)Select Sale_ID,SaleTime,Stock_ID,Drug_ID,DrugName,SaleAmount,SaleOnce,Inprice,"
            "OutPrice,CusTomer_id,Oper_ID,DisCount,Rt,Part_ID from SaleTemp")
            + ofBill + (input.recordSplitSales ? Sql() : Sql(" and  Part_ID is Null")),
    };
    if (!input.payCode.isEmpty())
        statements << Sql("update SaleDetail set PayCode=") + Sql::text(input.payCode) + "  Where Sale_id=" + bill;
    statements << Sql("Update Stock set InStocktotal=InStocktotal-Sale.AllSaleAmount from (Select Stock_id,SUM(SaleAmount) as "
                      "AllSaleAmount from SaleTemp where SaleTemp.Sale_id=")
                      + bill + " and Part_ID is Null GROUP BY Stock_id) as Sale where Stock.Stock_id=Sale.Stock_id"
               << Sql("insert into PartSaleDetail (Sale_ID,SaleTime,PartStock_ID,Stock_ID,Part_Id,DrugName,SaleAmount,SaleOnce,"
                      "Inprice,OutPrice,CusTomer_id,Oper_ID,DisCount)Select Sale_ID,SaleTime,PartStock_ID,Stock_ID,Part_Id,"
                      "DrugName,SaleAmount,SaleOnce,Inprice,OutPrice,CusTomer_id,Oper_ID,DisCount from SaleTemp")
                      + ofBill + " and  Part_ID>0"
               << Sql("Update PartStockinfo set StockAmount=StockAmount-Sale.AllSaleAmount from (Select Part_id,SUM(SaleAmount) as "
                      "AllSaleAmount from SaleTemp where SaleTemp.Sale_id=")
                      + bill + " and Part_ID>0 GROUP BY Part_id) as Sale where PartStockInfo.AutoIndex=Sale.Part_id"
               // A batch or pool the bill emptied holds 0, not what binary sums of its quantities leave.
               << BatchWithdrawal::restsAsZero(Sql("Stock"), Sql("InStockTotal"), Sql("Stock_ID"),
                                               Sql("Select Stock_ID from SaleTemp where Sale_id=") + bill + " and Part_ID is Null")
               << BatchWithdrawal::restsAsZero(Sql("PartStockInfo"), Sql("StockAmount"), Sql("AutoIndex"),
                                               Sql("Select Part_ID from SaleTemp where Sale_id=") + bill + " and Part_ID>0")
               << Sql("Delete from SaleTemp Where Sale_id=") + bill + " and HangIt=0";
    if (input.member) {
        const Sql customer = Sql::key(input.customerId);
        statements << Sql("Insert into CustomerDetail (SaleTime,Customer_ID,TotalMoney,Discount,Cash,ActionMemo,Oper_ID,Sale_ID) "
                          "Values(getdate(),")
                          + Sql::join({customer, Sql::number(due), Sql::number(discount), Sql::number(cash), "'a'", Sql::text(m_userId), bill}, ",")
                          + ")"
                   << MemberBalances::addToConsume(input.customerId, due);
        if (cash < due)
            statements << MemberBalances::addToReceive(input.customerId, money::onAccount(cash, due));
    }
    for (const Sql &statement : std::as_const(statements))
        m_connection.execute(kCommand, statement);
    scope.commit();
    return serial;
}

QString RetailTill::nthLastBill(int n, const QDate &today)
{
    const ResultSet bills = m_connection.query(kQuery, Sql("select top ") + Sql::integer(n) + " sale_id,SaleTime from saleDetail where Oper_ID="
                                                           + Sql::text(m_userId) + " and (saleTime>" + Sql::day(today.addDays(-1))
                                                           + " and saleTime<" + Sql::day(today.addDays(1))
                                                           + ") Group by Sale_id,saleTime Order by saletime desc");
    return bills.rowCount() < n || n < 1 ? QString() : bills.value(n - 1, 0).toString().trimmed();
}

ResultSet RetailTill::reprintLines(const QString &billNo, bool withBatchAndMaker)
{
    // Each line at its amount due as the bill booked it; the view books it from the posted line's
    // own price, not from the rounded price it shows.
    const Sql sql = withBatchAndMaker ? Sql("select sale_ID,saletime,DrugName,DrugSpec,SaleAmount,OutPrice,TotalMoney as SaleMoney,"
                                            "PasselNo,Manufacturer,DrugUnit from ViewSaleRetail where sale_id=")
                                            + Sql::text(billNo)
                                      : Sql("select sale_ID,saletime,DrugName,SaleAmount,OutPrice,") + BookedLine::dueExpression()
                                            + " as SaleMoney from SaleDetail where sale_id=" + Sql::text(billNo);
    return m_connection.query(kQuery, sql);
}

std::pair<double, double> RetailTill::reprintSums(const QString &billNo)
{
    const ResultSet sums = m_connection.query(kQuery, Sql("Select sum(SaleAmount) as aaa,sum(") + BookedLine::dueExpression()
                                                          + ") as bbb  from SaleDetail where sale_id=" + Sql::text(billNo));
    return {sums.value(0, 0).toDouble(), money::cents(sums.value(0, 1).toDouble())};
}

} // namespace qwn
