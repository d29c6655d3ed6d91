/*
 * Registers a prescription against a sale bill in a dialog. Before it is shown, prepareForSale or
 * prepareStored fills the boxes, either from a stored registration or from fresh defaults, and
 * fails if the staff list or the registration cannot be read. The visibility of lChuFang marks a
 * stored registration: save then updates under the remembered old number instead of inserting, and
 * delete actually removes it. Save, delete and cancel close the dialog and leave FSaveResult at 1,
 * 2 or 3 for the caller. The register does the data work, and the connection supplies server time.
 */
#include "selling/TfrmChuFang.h"

#include "common/ServerTime.h"
#include "common/widgets/FormKit.h"
#include "data/SocketConnection.h"
#include "platform/services/MessageService.h"

#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace qwn {

namespace {

// The same format shows and stores dates, so a stored date string in any other format gives an
// invalid QDate.
const QString kDateFormat = QStringLiteral("yyyy-MM-dd");

QComboBox *comboBox(const char *name, QWidget *parent, bool editable, const QStringList &items = {})
{
    auto *box = named<QComboBox>(name, parent);
    box->setEditable(editable);
    box->addItems(items);
    return box;
}

// An editable box takes any text. A fixed list falls back to its first item when the text is not
// found, because findText's -1 is raised to 0.
void setComboText(QComboBox *box, const QString &text)
{
    if (box->isEditable()) {
        box->setEditText(text);
        return;
    }
    box->setCurrentIndex(qMax(0, box->findText(text)));
}

} // namespace

TfrmChuFang::TfrmChuFang(SocketConnection &connection, QWidget *parent)
    : QDialog(parent), m_connection(connection), m_register(connection)
{
    setObjectName(QStringLiteral("frmChuFang"));
    setWindowTitle(QStringLiteral("处方登记"));
    edtSale_ID = named<QLineEdit>("edtSale_ID", this);
    edtSale_ID->setReadOnly(true);
    edtcf_ID = named<QLineEdit>("edtcf_ID", this);
    edtcf_date = named<QDateEdit>("edtcf_date", this);
    edtcf_date->setCalendarPopup(true);
    edtcf_date->setDisplayFormat(kDateFormat);
    edtcf_source = named<QLineEdit>("edtcf_source", this);
    edtDoctor = named<QLineEdit>("edtDoctor", this);
    edtExamineMan = comboBox("edtExamineMan", this, true);
    edtExamineResult = comboBox("edtExamineResult", this, true, {QStringLiteral("同意配方"), QStringLiteral("不同意配方")});
    edtSickMan = named<QLineEdit>("edtSickMan", this);
    // The empty item lets a blank sex be shown and saved as it is.
    edtSex = comboBox("edtSex", this, false, {QStringLiteral("女"), QStringLiteral("男"), QString()});
    edtAge = named<QLineEdit>("edtAge", this);
    edtTel = named<QLineEdit>("edtTel", this);
    edtContent = named<QPlainTextEdit>("edtContent", this);
    edtReCheckMan = comboBox("edtReCheckMan", this, true);
    edtMakeMan = comboBox("edtMakeMan", this, true);
    edtcf_content = named<QPlainTextEdit>("edtcf_content", this);
    lChuFang = named<QLabel>("lChuFang", this, QStringLiteral("此销售单已登录处方销售"));
    lChuFang->setStyleSheet(QStringLiteral("color: red; font-weight: bold;"));
    // Tab leaves the memo instead of typing a tab, so the memos do not trap keyboard movement.
    for (QPlainTextEdit *memo : {edtContent, edtcf_content}) {
        memo->setTabChangesFocus(true);
        memo->setFixedHeight(64);
    }

    auto *grid = new QGridLayout;
    int row = 0;
    // Column c puts the caption in grid column 2c and the box in 2c+1, so two pairs fill columns 0
    // to 3 of one row; the row is stepped by hand.
    auto pair = [&](const QString &label, QWidget *box, int column) {
        grid->addWidget(new QLabel(label, this), row, column * 2);
        grid->addWidget(box, row, column * 2 + 1);
    };
    pair(QStringLiteral("销售单号"), edtSale_ID, 0);
    pair(QStringLiteral("处方单号"), edtcf_ID, 1);
    ++row;
    pair(QStringLiteral("处方日期"), edtcf_date, 0);
    pair(QStringLiteral("处方来源"), edtcf_source, 1);
    ++row;
    pair(QStringLiteral("医生姓名"), edtDoctor, 0);
    pair(QStringLiteral("审核人"), edtExamineMan, 1);
    ++row;
    pair(QStringLiteral("审核结果"), edtExamineResult, 0);
    pair(QStringLiteral("患者姓名"), edtSickMan, 1);
    ++row;
    pair(QStringLiteral("性    别"), edtSex, 0);
    pair(QStringLiteral("年    龄"), edtAge, 1);
    ++row;
    pair(QStringLiteral("联系方式"), edtTel, 0);
    ++row;
    grid->addWidget(new QLabel(QStringLiteral("病情主述"), this), row, 0, Qt::AlignTop);
    // The memo spans the three columns after its caption, and the row moves on afterwards so the
    // next pair gets a row of its own.
    grid->addWidget(edtContent, row++, 1, 1, 3);
    pair(QStringLiteral("复核人"), edtReCheckMan, 0);
    pair(QStringLiteral("调配人"), edtMakeMan, 1);
    ++row;
    grid->addWidget(new QLabel(QStringLiteral("处方内容"), this), row, 0, Qt::AlignTop);
    grid->addWidget(edtcf_content, row++, 1, 1, 3);
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(3, 1);

    auto *saveButton = namedButton(QStringLiteral("保存处方(&S)"), "BtnSave", this);
    auto *deleteButton = namedButton(QStringLiteral("删除处方(&D)"), "BtnDelete", this);
    auto *cancelButton = namedButton(QStringLiteral("取消保存(&C)"), "BtnCancel", this);
    // With autoDefault off, Enter in a box does not press one of these buttons.
    for (QPushButton *button : {saveButton, deleteButton, cancelButton})
        button->setAutoDefault(false);
    connect(saveButton, &QPushButton::clicked, this, &TfrmChuFang::save);
    connect(deleteButton, &QPushButton::clicked, this, &TfrmChuFang::deleteRegistration);
    connect(cancelButton, &QPushButton::clicked, this, &QDialog::reject);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addWidget(lChuFang);
    layout->addLayout(buttonRow({saveButton, deleteButton, cancelButton}, RowAlign::Centre));
    resize(620, 480);

    entryFields({edtcf_ID, edtcf_date, edtcf_source, edtDoctor, edtExamineMan, edtExamineResult, edtSickMan, edtSex, edtAge, edtTel});
    entryFields({edtReCheckMan, edtMakeMan});
}

