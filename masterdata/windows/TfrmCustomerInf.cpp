/*
 * Edits one member in a modal dialog whose boxes all come from one static table: each entry gives
 * a Customer column, the widget's object name, a caption and a kind. makeBox turns each entry into
 * a widget and records it under its column in m_boxes and in table order in m_order. record()
 * reads every box back into a MemberRecord, and setText and fill write into them. Leaving a number
 * box checks its text and may recompute the points. Choosing a card type fetches that type's rate
 * into the discount box. save passes the record to MemberSaving and then either points at the
 * refused box or closes and refreshes the member list. Callers run startAdd or startChange before
 * showing the dialog.
 */
#include "masterdata/TfrmCustomerInf.h"

#include "common/Pinyin.h"
#include "common/widgets/FormKit.h"
#include "data/NumberText.h"
#include "masterdata/MemberList.h"
#include "masterdata/VipTypeList.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFocusEvent>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QVBoxLayout>

namespace qwn {

struct TfrmCustomerInf::Box
{
    // The kind decides which widget makeBox builds, how record() reads it, and whether leaving it
    // triggers a number check.
    enum Kind { Line, Memo, Sex, CardType, Useable, Money, Whole, Points };
    const char *column;
    const char *name;
    QString caption;
    Kind kind = Line;
    bool wide = false; // the box takes a whole row
};

namespace {

using Box = TfrmCustomerInf::Box;

// The boxes in the window's order, two to a row unless wide.
const QList<Box> &boxes()
{
    // The table is a function-local static, so the pointers that boxOf returns into it stay valid
    // for the rest of the program.
    static const QList<Box> all = {
        {"Name", "EdtCusName", QStringLiteral("客户名称")},
        {"sex", "EdtSex", QStringLiteral("性别"), Box::Sex},
        {"PY_Code", "EdtCusPY_Code", QStringLiteral("拼音编码")},
        {"CarID", "edtCarID", QStringLiteral("编    号")},
        {"id", "edtID", QStringLiteral("身份证号")},
        {"InsureID", "EdtCusInsureID", QStringLiteral("会员卡号")},
        {"Tel", "EdtCusTel", QStringLiteral("电    话")},
        {"vipname", "edtvipname", QStringLiteral("VIP卡类型"), Box::CardType},
        {"Address", "EdtCusAddress", QStringLiteral("地    址"), Box::Line, true},
        {"Remark", "edtRemark", QStringLiteral("备    注"), Box::Memo, true},
        {"Receive", "EdtCusReceive", QStringLiteral("当前应收款"), Box::Money},
        {"Pay", "EdtCusPay", QStringLiteral("当前应付款"), Box::Money},
        {"Credit", "EdtCusCredit", QStringLiteral("信用额度"), Box::Money},
        {"DisCount", "EdtCusDisCount", QStringLiteral("折 扣 率"), Box::Money},
        {"Consume", "edtConsumes", QStringLiteral("已经消费"), Box::Money},
        {"LowPoint", "edtLowPoint", QStringLiteral("低 分"), Box::Whole},
        {"CountPoint", "edtCountPoint", QStringLiteral("计 数"), Box::Whole},
        {"ConsumePoint", "edtConsumePoint", QStringLiteral("积 分"), Box::Points},
        {"Useable", "edtUseable", QStringLiteral("使用情况"), Box::Useable},
    };
    return all;
}

// Linear search over the table; it returns nullptr for a column that has no box, such as a refusal
// column outside the table.
const Box *boxOf(const QString &column)
{
    for (const Box &def : boxes()) {
        if (column == QLatin1String(def.column))
            return &def;
    }
    return nullptr;
}

// What leaving a box with a text that is no number of its kind shows.
const QString kNotANumber = QStringLiteral("输入的不是一个有效数量，请重输！");

} // namespace

TfrmCustomerInf::TfrmCustomerInf(SocketConnection &connection, MemberList &list, QWidget *parent)
    : RecordEditor(parent), m_connection(connection), m_list(list)
{
    setObjectName(QStringLiteral("frmCustomerInf"));
    setWindowTitle(QStringLiteral("会员基本信息"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);

    auto *grid = new QGridLayout;
    int row = 0;
    int pair = 0;
    // Pair 0 is the left label and box (grid columns 0 and 1) and pair 1 is the right one (columns
    // 2 and 3). Traced through the table: Address and Remark each fill rows 4 and 5 alone,
    // spanning columns 1 to 3. Consume and LowPoint share row 8, and Useable ends alone on the
    // left of row 10. That leaves the check box at row 10, column 3.
    for (const Box &def : boxes()) {
        auto *label = new QLabel(def.caption, this);
        QWidget *control = makeBox(def);
        label->setBuddy(control);
        // A wide box that follows a lone left box starts a new row, so it is never squeezed into
        // the right half.
        if (def.wide && pair == 1) {
            ++row;
            pair = 0;
        }
        grid->addWidget(label, row, pair * 2);
        grid->addWidget(control, row, pair * 2 + 1, 1, def.wide ? 3 : 1);
        if (def.wide || pair == 1) {
            ++row;
            pair = 0;
        } else {
            pair = 1;
        }
    }
    auto *linked = named<QCheckBox>("ck100", this, QStringLiteral("折扣率与积分关联"));
    linked->setEnabled(false);
    grid->addWidget(linked, row, pair * 2 + 1);
    // Only the box columns 1 and 3 grow, so the labels keep their natural width.
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(3, 1);

    auto *resetButton = namedButton(QStringLiteral("重 填(&C)"), "btnReset", this);
    QPushButton *saveBox = makeSaveButton(QStringLiteral("保 存(&S)"));
    auto *back = namedButton(QStringLiteral("返 回(&E)"), "btnBack", this);
    connect(resetButton, &QPushButton::clicked, this, &TfrmCustomerInf::reset);
    connect(saveBox, &QPushButton::clicked, this, &TfrmCustomerInf::save);
    connect(back, &QPushButton::clicked, this, &TfrmCustomerInf::reject);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addLayout(buttonBar({resetButton, saveBox, back}));

    // The boxes the window handles by itself, beside loading and saving them by column.
    m_name = qobject_cast<QLineEdit *>(box("Name"));
    m_countPoint = qobject_cast<QLineEdit *>(box("CountPoint"));
    m_consume = qobject_cast<QLineEdit *>(box("Consume"));
    m_lowPoint = qobject_cast<QLineEdit *>(box("LowPoint"));

    // Enter moves on from box to box, and from the count straight to the save.
    QList<QWidget *> entries = m_order;
    entries.removeOne(m_countPoint);
    entryFields(entries);
    entryFields({m_countPoint}, EnterKey::MovesOn, saveBox);
    setMinimumWidth(560);
    // The text boxes' lengths are capped at the Customer table's column widths as the server
    // reports them.
    reportDataError(this, [this] { limitToColumnWidths(m_boxes, textColumnWidths(m_connection, QStringLiteral("UserQry"), QStringLiteral("Customer"))); });
}

TfrmCustomerInf::~TfrmCustomerInf() = default;

QWidget *TfrmCustomerInf::makeBox(const Box &def)
{
    QWidget *control = nullptr;
    switch (def.kind) {
    case Box::Memo: {
        auto *memo = new QPlainTextEdit(this);
        memo->setTabChangesFocus(true);
        // The height is three text lines plus 12 pixels for the frame and margins.
        memo->setFixedHeight(memo->fontMetrics().lineSpacing() * 3 + 12);
        control = memo;
        break;
    }
    case Box::Sex: {
        auto *sex = new QComboBox(this);
        sex->setEditable(true); // a text outside the list is kept
        sex->addItems({QStringLiteral("男"), QStringLiteral("女")});
        // A new member starts as 男 unless the user picks or types otherwise.
        sex->setCurrentText(QStringLiteral("男"));
        control = sex;
        break;
    }
    case Box::CardType:
        m_cardType = new QComboBox(this);
        // QComboBox emits activated only on a user choice, not on setCurrentIndex, so fill sets
        // the type without fetching its rate.
        connect(m_cardType, &QComboBox::activated, this, &TfrmCustomerInf::cardTypeChosen);
        control = m_cardType;
        break;
    case Box::Useable: {
        auto *useable = new QComboBox(this);
        // The index is what gets stored: 禁用 is 0 and 使用 is 1, and record() and setText convert
        // between the index and the text "0" or "1".
        useable->addItems({QStringLiteral("禁用"), QStringLiteral("使用")});
        control = useable;
        break;
    }
    default: {
        auto *line = new QLineEdit(this);
        // Receive and Pay are shown but disabled, so their values come only from filling and are
        // never typed.
        const bool balance = qstrcmp(def.column, "Receive") == 0 || qstrcmp(def.column, "Pay") == 0;
        line->setEnabled(!balance);
        if (def.kind == Box::Points) {
            // The points box is computed by computePoints and cannot be typed into.
            line->setReadOnly(true);
            QPalette palette = line->palette();
            palette.setColor(QPalette::Base, QColor(255, 255, 225)); // the colour of tool tips: shown, not typed
            line->setPalette(palette);
        }
        // Only money boxes, whole-number boxes and the name box get the focus-out handling in
        // boxLeft.
        if (def.kind == Box::Money || def.kind == Box::Whole || qstrcmp(def.column, "Name") == 0)
            line->installEventFilter(this);
        control = line;
        break;
    }
    }
    control->setObjectName(QLatin1String(def.name));
    // The box is stored twice: m_boxes finds it by column, and m_order keeps the table order for
    // the Enter-key chain.
    m_boxes.insert(QLatin1String(def.column), control);
    m_order.append(control);
    return control;
}

MemberRecord TfrmCustomerInf::record() const
{
    MemberRecord record;
    for (const Box &def : boxes()) {
        QWidget *control = box(def.column);
        QString text;
        // The widget's type picks the reader. For Useable, qMax turns a missing selection (-1)
        // into "0".
        if (auto *line = qobject_cast<QLineEdit *>(control))
            text = line->text();
        else if (auto *memo = qobject_cast<QPlainTextEdit *>(control))
            text = memo->toPlainText();
        else if (def.kind == Box::Useable)
            text = QString::number(qMax(0, qobject_cast<QComboBox *>(control)->currentIndex()));
        else
            text = qobject_cast<QComboBox *>(control)->currentText();
        record.setText(def.column, text);
    }
    return record;
}

void TfrmCustomerInf::setText(const char *column, const QString &text)
{
    QWidget *control = box(column);
    if (auto *line = qobject_cast<QLineEdit *>(control))
        line->setText(text);
    else if (auto *memo = qobject_cast<QPlainTextEdit *>(control))
        memo->setPlainText(text);
    else if (control == m_cardType)
        m_cardType->setCurrentIndex(m_cardType->findText(text)); // no item when none is equal
    else if (qstrcmp(column, "Useable") == 0)
        qobject_cast<QComboBox *>(control)->setCurrentIndex(text == QLatin1String("1") ? 1 : 0);
    else
        qobject_cast<QComboBox *>(control)->setCurrentText(text);
}

// Filling sets the card type without its rate: the member keeps the rate it has.
void TfrmCustomerInf::fill(const MemberRecord &record)
{
    for (const Box &def : boxes())
        setText(def.column, record.text(def.column));
}

void TfrmCustomerInf::fillCardTypes()
{
    // The types are re-read from the server on each start, and the box starts with no selection
    // until fill or the user chooses one.
    m_cardType->clear();
    m_cardType->addItems(VipTypeList::names(m_connection));
    m_cardType->setCurrentIndex(-1);
}

void TfrmCustomerInf::startAdd()
{
    // The card types must be filled first. reset does not touch vipname, so in add mode the type
    // stays unselected.
    fillCardTypes();
    enterMode(Mode::Add);
    reset();
}

void TfrmCustomerInf::startChange()
{
    fillCardTypes();
    fill(m_list.currentRecord());
    // The stored row is kept after filling; a change save passes it to MemberSaving, and the list
    // reopens at its id.
    m_stored = m_list.currentStored();
    enterMode(Mode::Change);
}

void TfrmCustomerInf::reset()
{
    // Only these text boxes are cleared; the sex and card-type boxes keep their current contents.
    for (const char *column : {"PY_Code", "Name", "InsureID", "Tel", "Address", "CarID", "Remark"})
        setText(column, QString());
    // Every figure starts as a member stored without it holds.
    for (const MemberRecord::Column &column : MemberRecord::columns()) {
        if (column.kind != MemberRecord::Kind::Text)
            setText(column.name, plainNumberText(column.storedDefault));
    }
}

void TfrmCustomerInf::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Focus goes to the name box on every showing, so typing starts there in both modes.
    m_name->setFocus();
}

bool TfrmCustomerInf::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::FocusOut) {
        // A list dropping down or a message box in front does not leave the box.
        const Qt::FocusReason reason = static_cast<QFocusEvent *>(event)->reason();
        if (reason != Qt::PopupFocusReason && reason != Qt::ActiveWindowFocusReason)
            boxLeft(static_cast<QWidget *>(watched));
    }
    return QDialog::eventFilter(watched, event);
}

