#pragma once

#include "selling/RawReceipt.h"
#include "selling/RetailTill.h"
#include "wire/ResultSet.h"

#include <QDateTime>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include <optional>

namespace qwn {

struct LoginState;

// The workstation's receipt settings.
struct ReceiptLayout
{
    int priceDecimals = 2; // 2 to 4
    bool printMemberInfo = false;
    QStringList footers;
    int feedLines = 4;
};

// What the till shows at the moment a receipt is made besides the bill's figures: the customer
// and the switches.
struct TillScreen
{
    QDateTime serverTime;
    bool member = false; // a member is applied to the bill
    QString cardText;
    bool herbal = false;
    int doses = 1;       // of the open bill; a reprint takes those of the last bill
    bool passelNoManu = false;
    int memberCountPoint = 0;
    double memberConsume = 0;
};

// Makes the till's raw receipts from its bill lines: the checkout's receipt of the open bill and the
// reprint of a posted one, in the words of the sale or the return till.
class ReceiptComposer
{
public:
    ReceiptComposer(const LoginState &login, bool returnTill, const ReceiptLayout &layout);

    // The open bill's lines as the till lists them (billLines) with the figures its document booked
    // and the cash taken; the serial is the posting's to fill.
    RawReceipt checkout(const QString &billNo, const ResultSet &billLines, const BillTotals &totals, double cash,
                        const TillScreen &screen) const;
    // A posted bill's lines (reprintLines) and their sums of quantity and amount; a return bill is
    // reprinted in the return's words at either till.
    RawReprint reprint(const QString &billNo, int nth, const ResultSet &postedLines, double quantity, double amount,
                       const TillScreen &screen) const;
    // The variables of a receipt template, the checkout's print and its preview alike: the bill's
    // 合计, 已优惠 (empty when there is none) and 应付 as its document booked them, the cash and the
    // change to the cent as the raw receipt prints them, so that 付款 less 找还 is 应付 (both empty
    // while no cash is typed), the card typed and the cashier; the return till marks the cash and
    // the card as a return's.
    QList<QPair<QString, QString>> templateVariables(const BillTotals &totals, std::optional<double> cash, const QString &cardText) const;

private:
    static ReceiptLine line(const ResultSet &rows, int row, double money);

    const LoginState &m_login;
    bool m_return;
    ReceiptLayout m_layout;
};

} // namespace qwn
