/*
 * Edits the split units (拆零) of drugs. A drug is searched by pinyin, number, bar code or name into
 * the lower grid. A click on a drug row fills the drug boxes and proposes the part boxes, and the
 * add, change and delete buttons send the part boxes through DrugPartUnits. The upper grid lists
 * the stored units; a click on one loads every box and enables change and delete. After each
 * successful write the unit list is reloaded and the boxes are refilled, and server errors are
 * reported by reportDataError rather than thrown.
 */
#include "masterdata/DrugPartTab.h"

#include "common/widgets/FormKit.h"
#include "common/widgets/TfrmWaitForm.h"
#include "data/ClientDataSet.h"
#include "data/NumberText.h"
#include "masterdata/DrugPartUnits.h"
#include "platform/grid/DataGrid.h"
#include "platform/services/MessageService.h"

#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace qwn {

namespace {

// Every column of one grid gets the same width.
QList<GridColumn> columns(std::initializer_list<std::pair<const char *, const char *>> list, int width)
{
    QList<GridColumn> result;
    for (const auto &[field, title] : list)
        result << GridColumn(QLatin1String(field), QString::fromUtf8(title), width);
    return result;
}

QString asText(ClientDataSet *data, const char *field)
{
    // A field the open statement lacks yields an empty text instead of being read.
    return data->fieldIndex(QLatin1String(field)) >= 0 ? data->fieldByName(QLatin1String(field)).asBoxText() : QString();
}

} // namespace

DrugPartTab::DrugPartTab(const WindowContext &context, QWidget *parent)
    : QWidget(parent),
      m_context(context),
      m_drugs(new ClientDataSet(context.connection, QStringLiteral("UsersQuery"), this)),
      m_units(new ClientDataSet(context.connection, QStringLiteral("UserQry"), this))
{
    setObjectName(QStringLiteral("TabSheet4"));
    m_drugs->setObjectName(QStringLiteral("UserQuery3"));
    m_units->setObjectName(QStringLiteral("UserQry3"));
    m_drugGrid = named<DataGrid>("DBGrid8", this);
    m_drugGrid->setDataSet(m_drugs);
    m_drugGrid->setColumns(columns({{"DrugNo", "药品编号"}, {"DrugName", "通用名"}, {"SecondName", "商品名"}, {"DrugSpec", "规  格"},
                                    {"Manufacturer", "生产企业"}, {"DrugType", "种类"}, {"DrugType1", "字种类"}, {"DrugKind", "类型"},
                                    {"MedicamentType", "剂型"}, {"Drugapply", "适应症状"}, {"DrugNation", "进口药品"},
                                    {"IsSpecial", "特殊药品"}, {"PassNo", "批准文号"}},
                                   80));
    m_drugGrid->setMultiSelect(false);
    m_drugGrid->setContextMenuPolicy(Qt::NoContextMenu);
    m_unitGrid = named<DataGrid>("DBGrid9", this);
    m_unitGrid->setDataSet(m_units);
    m_unitGrid->setColumns(columns({{"DrugNo", "编号"}, {"PartName", "拆零名称"}, {"PartSpec", "拆零规格"}, {"PartUnit", "单位"},
                                    {"PartAmount", "数量"}},
                                   100));
    m_unitGrid->setSaveItem(DataGrid::SaveItem::SaveSelectionAs);
    for (DataGrid *grid : {m_drugGrid, m_unitGrid}) {
        grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
        // Clicks are caught on each viewport, where the mouse events arrive, and are handled in
        // eventFilter.
        grid->viewport()->installEventFilter(this);
    }

    auto *top = new QHBoxLayout;
    top->addWidget(buildFields());
    top->addWidget(m_unitGrid, 1);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->addLayout(top, 1);
    layout->addWidget(m_drugGrid, 1);
    // refill() uses the change and delete buttons, so it must run after buildFields() has made
    // them.
    refill();
}

