/*
 * A dialog that first asks for a password and, once the trimmed input equals
 * reconciliationPassword(), reads the purchase reconciliation figures for one stock batch and
 * shows them read-only. The constructor builds both panels but hides the figures panel;
 * confirmPassword then swaps one panel for the other. The batch's drug id, stock id, name, batch
 * number and validity fill the head boxes at once, while the six figure boxes are filled only
 * after a successful read.
 */
#include "purchasing/Tfusetryit.h"

#include "common/WorkstationCodes.h"
#include "common/widgets/FormKit.h"
#include "purchasing/PurchaseReconciliation.h"

#include <QFormLayout>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace qwn {

namespace {

// Every box is read-only because the dialog only displays values.
QLineEdit *figureBox(const char *name, QWidget *parent, const QString &text = QString())
{
    auto *box = named<QLineEdit>(name, parent, text);
    box->setReadOnly(true);
    return box;
}

} // namespace

Tfusetryit::Tfusetryit(SocketConnection &connection, const Batch &batch, QWidget *owner)
    : QDialog(owner), m_connection(connection), m_batch(batch)
{
    setObjectName(QStringLiteral("fusetryit"));
    setWindowTitle(QStringLiteral("The operation follow(only adjust to try out)"));
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);

    m_passwordPanel = named<QWidget>("Panel1", this);
    m_password = named<QLineEdit>("Edit1", m_passwordPanel);
    m_password->setEchoMode(QLineEdit::Password);
    QPushButton *ok = namedButton(QStringLiteral("ok"), "Button1", m_passwordPanel);
    // As the default button, OK is triggered by Enter in the password box.
    ok->setDefault(true);
    auto *top = new QHBoxLayout(m_passwordPanel);
    top->addWidget(new QLabel(QStringLiteral("password:"), m_passwordPanel));
    top->addWidget(m_password, 1);
    top->addWidget(ok);
    connect(ok, &QPushButton::clicked, this, &Tfusetryit::confirmPassword);

    m_figuresPanel = named<QWidget>("Panel2", this);
    auto *form = new QGridLayout(m_figuresPanel);
    const QList<std::pair<const char *, QString>> head = {
        {"edtDrug_ID", QString::number(batch.drugId)}, {"edtStock_ID", QString::number(batch.stockId)},
        {"edtDrugName", batch.drugName},               {"edtPasselNo", batch.passelNo},
        {"edtValidTime", batch.validTime}};
    const QStringList headLabels{QStringLiteral("Drug_ID"), QStringLiteral("Stock_ID"), QStringLiteral("通用名"), QStringLiteral("批号"),
                                 QStringLiteral("有效期")};
    int row = 0;
    for (int k = 0; k < head.size(); ++k, ++row) {
        form->addWidget(new QLabel(headLabels.at(k), m_figuresPanel), row, 0);
        form->addWidget(figureBox(head.at(k).first, m_figuresPanel, head.at(k).second), row, 1);
    }
    const QList<std::pair<const char *, QString>> figures = {
        {"edtPurchased", QStringLiteral("采购入库")},       {"edtReturned", QStringLiteral("采购退货")},
        {"edtChanged", QStringLiteral("采购或库存有更改")}, {"edtOtherOut", QStringLiteral("其它出库(采购入库量不变)")},
        {"edtSold", QStringLiteral("销售出库")},            {"edtOnHand", QStringLiteral("当前库存")}};
    for (const auto &[name, label] : figures) {
        form->addWidget(new QLabel(label, m_figuresPanel), row, 0);
        // m_figures keeps the order of this list. confirmPassword fills it by index from
        // purchased, returned, changed, other out, sold and on hand, so both orders must change
        // together.
        m_figures << figureBox(name, m_figuresPanel);
        form->addWidget(m_figures.last(), row++, 1);
    }
    for (const QString &note : {QStringLiteral("注意:调拨后,请另跟踪"), QStringLiteral("本步若有同时改库存,则以此时间后来计算,前不作准!"),
                                QStringLiteral("本数据不完全正确,操作原因多变,有待探索!此仅供参考!"),
                                QStringLiteral("由于用户可对每数据环节可作数据维护,参考日志,若有操作此不能跟踪!")}) {
        auto *label = new QLabel(note, m_figuresPanel);
        label->setStyleSheet(QStringLiteral("color: red"));
        form->addWidget(label, row++, 0, 1, 2);
    }
    // The figures stay hidden until the password is accepted.
    m_figuresPanel->hide();

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_passwordPanel);
    layout->addWidget(m_figuresPanel);
    // The fixed size constraint makes the dialog resize itself when the panels are swapped.
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

void Tfusetryit::confirmPassword()
{
    // A wrong password shows a notice and closes the dialog by rejecting it; there is no second
    // attempt.
    if (m_password->text().trimmed() != reconciliationPassword()) {
        MessageService::notice(QStringLiteral("The password is wrong!"), this);
        reject();
        return;
    }
    PurchaseReconciliation figures;
    // If the read fails, the error is reported and the dialog stays on the password panel.
    if (!reportDataError(this, [&] {
            figures = PurchaseReconciliation::read(m_connection, m_batch.stockId, m_batch.passelNo, m_batch.validTime, m_batch.drugId);
        }))
        return;
    const QStringList values{figures.purchased, figures.returned, figures.changed, figures.otherOut, figures.sold, figures.onHand};
    for (int k = 0; k < m_figures.size(); ++k)
        m_figures.at(k)->setText(values.at(k));
    m_passwordPanel->hide();
    m_figuresPanel->show();
}

} // namespace qwn