// The same staff list goes into all three boxes, and each edit text is then blanked so no one is
// chosen. Returns false if the read failed.
bool TfrmChuFang::fillStaff()
{
    return reportDataError(this, [this] {
        const QStringList names = m_register.staffNames();
        for (QComboBox *box : {edtExamineMan, edtReCheckMan, edtMakeMan}) {
            box->clear();
            box->addItems(names);
            box->setEditText(QString());
        }
    });
}

// Server time is read only when nothing is stored, since only a fresh registration needs today's
// date. A fresh one gets the number proposed from the bill, the first examine result and age "0".
bool TfrmChuFang::prepareForSale(const QString &billNo)
{
    edtSale_ID->setText(billNo);
    FOldPrescriptionNo.clear();
    if (!fillStaff())
        return false;
    std::optional<Prescription> stored;
    QDateTime now;
    if (!reportDataError(this, [&] {
            stored = m_register.load(billNo);
            if (!stored)
                now = serverNow(m_connection);
        }))
        return false;
    lChuFang->setVisible(stored.has_value());
    if (stored) {
        showPrescription(*stored);
        // showPrescription writes the stored sale id, so the bill number is put back afterwards.
        edtSale_ID->setText(billNo);
        FOldPrescriptionNo = stored->cfId;
        return true;
    }
    Prescription fresh;
    fresh.saleId = billNo;
    fresh.cfId = PrescriptionRegister::proposedNumber(billNo);
    fresh.cfDate = now.date().toString(kDateFormat);
    fresh.examineResult = QStringLiteral("同意配方");
    fresh.age = QStringLiteral("0");
    showPrescription(fresh);
    return true;
}

// Also fails when nothing is stored for the sale, so the caller knows there is nothing to show.
bool TfrmChuFang::prepareStored(const QString &saleId)
{
    FOldPrescriptionNo.clear();
    if (!fillStaff())
        return false;
    std::optional<Prescription> stored;
    if (!reportDataError(this, [&] { stored = m_register.load(saleId); }) || !stored)
        return false;
    lChuFang->setVisible(true);
    showPrescription(*stored);
    FOldPrescriptionNo = stored->cfId;
    return true;
}

