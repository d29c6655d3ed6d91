#pragma once

#include "data/Sql.h"

#include <QDateTime>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

namespace qwn {

class SocketConnection;

// The drug boxes every sales statistic filters by, as the user left them: the pinyin code (matched
// with the workstation's like prefix), the drug number and name, the category, its second level,
// the kind and the operator.
struct DrugFilter
{
    QString likePrefix;
    QString pinyin;
    QString drugNo;
    QString drugName;
    QString category;
    QString category2;
    QString kind;
    QString oper;
};

// The rules every sales statistics window shares: which lines a write-off, insurance or hidden
// invoice choice keeps, how the user's report divisor scales a summary, how dates become time
// bounds, how a card or name becomes a customer number, and the conditions of the filter boxes.
// Each rule yields an SQL condition (leading " and ...") that a window appends in its own order;
// every typed text is quoted, every number checked before it is put into a statement. An alias is
// the table's prefix with its dot ("A."), or nothing.
class SalesStatisticsRules
{
public:
    // The write-off box: 0 all lines, 1 without write-offs, 2 only write-offs.
    enum WriteOff { WithWriteOffs = 0, WithoutWriteOffs = 1, OnlyWriteOffs = 2 };
    // How "without write-offs" is put: form A keeps only normal lines (a line later returned drops
    // out too), form B drops only the write-off lines themselves.
    enum WriteOffForm { FormA, FormB };

    static QStringList writeOffItems();
    static Sql writeOffCondition(int item, WriteOffForm form, const Sql &alias = Sql());
    // The item stored in the settings; anything that is not an item number gives item 0.
    static int writeOffItemFromText(const QString &text);
    // The box shows black while lines without write-offs are chosen, red otherwise, so a total
    // that includes or consists of write-offs is never mistaken for plain sales.
    static bool writeOffBoxIsBlack(int item) { return item == WithoutWriteOffs; }

    // "全部", "医保" (sales of the outside insurance program), "非医保".
    static Sql insuranceCondition(const QString &choice, const Sql &alias = Sql());
    // Lines of batches bought on the user's hidden invoice stay out of the user's figures; a batch
    // without invoice code drops out as well while the condition applies.
    static Sql hiddenInvoiceCondition(const QString &userInvoiceNo, const Sql &alias = Sql());

    // The report divisor of a user's limMax: 0 none, 1 and 2 halve, 3 to 7 divide by the value.
    // Values the user editor never stores count as no divisor.
    static int divisor(int limMax);
    // The select list of a summary: the quantity and each money measure, divided by the divisor
    // when there is one; the margin is added undivided when withMargin is set.
    static Sql measureList(int divisor, const QList<Sql> &moneyMeasures, bool withMargin, const Sql &alias = "A.");
    // The same with each money measure summed from a column of another name (source, name): the
    // commission summed as the profit column.
    static Sql measureList(int divisor, const QList<QPair<Sql, Sql>> &moneyMeasures, bool withMargin,
                           const Sql &alias = "A.");
    // Under a divisor only lines of at least one unit after division are counted.
    static Sql divisorRowCondition(int divisor, const Sql &alias = "A.");
    static Sql marginExpression(const Sql &alias = "A.");
    // A price-like value of a sold batch (RetailMoney, TradePrice, DeDuctMoney, ReturnMoney) over
    // Stock joined to DrugInfo: the batch's own where it carries one (a transfer's part batch
    // does), else its drug's, since a stock-in writes these to the drug and not to the batch.
    static Sql batchValue(const Sql &column);

    // A whole-day range: the start day at 00:00:00, the end day at 23:59:59.059.
    static QDateTime dayStart(const QDate &day);
    static QDateTime dayEnd(const QDate &day);
    static QTime endOfDayTime() { return QTime(23, 59, 59, 59); }
    // The day column while the time-of-day option is on (with the same days on the full time, for
    // its index), the full time while it is off.
    // Each bound goes in whole seconds only, the day alone at midnight (Sql::moment).
    static Sql timeBounds(const QDateTime &start, const QDateTime &end, bool ignoreTimeOfDay, const Sql &alias = Sql());

    // The customer a typed card and name stand for: 999999 (no sale) when nothing matches, the
    // card's customer, replaced by the name's when the name matches. Look-up errors are thrown.
    static constexpr int kNoCustomer = 999999;
    static int customerNumber(SocketConnection &connection, const QString &provider, const QString &card,
                              const QString &name);
    // "全部", "会员", "非会员" and the number of a typed card or name.
    static Sql memberClassCondition(const QString &memberClass, const Sql &alias = Sql());
    static Sql customerCondition(int customerNumber, const Sql &alias = Sql());

    // The filter boxes; an empty (after trimming) text or "全部" adds nothing.
    static Sql pinyinCondition(const QString &likePrefix, const QString &code, const Sql &alias = Sql());
    static Sql startsWithCondition(const Sql &column, const QString &text, const Sql &alias = Sql());
    static Sql equalsCondition(const Sql &column, const QString &text, const Sql &alias = Sql());
    // The same conditions without their leading " and ", for a list that joins its conditions itself.
    static Sql pinyinMatch(const QString &likePrefix, const QString &code, const Sql &alias = Sql());
    static Sql startsWith(const Sql &column, const QString &text, const Sql &alias = Sql());
    static Sql equals(const Sql &column, const QString &text, const Sql &alias = Sql());
    static Sql invoiceNotHidden(const QString &userInvoiceNo, const Sql &alias = Sql());
    static Sql prescriptionClass(int index, const Sql &alias = Sql());
    // Pay way and prescription class are numbers; a code that is not one adds a condition that no
    // line meets rather than text the database would read as SQL.
    static Sql numberCondition(const Sql &column, const QString &number, const Sql &alias = Sql());
    // Prescription class box: 0 "全部", 1 single-track, 2 dual-track.
    static Sql prescriptionClassCondition(int index, const Sql &alias = Sql());

    // The category cascade: 全部 and the second-level names under a first-level code.
    static QStringList secondLevelCategories(SocketConnection &connection, const QString &firstLevelCode);
};

} // namespace qwn
