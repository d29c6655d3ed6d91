/*
 * Builds the modal card-type editor: boxes for name, discount rate, member-price flag and remark,
 * with save, clear and back buttons. startAdd or startChange sets the mode and the boxes, record
 * reads them back, and save passes the typed record to VipTypeSaving as an add, or as a change
 * against the row kept by startChange. A refusal or a data error leaves the editor open in its
 * mode; a save that goes through refreshes the list inside closeSaved.
 */
#include "masterdata/TfrmAddVIPtype.h"

#include "common/widgets/FormKit.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QSpinBox>
#include <QVBoxLayout>

#include <limits>

namespace qwn {

TfrmAddVIPtype::TfrmAddVIPtype(SocketConnection &connection, VipTypeList &list, QWidget *parent)
    : RecordEditor(parent), m_connection(connection), m_list(list)
{
    setObjectName(QStringLiteral("frmAddVIPtype"));
    setWindowTitle(QStringLiteral("VIP卡类型"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);

    m_name = named<QLineEdit>("EdtvipName", this);
    m_rate = named<QSpinBox>("edtzk", this);
    // A QSpinBox allows only 0 to 99 by default, so without this range the 100 set by the
    // member-price box would be clamped to 99, and a stored rate outside that range would be shown
    // wrongly.
    m_rate->setRange(std::numeric_limits<int>::min(), std::numeric_limits<int>::max());
    m_memberPrice = named<QCheckBox>("edtisusehy", this, QStringLiteral("是否使用会员价"));
    m_remark = named<QLineEdit>("edtremark", this);
    // A type with the member price gives the member no discount of its own.
    connect(m_memberPrice, &QCheckBox::toggled, this, [this](bool on) {
        // Only ticking the box forces the rate; unticking it leaves whatever rate is shown.
        if (on)
            m_rate->setValue(100);
    });

    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("VIP卡名称"), m_name);
    form->addRow(QStringLiteral("折扣率(%)"), m_rate);
    form->addRow(QString(), m_memberPrice);
    form->addRow(QStringLiteral("备注"), m_remark);

    QPushButton *saveBox = makeSaveButton(QStringLiteral("保 存"));
    auto *clear = namedButton(QStringLiteral("清  除"), "btnClear", this);
    auto *back = namedButton(QStringLiteral("返 回"), "btnBack", this);
    connect(saveBox, &QPushButton::clicked, this, &TfrmAddVIPtype::save);
    connect(clear, &QPushButton::clicked, this, &TfrmAddVIPtype::clearBoxes);
    connect(back, &QPushButton::clicked, this, &TfrmAddVIPtype::reject);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(buttonBar({saveBox, clear, back}));
    entryFields({m_name, m_rate, m_memberPrice, m_remark});
    setMinimumWidth(360);
}

VipTypeRecord TfrmAddVIPtype::record() const
{
    return {m_name->text(), m_rate->value(), m_memberPrice->isChecked(), m_remark->text()};
}

void TfrmAddVIPtype::fill(const VipTypeRecord &record)
{
    m_name->setText(record.name);
    m_rate->setValue(record.rate);
    m_memberPrice->setChecked(record.memberPrice);
    m_remark->setText(record.remark);
}

void TfrmAddVIPtype::clearBoxes()
{
    fill(VipTypeRecord());
}

void TfrmAddVIPtype::startAdd()
{
    enterMode(Mode::Add);
    clearBoxes();
}

void TfrmAddVIPtype::startChange()
{
    fill(m_list.currentRecord());
    // The row as it was is kept so save can pass it to change and reopen the list at its id
    // afterwards.
    m_stored = m_list.currentStored();
    enterMode(Mode::Change);
}

void TfrmAddVIPtype::save()
{
    VipTypeSaving saving(m_connection);
    VipTypeRefusal refusal = VipTypeRefusal::None;
    const VipTypeRecord typed = record();
    // The lambda runs the add or change; a false return from reportDataError stops here, so the
    // boxes keep what was typed.
    if (!reportDataError(this, [&] { refusal = mode() == Mode::Add ? saving.add(typed) : saving.change(typed, m_stored); }))
        return;
    if (refusal != VipTypeRefusal::None) {
        MessageService::notice(VipTypeSaving::message(refusal), this);
        m_name->setFocus();
        // Only a taken name is selected so it can be retyped at once; other refusals just put the
        // cursor in the name box.
        if (refusal == VipTypeRefusal::NameTaken)
            m_name->selectAll();
        return;
    }
    // Add shows the whole list again by key; a change reopens it at the stored row's id.
    closeSaved([this] {
        if (mode() == Mode::Add)
            m_list.showAllByKey();
        else
            m_list.reopenAt(m_stored.id);
    });
}

} // namespace qwn
