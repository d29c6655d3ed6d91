/*
 * Edits one supplier record, either a new one or the list's current one. The constructor builds
 * five groups of controls from column tables, keeping them in m_fields (by column name) and
 * m_boxes (in creation order). record() and fill() move values between those controls and a
 * SupplierRecord, choosing by control kind. startAdd or startChange set the mode that save reads;
 * save asks SupplierSaving to write or refuse, then closes and refreshes the SupplierList. Leaving
 * the name box fills the pinyin code, and leaving a balance box checks its number.
 */
#include "masterdata/TfrmAddSupplyer.h"

#include "common/Pinyin.h"
#include "common/ServerTime.h"
#include "common/widgets/FormKit.h"
#include "data/NumberText.h"
#include "masterdata/SupplierList.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace qwn {

// One box: its column, which names both the control and the record field, its caption, its kind of
// control and, for a List, its choices.
struct TfrmAddSupplyer::BoxDef
{
    enum Control { Line, List, Date, Tick };
    const char *column;
    QString caption;
    Control control = Line;
    QStringList items = {};
};

namespace {

using BoxDef = TfrmAddSupplyer::BoxDef;

// The choices of the two contact boxes that makeControl starts at 有 (index 0) and clearFields
// blanks.
const QStringList kHaveOrNot = {QStringLiteral("有"), QStringLiteral("无")};

// The boxes whose lists hold 有 and 无: 清  除 empties them with the texts.
bool isHaveOrNot(const char *column)
{
    return qstrcmp(column, "C_ManShangGang") == 0 || qstrcmp(column, "C_ManWeiTuo") == 0;
}

// Receive and Pay are the balances that clearFields sets to 0 and fieldLeft checks as numbers.
QList<BoxDef> mainDefs()
{
    return {{"Name", QStringLiteral("供 应 商")},
            {"PY_Code", QStringLiteral("拼音编码")},
            {"Receive", QStringLiteral("当前应收")},
            {"Pay", QStringLiteral("当前应付")}};
}

QList<BoxDef> contactDefs()
{
    return {{"C_Man", QStringLiteral("联 系 人")},
            {"Tel", QStringLiteral("电    话")},
            {"Zip_Code", QStringLiteral("邮    编")},
            {"Address", QStringLiteral("地    址")},
            {"C_ManShangGang", QStringLiteral("上 岗 证"), BoxDef::List, kHaveOrNot},
            {"C_ManWeiTuo", QStringLiteral("委托授权书"), BoxDef::List, kHaveOrNot},
            {"C_ManID", QStringLiteral("身 份 证")},
            {"C_ManMemo", QStringLiteral("备    注")}};
}

QList<BoxDef> licenceDefs()
{
    return {{"L_No", QStringLiteral("注 册 号")},
            {"L_RegisterAdd", QStringLiteral("注册地址")},
            {"L_BussiAdd", QStringLiteral("经营地址")},
            {"L_Manager", QStringLiteral("法人代表")},
            {"L_BusisCope", QStringLiteral("经营范围"), BoxDef::List, {QStringLiteral("药品"), QStringLiteral("医疗器械")}},
            {"L_ValidTime", QStringLiteral("有效期至"), BoxDef::Date},
            {"L_Department", QStringLiteral("发证机关")}};
}

QList<BoxDef> permitDefs()
{
    return {{"SL_NO", QStringLiteral("证    号")},
            {"SL_SaleMode", QStringLiteral("经营方式"), BoxDef::List, {QStringLiteral("生产"), QStringLiteral("经营")}},
            {"SL_ValidTime", QStringLiteral("有效期至"), BoxDef::Date},
            {"SL_Department", QStringLiteral("发证机关")}};
}

// Eight boxes give four rows; the two Tick boxes land on the last row, k=6 and k=7, with no
// separate label.
QList<BoxDef> gspDefs()
{
    return {{"Gys_gsphm", QStringLiteral("GSP/GMP证书编号")},
            {"Gys_gspxq", QStringLiteral("GSP/GMP证书有效期"), BoxDef::Date},
            {"Gys_htksrq", QStringLiteral("合同始"), BoxDef::Date},
            {"Gys_htjsrq", QStringLiteral("至"), BoxDef::Date},
            {"gys_syrq", QStringLiteral("首营日期"), BoxDef::Date},
            {"lrrq", QStringLiteral("录入日期"), BoxDef::Date},
            {"isSyqy", QStringLiteral("是否首营"), BoxDef::Tick},
            {"DisUse", QStringLiteral("停用"), BoxDef::Tick}};
}

} // namespace

