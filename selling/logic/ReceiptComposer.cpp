/*
 * Fills the raw receipt structures from the till's bill lines, the login's company and cashier
 * details, the workstation's layout and the screen state. checkout builds the receipt of the open
 * bill and reprint builds that of a posted bill. templateVariables supplies the same figures to a
 * receipt template. The returnTill flag given at construction switches the title, labels, sign and
 * herbal handling to those of a return for every call.
 */
#include "selling/ReceiptComposer.h"

#include "common/login/LoginState.h"
#include "money/Money.h"
#include "selling/BookedLine.h"

namespace qwn {

namespace {

// The title word shared by return receipts and return reprints.
const QString kReturnTitle = QStringLiteral("零售退货单");

// A bill the return till paid out: its number starts as the return till makes them.
bool isReturnBill(const QString &billNo)
{
    // The "TS" prefix is the only test used to recognise a return bill in reprint.
    return billNo.startsWith(QLatin1String("TS"));
}

} // namespace

ReceiptComposer::ReceiptComposer(const LoginState &login, bool returnTill, const ReceiptLayout &layout)
    : m_login(login), m_return(returnTill), m_layout(layout)
{
}

ReceiptLine ReceiptComposer::line(const ResultSet &rows, int row, double money)
{
    // The fields are listed in the order ReceiptLine declares them: name, spec, batch,
    // manufacturer, quantity, price, then the printed amount. The four texts are trimmed, and the
    // amount printed comes from the caller.
    return {rows.value(row, QStringLiteral("DrugName")).toString().trimmed(),
            rows.value(row, QStringLiteral("DrugSpec")).toString().trimmed(),
            rows.value(row, QStringLiteral("PasselNo")).toString().trimmed(),
            rows.value(row, QStringLiteral("Manufacturer")).toString().trimmed(),
            rows.value(row, QStringLiteral("SaleAmount")).toDouble(),
            rows.value(row, QStringLiteral("OutPrice")).toDouble(),
            money};
}

RawReceipt ReceiptComposer::checkout(const QString &billNo, const ResultSet &billLines, const BillTotals &totals, double cash,
                                     const TillScreen &screen) const
{
    RawReceipt r;
    // The return till uses its own words. It also turns off herbal, special totals and serial, and
    // makes the receipt print a "-" sign.
    if (m_return) {
        r.titleWord = kReturnTitle;
        r.dueLabel = QStringLiteral("应退:");
        r.cashLabel = QStringLiteral("实退:");
        r.herbalApplies = false;
        r.specialTotalsApply = false;
        r.serialApplies = false;
        r.negated = true;
    }
    r.companyName = m_login.FCompanyName;
    r.companyAddress = m_login.FCompanyAddress;
    r.companyTel = m_login.FCompanyTel;
    // The cashier ID is trimmed, so padding from the login does not take columns in its 8-column
    // field.
    r.userId = m_login.FUserID.trimmed();
    r.billNo = billNo;
    r.serverTime = screen.serverTime;
    r.member = screen.member;
    r.cardText = screen.cardText;
    r.herbal = screen.herbal;
    r.doses = screen.doses;
    r.passelNoManu = screen.passelNoManu;
    r.priceDecimals = m_layout.priceDecimals;
    for (int row = 0; row < billLines.rowCount(); ++row) {
        // The open bill's line is printed at its amount before its discount, as the bill booked it:
        // the lines add up to the 合计 below.
        const double amount = billLines.value(row, QStringLiteral("SaleAmount")).toDouble();
        const double price = billLines.value(row, QStringLiteral("OutPrice")).toDouble();
        r.lines << line(billLines, row, BookedLine::of(amount, price, billLines.value(row, QStringLiteral("Discount")).toDouble()).before);
    }
    // The figures as the screen shows them, to the cent.
    r.totalBefore = money::text(totals.totalBefore);
    r.saved = totals.saved;
    r.totalAfter = money::text(totals.totalAfter);
    r.cash = money::text(cash);
    // The change is worked out from the cash and the amount due through RetailTill::change, the
    // same call templateVariables uses, so the receipt and the template agree.
    r.change = money::text(RetailTill::change(cash, totals.totalAfter));
    r.itemCount = money::text(totals.itemCount);
    // Whether the special totals print comes from the login, not from the workstation layout.
    r.printTotals = m_login.FBillPrintTotals;
    r.specialTotal = money::text(totals.specialTotal);
    r.ordinaryTotal = money::text(totals.ordinaryTotal);
    r.printMemberInfo = m_layout.printMemberInfo;
    r.memberCountPoint = screen.memberCountPoint;
    r.memberConsume = screen.memberConsume;
    r.footers = m_layout.footers;
    r.feedLines = m_layout.feedLines;
    return r;
}

RawReprint ReceiptComposer::reprint(const QString &billNo, int nth, const ResultSet &postedLines, double quantity, double amount,
                                    const TillScreen &screen) const
{
    RawReprint p;
    // A return is reprinted as its receipt printed it, at whichever till it is reprinted.
    const bool returnBill = m_return || isReturnBill(billNo);
    if (returnBill)
        p.titleWord = kReturnTitle;
    p.companyName = m_login.FCompanyName;
    p.companyAddress = m_login.FCompanyAddress;
    p.companyTel = m_login.FCompanyTel;
    p.userId = m_login.FUserID;
    p.billNo = billNo;
    p.serverTime = screen.serverTime;
    p.member = screen.member;
    // A return is never reprinted with the herbal body.
    p.herbal = screen.herbal && !returnBill;
    p.nth = nth;
    p.lastDoses = screen.doses;
    p.passelNoManu = screen.passelNoManu;
    p.priceDecimals = m_layout.priceDecimals;
    // A posted line is printed at its amount after the discount.
    for (int row = 0; row < postedLines.rowCount(); ++row)
        p.lines << line(postedLines, row, postedLines.value(row, QStringLiteral("SaleMoney")).toDouble());
    p.quantity = quantity;
    p.amount = amount;
    p.footers = m_layout.footers;
    p.feedLines = m_layout.feedLines;
    return p;
}

QList<QPair<QString, QString>> ReceiptComposer::templateVariables(const BillTotals &totals, std::optional<double> cash,
                                                                  const QString &cardText) const
{
    // With no cash typed, both 付款 and 找还 are empty rather than zero.
    const QString paid = cash ? money::text(*cash) : QString();
    const QString change = cash ? money::text(RetailTill::change(*cash, totals.totalAfter)) : QString();
    return {{QStringLiteral("合计"), money::text(totals.totalBefore)},
            {QStringLiteral("已优惠"), totals.saved != 0 ? money::text(totals.saved) : QString()},
            {QStringLiteral("应付"), money::text(totals.totalAfter)},
            {QStringLiteral("付款"), paid + (m_return ? QStringLiteral("[退货]") : QString())},
            {QStringLiteral("找还"), change},
            {QStringLiteral("收银员"), m_login.FUserID.trimmed()},
            {QStringLiteral("会员"), cardText + (m_return ? QStringLiteral("(退货)") : QString())}};
}

} // namespace qwn
