/*
 * Condition dialog for the drug list: six combo boxes, a name field and an entry-date range are
 * laid out in a grid, and confirm copies all of them into a DrugListConditions whose filter()
 * clause becomes the dialog's result. The opener fills the kind and zone lists through setKinds
 * and setZones before showing it, since both start empty. Both date edits start at the server's
 * date and stay disabled until the date check box is ticked. confirm stores the clause in m_filter
 * and then accepts, so filter() is read after the dialog returns.
 */
#include "masterdata/TfrmInfo_S.h"

#include "common/ServerTime.h"
#include "common/widgets/FormKit.h"
#include "masterdata/DrugDictionary.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace qwn {

namespace {

// Creates a named combo box, fills it, then selects `selected`; -1 leaves no current item, so
// currentText() starts empty until the user picks or types something.
QComboBox *listBox(const char *name, QWidget *parent, const QStringList &items, bool editable, int selected)
{
    auto *box = named<QComboBox>(name, parent);
    box->setEditable(editable);
    box->addItems(items);
    // The selection comes after addItems so that an index such as 0 refers to an item that already
    // exists.
    box->setCurrentIndex(selected);
    return box;
}

// An empty list leaves the box as it was; any other list replaces the items and selects none, so
// that condition stays empty until the user chooses.
void replaceItems(QComboBox *box, const QStringList &names)
{
    if (names.isEmpty())
        return;
    box->clear();
    box->addItems(names);
    box->setCurrentIndex(-1);
}

} // namespace

TfrmInfo_S::TfrmInfo_S(SocketConnection &connection, QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmInfo_S"));
    setWindowTitle(QStringLiteral("查询条件"));
    // Read once here for both date edits; a DataError from serverNow leaves the constructor before
    // any widget is built.
    const QDate today = serverNow(connection).date();

    m_kind = listBox("cmbDrugKind", this, {}, true, -1);
    m_zone = listBox("cmbQuYu", this, {}, false, -1);
    m_insured = listBox("cmbYb", this, {QStringLiteral("全部"), QStringLiteral("医保药品"), QStringLiteral("非医保药品")}, false, 0);
    m_usage = listBox("cmbDisUse", this, {QStringLiteral("全部"), QStringLiteral("停用"), QStringLiteral("使用")}, false, 0);
    m_passNo = listBox("cmbPassNo", this, {QString(), QStringLiteral("国药准字")}, true, -1);
    m_special = listBox("cmbIsTj", this, {QString(), QStringLiteral("否"), QStringLiteral("是")}, false, 0);
    m_name = named<QLineEdit>("edtDrugName", this);
    m_byDate = named<QCheckBox>("ckDate", this, QStringLiteral("录入时间 从"));
    m_from = named<QDateEdit>("dtFrom", this);
    m_to = named<QDateEdit>("dtTo", this);
    // Both edits share the format, popup and start date, and begin disabled; the two toggled
    // connections below enable them together with the check box.
    for (QDateEdit *date : {m_from, m_to}) {
        date->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
        date->setCalendarPopup(true);
        date->setDate(today);
        date->setEnabled(false);
    }
    connect(m_byDate, &QCheckBox::toggled, m_from, &QWidget::setEnabled);
    connect(m_byDate, &QCheckBox::toggled, m_to, &QWidget::setEnabled);

    auto *grid = new QGridLayout;
    // Each caption goes in column 0 and its editor spans columns 1–3; with these seven rows (0–6)
    // the date row lands at row 7 and uses columns 0–3 one by one.
    const std::pair<QString, QWidget *> rows[] = {
        {QStringLiteral("药品类型"), m_kind},   {QStringLiteral("区    域"), m_zone},
        {QStringLiteral("是否医保药"), m_insured}, {QStringLiteral("使用情况"), m_usage},
        {QStringLiteral("批准文号"), m_passNo},   {QStringLiteral("采用特价"), m_special},
        {QStringLiteral("通用名"), m_name}};
    int row = 0;
    for (const auto &[caption, box] : rows) {
        grid->addWidget(new QLabel(caption, this), row, 0, Qt::AlignRight);
        grid->addWidget(box, row++, 1, 1, 3);
    }
    grid->addWidget(m_byDate, row, 0);
    grid->addWidget(m_from, row, 1);
    grid->addWidget(new QLabel(QStringLiteral("至"), this), row, 2);
    grid->addWidget(m_to, row, 3);
    // Only the two date columns stretch, so the "至" label in column 2 keeps its natural width.
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(3, 1);

    auto *ok = named<QPushButton>("btnOk", this, QStringLiteral("确定(&Ok)"));
    ok->setDefault(true);
    auto *cancel = namedButton(QStringLiteral("取消(&Cancel)"), "btnCancel", this);
    connect(ok, &QPushButton::clicked, this, &TfrmInfo_S::confirm);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addLayout(buttonRow({ok, cancel}, RowAlign::Centre));
    // The size is fixed: at least 380 px wide, with the height taken from the layout's size hint.
    setFixedSize(sizeHint().expandedTo(QSize(380, 0)));
}

void TfrmInfo_S::setKinds(const QStringList &names)
{
    replaceItems(m_kind, names);
}

void TfrmInfo_S::setZones(const QStringList &names)
{
    replaceItems(m_zone, names);
}

void TfrmInfo_S::confirm()
{
    DrugListConditions conditions;
    conditions.byEntryDate = m_byDate->isChecked();
    conditions.from = m_from->date();
    conditions.to = m_to->date();
    // qMax maps "no item" (-1) to 0, the first item; for m_insured and m_usage that is "全部", and
    // for m_special it is the empty item.
    conditions.insured = DrugListConditions::Insured(qMax(0, m_insured->currentIndex()));
    conditions.name = m_name->text();
    // Kind, approval number and zone pass on the text as chosen or typed; with no choice they are
    // empty.
    conditions.kind = m_kind->currentText();
    conditions.usage = DrugListConditions::Usage(qMax(0, m_usage->currentIndex()));
    conditions.passNo = m_passNo->currentText();
    conditions.zone = m_zone->currentText();
    conditions.special = DrugListConditions::SpecialPrice(qMax(0, m_special->currentIndex()));
    // The clause is stored before accept() so that the opener can read filter() once exec()
    // returns.
    m_filter = conditions.filter();
    accept();
}

} // namespace qwn
