/*
 * Shows the warehouses in a grid over a ClientDataSet, with boxes above it for one warehouse and
 * buttons to add, change, remove and repair. WarehouseList does the data work over that same
 * dataset: the window reads the boxes into a WarehouseEntry, hands it over, and turns the returned
 * Outcome into a message through showOutcome. Clicking a grid row copies it into the boxes, and
 * reload empties the name and type before it reopens the list. The four range boxes are checked as
 * numbers through the event filter each time they lose the focus.
 */
#include "masterdata/TfrmBasicInfoCabinet.h"

#include "common/widgets/FormKit.h"
#include "data/ClientDataSet.h"
#include "data/NumberText.h"
#include "platform/grid/DataGrid.h"

#include <QComboBox>
#include <QFocusEvent>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QTimer>
#include <QVBoxLayout>

namespace qwn {

namespace {

// The text the range boxes start with and go back to after an add.
const QString kZero = QStringLiteral("0");

} // namespace

TfrmBasicInfoCabinet::TfrmBasicInfoCabinet(SocketConnection &connection, QWidget *parent)
    : TMDIChild(parent),
      m_list(new ClientDataSet(&connection, QStringLiteral("CommandQuery"), this)),
      m_warehouses(*m_list, connection)
{
    setObjectName(QStringLiteral("frmBasicInfoCabinet"));
    setWindowTitle(QStringLiteral("仓库信息设置"));

    QLayout *boxes = buildBoxes();
    QLayout *buttons = buildButtons();
    m_grid = named<DataGrid>("DBGrid9", this);
    m_grid->setDataSet(m_list);
    m_grid->setColumns({{QStringLiteral("Name"), QStringLiteral("仓库名称"), 160},
                        {QStringLiteral("CType"), QStringLiteral("类型"), 90},
                        {QStringLiteral("LowTemperature"), QStringLiteral("最低温度"), 80},
                        {QStringLiteral("HighTemperature"), QStringLiteral("最高温度"), 80},
                        {QStringLiteral("LowHumidity"), QStringLiteral("最低湿度"), 80},
                        {QStringLiteral("HighHumidity"), QStringLiteral("最高湿度"), 80},
                        {QStringLiteral("Remark"), QStringLiteral("备注"), 240}});
    m_grid->setMultiSelect(false);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    // Neither printed nor saved: no popup.
    m_grid->setContextMenuPolicy(Qt::NoContextMenu);
    // Only a click copies the row into the boxes; moving the grid's current row with the keys
    // leaves them as they are.
    connect(m_grid, &DataGrid::clicked, this, &TfrmBasicInfoCabinet::takeCurrentRow);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(boxes);
    layout->addLayout(buttons);
    layout->addWidget(m_grid, 1);

    // Opens the list at once and starts with an empty name and type.
    reload();
}

QLayout *TfrmBasicInfoCabinet::buildBoxes()
{
    m_name = named<QLineEdit>("edtName", this);
    m_type = named<QComboBox>("cbxCType", this);
    // Editable, so a type other than the three listed can be typed; index -1 starts with none
    // chosen.
    m_type->setEditable(true);
    m_type->addItems({QStringLiteral("冷库"), QStringLiteral("阴冷库"), QStringLiteral("常温库")});
    m_type->setCurrentIndex(-1);
    const std::array<const char *, 4> rangeNames = {"edtLowTemperature", "edtHighTemperature", "edtLowHumidity",
                                                    "edtHighHumidity"};
    for (size_t i = 0; i < m_ranges.size(); ++i) {
        // Each range box starts at "0" and is watched by eventFilter for losing the focus.
        m_ranges[i] = named<QLineEdit>(rangeNames[i], this, kZero);
        m_ranges[i]->installEventFilter(this);
    }
    m_remark = named<QLineEdit>("edtRemark", this);

    entryFields({m_name, m_type, m_ranges[0], m_ranges[1], m_ranges[2], m_ranges[3], m_remark});

    auto *boxes = new QGridLayout;
    const auto put = [&](int row, int column, const QString &label, QWidget *box) {
        boxes->addWidget(new QLabel(label, this), row, column);
        boxes->addWidget(box, row, column + 1);
    };
    put(0, 0, QStringLiteral("仓库名称"), m_name);
    put(0, 2, QStringLiteral("仓库类型"), m_type);
    put(1, 0, QStringLiteral("适宜温度范围"), m_ranges[0]);
    put(1, 2, QStringLiteral("到"), m_ranges[1]);
    put(2, 0, QStringLiteral("适宜湿度范围"), m_ranges[2]);
    put(2, 2, QStringLiteral("到"), m_ranges[3]);
    boxes->addWidget(new QLabel(QStringLiteral("备  注 "), this), 3, 0);
    // The remark spans columns 1 to 3, and the stretch on column 4 keeps the boxes packed to the
    // left.
    boxes->addWidget(m_remark, 3, 1, 1, 3);
    boxes->setColumnStretch(4, 1);
    return boxes;
}

QLayout *TfrmBasicInfoCabinet::buildButtons()
{
    auto *add = namedButton(QStringLiteral("添  加"), "BtnAdd", this);
    auto *change = namedButton(QStringLiteral("修  改"), "BtnChange", this);
    auto *remove = namedButton(QStringLiteral("删 除"), "BtnDelete", this);
    auto *repair = namedButton(QStringLiteral("修 复"), "BtnRepair", this);
    connect(add, &QPushButton::clicked, this, &TfrmBasicInfoCabinet::add);
    connect(change, &QPushButton::clicked, this, &TfrmBasicInfoCabinet::change);
    connect(remove, &QPushButton::clicked, this, &TfrmBasicInfoCabinet::remove);
    connect(repair, &QPushButton::clicked, this, &TfrmBasicInfoCabinet::repair);
    QHBoxLayout *row = buttonRow({add, change, remove, repair}, RowAlign::Spread);
    row->addStretch();
    return row;
}

void TfrmBasicInfoCabinet::reload()
{
    // Only the name and type are emptied; the ranges and remark keep their text.
    emptyNameAndType();
    reportDataError(this, [this] { m_warehouses.reload(); });
}

void TfrmBasicInfoCabinet::add()
{
    WarehouseList::Outcome outcome = WarehouseList::Outcome::Incomplete;
    // The || short-circuits: showOutcome runs only when no data error was reported, and a false
    // from either stops before the boxes are reset.
    if (!reportDataError(this, [&] { outcome = m_warehouses.add(typedEntry()); }) || !showOutcome(outcome, QString()))
        return;
    // After an add the remark is emptied and the ranges go back to "0"; reload then empties the
    // name and type, so every box is ready for the next warehouse.
    m_remark->clear();
    for (QLineEdit *range : m_ranges)
        range->setText(kZero);
    reload();
}

void TfrmBasicInfoCabinet::change()
{
    WarehouseList::Outcome outcome = WarehouseList::Outcome::Incomplete;
    // A change that goes through reloads, which empties the name and type but leaves the ranges
    // and remark as typed.
    if (reportDataError(this, [&] { outcome = m_warehouses.change(typedEntry()); }) && showOutcome(outcome, QString()))
        reload();
}

void TfrmBasicInfoCabinet::remove()
{
    // With an empty list there is nothing to ask about, and no reload follows.
    if (!m_warehouses.hasRows())
        return;
    // The name is read before the question, so the question and any stock-held warning name the
    // row that was current when remove began.
    const QString name = m_warehouses.currentEntry().name;
    const QString question = QStringLiteral("仓库信息不能随意删除，否则库存中已对应的仓库内码永远失效，你真的要删除[") + name
                             + QStringLiteral("]吗？");
    if (MessageService::box(question, QStringLiteral("警告"), MessageButtons::OkCancel, MessageIcon::Warning, this) == MsgOk) {
        WarehouseList::Outcome outcome = WarehouseList::Outcome::NoRow;
        if (reportDataError(this, [&] { outcome = m_warehouses.removeCurrent(); }) && showOutcome(outcome, name))
            m_remark->clear();
    }
    // Reloads after any answer, cancel included.
    reload();
}

void TfrmBasicInfoCabinet::repair()
{
    const QString question = QStringLiteral("由于仓库信息删除或调整等原因，可能导致库存中的仓库内码不一致;") + QLatin1Char('\n')
                             + QStringLiteral("特别注意：修复后会清除内码不一致的仓库名称，确定修复？");
    if (MessageService::box(question, QStringLiteral("提示"), MessageButtons::YesNo, MessageIcon::Question, this) != MsgYes)
        return;
    // The notice appears only when the repair raised no data error.
    if (reportDataError(this, [this] { m_warehouses.repairStockNames(); }))
        MessageService::notice(QStringLiteral("修复完毕!"), this);
}

// Tells the user why nothing was written, where there is something to tell; true when done.
bool TfrmBasicInfoCabinet::showOutcome(WarehouseList::Outcome outcome, const QString &name)
{
    switch (outcome) {
    case WarehouseList::Outcome::Done:
        return true;
    case WarehouseList::Outcome::NotANumber:
        MessageService::notice(WarehouseList::kNotANumberMessage, this);
        break;
    case WarehouseList::Outcome::StockHeld:
        MessageService::warning(WarehouseList::stockHeldMessage(name), QStringLiteral("警告"), this);
        break;
    case WarehouseList::Outcome::Incomplete:
    // Incomplete and NoRow give no message here but still return false, so the caller skips its
    // follow-up.
    case WarehouseList::Outcome::NoRow:
        break;
    }
    return false;
}

void TfrmBasicInfoCabinet::takeCurrentRow()
{
    if (!m_warehouses.hasRows())
        return;
    const WarehouseEntry row = m_warehouses.currentEntry();
    m_name->setText(row.name);
    // setEditText shows the stored type even when it is not one of the listed items.
    m_type->setEditText(row.type);
    m_ranges[0]->setText(row.lowTemperature);
    m_ranges[1]->setText(row.highTemperature);
    m_ranges[2]->setText(row.lowHumidity);
    m_ranges[3]->setText(row.highHumidity);
    m_remark->setText(row.remark);
}

WarehouseEntry TfrmBasicInfoCabinet::typedEntry() const
{
    // For an editable combo currentText is what is typed, so a type not in the list is passed as
    // typed.
    return {m_name->text(),      m_type->currentText(), m_ranges[0]->text(), m_ranges[1]->text(),
            m_ranges[2]->text(), m_ranges[3]->text(),   m_remark->text()};
}

void TfrmBasicInfoCabinet::emptyNameAndType()
{
    m_name->clear();
    // Index -1 drops the chosen item; clearEditText then clears any text typed into the editable
    // box.
    m_type->setCurrentIndex(-1);
    m_type->clearEditText();
}

void TfrmBasicInfoCabinet::checkRangeBox(QLineEdit *box)
{
    double value = 0;
    // A box that reads as a number, or a check already under way, passes without a message.
    if (m_checkingRange || readNumberText(box->text(), &value))
        return;
    // The message takes the focus away again: no second check until the box has it back.
    m_checkingRange = true;
    MessageService::notice(WarehouseList::kNotANumberMessage, this);
    box->setFocus();
    // A zero-delay timer clears the flag on the next pass of the event loop, after the focus
    // changes caused by the message and setFocus have been delivered.
    QTimer::singleShot(0, this, [this] { m_checkingRange = false; });
}

bool TfrmBasicInfoCabinet::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::FocusOut) {
        // A FocusOut event is always a QFocusEvent in Qt, so the cast holds.
        const Qt::FocusReason reason = static_cast<QFocusEvent *>(event)->reason();
        // Leaving for another program or a popup is not leaving the box.
        const bool leaving = reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason;
        // Only the range box that lost the focus is checked; the event is always passed on and
        // never consumed.
        for (QLineEdit *range : m_ranges) {
            if (watched == range && leaving)
                checkRangeBox(range);
        }
    }
    return TMDIChild::eventFilter(watched, event);
}

} // namespace qwn