QWidget *DrugPartTab::buildFields()
{
    auto *panel = new QWidget(this);
    auto *drugBox = named<QGroupBox>("GroupBoxDrug", panel);
    drugBox->setTitle(QStringLiteral("整合药品"));
    auto *partBox = named<QGroupBox>("GroupBoxPart", panel);
    partBox->setTitle(QStringLiteral("拆零药品"));
    m_pinyin = named<QLineEdit>("edtPartPY", drugBox);
    m_number = named<QLineEdit>("edtPartNo", drugBox);
    m_barCode = named<QLineEdit>("edtPartItem", drugBox);
    m_name = named<QLineEdit>("edtPartDrugName", drugBox);
    m_spec = named<QLineEdit>("edtPartDrugSpec", drugBox);
    m_unit = named<QLineEdit>("edtPartDrugUnit", drugBox);
    m_kind = named<QLineEdit>("edtPartDrugKind", drugBox);
    m_partName = named<QLineEdit>("edtPartName", partBox);
    m_partSpec = named<QLineEdit>("edtPartSpec", partBox);
    m_partUnit = named<QComboBox>("cmbPartUnit", partBox);
    // Editable, so a unit that is not in the list can be typed; takeDrug and loadUnit set its text
    // directly.
    m_partUnit->setEditable(true);
    m_amount = named<QLineEdit>("edtPartAmount", partBox);
    // These three boxes are filled only from the picked drug or unit row.
    for (QLineEdit *box : {m_spec, m_unit, m_kind})
        box->setReadOnly(true);

    const auto fill = [](QGroupBox *box, const QList<std::pair<QString, QWidget *>> &rows) {
        auto *grid = new QGridLayout(box);
        for (int k = 0; k < rows.size(); ++k) {
            grid->addWidget(new QLabel(rows.at(k).first, box), k, 0);
            grid->addWidget(rows.at(k).second, k, 1);
        }
    };
    fill(drugBox, {{QStringLiteral("拼单编码"), m_pinyin}, {QStringLiteral("编  号"), m_number}, {QStringLiteral("条 码"), m_barCode},
                   {QStringLiteral("通用名"), m_name}, {QStringLiteral("规    格"), m_spec}, {QStringLiteral("单  位"), m_unit},
                   {QStringLiteral("类型"), m_kind}});
    fill(partBox, {{QStringLiteral("拆零品名"), m_partName}, {QStringLiteral("拆零规格"), m_partSpec},
                   {QStringLiteral("拆零单位"), m_partUnit}, {QStringLiteral("拆零数量"), m_amount}});
    entryFields({m_pinyin, m_number, m_barCode, m_name}, EnterKey::Stays);
    entryFields({m_partName, m_partSpec, m_partUnit, m_amount});
    // The pinyin box searches on every key release through eventFilter; the other three search
    // boxes search on Enter.
    m_pinyin->installEventFilter(this);
    connect(m_number, &QLineEdit::returnPressed, this, [this] { search(int(DrugPartUnits::Search::Number), m_number); });
    connect(m_barCode, &QLineEdit::returnPressed, this, [this] { search(int(DrugPartUnits::Search::BarCode), m_barCode); });
    connect(m_name, &QLineEdit::returnPressed, this, [this] { search(int(DrugPartUnits::Search::Name), m_name); });
    connect(m_amount, &QLineEdit::editingFinished, this, [this] {
        double value = 0;
        // An empty box passes here, and so does any number, negative ones too; whether the amount
        // is positive is judged when saving.
        if (m_amount->text().trimmed().isEmpty() || readPlainNumberText(m_amount->text(), &value, NumberSign::Any))
            return;
        // Deferred: a message box opened while the focus is leaving would take the focus itself.
        QTimer::singleShot(0, this, [this] { refused(QStringLiteral("输入的不是一个有效的数字!")); });
    });

    auto *add = namedButton(QStringLiteral("确  定"), "btnPartAdd", panel);
    m_change = namedButton(QStringLiteral("修  改"), "btnPartEdit", panel);
    m_delete = namedButton(QStringLiteral("删  除"), "btnPartDel", panel);
    auto *again = namedButton(QStringLiteral("重  填"), "btnPartClear", panel);
    connect(add, &QPushButton::clicked, this, &DrugPartTab::addUnit);
    connect(m_change, &QPushButton::clicked, this, &DrugPartTab::changeUnit);
    connect(m_delete, &QPushButton::clicked, this, &DrugPartTab::deleteUnit);
    connect(again, &QPushButton::clicked, this, &DrugPartTab::refill);
    auto *layout = new QVBoxLayout(panel);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(drugBox);
    layout->addWidget(partBox);
    layout->addLayout(buttonRow({add, m_change, m_delete, again}, RowAlign::Spread));
    layout->addStretch();
    return panel;
}

