#pragma once

#include "selling/PrescriptionRegister.h"

#include <QDialog>
#include <QString>

class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPlainTextEdit;

namespace qwn {

class SocketConnection;

// 处方登记: the prescription registration of one sale. The opener prepares it (the point of
// sale for its open bill, the prescription statistics for a stored registration), shows it
// modally and reads FSaveResult: 1 saved, 2 deleted or closed by 删除处方, 3 cancelled.
class TfrmChuFang : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmChuFang(SocketConnection &connection, QWidget *parent = nullptr);

    int FSaveResult = 0;
    QString FOldPrescriptionNo;

    // The point of sale's preparation for its open bill: the staff lists, then the stored
    // registration or a new one (number from the bill number, today, "同意配方", age "0").
    // False when the database could not be read (said already).
    bool prepareForSale(const QString &billNo);
    // The statistics window's preparation for a stored registration; false when the sale has none.
    bool prepareStored(const QString &saleId);
    // The drug list of the bill's lines into 处方内容.
    void setContentFromBill(const ResultSet &lines);

    void reject() override;

protected:
    void showEvent(QShowEvent *event) override;

private:
    bool fillStaff();
    void showPrescription(const Prescription &p);
    Prescription typed() const;
    void save();
    void deleteRegistration();

    SocketConnection &m_connection;
    PrescriptionRegister m_register;

    QLineEdit *edtSale_ID;
    QLineEdit *edtcf_ID;
    QDateEdit *edtcf_date;
    QLineEdit *edtcf_source;
    QLineEdit *edtDoctor;
    QComboBox *edtExamineMan;
    QComboBox *edtExamineResult;
    QLineEdit *edtSickMan;
    QComboBox *edtSex;
    QLineEdit *edtAge;
    QLineEdit *edtTel;
    QPlainTextEdit *edtContent;
    QComboBox *edtReCheckMan;
    QComboBox *edtMakeMan;
    QPlainTextEdit *edtcf_content;
    QLabel *lChuFang;
};

} // namespace qwn