// Replaces the content box with text built from the bill's lines, losing whatever was typed there.
void TfrmChuFang::setContentFromBill(const ResultSet &lines)
{
    edtcf_content->setPlainText(PrescriptionRegister::contentOfBill(lines));
}

void TfrmChuFang::showPrescription(const Prescription &p)
{
    edtSale_ID->setText(p.saleId);
    edtcf_ID->setText(p.cfId);
    edtcf_date->setDate(QDate::fromString(p.cfDate, kDateFormat));
    edtcf_source->setText(p.cfSource);
    edtDoctor->setText(p.doctor);
    setComboText(edtExamineMan, p.examineMan);
    setComboText(edtExamineResult, p.examineResult);
    edtSickMan->setText(p.sickMan);
    setComboText(edtSex, p.sex);
    edtAge->setText(p.age);
    edtTel->setText(p.tel);
    edtContent->setPlainText(p.content);
    setComboText(edtReCheckMan, p.recheckMan);
    setComboText(edtMakeMan, p.makeMan);
    edtcf_content->setPlainText(p.cfContent);
}

// Only the sale id and prescription number are trimmed; every other text is taken as typed.
Prescription TfrmChuFang::typed() const
{
    Prescription p;
    p.saleId = edtSale_ID->text().trimmed();
    p.cfId = edtcf_ID->text().trimmed();
    p.cfDate = edtcf_date->date().toString(kDateFormat);
    p.cfSource = edtcf_source->text();
    p.doctor = edtDoctor->text();
    p.examineMan = edtExamineMan->currentText();
    p.examineResult = edtExamineResult->currentText();
    p.sickMan = edtSickMan->text();
    p.sex = edtSex->currentText();
    p.age = edtAge->text();
    p.tel = edtTel->text();
    p.content = edtContent->toPlainText();
    p.recheckMan = edtReCheckMan->currentText();
    p.makeMan = edtMakeMan->currentText();
    p.cfContent = edtcf_content->toPlainText();
    return p;
}

void TfrmChuFang::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Focus is set from a zero-delay timer, so it lands after the show has finished rather than
    // during showEvent.
    QTimer::singleShot(0, edtcf_ID, qOverload<>(&QWidget::setFocus));
}

// The register decides the outcome: an empty number or a number already taken keeps the dialog
// open with focus on the number box. A data error also keeps it open, with FSaveResult unchanged.
void TfrmChuFang::save()
{
    // The label tells a stored registration (updated) from a new one (inserted).
    const std::optional<QString> old = lChuFang->isHidden() ? std::nullopt : std::optional<QString>(FOldPrescriptionNo);
    PrescriptionRegister::SaveOutcome outcome{};
    QDateTime now;
    if (!reportDataError(this, [&] {
            now = serverNow(m_connection);
            outcome = m_register.save(typed(), old, now);
        }))
        return;
    switch (outcome) {
    case PrescriptionRegister::SaveOutcome::EmptyNumber:
        MessageService::notice(QStringLiteral("请输入处方单号！"), this);
        edtcf_ID->setFocus();
        return;
    case PrescriptionRegister::SaveOutcome::NumberTaken:
        MessageService::notice(QStringLiteral("此处方单号已存在，请重新输入！"), this);
        edtcf_ID->setFocus();
        edtcf_ID->selectAll();
        return;
    case PrescriptionRegister::SaveOutcome::Saved:
        FSaveResult = 1;
        accept();
        return;
    }
}

// The question and the removal happen only for a stored registration. Answering No, or having
// nothing stored, still closes the dialog with result 2. A failed removal keeps it open.
void TfrmChuFang::deleteRegistration()
{
    if (!lChuFang->isHidden()
        && MessageService::box(QStringLiteral("的确要删除本处方登记记录？"), QStringLiteral("提示"), MessageButtons::YesNo,
                               MessageIcon::Question, this)
            == MsgYes) {
        if (!reportDataError(this, [this] { m_register.remove(edtSale_ID->text()); }))
            return;
        MessageService::notice(QStringLiteral("已经删除本处方登记记录！"), this);
    }
    FSaveResult = 2;
    accept();
}

// QDialog::reject is virtual, so Escape, closing the window and the cancel button all come here
// and set result 3.
void TfrmChuFang::reject()
{
    FSaveResult = 3;
    QDialog::reject();
}

} // namespace qwn
