/*
 * Builds a stock filter panel whose controls depend on the Options flags, laid out as label and
 * control pairs in a grid of six pairs per row. Its lists are filled from the server when
 * fillLists is called, and filter() reads every control back into a StockFilter. eventFilter
 * watches the date tick, the name box and the pinyin, number and bar-code edits. A right click
 * relabels the tick between stock-in and expiry, reaching the name box shows the supplier look-up,
 * and typing or Enter raises searchRequested. The first-level type box narrows the second through
 * cascade, and expiresBefore compares one row's ValidTime with a limit.
 */
#include "statistics/StockFilterPanel.h"

#include "common/LookupLists.h"
#include "common/login/LoginState.h"
#include "common/WorkstationSettings.h"
#include "common/widgets/FormKit.h"
#include "common/widgets/LookUpBox.h"
#include "data/ClientDataSet.h"
#include "data/SocketConnection.h"
#include "masterdata/CategoryNode.h"
#include "masterdata/Tfrmseletreefl.h"
#include "statistics/SalesStatisticsRules.h"
#include "statistics/FilterBoxes.h"

#include <QCheckBox>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QToolButton>

namespace qwn {

namespace {

using namespace statisticsparts;

// Each pair takes two grid columns, label then control, so a full row spans twelve grid columns.
constexpr int kPairsPerRow = 6;

QComboBox *combo(const char *name, QWidget *parent, const QStringList &items = {})
{
    // Every filter box of this panel keeps to a width of six characters.
    return filterBox(name, parent, 6, items);
}

// Controls side by side, closer than the filter rows' pairs; labels and tool buttons keep their width.
QWidget *closeBeside(QWidget *parent, std::initializer_list<QWidget *> widgets)
{
    auto *box = new QWidget(parent);
    auto *row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(2);
    for (QWidget *widget : widgets)
        row->addWidget(widget, qobject_cast<QToolButton *>(widget) || qobject_cast<QLabel *>(widget) ? 0 : 1);
    return box;
}

} // namespace

// Long but flat: the controls are made and laid out in the order they stand on the screen.
StockFilterPanel::StockFilterPanel(const WindowContext &context, Options options, QWidget *parent)
    : QWidget(parent),
      m_context(context),
      m_options(options),
      m_grid(new QGridLayout(this)),
      m_supplierList(new ClientDataSet(context.connection, kProvider, this))
{
    m_grid->setContentsMargins(4, 4, 4, 4);
    m_grid->setHorizontalSpacing(6);
    m_grid->setVerticalSpacing(4);
    // Only the control columns (1, 3, … 11) stretch, so labels keep their width and the controls
    // share the spare room.
    for (int pair = 0; pair < kPairsPerRow; ++pair)
        m_grid->setColumnStretch(pair * 2 + 1, 1);

    // place advances m_column by each control's span and wraps to a new row when needed, so the
    // order of the calls below is the order on screen.
    m_pinyin = named<QLineEdit>("EdtPY_Code", this);
    m_barCode = named<QLineEdit>("EdtItemNO", this);
    place(QStringLiteral("拼音代码"), m_pinyin);
    place(QStringLiteral("条码"), m_barCode);
    // StockDates wins over RecordDates: with both flags set, only the tick-controlled range is
    // built.
    if (options & StockDates) {
        m_dateTick = named<QCheckBox>("CheckInDay", this, QStringLiteral("购进日"));
        m_dateTick->setContextMenuPolicy(Qt::DefaultContextMenu);
        m_dateTick->installEventFilter(this);
        m_from = namedDateEdit("DtpStartTime", this);
        m_to = namedDateEdit("DtpEndTime", this);
        // The dates start disabled to match the unchecked tick; toggling the tick enables or
        // disables both together.
        m_from->setEnabled(false);
        m_to->setEnabled(false);
        connect(m_dateTick, &QCheckBox::toggled, this, [this](bool on) {
            m_from->setEnabled(on);
            m_to->setEnabled(on);
        });
        // Placed by hand because the tick itself serves as the label. The range spans three grid
        // columns, as place would give span 2 (2*2-1 = 3), and m_column moves on by two pairs.
        m_grid->addWidget(m_dateTick, m_row, m_column * 2, Qt::AlignRight);
        m_grid->addWidget(closeBeside(this, {m_from, new QLabel(QStringLiteral("到"), this), m_to}), m_row, m_column * 2 + 1, 1, 3);
        m_column += 2;
    } else if (options & RecordDates) {
        m_from = namedDateEdit("DtpStartTime", this);
        m_to = namedDateEdit("DtpEndTime", this);
        place(QStringLiteral("养护日期"), closeBeside(this, {m_from, new QLabel(QStringLiteral("到"), this), m_to}), 2);
    }
    if (options & Commission) {
        // Index 0 is the prompt 选择方式; filter() maps indices 0 to 2 onto StockFilter::Commission.
        m_commission = combo("seleDeDuctOrReturn", this, {QStringLiteral("选择方式"), QStringLiteral("提成药品"), QStringLiteral("返利药品")});
        place(QStringLiteral("方式"), m_commission);
    }
    m_drugNo = named<QLineEdit>("edtDrugNo", this);
    auto *pick = named<QToolButton>("edtDrugNoButton", this);
    pick->setText(QStringLiteral("..."));
    place(QStringLiteral("编号"), closeBeside(this, {m_drugNo, pick}));
    m_drugName = named<QLineEdit>("EdtDrugName", this);
    place(QStringLiteral("通 用 名"), m_drugName);
    m_type = combo("CbxDrugType", this, {kAll});
    m_type1 = combo("CbxDrugType1", this, {kAll});
    place(QStringLiteral("药品类型"), closeBeside(this, {m_type, m_type1}), 2);
    m_kind = combo("CbxDrugkind", this, {kAll});
    place(QStringLiteral("药品种类"), m_kind);
    m_imported = combo("CmbDrugNation", this, {kAll, QStringLiteral("进口药"), QStringLiteral("非进口药")});
    place(QStringLiteral("进口药"), m_imported);
    m_cabinet = combo("CmbCabinet", this);
    place(QStringLiteral("存放仓库"), m_cabinet);
    m_zone = combo("cmbQuYu", this, {kAll});
    place(QStringLiteral("区域"), m_zone);
    m_insurance = combo("edtybflag", this, {kAll, QStringLiteral("非医保药品"), QStringLiteral("医保药品")});
    place(QStringLiteral("医保类型"), m_insurance);
    // The blank first entry is what filter() reads as class 0; otherwise the box index, 1 or 2, is
    // the class.
    m_prescription = combo("edtcflb", this, {QString(), QStringLiteral("单轨制处方"), QStringLiteral("双轨制处方")});
    place(QStringLiteral("处方类别"), m_prescription);
    // m_way is always made because filter() and maintenanceWayText read it. With Conclusion,
    // neither it nor the conclusion box is placed by this constructor.
    m_way = combo("cmbYHFS", this, {kAll, QStringLiteral("常规养护"), QStringLiteral("重点养护"), QStringLiteral("不需养护")});
    if (options & Conclusion)
        m_conclusion = combo("edtLast2", this);
    else
        place(QStringLiteral("养护方式"), m_way);
    if (options & SupplierName) {
        m_nameKind = combo("cboSele", this, {QStringLiteral("供应商"), QStringLiteral("生产商")});
        m_nameKind->setMinimumContentsLength(4);
        m_name = combo("cboStr", this);
        // The name box takes any name typed or put there by the look-up.
        m_name->setEditable(true);
        m_name->installEventFilter(this);
        // The filter sits on both the box and its line edit, since a click or Tab focus can land
        // on either.
        m_name->lineEdit()->installEventFilter(this);
        m_lookUp = named<LookUpBox>("supplyerLookUp", this);
        m_lookUp->setDropDownRows(30);
        m_lookUp->hide();
        // Each row the look-up moves to puts its name into the box, so the box follows the look-up
        // as the user browses.
        connect(m_lookUp, &LookUpBox::moved, this, [this](const QString &name) { m_name->setCurrentText(name); });
        connect(m_lookUp, &LookUpBox::closedUp, m_lookUp, &QWidget::hide);
        connect(m_nameKind, &QComboBox::activated, this, &StockFilterPanel::nameKindChanged);
        place(QStringLiteral("选择"), closeBeside(this, {m_nameKind, m_name}), 2);
    }
    if (options & Advanced) {
        m_advanced = named<QLineEdit>("edtSQL", this);
        m_advanced->setPlaceholderText(QStringLiteral("例: InstockTotal>0"));
        // Takes two pairs when at least two are left in the row, else one. This lets a single free
        // pair at the end of a row be used rather than wrapping; a full row still wraps.
        place(QStringLiteral("高级"), m_advanced, kPairsPerRow - m_column >= 2 ? 2 : 1);
    }

    // Key events of these three edits drive searching through eventFilter. The tick and the name
    // box get their filters where they are made.
    m_pinyin->installEventFilter(this);
    m_drugNo->installEventFilter(this);
    m_barCode->installEventFilter(this);
    connect(pick, &QToolButton::clicked, this, &StockFilterPanel::pickCategory);
    // Only the first-level type box cascades, with ignoreErrors set so no DataError leaves this
    // slot.
    connect(m_type, &QComboBox::activated, this, [this] { cascade(m_type, m_type1, true); });
}

// Wraps to a new row when the span would pass six pairs, then puts the label right-aligned in the
// pair's even column and the control over span*2-1 columns. E.g. m_column 5 with span 2 gives 7 >
// 6, so the pair opens the next row at column 0 and m_column becomes 2.
void StockFilterPanel::place(const QString &label, QWidget *control, int span)
{
    if (m_column + span > kPairsPerRow) {
        ++m_row;
        m_column = 0;
    }
    m_grid->addWidget(new QLabel(label, this), m_row, m_column * 2, Qt::AlignRight);
    m_grid->addWidget(control, m_row, m_column * 2 + 1, 1, span * 2 - 1);
    m_column += span;
}

void StockFilterPanel::setDates(const QDate &from, const QDate &to)
{
    // Without StockDates or RecordDates there are no date edits, so this does nothing and from()
    // and to() return invalid dates.
    if (m_from)
        m_from->setDate(from);
    if (m_to)
        m_to->setDate(to);
}

QDate StockFilterPanel::from() const
{
    return m_from ? m_from->date() : QDate();
}

QDate StockFilterPanel::to() const
{
    return m_to ? m_to->date() : QDate();
}

void StockFilterPanel::fillLists()
{
    // One LookupLists over the connection serves every list below. The boxes must already exist,
    // so this runs after the constructor.
    SocketConnection &c = *m_context.connection;
    const LookupLists lists(c);
    if (m_lookUp) {
        // The supplier rows are read into m_supplierList before it becomes the look-up's source,
        // showing PY_Code and Name and returning Name.
        lists.openSuppliersByPinyin(*m_supplierList);
        m_lookUp->setListSource(m_supplierList, {QStringLiteral("PY_Code"), QStringLiteral("Name")}, QStringLiteral("Name"));
    }
    // Only m_type and m_type1 form a category pair; per Categories::refill, the second box holds
    // 全部 alone until a category is chosen.
    m_categories.refill(c, {{m_type, m_type1}});
    fillKinds(c, {m_kind});
    // The leading blank entry reaches filter() as an empty cabinet text.
    fillBox(m_cabinet, QStringList{QString()} + LookupLists::trimmedNames(lists.warehouses()));
    if (m_name) {
        // Reset to 供应商 first, so the supplier names filled next match the kind shown.
        m_nameKind->setCurrentIndex(0);
        fillSupplierNames();
    }
    if (m_conclusion)
        fillBox(m_conclusion, QStringList{QString()} + LookupLists::trimmedNames(lists.conclusions()));
    fillBox(m_zone, QStringList{kAll} + LookupLists::trimmedNames(lists.zones()));
    // The fixed-entry boxes go back to their first entry, so a refill also clears these choices.
    m_imported->setCurrentIndex(0);
    m_way->setCurrentIndex(0);
    m_prescription->setCurrentIndex(0);
}

void StockFilterPanel::fillSupplierNames()
{
    // The SupplierChoices read is kept so that filter() can turn the chosen name into a supplier
    // id with keyOf.
    m_suppliers = SupplierChoices::read(*m_context.connection);
    fillBox(m_name, QStringList{QString()} + m_suppliers.names());
}

void StockFilterPanel::nameKindChanged()
{
    // Runs when the kind box is activated: index 1 (生产商) lists manufacturers, any other index
    // suppliers. A data error is shown here instead of leaving the slot.
    reportDataError(this, [this] {
        if (m_nameKind->currentIndex() == 1)
            fillBox(m_name, QStringList{QString()} + LookupLists::trimmedNames(LookupLists(*m_context.connection).manufacturers()));
        else
            fillSupplierNames();
    });
}

void StockFilterPanel::cascade(QComboBox *first, QComboBox *second, bool ignoreErrors)
{
    // If the first box shows 全部, the second is reset to 全部. It is refilled with 全部 alone only when
    // no entry 全部 could be chosen.
    const QString name = first->currentText();
    if (name == kAll) {
        second->setCurrentText(kAll);
        if (second->currentText() != kAll)
            fillBox(second, {kAll});
        return;
    }
    QStringList names;
    // Otherwise the category's code is found by its name and its second-level names are fetched.
    // With ignoreErrors a DataError ends the cascade quietly; without it the error goes to the
    // caller.
    try {
        names = SalesStatisticsRules::secondLevelCategories(*m_context.connection, m_categories.codeOf(name));
    } catch (const DataError &e) {
        if (!ignoreErrors)
            throw;
        return;
    }
    // Only a list of two or more names replaces the second box; with one or none the box keeps its
    // current entries.
    if (names.size() > 1)
        fillBox(second, names);
}

void StockFilterPanel::pickCategory()
{
    Tfrmseletreefl picker(*m_context.connection, *m_context.login, this);
    // The default node stands in when nothing is picked. Its code is written as it is, and only a
    // non-empty code raises a search.
    const QString code = picker.pick().value_or(CategoryNode()).code;
    m_drugNo->setText(code);
    if (!code.isEmpty())
        Q_EMIT searchRequested();
}

StockFilter StockFilterPanel::filter() const
{
    // Parts whose controls the panel lacks keep StockFilter's defaults. Indices are clamped at 0,
    // so no selection (-1) reads as the first entry.
    StockFilter f;
    // The like prefix comes from the workstation settings and is empty when the context has none.
    f.likePrefix = m_context.settings ? m_context.settings->gLikePrefix : QString();
    f.pinyinCode = m_pinyin->text();
    f.barCode = m_barCode->text();
    if (m_dateTick) {
        f.dateRange = m_dateTick->isChecked();
        // The date kind follows the tick's text, which the context menu switches; any text but 购进日
        // reads as expiry.
        f.dateKind = m_dateTick->text() == QStringLiteral("购进日") ? StockFilter::DateKind::StockIn : StockFilter::DateKind::Expiry;
        f.from = m_from->date();
        f.to = m_to->date();
    }
    if (m_commission)
        f.commission = StockFilter::Commission(qBound(0, m_commission->currentIndex(), 2));
    f.drugNo = m_drugNo->text();
    f.drugName = m_drugName->text();
    f.drugType = m_type->currentText();
    f.drugType1 = m_type1->currentText();
    f.drugKind = m_kind->currentText();
    f.imported = qMax(0, m_imported->currentIndex());
    f.cabinet = m_cabinet->currentText();
    f.zone = m_zone->currentText();
    if (m_advanced)
        f.advanced = m_advanced->text();
    f.insurance = qMax(0, m_insurance->currentIndex());
    f.maintenanceWay = qMax(0, m_way->currentIndex());
    // A blank text reads as 0, whatever the index; 单轨制处方 and 双轨制处方 read as their indices 1 and 2.
    f.prescriptionClass = m_prescription->currentText().isEmpty() ? 0 : m_prescription->currentIndex();
    if (m_name) {
        f.nameKind = m_nameKind->currentIndex() == 1 ? StockFilter::NameKind::Maker : StockFilter::NameKind::Supplier;
        f.name = m_name->currentText();
        // The id comes from the supplier list read last, keyed by the name as typed or chosen.
        f.supplierId = m_suppliers.keyOf(f.name);
    }
    return f;
}

QString StockFilterPanel::maintenanceWayText() const
{
    return m_way->currentText().trimmed();
}

bool StockFilterPanel::eventFilter(QObject *watched, QEvent *event)
{
    // The menu only relabels the tick, and filter() reads that label as the date kind. The event
    // is consumed whatever is chosen, so the checkbox shows no other menu.
    if (watched == m_dateTick && event->type() == QEvent::ContextMenu) {
        QMenu menu(this);
        QAction *stockIn = menu.addAction(QStringLiteral("购进日"));
        QAction *expiry = menu.addAction(QStringLiteral("有效期"));
        QAction *chosen = menu.exec(static_cast<QContextMenuEvent *>(event)->globalPos());
        if (chosen == stockIn)
            m_dateTick->setText(QStringLiteral("购进日"));
        else if (chosen == expiry)
            m_dateTick->setText(QStringLiteral("有效日"));
        return true;
    }
    if (m_name && (watched == m_name || watched == m_name->lineEdit())) {
        const bool entered = event->type() == QEvent::FocusIn
                             && (static_cast<QFocusEvent *>(event)->reason() == Qt::TabFocusReason
                                 || static_cast<QFocusEvent *>(event)->reason() == Qt::BacktabFocusReason);
        // The look-up shows only while 供应商 is chosen. The event then still passes to the base
        // filter, so the box gets its focus or click as usual.
        if ((entered || event->type() == QEvent::MouseButtonPress) && m_nameKind->currentIndex() == 0)
            m_lookUp->showOver(m_name);
        return QWidget::eventFilter(watched, event);
    }
    auto *box = qobject_cast<QLineEdit *>(watched);
    // Past this point only key presses and releases of line edits are handled; every other event
    // passes untouched.
    if (!box || (event->type() != QEvent::KeyRelease && event->type() != QEvent::KeyPress))
        return QWidget::eventFilter(watched, event);
    const int key = static_cast<QKeyEvent *>(event)->key();
    const bool enter = key == Qt::Key_Return || key == Qt::Key_Enter;
    if (box == m_barCode) {
        // Enter in a non-empty bar-code box raises a search and then clears the box for the next
        // scan. A directly connected receiver reads filter() before the clear, and the press is
        // consumed.
        if (event->type() == QEvent::KeyPress && enter && !box->text().isEmpty()) {
            Q_EMIT searchRequested();
            box->clear();
            return true;
        }
    } else if (event->type() == QEvent::KeyRelease && !enter && !box->text().isEmpty()) {
        // The pinyin and number boxes search as they are typed.
        Q_EMIT searchRequested();
    }
    return QWidget::eventFilter(watched, event);
}

bool expiresBefore(ClientDataSet *data, int row, const QDateTime &limit)
{
    // Returns false when the data is closed, the row is out of range or there is no ValidTime
    // column.
    if (!data->active() || row < 0 || row >= data->recordCount())
        return false;
    const int field = data->fieldIndex(QStringLiteral("ValidTime"));
    if (field < 0)
        return false;
    const QVariant value = data->value(row, field);
    QDateTime valid = value.toDateTime();
    // A value that does not convert to a date-time is read from its first ten trimmed characters
    // as yyyy-MM-dd at 00:00. A value that still fails gives false, and only a time strictly
    // before the limit gives true.
    if (!valid.isValid())
        valid = QDateTime(QDate::fromString(value.toString().trimmed().left(10), QStringLiteral("yyyy-MM-dd")), QTime(0, 0));
    return valid.isValid() && valid < limit;
}

} // namespace qwn