void TfrmCustomerInf::boxLeft(QWidget *watched)
{
    auto *line = qobject_cast<QLineEdit *>(watched);
    // The name box is not checked as a number; leaving it fills PY_Code with the pinyin initials
    // of the trimmed name.
    if (watched == m_name) {
        setText("PY_Code", pinyinInitials(line->text().trimmed()));
        return;
    }
    // m_boxes.key maps the widget back to its column. The filter is installed only on boxes from
    // the table, so def is found.
    const Box *def = boxOf(m_boxes.key(watched));
    double number = 0;
    qint64 whole = 0;
    // An amount is read as the save reads it: no exponent form.
    const bool fine = def->kind == Box::Whole ? MemberSaving::readWhole(line->text(), &whole)
                                              : readPlainNumberText(line->text(), &number, NumberSign::Any);
    if (!fine) {
        // The bad box gets the window colour as its background, marking it before the message
        // appears.
        QPalette palette = line->palette();
        palette.setColor(QPalette::Base, palette.color(QPalette::Window));
        line->setPalette(palette);
        MessageService::notice(kNotANumber, this);
        // Focus returns to the box with its text selected, so the user's next typing replaces it.
        line->setFocus();
        line->selectAll();
        return;
    }
    if (watched == m_consume || watched == m_lowPoint || watched == m_countPoint)
        computePoints();
}