TfrmAddSupplyer::TfrmAddSupplyer(SocketConnection &connection, const LoginState &login, SupplierList &list, QWidget *parent)
    : RecordEditor(parent), m_connection(connection), m_login(login), m_list(list)
{
    setObjectName(QStringLiteral("frmAddSupplyer"));
    setWindowTitle(QStringLiteral("供货商信息"));
    // The boxes come first, so that the tab order starts at the name and ends at the buttons.
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(buildGroup(QString(), mainDefs()));
    layout->addWidget(buildGroup(QStringLiteral("联系方式"), contactDefs()));
    layout->addWidget(buildGroup(QStringLiteral("营业执照"), licenceDefs()));
    layout->addWidget(buildGroup(QStringLiteral("药品生产（经营）许可证"), permitDefs()));
    layout->addWidget(buildGroup(QString(), gspDefs()));

    QPushButton *saveBox = makeSaveButton(QStringLiteral("保 存"));
    auto *clear = namedButton(QStringLiteral("清  除"), "btnClear", this);
    auto *back = namedButton(QStringLiteral("返 回"), "btnBack", this);
    connect(saveBox, &QPushButton::clicked, this, &TfrmAddSupplyer::save);
    connect(clear, &QPushButton::clicked, this, &TfrmAddSupplyer::clearFields);
    connect(back, &QPushButton::clicked, this, &TfrmAddSupplyer::goBack);
    layout->addLayout(buttonBar({saveBox, clear, back}));
    // Only these three boxes are watched, so eventFilter's focus checks apply to nothing else.
    for (const char *column : {"Name", "Receive", "Pay"})
        field(column)->installEventFilter(this);
    entryFields(m_boxes);
    // The lengths come from the server's column widths; a failure to read them is reported by
    // reportDataError and the constructor still finishes.
    reportDataError(this, [this] { limitToColumnWidths(m_fields, textColumnWidths(m_connection, QStringLiteral("UserQry"), QStringLiteral("SupplyerInfo"))); });
}

TfrmAddSupplyer::~TfrmAddSupplyer() = default;

// A group of boxes, two captions and boxes to a row; an empty title gives a frame without caption.
QWidget *TfrmAddSupplyer::buildGroup(const QString &title, const QList<BoxDef> &defs)
{
    auto *group = new QGroupBox(title, this);
    auto *grid = new QGridLayout(group);
    for (int k = 0; k < defs.size(); ++k) {
        const BoxDef &def = defs.at(k);
        QWidget *control = makeControl(def, group);
        // For k=5: row 2, column 2, so the caption goes in grid column 2 and the box in column 3.
        const int row = k / 2;
        const int column = (k % 2) * 2;
        // A check box carries its caption as its own text, so it takes only the box column and
        // lines up with the other boxes.
        if (def.control == BoxDef::Tick) {
            grid->addWidget(control, row, column + 1);
            continue;
        }
        auto *label = new QLabel(def.caption, group);
        label->setBuddy(control);
        grid->addWidget(label, row, column);
        grid->addWidget(control, row, column + 1);
    }
    // Only the box columns stretch; the caption columns keep their natural width.
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(3, 1);
    return group;
}

QWidget *TfrmAddSupplyer::makeControl(const BoxDef &def, QWidget *parent)
{
    QWidget *control = nullptr;
    switch (def.control) {
    case BoxDef::Line:
        control = new QLineEdit(parent);
        break;
    case BoxDef::List: {
        auto *box = new QComboBox(parent);
        box->setEditable(true); // a stored text outside the list is kept, not lost
        box->addItems(def.items);
        // The have-or-not boxes start at 有; every other list starts with no choice.
        box->setCurrentIndex(isHaveOrNot(def.column) ? 0 : -1);
        control = box;
        break;
    }
    case BoxDef::Date: {
        auto *date = new QDateEdit(parent);
        date->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
        date->setCalendarPopup(true);
        control = date;
        break;
    }
    case BoxDef::Tick:
        control = new QCheckBox(def.caption, parent);
        break;
    }
    // The object name equals the column, so clearFields can read the column back from the control.
    control->setObjectName(QLatin1String(def.column));
    m_fields.insert(QLatin1String(def.column), control);
    m_boxes.append(control);
    return control;
}

SupplierRecord TfrmAddSupplyer::record() const
{
    SupplierRecord record;
    // A column whose control is null or of none of the four kinds is left at SupplierRecord's
    // default, since qobject_cast of null gives null.
    for (const SupplierRecord::Column &column : SupplierRecord::columns()) {
        QWidget *control = field(column.name);
        if (auto *line = qobject_cast<QLineEdit *>(control))
            record.setText(column.name, line->text());
        else if (auto *box = qobject_cast<QComboBox *>(control))
            record.setText(column.name, box->currentText());
        else if (auto *date = qobject_cast<QDateEdit *>(control))
            record.setDate(column.name, date->date());
        else if (auto *tick = qobject_cast<QCheckBox *>(control))
            record.setFlag(column.name, tick->isChecked());
    }
    return record;
}

void TfrmAddSupplyer::fill(const SupplierRecord &record)
{
    // On these editable lists setCurrentText also shows a stored text that is not among the
    // choices.
    for (const SupplierRecord::Column &column : SupplierRecord::columns()) {
        QWidget *control = field(column.name);
        if (auto *line = qobject_cast<QLineEdit *>(control))
            line->setText(record.text(column.name));
        else if (auto *box = qobject_cast<QComboBox *>(control))
            box->setCurrentText(record.text(column.name));
        else if (auto *date = qobject_cast<QDateEdit *>(control))
            date->setDate(record.date(column.name));
        else if (auto *tick = qobject_cast<QCheckBox *>(control))
            tick->setChecked(record.flag(column.name));
    }
}

