/*
 * Implements the shared condition builders. Each returns an empty Sql when a choice adds nothing,
 * or else a fragment that starts with " and ". The bare variants (pinyinMatch, startsWith, equals,
 * invoiceNotHidden, prescriptionClass) give the condition alone, which andCondition wraps. Typed
 * text goes through Sql::text or Sql::likeTypedStart, and numbers through Sql::integer. Only
 * customerNumber and secondLevelCategories take a connection.
 */
#include "statistics/SalesStatisticsRules.h"

#include "common/LookupLists.h"
#include "data/SocketConnection.h"
#include "wire/ResultSet.h"

namespace qwn {

namespace {

const QString kAll = QStringLiteral("全部");

// The condition after " and ", or nothing for no condition.
Sql andCondition(const Sql &condition)
{
    // An empty condition stays empty, so an unused box leaves the statement unchanged.
    return condition.isEmpty() ? Sql() : " and " + condition;
}

} // namespace

QStringList SalesStatisticsRules::writeOffItems()
{
    return {QStringLiteral("销售统计包括冲销数据"), QStringLiteral("销售统计不包括冲销数据"),
            QStringLiteral("销售统计冲销数据")};
}

Sql SalesStatisticsRules::writeOffCondition(int item, WriteOffForm form, const Sql &alias)
{
    const Sql rt = alias + "RT";
    // Only write-offs keeps RT=1. Without write-offs keeps a null RT, plus RT=0 in form A or RT<>1
    // in form B, so a line with RT=2 stays in form B but drops out of form A. Item 0, and any
    // value that is not an item, adds nothing.
    if (item == OnlyWriteOffs)
        return " and " + rt + "=1";
    if (item == WithoutWriteOffs)
        return " and (" + rt + " is Null or " + rt + (form == FormA ? Sql("=0)") : Sql("<>1)"));
    return {};
}

int SalesStatisticsRules::writeOffItemFromText(const QString &text)
{
    bool ok = false;
    const int item = text.trimmed().toInt(&ok);
    // " 2 " gives 2, while "5" or "x" gives WithWriteOffs.
    return ok && item >= WithWriteOffs && item <= OnlyWriteOffs ? item : WithWriteOffs;
}

Sql SalesStatisticsRules::insuranceCondition(const QString &choice, const Sql &alias)
{
    // "医保" keeps the lines whose SaleOnce is null and "非医保" keeps SaleOnce=8. Any other choice, 全部
    // included, adds nothing.
    if (choice == QStringLiteral("医保"))
        return " and " + alias + "SaleOnce is Null";
    if (choice == QStringLiteral("非医保"))
        return " and " + alias + "SaleOnce=8";
    return {};
}

Sql SalesStatisticsRules::hiddenInvoiceCondition(const QString &userInvoiceNo, const Sql &alias)
{
    return andCondition(invoiceNotHidden(userInvoiceNo, alias));
}

Sql SalesStatisticsRules::invoiceNotHidden(const QString &userInvoiceNo, const Sql &alias)
{
    // A user without an invoice code gets no condition at all.
    if (userInvoiceNo.isEmpty())
        return {};
    return alias + "InVoiceNo<>" + Sql::text(userInvoiceNo);
}

int SalesStatisticsRules::divisor(int limMax)
{
    // limMax 1 or 2 gives 2, and 5 gives 5; 0, a negative value or 8 gives 0.
    if (limMax == 1 || limMax == 2)
        return 2;
    if (limMax >= 3 && limMax <= 7)
        return limMax;
    return 0;
}

Sql SalesStatisticsRules::marginExpression(const Sql &alias)
{
    // The summed gain2 is taken as a percentage of the summed amount. The added 0.000001 keeps a
    // zero total from dividing by zero, so such a margin comes out as 0.
    return "Round(SUM(" + alias + "gain2)/(SUM(" + alias + "TotalMoney)+0.000001)*100,2)";
}

Sql SalesStatisticsRules::batchValue(const Sql &column)
{
    // NULLIF turns a batch value of 0 into null, so ISNULL falls back to the drug's value. A batch
    // TradePrice of 0 therefore reads DrugInfo.TradePrice.
    return Sql("ISNULL(NULLIF(Stock.") + column + ",0),DrugInfo." + column + ")";
}

Sql SalesStatisticsRules::measureList(int divisor, const QList<Sql> &moneyMeasures, bool withMargin, const Sql &alias)
{
    QList<QPair<Sql, Sql>> measures;
    // Each plain measure is summed under its own name.
    for (const Sql &measure : moneyMeasures)
        measures.append({measure, measure});
    return measureList(divisor, measures, withMargin, alias);
}

Sql SalesStatisticsRules::measureList(int divisor, const QList<QPair<Sql, Sql>> &moneyMeasures, bool withMargin,
                                      const Sql &alias)
{
    const Sql by = Sql::integer(divisor);
    QList<Sql> items;
    // Under a divisor, each line is divided before the sum and the summed quantity is then
    // floored: with divisor 2, lines of 4 and 6 units give 2 + 3 = 5.
    if (divisor > 0)
        items << "Floor(SUM(" + alias + "SaleAmount/" + by + ")) AS SaleAmount";
    else
        items << "SUM(" + alias + "SaleAmount) AS SaleAmount";
    // Money measures are rounded to 2 places after the sum. The margin below is never divided.
    for (const auto &[source, name] : moneyMeasures) {
        if (divisor > 0)
            items << "ROUND(SUM(" + alias + source + "/" + by + "),2) AS " + name;
        else
            items << "ROUND(SUM(" + alias + source + "),2) AS " + name;
    }
    if (withMargin)
        items << marginExpression(alias) + " AS MLL";
    return Sql::join(items, ",");
}

Sql SalesStatisticsRules::divisorRowCondition(int divisor, const Sql &alias)
{
    if (divisor <= 0)
        return {};
    // Only lines whose quantity reaches the divisor pass: with divisor 3, a line of 2 units gives
    // Floor(2/3) = 0 and drops out.
    return " and Floor(" + alias + "SaleAmount/" + Sql::integer(divisor) + ")>0";
}

QDateTime SalesStatisticsRules::dayStart(const QDate &day)
{
    return QDateTime(day, QTime(0, 0));
}

QDateTime SalesStatisticsRules::dayEnd(const QDate &day)
{
    return QDateTime(day, endOfDayTime());
}

Sql SalesStatisticsRules::timeBounds(const QDateTime &start, const QDateTime &end, bool ignoreTimeOfDay, const Sql &alias)
{
    // With the time-of-day option, the start and end are cut to whole days on the SaleTime column;
    // without it, the exact moments bound ST.
    const Sql column = alias + (ignoreTimeOfDay ? Sql("SaleTime") : Sql("ST"));
    const Sql from = Sql::moment(ignoreTimeOfDay ? dayStart(start.date()) : start);
    const Sql to = Sql::moment(ignoreTimeOfDay ? dayEnd(end.date()) : end);
    Sql bounds = column + ">=" + from + " and " + column + "<=" + to;
    // No index holds the day column, a sale time's first ten characters: the same whole days on
    // the sale time itself, which every stored time in its one form meets exactly when its day
    // does, let a month's lines be read through the sale time's index instead of every line sold.
    if (ignoreTimeOfDay)
        bounds += " and " + alias + "ST>=" + from + " and " + alias + "ST<=" + to;
    return bounds;
}

int SalesStatisticsRules::customerNumber(SocketConnection &connection, const QString &provider, const QString &card,
                                         const QString &name)
{
    // Only the first matching row's Customer_ID is taken. The name is looked up after the card, so
    // a matching name overrides the card's customer, and no match keeps kNoCustomer.
    int number = kNoCustomer;
    if (!card.trimmed().isEmpty()) {
        const ResultSet r = connection.query(provider, Sql("Select Customer_ID,InsureID from Customer where InsureID=") + Sql::text(card.trimmed()));
        if (r.rowCount() > 0)
            number = r.value(0, 0).toInt();
    }
    if (!name.trimmed().isEmpty()) {
        const ResultSet r = connection.query(provider, Sql("Select Customer_ID,Name from Customer where Name=") + Sql::text(name.trimmed()));
        if (r.rowCount() > 0)
            number = r.value(0, 0).toInt();
    }
    return number;
}

Sql SalesStatisticsRules::memberClassCondition(const QString &memberClass, const Sql &alias)
{
    // A member's name and 全部 add nothing here; callers add the customer condition for a named
    // member.
    if (memberClass == QStringLiteral("会员"))
        return " and " + alias + "Customer_ID>0";
    if (memberClass == QStringLiteral("非会员"))
        return " and " + alias + "Customer_ID=0";
    return {};
}

Sql SalesStatisticsRules::customerCondition(int customerNumber, const Sql &alias)
{
    // Always adds the condition, kNoCustomer included; callers decide when it applies.
    return " and " + alias + "Customer_ID=" + Sql::integer(customerNumber);
}

Sql SalesStatisticsRules::pinyinCondition(const QString &likePrefix, const QString &code, const Sql &alias)
{
    return andCondition(pinyinMatch(likePrefix, code, alias));
}

Sql SalesStatisticsRules::pinyinMatch(const QString &likePrefix, const QString &code, const Sql &alias)
{
    const QString text = code.trimmed();
    if (text.isEmpty())
        return {};
    // The typed code is upper-cased and compared with the upper-cased PY_Code, so the match
    // ignores case; the like prefix is trimmed before use.
    return "Upper(" + alias + "PY_Code) like " + Sql::likeTypedStart(text.toUpper(), likePrefix.trimmed());
}

Sql SalesStatisticsRules::startsWithCondition(const Sql &column, const QString &text, const Sql &alias)
{
    return andCondition(startsWith(column, text, alias));
}

Sql SalesStatisticsRules::startsWith(const Sql &column, const QString &text, const Sql &alias)
{
    const QString value = text.trimmed();
    // 全部 counts as an empty box.
    if (value.isEmpty() || value == kAll)
        return {};
    return alias + column + " like " + Sql::likeTypedStart(value);
}

Sql SalesStatisticsRules::equalsCondition(const Sql &column, const QString &text, const Sql &alias)
{
    return andCondition(equals(column, text, alias));
}

Sql SalesStatisticsRules::equals(const Sql &column, const QString &text, const Sql &alias)
{
    const QString value = text.trimmed();
    if (value.isEmpty() || value == kAll)
        return {};
    return alias + column + "=" + Sql::text(value);
}

Sql SalesStatisticsRules::numberCondition(const Sql &column, const QString &number, const Sql &alias)
{
    const QString value = number.trimmed();
    // "3" adds " and PayCode=3", while "3a" fails the conversion and adds " and 1=0".
    if (value.isEmpty() || value == kAll)
        return {};
    bool ok = false;
    const qint64 n = value.toLongLong(&ok);
    if (!ok)
        return " and 1=0";
    return " and " + alias + column + "=" + Sql::integer(n);
}

Sql SalesStatisticsRules::prescriptionClassCondition(int index, const Sql &alias)
{
    return andCondition(prescriptionClass(index, alias));
}

Sql SalesStatisticsRules::prescriptionClass(int index, const Sql &alias)
{
    // Only 1 and 2 filter; 0 and any other index add nothing.
    if (index != 1 && index != 2)
        return {};
    return alias + "cflb=" + Sql::integer(index);
}

QStringList SalesStatisticsRules::secondLevelCategories(SocketConnection &connection, const QString &firstLevelCode)
{
    // 全部 comes first, so choosing it clears the second-level filter, since equals ignores 全部.
    return QStringList{kAll} + LookupLists::names(LookupLists(connection).subcategories(firstLevelCode));
}

} // namespace qwn