// Points follow the consumption and the count; any text that is no number of its kind, or a
// count of 0, leaves them as they were.
void TfrmCustomerInf::computePoints()
{
    const MemberRecord typed = record();
    qint64 lowPoint = 0;
    // A LowPoint text that is no whole number stops the computation before the points are read.
    if (!MemberSaving::readWhole(typed.text("LowPoint"), &lowPoint))
        return;
    if (const std::optional<qint64> points = MemberSaving::points(typed.text("Consume"), typed.text("CountPoint")))
        setText("ConsumePoint", QString::number(*points));
}

void TfrmCustomerInf::cardTypeChosen()
{
    MemberSaving saving(m_connection);
    QString rate;
    // The discount is written only when the rate lookup succeeds; on failure it keeps its old
    // text.
    if (reportDataError(this, [&] { rate = saving.cardTypeRate(m_cardType->currentText()); }))
        setText("DisCount", rate);
}

void TfrmCustomerInf::refuse(const MemberRefusal &refusal)
{
    // The other refusals say which box they mean; the save checks every figure, those never
    // visited too, so one that is no number is named by its box.
    const Box *def = boxOf(refusal.column);
    // The caption is shown without its spaces, so 折 扣 率 becomes 折扣率: followed by the refusal's
    // message.
    const QString message = refusal.kind == MemberRefusal::NotANumber && def
                                ? QString(def->caption).remove(QLatin1Char(' ')) + QLatin1Char(':') + refusal.message()
                                : refusal.message();
    MessageService::notice(message, this);
    QWidget *control = box(refusal.column.toLatin1().constData());
    // A refusal whose column has no box only shows the message.
    if (!control)
        return;
    control->setFocus();
    if (auto *line = qobject_cast<QLineEdit *>(control))
        line->selectAll();
}

void TfrmCustomerInf::save()
{
    // The cut code is written back before the record is read, so the saved value and the box
    // agree.
    setText("PY_Code", MemberSaving::cutPinyinCode(record().text("PY_Code")));
    MemberSaving saving(m_connection);
    MemberRecord typed = record();
    MemberRefusal refusal;
    // The current mode picks add or change. A change also gets m_stored, the row as it was loaded;
    // a data failure returns here with the dialog still open.
    if (!reportDataError(this, [&] { refusal = mode() == Mode::Add ? saving.add(typed) : saving.change(typed, m_stored); }))
        return;
    if (refusal.kind != MemberRefusal::None) {
        refuse(refusal);
        return;
    }
    // After an add the list shows everything by key; after a change it reopens on the stored
    // member's id.
    closeSaved([this] {
        if (mode() == Mode::Add)
            m_list.showAllByKey();
        else
            m_list.reopenAt(m_stored.id);
    });
}

} // namespace qwn