void TfrmAddSupplyer::startAdd()
{
    enterMode(Mode::Add);
    // The mode is set first; if the server date can't be read, clearFields returns early and the
    // old contents stay.
    clearFields();
}

void TfrmAddSupplyer::startChange()
{
    // m_stored is taken from the list's current row, the row that a change is later saved against.
    fill(m_list.currentRecord());
    m_stored = m_list.currentStored();
    enterMode(Mode::Change);
}

void TfrmAddSupplyer::clearFields()
{
    // Every date box gets the server's date, not the local one; if it can't be read, nothing is
    // cleared.
    QDate today;
    if (!reportDataError(this, [&] { today = serverNow(m_connection).date(); }))
        return;
    for (auto it = m_fields.cbegin(); it != m_fields.cend(); ++it) {
        if (auto *line = qobject_cast<QLineEdit *>(it.value()))
            line->clear();
        else if (auto *box = qobject_cast<QComboBox *>(it.value()); box && isHaveOrNot(box->objectName().toLatin1().constData()))
            box->setCurrentIndex(-1);
        else if (auto *date = qobject_cast<QDateEdit *>(it.value()))
            date->setDate(today);
        else if (auto *tick = qobject_cast<QCheckBox *>(it.value()))
            tick->setChecked(false);
    }
    // The loop has just emptied the balances, so they are set back to 0 here.
    qobject_cast<QLineEdit *>(field("Receive"))->setText(QStringLiteral("0"));
    qobject_cast<QLineEdit *>(field("Pay"))->setText(QStringLiteral("0"));
}

bool TfrmAddSupplyer::eventFilter(QObject *watched, QEvent *event)
{
    // The event is passed on afterwards, so the box still handles its own focus loss.
    if (event->type() == QEvent::FocusOut)
        fieldLeft(watched);
    return QDialog::eventFilter(watched, event);
}

void TfrmAddSupplyer::fieldLeft(QObject *watched)
{
    auto *line = qobject_cast<QLineEdit *>(watched);
    // The name is trimmed before its initials are taken, and PY_Code is overwritten each time the
    // name box is left, even after a hand edit.
    if (watched == field("Name")) {
        qobject_cast<QLineEdit *>(field("PY_Code"))->setText(pinyinInitials(line->text().trimmed()));
        return;
    }
    // Apart from the name, only Receive and Pay reach this point.
    double value = 0;
    // A blank balance is left to the save, which names the empty box.
    if (!line->text().trimmed().isEmpty() && !readPlainNumberText(line->text(), &value, NumberSign::Any)) {
        // Focus returns to the box with its text selected, so leaving it again repeats the check.
        MessageService::notice(QStringLiteral("输入的不是一个有效数量，请重输！"), this);
        line->setFocus();
        line->selectAll();
    }
}

void TfrmAddSupplyer::focusField(const char *column, bool select)
{
    // Cast as a line edit; refuse calls it only for Name, Receive and Pay, all of them line boxes.
    auto *line = qobject_cast<QLineEdit *>(field(column));
    line->setFocus();
    if (select)
        line->selectAll();
}

void TfrmAddSupplyer::refuse(SupplierRefusal refusal)
{
    // The message comes first, then the box at fault gets the focus; refusals without a case below
    // only show the message.
    MessageService::notice(SupplierSaving::message(refusal), this);
    switch (refusal) {
    case SupplierRefusal::NameEmpty:
        focusField("Name", false);
        break;
    case SupplierRefusal::NameTaken:
        focusField("Name", true);
        break;
    case SupplierRefusal::ReceiveNotNumber:
        focusField("Receive", true);
        break;
    case SupplierRefusal::PayNotNumber:
        focusField("Pay", true);
        break;
    default:
        break;
    }
}

void TfrmAddSupplyer::save()
{
    SupplierSaving saving(m_connection, m_login);
    // The typed values are read once, before the write, so add and change both get the same
    // record.
    const SupplierRecord typed = record();
    SupplierRefusal refusal = SupplierRefusal::None;
    const bool written = reportDataError(this, [&] {
        refusal = mode() == Mode::Add ? saving.add(typed) : saving.change(typed, m_stored);
    });
    // False means a data error was reported; the editor stays open with its contents.
    if (!written)
        return;
    // The refusal is checked only when the call completed without a data error.
    if (refusal != SupplierRefusal::None) {
        refuse(refusal);
        return;
    }
    // After an add the list is shown in full by key; after a change it is reopened at the stored
    // id, so the changed row stays current.
    closeSaved([this] {
        if (mode() == Mode::Add)
            m_list.showAllByKey();
        else
            m_list.reopenAt(m_stored.id);
    });
}

void TfrmAddSupplyer::goBack()
{
    // Leaves the same way as closing the dialog, without saving.
    reject();
}

} // namespace qwn
