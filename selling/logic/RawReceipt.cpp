/*
 * Lays out the text lines of three raw receipts: the till's checkout receipt, the reprint of a
 * posted bill and the cashier's handover. Every line is measured in printer columns and kept
 * within kReceiptColumns using the helpers of ReceiptPaper. The figure columns are sized once over
 * all body lines, so every line's quantity, price and amount stay aligned. Each builder ends by
 * passing its lines through onPaper, which breaks any line still too wide. receiptBytes and
 * writeReceiptFile then encode the finished lines as GB18030 with CR LF endings and write them to
 * the work file.
 */
#include "selling/RawReceipt.h"

#include "common/GbText.h"
#include "data/NumberText.h"
#include "money/Money.h"
#include "selling/ReceiptPaper.h"

#include <QFile>

#include <cmath>

namespace qwn {

namespace {

// One full-width rule of kReceiptColumns copies of c, used as the separator between sections.
QString rule(char c)
{
    return QString(kReceiptColumns, QLatin1Char(c));
}

// The figures of a body line as printed: the quantity, the price at the receipt's decimals and the
// amount, a return's quantity and amount with its sign.
FigureColumns::Figures figures(const ReceiptLine &line, int decimals, const QString &sign)
{
    // The quantity always shows two decimals, while price and amount use the receipt's decimals.
    // The sign goes on the quantity and the amount only, never on the price.
    return {sign + money::fixedText(line.amount, 2), money::text(line.price, decimals), sign + money::text(line.money, decimals)};
}

// Every body line is measured here, so the column widths fit the widest figure and the sign of a
// return.
FigureColumns figureColumns(const QList<ReceiptLine> &lines, int decimals, const QString &sign = QString())
{
    QList<FigureColumns::Figures> rows;
    for (const ReceiptLine &line : lines)
        rows << figures(line, decimals, sign);
    return FigureColumns(rows);
}

QString heading(const FigureColumns &columns, bool passelNoManu, bool member)
{
    // Both fixed headings are exactly 32 columns wide. Because 会员价 is two columns wider than 单价,
    // the member heading drops the last character of 批次厂商 to keep the same width.
    if (passelNoManu)
        return member ? QStringLiteral("名称规格 数量 会员价 金额 批次厂") : QStringLiteral("名称规格 数量 单价 金额 批次厂商");
    return columns.heading(member ? QStringLiteral("会员价") : QStringLiteral("单价"));
}

void appendBodyLine(QStringList &out, const FigureColumns &columns, const ReceiptLine &line, bool passelNoManu, int decimals,
                    const QString &sign = QString())
{
    // The spec goes on the same line as the name when both fit. Otherwise fieldsOnPaper moves it
    // to the next line and drops its leading blank.
    out << (passelNoManu ? fieldsOnPaper({line.drugName, QLatin1Char(' ') + line.drugSpec}) : QStringList{line.drugName});
    out << columns.lines(figures(line, decimals, sign));
    if (passelNoManu)
        out << fieldsOnPaper({leftGbBytes(line.passelNo, 31) + QLatin1Char('/'), line.manufacturer});
}

// The shop's name and the receipt's title word, centred; the word goes on a line of its own when
// both do not fit.
QStringList title(const QString &companyName, const QString &word)
{
    QStringList out;
    for (const QString &line : fieldsOnPaper({companyName, word}))
        out << centredOnPaper(line);
    return out;
}

// Every line within the paper: what is still wider (a long name, address or title) is broken at
// its edge, where the printer would break it.
QStringList onPaper(const QStringList &lines)
{
    QStringList out;
    for (const QString &line : lines)
        out << brokenAtEdge(line);
    return out;
}

double number(const QString &text)
{
    return text.trimmed().toDouble();
}

void appendFooters(QStringList &out, const QStringList &footers, int feedLines)
{
    for (const QString &footer : footers) {
        // Empty footers are skipped rather than printed as blank lines.
        if (!footer.isEmpty())
            out << centredOnPaper(footer);
    }
    for (int i = 0; i < feedLines; ++i)
        out << QStringLiteral(" ");
}

int clampedDecimals(int decimals)
{
    // Decimals are clamped to the range 2 to 4. For example, 1 becomes 2 and 6 becomes 4.
    return qBound(2, decimals, 4);
}

} // namespace

QStringList rawReceiptLines(const RawReceipt &r, int *memberPoints)
{
    // The herbal body is used only when the till allows it; the return till clears herbalApplies.
    const bool herbal = r.herbalApplies && r.herbal;
    const int decimals = clampedDecimals(r.priceDecimals);
    const QString sign = r.negated ? QStringLiteral("-") : QString();
    const FigureColumns columns = figureColumns(r.lines, decimals, sign);
    QStringList out;
    out << title(r.companyName, r.titleWord);
    // The cashier's ID is the one left-aligned field; the card, like every other value, is right-aligned.
    out << fieldsOnPaper({QStringLiteral("收银:") + leftInColumns(r.userId, 8),
                          QStringLiteral(" 会员:") + rightInColumns(r.member ? r.cardText : QStringLiteral("普客"), 8)});
    // The serial is added as "-serial" only when it applies and is not empty.
    out << QStringLiteral("单号:") + r.billNo + (r.serialApplies && !r.serial.isEmpty() ? QLatin1Char('-') + r.serial : QString());
    out << QStringLiteral("日期:") + r.serverTime.toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral("  时间:")
            + r.serverTime.toString(QStringLiteral("hh:mm:ss"));
    out << rule('=');
    if (!herbal)
        out << heading(columns, r.passelNoManu, r.member) << rule('=');
    if (herbal) {
        // At least one dose is assumed, so a zero or negative count cannot divide by zero. For
        // example, a total of 30.00 over 3 doses prints the per-dose figure 10 at three decimals,
        // then *3(贴)=30.00.
        const int doses = qMax(1, r.doses);
        out << QStringLiteral("中药:");
        out << money::text(number(r.totalBefore) / doses, 3) + QLatin1Char('*') + QString::number(doses) + QStringLiteral("(贴)=") + r.totalBefore;
    } else {
        for (const ReceiptLine &line : r.lines)
            appendBodyLine(out, columns, line, r.passelNoManu, decimals, sign);
    }
    out << rule('-');
    QStringList total{QStringLiteral("合计:") + rightInColumns(r.totalBefore, 8)};
    const double saved = money::cents(r.saved);
    // The 已优惠 field is added only when the saved figure, taken through money::cents, is not zero.
    // It then shares the 合计 line if both fit.
    if (saved != 0)
        total << QStringLiteral(" 已优惠:") + rightInColumns(money::text(saved), 6);
    out << fieldsOnPaper(total);
    out << fieldsOnPaper({r.dueLabel + rightInColumns(r.totalAfter, 8),
                          QStringLiteral(" 数量:")
                              + (herbal ? QString::number(qMax(1, r.doses)) + QStringLiteral("(贴)") : rightInColumns(sign + r.itemCount, 8))});
    out << fieldsOnPaper({r.cashLabel + rightInColumns(money::text(number(r.cash)), 8),
                          QStringLiteral(" 找还:") + rightInColumns(money::text(number(r.change)), 8)});
    // The special and ordinary totals print only when the till allows them and the login asks for
    // them.
    if (r.specialTotalsApply && r.printTotals) {
        out << rule('-');
        out << fieldsOnPaper({QStringLiteral("#特价:") + rightInColumns(money::text(number(r.specialTotal)), 8),
                              QStringLiteral(" 非特价:") + rightInColumns(money::text(number(r.ordinaryTotal)), 8)});
    }
    out << rule('=') << QStringLiteral("地址:") + r.companyAddress << QStringLiteral("电话:") + r.companyTel;
    if (r.printMemberInfo && r.member) {
        const double due = number(r.totalAfter);
        // Points are whole multiples of memberCountPoint in the amount due. For example, 57.80 due
        // at 10 per point gives 5. With memberConsume 120 the total is 5 + 12 = 17. A count point
        // below 1 gives 0 and avoids a division by zero.
        const int points = r.memberCountPoint < 1 ? 0 : int(std::trunc(due / r.memberCountPoint));
        const int total = r.memberCountPoint < 1 ? 0 : points + int(std::trunc(r.memberConsume / r.memberCountPoint));
        // *memberPoints is written only when the member block is printed; otherwise it is left
        // untouched.
        if (memberPoints)
            *memberPoints = total;
        out << rule('=') << QStringLiteral("会员卡号:") + r.cardText
            << fieldsOnPaper({QStringLiteral("本次积分:") + rightInColumns(QString::number(points), 5),
                              QStringLiteral(" 累计积分:") + rightInColumns(money::fixedText(total, 2), 8)});
    }
    appendFooters(out, r.footers, r.feedLines);
    // This last pass breaks any line still wider than the paper, such as a long address.
    return onPaper(out);
}

// A reprint never carries a sign or a serial, and its amounts are the posted ones after discount.
// Its 备注 field says 补打印 where the checkout receipt shows the member card.
QStringList rawReprintLines(const RawReprint &r)
{
    const int decimals = clampedDecimals(r.priceDecimals);
    const FigureColumns columns = figureColumns(r.lines, decimals);
    QStringList out;
    out << title(r.companyName, r.titleWord);
    out << fieldsOnPaper({QStringLiteral("收银:") + leftInColumns(r.userId, 8), QStringLiteral(" 备注:") + rightInColumns(QStringLiteral("补打印"), 8)});
    out << QStringLiteral("单号:") + r.billNo;
    out << QStringLiteral("日期:") + r.serverTime.toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral("  时间:")
            + r.serverTime.toString(QStringLiteral("hh:mm:ss"));
    out << rule('=');
    if (!r.herbal)
        out << heading(columns, r.passelNoManu, r.member) << rule('=');
    if (r.herbal) {
        const QString amount = generalNumberText(r.amount);
        out << QStringLiteral("中药:");
        // Only the most recent bill (nth 1) knows its doses, from the screen. An earlier bill is
        // printed as one dose of its whole amount, for example 30*1(贴)=30.
        if (r.nth == 1) {
            const int doses = qMax(1, r.lastDoses);
            out << money::text(r.amount / doses, 3) + QLatin1Char('*') + QString::number(doses) + QStringLiteral("(贴)=") + amount;
        } else {
            out << amount + QStringLiteral("*1(贴)=") + amount;
        }
    } else {
        for (const ReceiptLine &line : r.lines)
            appendBodyLine(out, columns, line, r.passelNoManu, decimals);
    }
    out << rule('-');
    out << QStringLiteral("合计:") + rightInColumns(money::text(r.amount), 8);
    // For an earlier herbal bill the quantity is the fixed text " 1", matching the single dose
    // printed above.
    out << QStringLiteral("数量:")
            + (r.herbal ? (r.nth == 1 ? QString::number(qMax(1, r.lastDoses)) : QStringLiteral(" 1"))
                        : rightInColumns(money::fixedText(r.quantity, 2), 8));
    out << QStringLiteral("备注:金额为折扣后的金额") << rule('=') << QStringLiteral("地址:") + r.companyAddress
        << QStringLiteral("电话:") + r.companyTel;
    appendFooters(out, r.footers, r.feedLines);
    return onPaper(out);
}

QStringList rawHandoverLines(const RawHandover &h)
{
    QStringList out;
    out << title(h.companyName, QStringLiteral("收银员交班"));
    out << QStringLiteral("收银员工号:") + leftInColumns(h.userId.trimmed(), 8);
    out << QStringLiteral("交班时间:");
    out << h.serverTime.toString(QStringLiteral("yyyy-MM-dd")) + QLatin1Char(' ') + h.serverTime.toString(QStringLiteral("hh:mm:ss"));
    out << rule('=');
    // A figure that does not fit beside its label goes on the next line.
    out << fieldsOnPaper({QStringLiteral("合计收款金额:"), h.takings});
    out << rule('-') << fieldsOnPaper({QStringLiteral("冲销金额(包括收银实时退货):"), h.reversals});
    out << rule('-') << fieldsOnPaper({QStringLiteral("医保支付金额:"), h.insurance});
    out << rule('-') << fieldsOnPaper({QStringLiteral("实收金额:"), h.received});
    out << rule('=');
    // The loop runs while i <= feedLines, so it adds feedLines + 1 blank lines.
    for (int i = 0; i <= h.feedLines; ++i)
        out << QStringLiteral(" ");
    return onPaper(out);
}

QByteArray receiptBytes(const QStringList &lines)
{
    QByteArray bytes;
    for (const QString &line : lines)
        bytes += toGb18030(line) + "\r\n";
    return bytes;
}

bool writeReceiptFile(const QString &fileName, const QStringList &lines)
{
    QFile file(fileName);
    const QByteArray bytes = receiptBytes(lines);
    // past the door: the receipt work files beside the program
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

} // namespace qwn
