#include "statistics/SalesStatisticsRules.h"

#include "common/LookupLists.h"
#include "common/SqlValue.h"
#include "common/TextRoutines.h"
#include "data/SocketConnection.h"
#include "wire/ResultSet.h"

namespace qwn {

namespace {

const QString kAll = QStringLiteral("全部");

} // namespace

QStringList SalesStatisticsRules::writeOffItems()
{
    return {QStringLiteral("销售统计包括冲销数据"), QStringLiteral("销售统计不包括冲销数据"),
            QStringLiteral("销售统计冲销数据")};
}

QString SalesStatisticsRules::writeOffCondition(int item, WriteOffForm form, const QString &alias)
{
    const QString rt = alias + QStringLiteral("RT");
    if (item == OnlyWriteOffs)
        return QStringLiteral(" and %1=1").arg(rt);
    if (item == WithoutWriteOffs)
        return form == FormA ? QStringLiteral(" and (%1 is Null or %1=0)").arg(rt)
                             : QStringLiteral(" and (%1 is Null or %1<>1)").arg(rt);
    return {};
}

int SalesStatisticsRules::writeOffItemFromText(const QString &text)
{
    bool ok = false;
    const int item = text.trimmed().toInt(&ok);
    return ok && item >= WithWriteOffs && item <= OnlyWriteOffs ? item : WithWriteOffs;
}

QString SalesStatisticsRules::insuranceCondition(const QString &choice, const QString &alias)
{
    if (choice == QStringLiteral("医保"))
        return QStringLiteral(" and %1SaleOnce is Null").arg(alias);
    if (choice == QStringLiteral("非医保"))
        return QStringLiteral(" and %1SaleOnce=8").arg(alias);
    return {};
}

QString SalesStatisticsRules::hiddenInvoiceCondition(const QString &userInvoiceNo, const QString &alias)
{
    if (userInvoiceNo.isEmpty())
        return {};
    return QStringLiteral(" and %1InVoiceNo<>").arg(alias) + sqlTextLiteral(userInvoiceNo);
}

int SalesStatisticsRules::divisor(int limMax)
{
    if (limMax == 1 || limMax == 2)
        return 2;
    if (limMax >= 3 && limMax <= 7)
        return limMax;
    return 0;
}

QString SalesStatisticsRules::marginExpression(const QString &alias)
{
    return QStringLiteral("Round(SUM(%1gain2)/(SUM(%1TotalMoney)+0.000001)*100,2)").arg(alias);
}

Sql SalesStatisticsRules::batchValue(const Sql &column)
{
    return Sql("ISNULL(NULLIF(Stock.") + column + ",0),DrugInfo." + column + ")";
}

QString SalesStatisticsRules::measureList(int divisor, const QStringList &moneyMeasures, bool withMargin,
                                          const QString &alias)
{
    QList<QPair<QString, QString>> measures;
    for (const QString &measure : moneyMeasures)
        measures.append({measure, measure});
    return measureList(divisor, measures, withMargin, alias);
}

QString SalesStatisticsRules::measureList(int divisor, const QList<QPair<QString, QString>> &moneyMeasures,
                                          bool withMargin, const QString &alias)
{
    QStringList items;
    if (divisor > 0)
        items << QStringLiteral("Floor(SUM(%1SaleAmount/%2)) AS SaleAmount").arg(alias).arg(divisor);
    else
        items << QStringLiteral("SUM(%1SaleAmount) AS SaleAmount").arg(alias);
    for (const auto &[source, name] : moneyMeasures) {
        if (divisor > 0)
            items << QStringLiteral("ROUND(SUM(%1%2/%3),2) AS %4").arg(alias, source).arg(divisor).arg(name);
        else
            items << QStringLiteral("ROUND(SUM(%1%2),2) AS %3").arg(alias, source, name);
    }
    if (withMargin)
        items << marginExpression(alias) + QStringLiteral(" AS MLL");
    return items.join(QLatin1Char(','));
}

QString SalesStatisticsRules::divisorRowCondition(int divisor, const QString &alias)
{
    if (divisor <= 0)
        return {};
    return QStringLiteral(" and Floor(%1SaleAmount/%2)>0").arg(alias).arg(divisor);
}

QString SalesStatisticsRules::timeText(const QDateTime &dateTime)
{
    return sqlDateTimeText(dateTime);
}

QDateTime SalesStatisticsRules::dayStart(const QDate &day)
{
    return QDateTime(day, QTime(0, 0));
}

QDateTime SalesStatisticsRules::dayEnd(const QDate &day)
{
    return QDateTime(day, endOfDayTime());
}

QString SalesStatisticsRules::timeBounds(const QDateTime &start, const QDateTime &end, bool ignoreTimeOfDay,
                                         const QString &alias)
{
    const QString column = alias + (ignoreTimeOfDay ? QStringLiteral("SaleTime") : QStringLiteral("ST"));
    const QDateTime from = ignoreTimeOfDay ? dayStart(start.date()) : start;
    const QDateTime to = ignoreTimeOfDay ? dayEnd(end.date()) : end;
    QString bounds = QStringLiteral("%1>='%2' and %1<='%3'").arg(column, timeText(from), timeText(to));
    // No index holds the day column, a sale time's first ten characters: the same whole days on
    // the sale time itself, which every stored time in its one form meets exactly when its day
    // does, let a month's lines be read through the sale time's index instead of every line sold.
    if (ignoreTimeOfDay)
        bounds += QStringLiteral(" and %1ST>='%2' and %1ST<='%3'").arg(alias, timeText(from), timeText(to));
    return bounds;
}

int SalesStatisticsRules::customerNumber(SocketConnection &connection, const QString &provider, const QString &card,
                                         const QString &name)
{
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

QString SalesStatisticsRules::memberClassCondition(const QString &memberClass, const QString &alias)
{
    if (memberClass == QStringLiteral("会员"))
        return QStringLiteral(" and %1Customer_ID>0").arg(alias);
    if (memberClass == QStringLiteral("非会员"))
        return QStringLiteral(" and %1Customer_ID=0").arg(alias);
    return {};
}

QString SalesStatisticsRules::customerCondition(int customerNumber, const QString &alias)
{
    return QStringLiteral(" and %1Customer_ID=%2").arg(alias).arg(customerNumber);
}

QString SalesStatisticsRules::pinyinCondition(const QString &likePrefix, const QString &code, const QString &alias)
{
    const QString text = code.trimmed();
    if (text.isEmpty())
        return {};
    return QStringLiteral(" and Upper(%1PY_Code) like ").arg(alias) + likeStartLiteral(text.toUpper(), likePrefix.trimmed());
}

QString SalesStatisticsRules::startsWithCondition(const QString &column, const QString &text, const QString &alias)
{
    const QString value = text.trimmed();
    if (value.isEmpty() || value == kAll)
        return {};
    return QStringLiteral(" and %1%2 like ").arg(alias, column) + likeStartLiteral(value);
}

QString SalesStatisticsRules::equalsCondition(const QString &column, const QString &text, const QString &alias)
{
    const QString value = text.trimmed();
    if (value.isEmpty() || value == kAll)
        return {};
    return QStringLiteral(" and %1%2=").arg(alias, column) + sqlTextLiteral(value);
}

QString SalesStatisticsRules::numberCondition(const QString &column, const QString &number, const QString &alias)
{
    const QString value = number.trimmed();
    if (value.isEmpty() || value == kAll)
        return {};
    bool ok = false;
    const qint64 n = value.toLongLong(&ok);
    if (!ok)
        return QStringLiteral(" and 1=0");
    return QStringLiteral(" and %1%2=%3").arg(alias, column).arg(n);
}

QString SalesStatisticsRules::prescriptionClassCondition(int index, const QString &alias)
{
    if (index != 1 && index != 2)
        return {};
    return QStringLiteral(" and %1cflb=%2").arg(alias).arg(index);
}

QStringList SalesStatisticsRules::secondLevelCategories(SocketConnection &connection, const QString &firstLevelCode)
{
    return QStringList{kAll} + LookupLists::names(LookupLists(connection).subcategories(firstLevelCode));
}

} // namespace qwn
