#include "selling/RetailTill.h"

#include "common/BillNumber.h"
#include "common/MoneyValue.h"
#include "common/ServerTime.h"
#include "common/SqlValue.h"
#include "common/TextRoutines.h"
#include "data/DataError.h"
#include "data/NumberText.h"
#include "data/SocketConnection.h"
#include "data/TransactionScope.h"
#include "money/Money.h"
#include "selling/BookedLine.h"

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
const QString kViewStockColumns = QStringLiteral(
    " DrugName,ValidTime,DrugNo,DrugSpec,InstockTotal,CabinetName,Manufacturer,PasselNo,RetailMoney,Py_Code,TradePrice,TradePrice2,"
    "(Select ChangeSale from (Select Name,Max(ChangeSale) as ChangeSale from DrugKind group by Name) K where K.Name=V.DrugKind) as ChangeSale,"
    "Inprice,Stock_ID,Drug_ID,DrugUnit,NotZK,isTj ");

// The pinyin look-up's pattern: the setting's prefix (a "%" finds the letters anywhere), the typed
// letters in capitals, then anything.
QString pinyinPattern(const QString &typed, const QString &likePrefix)
{
    return sqlTextLiteral(likePrefix.trimmed() + typed.trimmed().toUpper() + QLatin1Char('%'));
}

// A small tolerance for quantities compared against stock: fractions typed as decimals.
constexpr double kAmountTolerance = 0.000000001;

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
    if (!readNumberText(text, &value))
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

QString RetailTill::lookUpSql(StockLookUp kind, const QString &typed, const QString &cabinetFilter,
                              const QString &likePrefix, DrugNoMatch match)
{
    const QString t = typed.trimmed();
    QString condition;
    switch (kind) {
    case StockLookUp::BarCode:
        condition = QStringLiteral(" and Item_Code=") + sqlTextLiteral(t);
        break;
    case StockLookUp::PinYin:
        condition = QStringLiteral(" and Upper(PY_Code) like ") + pinyinPattern(t, likePrefix);
        break;
    case StockLookUp::DrugName:
        condition = QStringLiteral(" and DrugName like ") + sqlTextLiteral(t + QLatin1Char('%'));
        break;
    case StockLookUp::DrugNo:
        switch (match) {
        case DrugNoMatch::Whole:
            condition = QStringLiteral(" and DrugNo=") + sqlTextLiteral(t);
            break;
        case DrugNoMatch::Left:
            condition = QStringLiteral(" and DrugNo like ") + sqlTextLiteral(t + QLatin1Char('%'));
            break;
        case DrugNoMatch::Right:
            condition = QStringLiteral(" and DrugNo like ") + sqlTextLiteral(QLatin1Char('%') + t);
            break;
        case DrugNoMatch::Part:
            condition = QStringLiteral(" and DrugNo like ") + sqlTextLiteral(QLatin1Char('%') + t + QLatin1Char('%'));
            break;
        }
        break;
    }
    QString sql = QStringLiteral("Select ") + kViewStockColumns + QStringLiteral("from viewStock V Where InStockTotal>0 and IsChecked='1'")
        + condition;
    if (cabinetFilter != QLatin1String("0") && !cabinetFilter.isEmpty())
        sql += QStringLiteral(" and ( Cabinet_ID=") + cabinetFilter + QStringLiteral(")");
    return sql + QStringLiteral(" Order by DrugName,ValidTime");
}

ResultSet RetailTill::lookUp(StockLookUp kind, const QString &typed, const QString &cabinetFilter,
                             const QString &likePrefix, DrugNoMatch match)
{
    return m_connection.query(kQuery, lookUpSql(kind, typed, cabinetFilter, likePrefix, match));
}

