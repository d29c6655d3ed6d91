/*
 * Registers the finance cases' drivers under their case folder names. Each driver reads the case's
 * bill text, asks the logic class's amount check first and turns each refusing kind into a refused
 * outcome named after it; only a Valid amount goes on to fill the rest and post. The sale-line
 * deletion driver picks between the split-pack and the whole-pack deletion from the case's split
 * key.
 */
#include "tests/support/BillText.h"
#include "tests/postings/PostingDrivers.h"

#include "data/SocketConnection.h"
#include "statistics/MemberReceipts.h"
#include "statistics/SaleLineDeletion.h"
#include "statistics/SupplierPayables.h"

namespace qwn::test {

namespace {

// 供应商应付款: the typed amount's check of the mode (its outcome names the refusal), then the posting to the supplier shown.
PostingOutcome supplierPayment(SocketConnection &connection, const BillText &text)
{
    PayableEntry entry;
    entry.mode = text.key(QStringLiteral("mode"), 2);
    // The mode must be set before this line, because the check weighs the typed amount against it;
    // the check also gets entry.amount's address to fill.
    switch (SupplierPayables::checkAmount(entry.mode, text.text(QStringLiteral("amount")), &entry.amount)) {
    case SupplierPayables::Amount::NotANumber:
        return PostingOutcome::refused(QStringLiteral("NotANumber"));
    case SupplierPayables::Amount::Zero:
        return PostingOutcome::refused(QStringLiteral("Zero"));
    case SupplierPayables::Amount::Negative:
        return PostingOutcome::refused(QStringLiteral("Negative"));
    case SupplierPayables::Amount::Valid:
        break;
    }
    // These fields are read only after the amount passed, and the user is always the fixed case
    // user, never one from the text.
    entry.supplierId = text.key(QStringLiteral("supplier"));
    entry.payDate = text.date(QStringLiteral("date"));
    entry.payMan = text.text(QStringLiteral("payMan"));
    entry.opMan = text.text(QStringLiteral("opMan"));
    entry.memo = text.text(QStringLiteral("memo"));
    entry.userId = kCaseUserId;
    // The bill number that post returns becomes the outcome's bill.
    return PostingOutcome::posted(SupplierPayables(connection).post(entry));
}

// 会员应收款的收款: the amount's check, then the receipt on the member shown.
PostingOutcome memberReceipt(SocketConnection &connection, const BillText &text)
{
    double amount = 0;
    // The amount starts at 0 and the check gets its address to fill; a refusal returns before the
    // member or card is read.
    switch (MemberReceipts::checkAmount(text.text(QStringLiteral("amount")), &amount)) {
    case MemberReceipts::Amount::NotANumber:
        return PostingOutcome::refused(QStringLiteral("NotANumber"));
    case MemberReceipts::Amount::NotPositive:
        return PostingOutcome::refused(QStringLiteral("NotPositive"));
    case MemberReceipts::Amount::Valid:
        break;
    }
    // receive gives the outcome nothing, so the outcome has no bill number; a DataError it throws
    // leaves the driver as the case's failure.
    MemberReceipts(connection).receive(text.key(QStringLiteral("member")), text.text(QStringLiteral("card")), amount, kCaseUserName);
    return PostingOutcome::posted();
}

// 删除 in the sale-line list (a whole-pack line) or in the split-pack sales (a split-pack line).
PostingOutcome saleLineDeletion(SocketConnection &connection, const BillText &text)
{
    SaleLineDeletion deletion(connection, kCaseUserName);
    // A split key above 0 picks the split-pack deletion; 0 or below falls through to the
    // whole-pack line named by the line key.
    if (const int split = text.key(QStringLiteral("split")); split > 0) {
        deletion.deleteSplitPackLine(split);
        return PostingOutcome::posted();
    }
    // When deleteSaleLine returns true the result is "copy deleted" rather than "posted", so a
    // case can tell the two apart; neither carries a bill number.
    return deletion.deleteSaleLine(text.key(QStringLiteral("line"))) ? PostingOutcome{QStringLiteral("copy deleted"), QString()}
                                                                    : PostingOutcome::posted();
}

} // namespace

void addFinanceDrivers(QMap<QString, PostingDriver> &drivers)
{
    drivers.insert(QStringLiteral("supplierpayment"), &supplierPayment);
    drivers.insert(QStringLiteral("memberreceipt"), &memberReceipt);
    drivers.insert(QStringLiteral("salelinedeletion"), &saleLineDeletion);
}

} // namespace qwn::test