bool DrugPartTab::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_pinyin && event->type() == QEvent::KeyRelease)
        search(int(DrugPartUnits::Search::Pinyin), m_pinyin);
    else if (event->type() == QEvent::MouseButtonRelease && watched == m_drugGrid->viewport())
        takeDrug();
    else if (event->type() == QEvent::MouseButtonRelease && watched == m_unitGrid->viewport())
        loadUnit();
    // Nothing is consumed: the base result is returned, so the watched widgets still get each
    // event.
    return QWidget::eventFilter(watched, event);
}

void DrugPartTab::search(int kind, QLineEdit *box)
{
    const Sql sql = DrugPartUnits::searchStatement(DrugPartUnits::Search(kind), box->text());
    // When searchStatement gives an empty statement there is no search, and the drug grid keeps
    // the rows it had.
    if (sql.isEmpty())
        return;
    reportDataError(this, [&] {
        m_drugs->close();
        m_drugs->setCommandText(sql);
        m_drugs->open();
    });
}

void DrugPartTab::enter()
{
    // The boxes are cleared before the wait window appears, and only the unit list is reloaded;
    // the drug list keeps whatever the last search found.
    refill();
    WaitWindowScope wait(QStringLiteral("正在加载数据......"));
    reloadUnits();
}

void DrugPartTab::reloadUnits()
{
    reportDataError(this, [this] {
        m_units->close();
        m_units->setCommandText(DrugPartUnits::unitsStatement());
        m_units->open();
    });
}

void DrugPartTab::takeDrug()
{
    // Without an open, non-empty drug list there is no row to take, and the boxes keep their
    // texts.
    if (!m_drugs->active() || m_drugs->isEmpty())
        return;
    m_pinyin->setText(asText(m_drugs, "PY_Code"));
    m_name->setText(asText(m_drugs, "DrugName"));
    m_number->setText(asText(m_drugs, "DrugNo"));
    m_spec->setText(asText(m_drugs, "DrugSpec"));
    m_unit->setText(asText(m_drugs, "DrugUnit"));
    m_kind->setText(asText(m_drugs, "DrugKind"));
    m_barCode->setText(asText(m_drugs, "Item_Code"));
    // The part boxes start as the whole drug's name, unit and spec with an amount of 0, ready to
    // be edited into the split unit.
    m_partName->setText(m_name->text());
    m_partUnit->setCurrentText(m_unit->text());
    m_partSpec->setText(m_spec->text());
    m_amount->setText(QStringLiteral("0"));
    bool ok = false;
    // A Drug_ID that does not read as an integer leaves m_drugId empty, and add() then receives
    // that empty id.
    const qint64 id = asText(m_drugs, "Drug_ID").trimmed().toLongLong(&ok);
    m_drugId = ok ? std::optional<qint64>(id) : std::nullopt;
}

void DrugPartTab::loadUnit()
{
    if (!m_units->active() || m_units->isEmpty())
        return;
    const std::pair<QLineEdit *, const char *> fields[] = {{m_pinyin, "PY_Code"},   {m_name, "DrugName"},     {m_spec, "DrugSpec"},
                                                           {m_unit, "DrugUnit"},    {m_kind, "DrugKind"},     {m_partName, "PartName"},
                                                           {m_partSpec, "PartSpec"}, {m_amount, "PartAmount"}, {m_number, "DrugNo"}};
    for (const auto &[box, field] : fields)
        box->setText(asText(m_units, field).trimmed());
    m_partUnit->setCurrentText(asText(m_units, "PartUnit").trimmed());
    // The unit rows are not read for a bar code, so this box is cleared rather than keeping the
    // last drug's code.
    m_barCode->clear();
    // m_drugId is left as it was. Only change and delete are enabled, and both work by the unit's
    // Part_ID.
    enableUnitButtons(true);
}

