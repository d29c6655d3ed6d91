#pragma once

#include "selling/RetailTill.h"

#include <QDate>

namespace qwn {

// The return till's statements: goods taken back over the counter are collected as positive
// lines of a "TS" bill and paid out at checkout, which turns them into negative return lines and
// puts the quantities back into their batches. Everything else works as at the point of sale.
class ReturnTill : public RetailTill
{
public:
    ReturnTill(SocketConnection &connection, QString userId);

    // The look-ups offer batches valid after this day (the day the till was opened).
    void setOpenedOn(const QDate &day) { m_openedOn = day; }

    QString startBill() override;

    // Batches with any stock, zero included, valid after validAfter; the drug number matches
    // exactly and without the validity condition.
    static Sql lookUpStatement(StockLookUp kind, const QString &text, const QList<int> &cabinetFilter, const QString &likePrefix,
                               const QDate &validAfter);
    ResultSet lookUp(StockLookUp kind, const QString &text, const QList<int> &cabinetFilter, const QString &likePrefix = QString(),
                     DrugNoMatch match = DrugNoMatch::Whole) override;
    // None: a pinyin list holds at most 200 batches, read whole at once.
    ResultSet lookUpFirstScreen(StockLookUp, const QString &, const QList<int> &, const QString & = QString()) override { return ResultSet(); }

    // Only an expired batch is refused: a return adds stock, so nothing is ever used up.
    QString refuseStockRow(const StockRow &row, const QDateTime &now) override;
    // A number other than 0; there is no upper limit.
    AmountCheck checkSaleAmount(const StockRow &row, const QString &quantity, bool stockColumnShown) override;
    // A whole-pack line with the prices and the discount given and the drug's no-discount flag; no
    // held flag and no special-price mark are written.
    void addLine(const StockRow &row, const QString &quantity, const LinePrices &prices, int customerId) override;
    ResultSet billLines() override;

    // Pays the bill out in one transaction: the lines into SaleDetail as negative return lines,
    // their quantities back into stock, the open lines deleted and, for a member, the negative
    // ledger row with the consumption and (when less is paid out than due) the receivable
    // lowered. Nothing goes to the cash rows or the opened packs. Returns "" (no receipt serial).
    QString checkout(const CheckoutInput &input) override;

private:
    QDate m_openedOn;
};

} // namespace qwn