QString RetailTill::firstScreenSql(StockLookUp kind, const QString &typed, const QString &cabinetFilter, const QString &likePrefix)
{
    const QString t = typed.trimmed();
    if (kind != StockLookUp::PinYin || t.size() != 1)
        return QString();
    const QString pattern = pinyinPattern(t, likePrefix);
    // The code inside an expression keeps the planner off the pinyin index, so that the drugs are
    // read in name order and the first rows come without reading and sorting the whole list. Where
    // few drugs have the letter, walking every name would cost more than the whole list: the count
    // of them, from the pinyin index, gives no rows then.
    QString sql = QStringLiteral("Select top %1 ").arg(kFirstScreenRows) + kViewStockColumns
        + QStringLiteral("from viewStock V Where InStockTotal>0 and IsChecked='1' and Upper(PY_Code+'') like ") + pattern
        + QStringLiteral(" and (Select count(*) from DrugInfo Where Upper(PY_Code) like ") + pattern
        + QStringLiteral(")>=%1").arg(kFirstScreenDrugs);
    if (cabinetFilter != QLatin1String("0") && !cabinetFilter.isEmpty())
        sql += QStringLiteral(" and ( Cabinet_ID=") + cabinetFilter + QStringLiteral(")");
    // Rows that sort alike come in the order the whole list most often gives them.
    return sql + QStringLiteral(" Order by DrugName,ValidTime,PY_Code,Drug_ID,Stock_ID");
}

ResultSet RetailTill::lookUpFirstScreen(StockLookUp kind, const QString &typed, const QString &cabinetFilter, const QString &likePrefix)
{
    const QString sql = firstScreenSql(kind, typed, cabinetFilter, likePrefix);
    return sql.isEmpty() ? ResultSet() : m_connection.query(kQuery, sql);
}

