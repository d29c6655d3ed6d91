#pragma once

#include <QGroupBox>

#include <optional>

class QComboBox;
class QLineEdit;

namespace qwn {

class TillBill;
class TillDevices;

// The till's cash panel: the bill's discount, its totals before and after it, the cash typed,
// the change, the pay way, and the special-price totals below. It shows the figures of the bill's
// document; the cash is the one box the cashier types into, and goes to the document and the
// customer display as it is typed. It judges the cash against the amount due.
class TillCashPanel : public QGroupBox
{
    Q_OBJECT
public:
    // returnTill: the return till's captions.
    TillCashPanel(TillBill &bill, TillDevices &devices, bool returnTill, QWidget *parent);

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

    // The cash typed (nullopt when it is no number).
    std::optional<double> typedCash() const;

    // The bill's totals to the cent, and the change for the cash typed (none counts as 0); every
    // figure back to nothing for a bill without lines.
    void showTotals();
    // The shop's pay ways from the bill's document.
    void fillPayWays();

    // The change following the cash as it is typed.
    void followCash();
    // The cash box left: a cash that is no number is refused with the cash box selected; false then.
    bool leaveCash();
    // The cash against the amount due: false after a refusal (the cash box selected) or a
    // question answered no.
    bool cashAccepted(double cash, bool mayHang);

Q_SIGNALS:
    // The panel's close button.
    void closeClicked();

private:
    QLineEdit *figure(const char *name, const QString &text = QStringLiteral("0.00"));
    // The difference of a cash amount being typed and the amount due.
    void showChangeFor(double cash);
    // A cash refused: the message, and the cash box selected for the next amount.
    void refuseCash(const QString &message);

    TillBill &m_bill;
    TillDevices &m_devices;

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
