#pragma once

#include <QGroupBox>

#include <optional>

class QComboBox;
class QLineEdit;

namespace qwn {

class TillCashHost;
struct BillTotals;

// The till's cash panel: the bill's discount, its totals before and after it, the cash typed,
// the change, the pay way, and the special-price totals below. It shows the figures the till
// works out; the cash is the one box the cashier types into. It shows the cash typed on the
// customer display and judges it against the amount due.
class TillCashPanel : public QGroupBox
{
    Q_OBJECT
public:
    // returnTill: the return till's captions.
    TillCashPanel(TillCashHost &host, bool returnTill, QWidget *parent);

    QLineEdit *discount() const { return m_discount; }
    QLineEdit *totalBefore() const { return m_totalBefore; }
    QLineEdit *totalAfter() const { return m_totalAfter; }
    QLineEdit *cash() const { return m_cash; }
    QLineEdit *change() const { return m_change; }
    QComboBox *payWay() const { return m_payWay; }
    QLineEdit *specialTotal() const { return m_specialTotal; }
    QLineEdit *ordinaryTotal() const { return m_ordinaryTotal; }
    // The special-price totals' rows, shown only where the bill prints them.
    QWidget *specialRows() const { return m_specialRows; }
    // The pay way's caption and box, which the return till does not have.
    QList<QWidget *> saleOnly() const { return m_saleOnly; }

    // The amount due as shown, and the cash typed (nullopt when it is no number).
    double amountDue() const;
    std::optional<double> typedCash() const;

    // The bill's totals to the cent, and the change for the cash typed (none counts as 0).
    void showTotals(const BillTotals &totals);
    // The difference of a cash amount being typed and the amount due.
    void showChangeFor(double cash);
    // Every figure back to nothing.
    void clearTotals();

    // The change following the cash as it is typed.
    void followCash();
    // The cash box left: a cash that is no number is refused with the cash box selected; false then.
    bool leaveCash();
    // The cash against the amount due: false after a refusal or a question answered no.
    bool cashAccepted(double cash, bool mayHang);

Q_SIGNALS:
    // The panel's close button.
    void closeClicked();

private:
    QLineEdit *figure(const char *name, const QString &text = QStringLiteral("0.00"));

    TillCashHost &m_host;

    QLineEdit *m_discount;
    QLineEdit *m_totalBefore;
    QLineEdit *m_totalAfter;
    QLineEdit *m_cash;
    QLineEdit *m_change;
    QComboBox *m_payWay;
    QLineEdit *m_specialTotal;
    QLineEdit *m_ordinaryTotal;
    QWidget *m_specialRows;
    QList<QWidget *> m_saleOnly;
};

} // namespace qwn