bool RetailTill::warehouseInList(const QString &name, const QString &list)
{
    const QString wanted = name.trimmed();
    if (wanted.isEmpty())
        return false;
    for (QString item : list.split(QLatin1Char(','))) {
        item = item.trimmed();
        if (item.size() >= 2 && item.startsWith(QLatin1Char('\'')) && item.endsWith(QLatin1Char('\'')))
            item = item.mid(1, item.size() - 2).trimmed();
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
    result.entries.append({saleList, -100});
    QStringList ids;
    for (const LookupEntry &cabinet : cabinets) {
        const QString name = cabinet.name.trimmed();
        if (!warehouseInList(name, saleList))
            continue;
        const int id = cabinet.key.toInt();
        result.entries.append({name, id});
        ids.append(QString::number(id));
    }
    result.allowedCabinetIds = ids.join(QStringLiteral(" or Cabinet_id="));
    return result;
}

double RetailTill::wholePackQuantityOnBill(int stockId)
{
    const ResultSet sum = m_connection.query(
        kQuery, QStringLiteral("select sum(SaleAmount) as s from SaleTemp where Sale_ID=") + sqlTextLiteral(m_billNo)
                    + QStringLiteral(" and HangIt=0 and Stock_ID=") + QString::number(stockId)
                    + QStringLiteral(" and PartStock_ID is null"));
    return sum.rowCount() ? sum.value(0, 0).toDouble() : 0.0;
}

QString RetailTill::refuseStockRow(const StockRow &row, const QDateTime &now)
{
    if (expiredAt(row.validTime, now))
        return QStringLiteral("此药品已经过期不能被销售！");
    if (row.inStockTotal <= wholePackQuantityOnBill(row.stockId))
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
    if (onBill + *amount - kAmountTolerance > row.inStockTotal) {
        const double rest = row.inStockTotal - onBill;
        if (stockColumnShown) {
            check.message = QStringLiteral("这批药品最多只有") + generalNumberText(rest);
            check.quantity = rest > 0 ? generalNumberText(rest) : QStringLiteral("1");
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
        check.message = QStringLiteral("本批次药品最多只有") + generalNumberText(picked.inStockTotal - wholePackQuantityOnBill(picked.stockId))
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
    const QStringList values = {
        sqlTextLiteral(m_billNo),
        QStringLiteral("getdate()"),
        QString::number(row.stockId),
        QString::number(row.drugId),
        sqlTextLiteral(row.manufacturer),
        sqlTextLiteral(row.drugSpec),
        numberLiteral(amount),
        numberLiteral(row.inPrice),
        numberLiteral(prices.outPrice),
        QString::number(customerId),
        sqlTextLiteral(m_userId),
        sqlTextLiteral(name),
        numberLiteral(prices.discount),
        numberLiteral(prices.outPrice2),
        numberLiteral(prices.outPriceTemp),
        QStringLiteral("'8'"),
        sqlTextLiteral(row.passelNo),
        QStringLiteral("0"),
        sqlTextLiteral(row.drugNo),
        sqlTextLiteral(row.drugUnit),
        row.notZk ? QStringLiteral("1") : QStringLiteral("0"),
        row.isTj ? QStringLiteral("1") : QStringLiteral("0"),
    };
    m_connection.execute(kCommand,
                         QStringLiteral("Insert into saleTemp (sale_ID,SaleTime,Stock_ID,Drug_ID,Manufacturer,DrugSpec,SaleAmount,Inprice,"
                                        "OutPrice,CusTomer_ID,Oper_ID,DrugName,Discount,OutPrice2,OutPriceTemp,SaleOnce,PasselNo,HangIt,"
                                        "DrugNo,DrugUnit,NotZK,isTj) Values(")
                             + values.join(QLatin1Char(',')) + QLatin1Char(')'));
}

ResultSet RetailTill::billLines()
{
    return m_connection.query(kQuery, QStringLiteral("Select * from ViewsaleTemp Where Sale_ID=") + sqlTextLiteral(m_billNo)
                                          + QStringLiteral(" and HangIt=0 order by temp_id"));
}

BillTotals RetailTill::totals(const ResultSet &lines)
{
    BillTotals t;
    const int amountColumn = lines.columnIndex(QStringLiteral("SaleAmount"));
    const int priceColumn = lines.columnIndex(QStringLiteral("OutPrice"));
    const int discountColumn = lines.columnIndex(QStringLiteral("Discount"));
    const int tjColumn = lines.columnIndex(QStringLiteral("isTj"));
    t.lineCount = lines.rowCount();
    for (int row = 0; row < lines.rowCount(); ++row) {
        const double amount = lines.value(row, amountColumn).toDouble();
        const BookedLine line =
            BookedLine::of(amount, lines.value(row, priceColumn).toDouble(), lines.value(row, discountColumn).toDouble());
        t.itemCount += amount;
        t.totalBefore += line.before;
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
    return t;
}

void RetailTill::removeLine(int tempId, bool asNegativeLine)
{
    // The negative copy carries every column that tells the line apart (no-discount drug, split
    // unit, batch number), so a later repricing and the batch's rest treat it as the line it cancels.
    const QString sql = asNegativeLine
        ? QStringLiteral("Insert into saleTemp (sale_ID,SaleTime,Stock_ID,Drug_ID,Manufacturer,DrugSpec,SaleAmount,Inprice,OutPrice,"
                         "CusTomer_ID,Oper_ID,DrugName,Discount,OutPrice2,OutPriceTemp,SaleOnce,Part_ID,PartStock_ID,PasselNo,DrugNo,"
                         "DrugUnit,NotZK,isTj)  select sale_ID,SaleTime,Stock_ID,Drug_ID,Manufacturer,DrugSpec,-SaleAmount,Inprice,"
                         "OutPrice,CusTomer_ID,Oper_ID,DrugName,Discount,OutPrice2,OutPriceTemp,SaleOnce,Part_ID,PartStock_ID,PasselNo,"
                         "DrugNo,DrugUnit,NotZK,isTj from SaleTemp Where Temp_ID=")
            + QString::number(tempId)
        : QStringLiteral("Delete from SaleTemp Where Temp_ID=") + QString::number(tempId);
    m_connection.execute(kCommand, sql);
}

void RetailTill::holdBill()
{
    m_connection.execute(kCommand, QStringLiteral("update saleTemp set HangIt=1  where  sale_ID=") + sqlTextLiteral(m_billNo));
    startBill();
}

ResultSet RetailTill::heldBills(const QString &user)
{
    return m_connection.query(kQuery, QStringLiteral("select Sale_ID from saleTemp where Oper_ID=") + sqlTextLiteral(user)
                                          + QStringLiteral(" and HangIt=1 GROUP BY Sale_ID"));
}

ResultSet RetailTill::heldLines(const QString &billNo, const QString &user)
{
    return m_connection.query(kQuery, QStringLiteral("select * from saletemp where sale_ID=") + sqlTextLiteral(billNo)
                                          + QStringLiteral(" and Oper_ID=") + sqlTextLiteral(user) + QStringLiteral(" and HangIt=1"));
}

void RetailTill::deleteHeldBill(const QString &billNo, const QString &user)
{
    m_connection.execute(kCommand, QStringLiteral("delete saletemp where sale_ID=") + sqlTextLiteral(billNo) + QStringLiteral(" and Oper_ID=")
                                       + sqlTextLiteral(user) + QStringLiteral(" and HangIt=1"));
}

void RetailTill::takeBack(const QString &billNo, const QString &user)
{
    m_connection.execute(kCommand, QStringLiteral("update saleTemp set HangIt=0  where Oper_ID=") + sqlTextLiteral(user)
                                       + QStringLiteral(" and HangIt=1 and sale_ID=") + sqlTextLiteral(billNo));
    m_billNo = billNo;
}

QString RetailTill::setDoses(int currentDoses, int doses)
{
    // Doses below one would zero every line, and the next change would divide by it.
    if (doses < 1 || currentDoses < 1)
        throw DataError(QStringLiteral("数量输入的不是一个有效数量(整数)，请重输！"));
    m_connection.execute(kCommand, QStringLiteral("Update SaleTemp set SaleAmount=SaleAmount/") + QString::number(currentDoses)
                                       + QStringLiteral("*") + QString::number(doses) + QStringLiteral(" Where Sale_id=")
                                       + sqlTextLiteral(m_billNo) + QStringLiteral(" and HangIt=0"));
    const ResultSet lines = m_connection.query(
        kQuery, QStringLiteral("select T.DrugName, T.SaleAmount, S.InStocktotal from SaleTemp T inner join Stock S on S.Stock_ID=T.Stock_ID"
                               " where T.Sale_id=")
                    + sqlTextLiteral(m_billNo) + QStringLiteral(" and T.HangIt=0 and T.Part_ID is null order by T.Temp_ID"));
    for (int row = 0; row < lines.rowCount(); ++row) {
        if (resultNumber(lines, row, "SaleAmount") > resultNumber(lines, row, "InStocktotal"))
            return resultText(lines, row, "DrugName");
    }
    return QString();
}

void RetailTill::repriceForCustomer(bool member, int customerId, double discount)
{
    const QString bill = sqlTextLiteral(m_billNo);
    m_connection.executeInTransaction(
        kCommand,
        {member ? QString(QStringLiteral("Update SaleTemp Set OutPrice=OutPrice2,Customer_ID=") + QString::number(customerId)
                          + QStringLiteral(" Where Sale_ID=") + bill)
                : QString(QStringLiteral("Update SaleTemp Set OutPrice=OutPriceTemp,Customer_ID=0 Where Sale_ID=") + bill),
         QString(QStringLiteral("Update SaleTemp Set  DisCount=") + numberLiteral(discount) + QStringLiteral(" Where Sale_ID=") + bill
                 + QStringLiteral(" and NotZK=0 "))});
}

ResultSet RetailTill::memberByCard(const QString &card)
{
    return m_connection.query(kQuery, QStringLiteral("Select * from Customer where InsureID=") + sqlTextLiteral(card));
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
    if (cash + kAmountTolerance >= due)
        return CashJudgement::Enough;
    if (!member)
        return CashJudgement::WalkInShort;
    return mayBuyOnAccount ? CashJudgement::AskOnAccount : CashJudgement::MemberShort;
}

double RetailTill::change(double cash, double due)
{
    return money::change(cash, due);
}

void RetailTill::registerForCheckout(const QString &billLiteral)
{
    try {
        registerReservedBillNumber(m_connection, m_billNo);
    } catch (const DataError &e) {
        const ResultSet paid = m_connection.query(kCommand, QStringLiteral("select count(*) from BillNumbers where BillNo=") + billLiteral);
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
    const QString bill = sqlTextLiteral(m_billNo);
    const QString ofBill = QStringLiteral(" Where Sale_id=") + bill;

    TransactionScope scope(m_connection, kCommand);
    registerForCheckout(bill);
    QString serial;
    try {
        m_connection.execute(kCommand, QStringLiteral("Insert Into SaleTotal (sale_id,saleMoney,Discount,trueMoney,ShouMoney,ZhaoMoney,PayWay,"
                                                      "SaleTime,userID) values (")
                                           + QStringList{bill, money::sqlText(before), numberLiteral(discount), money::sqlText(due), money::sqlText(cash), money::sqlText(change),
                                                         sqlTextLiteral(QString::number(input.payWayIndex)), QStringLiteral("getdate()"),
                                                         sqlTextLiteral(m_userId)}
                                                 .join(QLatin1Char(','))
                                           + QLatin1Char(')'));
        if (input.readSerial) {
            const ResultSet row = m_connection.query(kCommand, QStringLiteral("select AutoID from saleTotal where Sale_id=") + bill);
            if (row.rowCount() == 0)
                throw DataError(QStringLiteral("no serial"));
            serial = row.value(0, 0).toString();
        }
    } catch (const DataError &) {
        throw DataError(QStringLiteral("请查网络连接是否正常!"));
    }

    QStringList statements = {
        QStringLiteral("Update SaleTemp set SaleTime=getdate()") + ofBill + QStringLiteral(" and HangIt=0"),
        QStringLiteral("insert into SaleDetail (Sale_ID,SaleTime,Stock_ID,Drug_ID,DrugName,SaleAmount,SaleOnce,Inprice,OutPrice,CusTomer_id,"
                       "Oper_ID,DisCount,Rt,PartStock_ID)Select Sale_ID,SaleTime,Stock_ID,Drug_ID,DrugName,SaleAmount,SaleOnce,Inprice,"
                       "OutPrice,CusTomer_id,Oper_ID,DisCount,Rt,Part_ID from SaleTemp")
            + ofBill + (input.recordSplitSales ? QString() : QStringLiteral(" and  Part_ID is Null")),
    };
    if (!input.payCode.isEmpty())
        statements << QStringLiteral("update SaleDetail set PayCode=") + sqlTextLiteral(input.payCode) + QStringLiteral("  Where Sale_id=") + bill;
    statements << QStringLiteral("Update Stock set InStocktotal=InStocktotal-Sale.AllSaleAmount from (Select Stock_id,SUM(SaleAmount) as "
                                 "AllSaleAmount from SaleTemp where SaleTemp.Sale_id=")
                      + bill + QStringLiteral(" and Part_ID is Null GROUP BY Stock_id) as Sale where Stock.Stock_id=Sale.Stock_id")
               << QStringLiteral("insert into PartSaleDetail (Sale_ID,SaleTime,PartStock_ID,Stock_ID,Part_Id,DrugName,SaleAmount,SaleOnce,"
                                 "Inprice,OutPrice,CusTomer_id,Oper_ID,DisCount)Select Sale_ID,SaleTime,PartStock_ID,Stock_ID,Part_Id,"
                                 "DrugName,SaleAmount,SaleOnce,Inprice,OutPrice,CusTomer_id,Oper_ID,DisCount from SaleTemp")
                      + ofBill + QStringLiteral(" and  Part_ID>0")
               << QStringLiteral("Update PartStockinfo set StockAmount=StockAmount-Sale.AllSaleAmount from (Select Part_id,SUM(SaleAmount) as "
                                 "AllSaleAmount from SaleTemp where SaleTemp.Sale_id=")
                      + bill + QStringLiteral(" and Part_ID>0 GROUP BY Part_id) as Sale where PartStockInfo.AutoIndex=Sale.Part_id")
               << QStringLiteral("Delete from SaleTemp Where Sale_id=") + bill + QStringLiteral(" and HangIt=0");
    if (input.member) {
        const QString customer = QString::number(input.customerId);
        statements << QStringLiteral("Insert into CustomerDetail (SaleTime,Customer_ID,TotalMoney,Discount,Cash,ActionMemo,Oper_ID,Sale_ID) "
                                     "Values(getdate(),")
                          + QStringList{customer, money::sqlText(due), numberLiteral(discount), money::sqlText(cash), QStringLiteral("'a'"), sqlTextLiteral(m_userId), bill}
                                .join(QLatin1Char(','))
                          + QLatin1Char(')')
                   << QStringLiteral("Update Customer Set Consume=Consume+") + money::sqlText(due) + QStringLiteral("   Where Customer_ID=") + customer;
        if (cash < due)
            statements << QStringLiteral("Update Customer Set Receive=Receive+") + money::sqlText(money::onAccount(cash, due)) + QStringLiteral("   Where Customer_ID=")
                              + customer;
    }
    for (const QString &statement : std::as_const(statements))
        m_connection.execute(kCommand, statement);
    scope.commit();
    return serial;
}

QString RetailTill::nthLastBill(int n, const QDate &today)
{
    const QString format = QStringLiteral("yyyy-MM-dd");
    const ResultSet bills = m_connection.query(
        kQuery, QStringLiteral("select top ") + QString::number(n) + QStringLiteral(" sale_id,SaleTime from saleDetail where Oper_ID=")
                    + sqlTextLiteral(m_userId) + QStringLiteral(" and (saleTime>'") + today.addDays(-1).toString(format)
                    + QStringLiteral("' and saleTime<'") + today.addDays(1).toString(format)
                    + QStringLiteral("') Group by Sale_id,saleTime Order by saletime desc"));
    return bills.rowCount() < n || n < 1 ? QString() : bills.value(n - 1, 0).toString().trimmed();
}

ResultSet RetailTill::reprintLines(const QString &billNo, bool withBatchAndMaker)
{
    // Each line at its amount due as the bill booked it; the view books it from the posted line's
    // own price, not from the rounded price it shows.
    const QString sql = withBatchAndMaker
        ? QString(QStringLiteral("select sale_ID,saletime,DrugName,DrugSpec,SaleAmount,OutPrice,TotalMoney as SaleMoney,"
                                 "PasselNo,Manufacturer,DrugUnit from ViewSaleRetail where sale_id=")
                  + sqlTextLiteral(billNo))
        : QString(QStringLiteral("select sale_ID,saletime,DrugName,SaleAmount,OutPrice,") + BookedLine::dueSql()
                  + QStringLiteral(" as SaleMoney from SaleDetail where sale_id=") + sqlTextLiteral(billNo));
    return m_connection.query(kQuery, sql);
}

std::pair<double, double> RetailTill::reprintSums(const QString &billNo)
{
    const ResultSet sums = m_connection.query(kQuery, QStringLiteral("Select sum(SaleAmount) as aaa,sum(") + BookedLine::dueSql()
                                                          + QStringLiteral(") as bbb  from SaleDetail where sale_id=") + sqlTextLiteral(billNo));
    return {sums.value(0, 0).toDouble(), money::cents(sums.value(0, 1).toDouble())};
}

} // namespace qwn
