#include "selling/RawReceipt.h"

#include "common/GbText.h"
#include "data/NumberText.h"
#include "money/Money.h"

#include <QFile>

#include <cmath>

namespace qwn {

namespace {

constexpr int kColumns = 32; // printer columns; a Chinese character takes two

int columns(const QString &text)
{
    return int(toGb18030(text).size());
}

QString centred(const QString &text)
{
    const int width = columns(text);
    return width >= kColumns ? text : QString((kColumns - width) / 2, QLatin1Char(' ')) + text;
}

QString right(const QString &text, int width)
{
    const int used = columns(text);
    return used >= width ? text : QString(width - used, QLatin1Char(' ')) + text;
}

QString left(const QString &text, int width)
{
    const int used = columns(text);
    return used >= width ? text : text + QString(width - used, QLatin1Char(' '));
}

QString rule(char c)
{
    return QString(kColumns, QLatin1Char(c));
}

QString heading(bool passelNoManu, bool member)
{
    if (passelNoManu)
        return member ? QStringLiteral("名称规格 数量 会员价 金额 批次厂") : QStringLiteral("名称规格 数量 单价 金额 批次厂商");
    return member ? QStringLiteral("名称     数量   会员价     金额") : QStringLiteral("名称     数量     单价     金额");
}

void appendBodyLine(QStringList &out, const ReceiptLine &line, bool passelNoManu, int decimals, const QString &sign = QString())
{
    out << (passelNoManu ? line.drugName + QLatin1Char(' ') + line.drugSpec : line.drugName);
    out << right(sign + money::fixedText(line.amount, 2), 13) + right(money::text(line.price, decimals), 9) + right(sign + money::text(line.money, decimals), 9);
    if (passelNoManu)
        out << leftGbBytes(line.passelNo, 31) + QLatin1Char('/') + line.manufacturer;
}

double number(const QString &text)
{
    return text.trimmed().toDouble();
}

void appendFooters(QStringList &out, const QStringList &footers, int feedLines)
{
    for (const QString &footer : footers) {
        if (!footer.isEmpty())
            out << centred(footer);
    }
    for (int i = 0; i < feedLines; ++i)
        out << QStringLiteral(" ");
}

int clampedDecimals(int decimals)
{
    return qBound(2, decimals, 4);
}

} // namespace

QStringList rawReceiptLines(const RawReceipt &r, int *memberPoints)
{
    const bool herbal = r.herbalApplies && r.herbal;
    const int decimals = clampedDecimals(r.priceDecimals);
    const QString sign = r.negated ? QStringLiteral("-") : QString();
    QStringList out;
    out << centred(r.companyName + r.titleWord);
    // The cashier's ID is the one left-aligned field; the card, like every other value, is right-aligned.
    out << QStringLiteral("收银:") + left(r.userId, 8) + QStringLiteral(" 会员:") + right(r.member ? r.cardText : QStringLiteral("普客"), 8);
    out << QStringLiteral("单号:") + r.billNo + (r.serialApplies && !r.serial.isEmpty() ? QLatin1Char('-') + r.serial : QString());
    out << QStringLiteral("日期:") + r.serverTime.toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral("  时间:")
            + r.serverTime.toString(QStringLiteral("hh:mm:ss"));
    out << rule('=');
    if (!herbal)
        out << heading(r.passelNoManu, r.member) << rule('=');
    if (herbal) {
        const int doses = qMax(1, r.doses);
        out << QStringLiteral("中药:");
        out << money::text(number(r.totalBefore) / doses, 3) + QLatin1Char('*') + QString::number(doses) + QStringLiteral("(贴)=") + r.totalBefore;
    } else {
        for (const ReceiptLine &line : r.lines)
            appendBodyLine(out, line, r.passelNoManu, decimals, sign);
    }
    out << rule('-');
    QString total = QStringLiteral("合计:") + right(r.totalBefore, 8);
    const double saved = money::cents(r.ordinaryAmount - r.discountedAmount);
    if (saved != 0)
        total += QStringLiteral(" 已优惠:") + right(money::text(saved), 6);
    out << total;
    out << r.dueLabel + right(r.totalAfter, 8) + QStringLiteral(" 数量:")
            + (herbal ? QString::number(qMax(1, r.doses)) + QStringLiteral("(贴)") : right(sign + r.itemCount, 8));
    out << r.cashLabel + right(money::text(number(r.cash)), 8) + QStringLiteral(" 找还:") + right(money::text(number(r.change)), 8);
    if (r.specialTotalsApply && r.printTotals) {
        out << rule('-');
        out << QStringLiteral("#特价:") + right(money::text(number(r.specialTotal)), 8) + QStringLiteral(" 非特价:")
                + right(money::text(number(r.ordinaryTotal)), 8);
    }
    out << rule('=') << QStringLiteral("地址:") + r.companyAddress << QStringLiteral("电话:") + r.companyTel;
    if (r.printMemberInfo && r.member) {
        const double due = number(r.totalAfter);
        const int points = r.memberCountPoint < 1 ? 0 : int(std::trunc(due / r.memberCountPoint));
        const int total = r.memberCountPoint < 1 ? 0 : points + int(std::trunc(r.memberConsume / r.memberCountPoint));
        if (memberPoints)
            *memberPoints = total;
        out << rule('=') << QStringLiteral("会员卡号:") + r.cardText
            << QStringLiteral("本次积分:") + right(QString::number(points), 5) + QStringLiteral(" 累计积分:") + right(money::fixedText(total, 2), 8);
    }
    appendFooters(out, r.footers, r.feedLines);
    return out;
}

QStringList rawReprintLines(const RawReprint &r)
{
    const int decimals = clampedDecimals(r.priceDecimals);
    QStringList out;
    out << centred(r.companyName + r.titleWord);
    out << QStringLiteral("收银:") + left(r.userId, 8) + QStringLiteral(" 备注:") + right(QStringLiteral("补打印"), 8);
    out << QStringLiteral("单号:") + r.billNo;
    out << QStringLiteral("日期:") + r.serverTime.toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral("  时间:")
            + r.serverTime.toString(QStringLiteral("hh:mm:ss"));
    out << rule('=');
    if (!r.herbal)
        out << heading(r.passelNoManu, r.member) << rule('=');
    if (r.herbal) {
        const QString amount = generalNumberText(r.amount);
        out << QStringLiteral("中药:");
        if (r.nth == 1) {
            const int doses = qMax(1, r.lastDoses);
            out << money::text(r.amount / doses, 3) + QLatin1Char('*') + QString::number(doses) + QStringLiteral("(贴)=") + amount;
        } else {
            out << amount + QStringLiteral("*1(贴)=") + amount;
        }
    } else {
        for (const ReceiptLine &line : r.lines)
            appendBodyLine(out, line, r.passelNoManu, decimals);
    }
    out << rule('-');
    out << QStringLiteral("合计:") + right(money::text(r.amount), 8);
    out << QStringLiteral("数量:")
            + (r.herbal ? (r.nth == 1 ? QString::number(qMax(1, r.lastDoses)) : QStringLiteral(" 1")) : right(money::fixedText(r.quantity, 2), 8));
    out << QStringLiteral("备注:金额为折扣后的金额") << rule('=') << QStringLiteral("地址:") + r.companyAddress
        << QStringLiteral("电话:") + r.companyTel;
    appendFooters(out, r.footers, r.feedLines);
    return out;
}

QStringList rawHandoverLines(const RawHandover &h)
{
    QStringList out;
    out << centred(h.companyName + QStringLiteral("收银员交班"));
    out << QStringLiteral("收银员工号:") + left(h.userId.trimmed(), 8);
    out << QStringLiteral("交班时间:");
    out << h.serverTime.toString(QStringLiteral("yyyy-MM-dd")) + QLatin1Char(' ') + h.serverTime.toString(QStringLiteral("hh:mm:ss"));
    out << rule('=');
    out << QStringLiteral("合计收款金额:") + h.takings;
    out << rule('-') << QStringLiteral("冲销金额(包括收银实时退货):") + h.reversals;
    out << rule('-') << QStringLiteral("医保支付金额:") + h.insurance;
    out << rule('-') << QStringLiteral("实收金额:") + h.received;
    out << rule('=');
    for (int i = 0; i <= h.feedLines; ++i)
        out << QStringLiteral(" ");
    return out;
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
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

} // namespace qwn