void DrugPartTab::refused(const QString &message)
{
    MessageService::information(message, QStringLiteral("提示"), this);
    // The focus returns to the amount box with its text selected, whichever refusal was shown.
    m_amount->setFocus();
    m_amount->selectAll();
}

void DrugPartTab::addUnit()
{
    DrugPartRefusal refusal = DrugPartRefusal::None;
    const DrugPartUnit unit{m_partName->text(), m_partSpec->text(), m_partUnit->currentText(), m_amount->text()};
    // A false result from reportDataError stops here after the error is reported, and the boxes
    // are kept for another try.
    if (!reportDataError(this, [&] { refusal = DrugPartUnits(*m_context.connection).add(m_drugId, unit); }))
        return;
    // Only a non-positive amount gets a message when adding; any other refusal returns silently,
    // with the boxes as typed.
    if (refusal == DrugPartRefusal::AmountNotPositive)
        return refused(DrugPartUnits::message(refusal));
    if (refusal != DrugPartRefusal::None)
        return;
    // The boxes are cleared first, then the unit list reloads to show the new row.
    refill();
    reloadUnits();
}

std::optional<qint64> DrugPartTab::currentPartId() const
{
    if (!m_units->active() || m_units->isEmpty())
        return std::nullopt;
    bool ok = false;
    const qint64 id = asText(m_units, "Part_ID").trimmed().toLongLong(&ok);
    // Empty when no unit row is current or its Part_ID does not read as an integer, and change and
    // delete then do nothing.
    return ok ? std::optional<qint64>(id) : std::nullopt;
}

void DrugPartTab::changeUnit()
{
    const std::optional<qint64> part = currentPartId();
    if (!part)
        return;
    DrugPartRefusal refusal = DrugPartRefusal::None;
    const DrugPartUnit unit{m_partName->text(), m_partSpec->text(), m_partUnit->currentText(), m_amount->text()};
    if (!reportDataError(this, [&] { refusal = DrugPartUnits(*m_context.connection).change(*part, unit); }))
        return;
    // Unlike adding, every refusal of a change is shown, and the focus then goes to the amount
    // box.
    if (refusal != DrugPartRefusal::None)
        return refused(DrugPartUnits::message(refusal));
    reloadUnits();
    refill();
}

void DrugPartTab::deleteUnit()
{
    const std::optional<qint64> part = currentPartId();
    if (!part)
        return;
    // The name for the question is read before the delete, while the unit row is still current.
    const QString name = asText(m_units, "PartName").trimmed();
    if (!MessageService::confirm(QStringLiteral("删除会影响对应拆零库中的记录，你真的要删除[") + name + QStringLiteral("]吗？"),
                                 QStringLiteral("警告"), MessageIcon::Warning, this))
        return;
    DrugPartRefusal refusal = DrugPartRefusal::None;
    if (!reportDataError(this, [&] { refusal = DrugPartUnits(*m_context.connection).remove(*part); }))
        return;
    // A refused delete is shown without moving the focus, and the list and the boxes stay as they
    // were.
    if (refusal != DrugPartRefusal::None) {
        MessageService::information(DrugPartUnits::message(refusal), QStringLiteral("提示"), this);
        return;
    }
    reloadUnits();
    refill();
}

void DrugPartTab::refill()
{
    // The bar code box keeps its text; the other drug and part boxes are emptied.
    for (QLineEdit *box : {m_pinyin, m_name, m_number, m_spec, m_unit, m_kind, m_partName, m_partSpec})
        box->clear();
    m_partUnit->setCurrentText(QString());
    m_amount->setText(QStringLiteral("0"));
    // With the drug forgotten, an add made before a new drug is taken passes no drug id.
    m_drugId.reset();
    // Change and delete stay off until a unit row is clicked; the add button is never disabled
    // here.
    enableUnitButtons(false);
}

void DrugPartTab::enableUnitButtons(bool on)
{
    m_change->setEnabled(on);
    m_delete->setEnabled(on);
}

} // namespace qwn
