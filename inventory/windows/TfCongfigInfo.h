#pragma once

#include "common/widgets/WindowContext.h"

#include <QDate>
#include <QDialog>

#include <functional>

class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;

namespace qwn {

class ClientDataSet;

// The batch dialog "库存药品信息" of the stock list: the current batch's drug, batch, price,
// commission, rebate and tax values, of which the list's mode opens some; 保 存(S) writes the
// change log, the purchase line, the batch and the drug in one transaction.
class TfCongfigInfo : public QDialog
{
    Q_OBJECT

public:
    // hiddenFields: the user's rights text, in which a field's name withholds the field.
    TfCongfigInfo(const WindowContext &context, const QString &hiddenFields, QWidget *parent = nullptr);

    // Fills the fields from the list's current row and hides those withheld from the user.
    void fillFrom(ClientDataSet &list);
    // What the list does after a save: re-open on the saved batch.
    std::function<void(int stockId)> afterSave;

    void btSaveClick();

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    int mode() const;

    WindowContext m_context;
    QString m_hiddenFields;
    QLineEdit *m_edtDrugName;
    QLineEdit *m_edtDrugSpec;
    QLineEdit *m_edtDrugNo;
    QLineEdit *m_edtItemNo;
    QLineEdit *m_edtSupplier;
    QLineEdit *m_edtInStockTotal;
    QLineEdit *m_edtInPrice;
    QLineEdit *m_edtRetailPrice;
    QLineEdit *m_edtTradePrice;
    QLineEdit *m_edtTradePrice2;
    QLineEdit *m_edtRetail1;
    QLineEdit *m_edtRetail2;
    QLineEdit *m_edtRetail3;
    QLineEdit *m_edtRetail4;
    QLineEdit *m_edtMargin;
    QLineEdit *m_edtTaxRate;
    QLineEdit *m_edtDeduct;
    QLineEdit *m_edtReturn;
    QLineEdit *m_edtInvoiceNo;
    QLineEdit *m_edtPasselNo;
    QList<QLineEdit *> m_numberFields;
    QComboBox *m_edtAreas;
    QComboBox *m_cmbCabinet;
    QDateEdit *m_edtInStockTime;
    QDateEdit *m_edtValidTime;
    QLabel *m_stockLabel;
    QPushButton *m_btSave;
    int m_stockId = 0;
    int m_drugId = 0;
    double m_retailBefore = 0;
    double m_tradeBefore = 0;
    double m_memberBefore = 0;
    QString m_stockBefore;
    QString m_passelBefore;
    QDate m_validBefore;
    QDate m_inStockBefore;
};

} // namespace qwn
