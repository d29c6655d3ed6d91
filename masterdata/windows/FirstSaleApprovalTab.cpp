/*
 * Lists the drugs waiting for first-sale approval and the approval records, fills one panel from
 * either list, and writes approvals, changes and deletions through FirstSaleApproval. Typing in
 * the code box reopens the waiting list filtered by that code. Enter in the box, or a click on a
 * waiting row, copies the drug's eleven fields into the panel and keeps its Drug_ID in m_drugId. A
 * click on a record copies every record column into the panel and enables 修改 and 删除. panelTexts
 * reads the panel back in ApprovalTexts::columns() order, so m_fields must stay in that order;
 * after each write the panel is emptied and the affected lists are reopened.
 */
#include "masterdata/FirstSaleApprovalTab.h"

#include "common/login/LoginState.h"
#include "common/widgets/FormKit.h"
#include "common/widgets/TfrmWaitForm.h"
#include "data/ClientDataSet.h"
#include "masterdata/FirstSaleApproval.h"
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
#include <QVBoxLayout>

namespace qwn {

namespace {

// Shown by administrator() when the login is missing or lacks FIsAdmin, before clearRecords or
// ignoreApproval can run.
const QString kNotAdministrator = QStringLiteral("对不起!,只有店主有权,你无权操作!");

// The panel's fields after 药品代码, in the order of the record's columns: the drug's eleven,
// then the eleven documents.
const char *const kCaptions[] = {"通 用 名", "规    格", "单    位", "药品种类", "剂    型", "有 效 期", "批准文号", "注册商标",
                                 "合 格 证", "生产企业", "适用症状", "药品性能", "检验方法", "存储条件", "质量标准", "产品包装",
                                 "产品标签", "说 明 书", "物价批件", "质 检 证", "认证证书", "质量保证协议"};
// Where the drug's own fields come from in DrugInfo (the record spells two of them otherwise).
const char *const kDrugColumns[] = {"DrugName",     "DrugSpec",  "DrugUnit", "DrugType", "MedicamentType", "ValidTime",
                                    "PassNo",       "RegisterNO", "AllowNo", "Manufacturer", "DrugApply"};
// The first eleven entries of kCaptions are the drug's own fields: they are read-only and filled
// from kDrugColumns by index. The remaining eleven (kCaptions holds 22) are the editable document
// fields.
constexpr int kDrugFields = 11;

// Every column gets the same width of 90. Titles go through fromUtf8 because the literals hold
// Chinese text.
QList<GridColumn> columns(std::initializer_list<std::pair<const char *, const char *>> list)
{
    QList<GridColumn> result;
    for (const auto &[field, title] : list)
        result << GridColumn(QLatin1String(field), QString::fromUtf8(title), 90);
    return result;
}

} // namespace

// Both datasets are children of the tab, so they live as long as it does; until enter() opens
// them, the methods below find them inactive and return early.
FirstSaleApprovalTab::FirstSaleApprovalTab(const WindowContext &context, QWidget *parent)
    : QWidget(parent),
      m_context(context),
      m_waiting(new ClientDataSet(context.connection, QStringLiteral("UserQry"), this)),
      m_records(new ClientDataSet(context.connection, QStringLiteral("UsersQuery"), this))
{
    setObjectName(QStringLiteral("TabSheet2"));
    m_waiting->setObjectName(QStringLiteral("UserQry2"));
    m_records->setObjectName(QStringLiteral("UserQuery2"));

    m_waitingGrid = named<DataGrid>("DBGrid5", this);
    m_waitingGrid->setDataSet(m_waiting);
    m_waitingGrid->setColumns(columns({{"DrugName", "通用名"}, {"DrugSpec", "规格"}, {"Manufacturer", "生产企业"},
                                       {"DrugType", "药品种类"}, {"MedicamentType", "剂型"}, {"Validtime", "有效期"},
                                       {"DrugApply", "适用症状"}}));
    m_recordsGrid = named<DataGrid>("DBGrid6", this);
    m_recordsGrid->setDataSet(m_records);
    m_recordsGrid->setColumns(columns({{"CheckTime", "审批时间"}, {"Oper_ID", "审批人"}, {"DrugName", "通用名"},
                                       {"Manufacturer", "生产企业"}, {"Drugapply", "适应症状"}, {"Quality", "质量标准"},
                                       {"Package", "产品包装"}, {"WuJiaPiJian", "物价批件"}, {"ShuoMingShu", "说明书"},
                                       {"CheckType", "检验方法"}, {"QualityAccept", "质量保证协议"}}));
    // With single selection, the grid's current row is the row that loadRecord, approve and delete
    // act on.
    for (DataGrid *grid : {m_waitingGrid, m_recordsGrid}) {
        grid->setMultiSelect(false);
        // Mouse releases on a grid's rows arrive at its viewport, not at the grid itself, so
        // eventFilter watches the viewport.
        grid->viewport()->installEventFilter(this);
    }

    auto *waitingBox = named<QGroupBox>("GroupBoxWaiting", this);
    waitingBox->setTitle(QStringLiteral("未审批药品"));
    (new QVBoxLayout(waitingBox))->addWidget(m_waitingGrid);
    auto *top = new QHBoxLayout;
    top->addWidget(buildPanel(), 3);
    top->addWidget(waitingBox, 2);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->addLayout(top, 3);
    layout->addWidget(m_recordsGrid, 2);
    // 修改 and 删除 stay disabled until loadRecord has filled the panel from a record.
    enableRecordButtons(false);
}

QWidget *FirstSaleApprovalTab::buildPanel()
{
    auto *panel = named<QGroupBox>("GroupBox1", this);
    panel->setTitle(QStringLiteral("首营品种审批内容"));
    auto *grid = new QGridLayout(panel);
    m_code = named<QLineEdit>("edtPY_Code", panel);
    QList<QWidget *> order{m_code};
    grid->addWidget(new QLabel(QStringLiteral("药品代码"), panel), 0, 0);
    grid->addWidget(m_code, 0, 1);
    // The cell number is k + 1 because cell 0 holds 药品代码; three label/field pairs fit in each grid
    // row. For example, k = 0 gives cell 1 (row 0, columns 2 and 3), and k = 21 gives cell 22 (row
    // 7, columns 2 and 3). This leaves row 8 for the approver and row 9 for the buttons.
    for (int k = 0; k < int(std::size(kCaptions)); ++k) {
        auto *field = new QLineEdit(panel);
        field->setObjectName(QStringLiteral("edtCheck%1").arg(k + 1));
        // The drug's fields are read-only and stay out of the order passed to entryFields; only
        // the document fields, the approver and the password are in it.
        field->setReadOnly(k < kDrugFields);
        m_fields << field;
        if (k >= kDrugFields)
            order << field;
        const int cell = k + 1;
        grid->addWidget(new QLabel(QString::fromUtf8(kCaptions[k]), panel), cell / 3, (cell % 3) * 2);
        grid->addWidget(field, cell / 3, (cell % 3) * 2 + 1);
    }
    m_approver = named<QComboBox>("cmbOper", panel);
    m_password = named<QLineEdit>("edtPassword", panel);
    m_password->setEchoMode(QLineEdit::Password);
    grid->addWidget(new QLabel(QStringLiteral("审 批 人"), panel), 8, 0);
    grid->addWidget(m_approver, 8, 1);
    grid->addWidget(new QLabel(QStringLiteral("密    码"), panel), 8, 2);
    grid->addWidget(m_password, 8, 3);
    order << m_approver << m_password;
    entryFields(order);
    // Key releases in the code box reach eventFilter, which reopens the waiting list on each one.
    m_code->installEventFilter(this);
    connect(m_code, &QLineEdit::returnPressed, this, &FirstSaleApprovalTab::LoadDrugIntoApproval);
    // The code is upper-cased only when editing finishes, not on each keystroke.
    connect(m_code, &QLineEdit::editingFinished, this, [this] { m_code->setText(m_code->text().toUpper()); });

    auto *add = namedButton(QStringLiteral("添  加"), "btnAddCheck", panel);
    m_change = namedButton(QStringLiteral("修  改"), "btnEditCheck", panel);
    m_delete = namedButton(QStringLiteral("删  除"), "btnDelCheck", panel);
    auto *clear = namedButton(QStringLiteral("清  空"), "btnClearCheck", panel);
    auto *clearAll = namedButton(QStringLiteral("清空审批记录"), "btnClearAll", panel);
    auto *ignore = namedButton(QStringLiteral("忽 略 审 批"), "btnIgnore", panel);
    connect(add, &QPushButton::clicked, this, &FirstSaleApprovalTab::approve);
    connect(m_change, &QPushButton::clicked, this, &FirstSaleApprovalTab::changeRecord);
    connect(m_delete, &QPushButton::clicked, this, &FirstSaleApprovalTab::deleteRecord);
    connect(clear, &QPushButton::clicked, this, &FirstSaleApprovalTab::clearPanel);
    connect(clearAll, &QPushButton::clicked, this, &FirstSaleApprovalTab::clearRecords);
    connect(ignore, &QPushButton::clicked, this, &FirstSaleApprovalTab::ignoreApproval);
    grid->addLayout(buttonRow({add, m_change, m_delete, clear, clearAll, ignore}), 9, 0, 1, 6);
    return panel;
}

bool FirstSaleApprovalTab::eventFilter(QObject *watched, QEvent *event)
{
    // Each branch forwards the event to the base class, so nothing is consumed: the box still
    // receives its keys and the grid still moves its current row on the click.
    if (watched == m_code && event->type() == QEvent::KeyRelease)
        searchWaiting();
    else if (event->type() == QEvent::MouseButtonRelease && watched == m_waitingGrid->viewport())
        LoadDrugIntoApproval();
    else if (event->type() == QEvent::MouseButtonRelease && watched == m_recordsGrid->viewport())
        loadRecord();
    return QWidget::eventFilter(watched, event);
}

void FirstSaleApprovalTab::openList(ClientDataSet *list, const Sql &sql)
{
    // The dataset is closed before its command text is replaced and then reopened with the new
    // statement.
    list->close();
    list->setCommandText(sql);
    list->open();
}

// The wait window lasts until the method returns, which covers both list loads. The panel is
// emptied first, so nothing from a previous visit stays in it.
void FirstSaleApprovalTab::enter()
{
    WaitWindowScope wait(QStringLiteral("正在加载数据......"));
    clearPanel();
    reportDataError(this, [this] {
        openList(m_waiting, FirstSaleApproval::waitingStatement());
        openList(m_records, FirstSaleApproval::recordsStatement());
    });
}

// A blank or whitespace-only code leaves the waiting list as it is, rather than reopening it
// unfiltered.
void FirstSaleApprovalTab::searchWaiting()
{
    if (!m_code->text().trimmed().isEmpty())
        reportDataError(this, [this] { openList(m_waiting, FirstSaleApproval::waitingStatement(m_code->text())); });
}

// The typed code is saved first because clearPanel empties the box. When the waiting list is
// closed or empty, only that code is put back. Otherwise the row's PY_Code replaces it. A Drug_ID
// that does not parse as a number (for example an empty one) leaves m_drugId unset. clearPanel
// also disables 修改 and 删除, since the panel no longer shows a record.
void FirstSaleApprovalTab::LoadDrugIntoApproval()
{
    const QString code = m_code->text();
    clearPanel();
    if (!m_waiting->active() || m_waiting->isEmpty()) {
        m_code->setText(code);
        return;
    }
    m_code->setText(m_waiting->fieldByName(QStringLiteral("PY_Code")).asString());
    for (int k = 0; k < kDrugFields; ++k)
        m_fields.at(k)->setText(m_waiting->fieldByName(QLatin1String(kDrugColumns[k])).asBoxText());
    bool ok = false;
    const qint64 id = m_waiting->fieldByName(QStringLiteral("Drug_ID")).asString().trimmed().toLongLong(&ok);
    m_drugId = ok ? std::optional<qint64>(id) : std::nullopt;
}

// The typed code survives, as in LoadDrugIntoApproval. Field k is filled from the record column at
// index k of ApprovalTexts::columns(). The approver is matched by display text against Oper_ID;
// when no item matches, findText gives -1 and no approver is selected.
void FirstSaleApprovalTab::loadRecord()
{
    if (!m_records->active() || m_records->isEmpty())
        return;
    const QString code = m_code->text();
    clearPanel();
    m_code->setText(code);
    const QStringList &names = ApprovalTexts::columns();
    for (int k = 0; k < names.size(); ++k)
        m_fields.at(k)->setText(m_records->fieldByName(names.at(k)).asBoxText().trimmed());
    m_approver->setCurrentIndex(m_approver->findText(m_records->fieldByName(QStringLiteral("Oper_ID")).asString().trimmed()));
    enableRecordButtons(true);
}

// The texts are trimmed and keyed by the same column names that loadRecord reads, so a record
// loaded and saved unedited comes back unchanged.
ApprovalTexts FirstSaleApprovalTab::panelTexts() const
{
    ApprovalTexts texts;
    const QStringList &names = ApprovalTexts::columns();
    for (int k = 0; k < names.size(); ++k)
        texts.setText(names.at(k), m_fields.at(k)->text().trimmed());
    return texts;
}

// The approver's ID is taken from the item data only when an item is selected; otherwise an empty
// string is passed. A NoDrug refusal returns without a message, and any other refusal shows
// FirstSaleApproval's text for it. On success the panel is emptied, the waiting list reopens
// unfiltered, and the records list reopens with allRecordsStatement rather than recordsStatement.
void FirstSaleApprovalTab::approve()
{
    if (!m_waiting->active() || m_waiting->isEmpty())
        return;
    const QString approverId = m_approver->currentIndex() >= 0 ? m_approver->currentData().toString() : QString();
    ApprovalRefusal refusal = ApprovalRefusal::None;
    if (!reportDataError(this, [&] {
            refusal = FirstSaleApproval(*m_context.connection)
                          .approve(m_drugId, panelTexts(), approverId, m_approver->currentText().trimmed(), m_password->text());
        }))
        return;
    if (refusal == ApprovalRefusal::NoDrug)
        return;
    if (refusal != ApprovalRefusal::None) {
        MessageService::information(FirstSaleApproval::message(refusal), QStringLiteral("提示"), this);
        return;
    }
    clearPanel();
    reportDataError(this, [this] {
        openList(m_waiting, FirstSaleApproval::waitingStatement());
        openList(m_records, FirstSaleApproval::allRecordsStatement());
    });
}

// The key is the record's AutoIndex. When the list is closed or empty, or the value is not
// numeric, the result is empty, and changeRecord and deleteRecord then do nothing.
std::optional<qint64> FirstSaleApprovalTab::currentRecordKey() const
{
    if (!m_records->active() || m_records->isEmpty())
        return std::nullopt;
    bool ok = false;
    const qint64 key = m_records->fieldByName(QStringLiteral("AutoIndex")).asString().trimmed().toLongLong(&ok);
    return ok ? std::optional<qint64>(key) : std::nullopt;
}

// Only the records list is reopened here, because a change leaves the waiting list untouched.
void FirstSaleApprovalTab::changeRecord()
{
    const std::optional<qint64> key = currentRecordKey();
    if (!key)
        return;
    if (!reportDataError(this, [&] { FirstSaleApproval(*m_context.connection).change(*key, panelTexts()); }))
        return;
    clearPanel();
    reportDataError(this, [this] { openList(m_records, FirstSaleApproval::allRecordsStatement()); });
}

// The drug name is read before the confirmation so the question can show it. After a successful
// delete, enter() empties the panel and reloads both lists.
void FirstSaleApprovalTab::deleteRecord()
{
    const std::optional<qint64> key = currentRecordKey();
    if (!key)
        return;
    const QString name = m_records->fieldByName(QStringLiteral("DrugName")).asString().trimmed();
    if (!MessageService::confirm(QStringLiteral("你真的要删除[") + name + QStringLiteral("]吗？"), QStringLiteral("警告"),
                                 MessageIcon::Warning, this))
        return;
    if (reportDataError(this, [&] { FirstSaleApproval(*m_context.connection).remove(*key); }))
        enter();
}

// An index of -1 leaves no approver selected. Resetting m_drugId means approve passes no drug
// until a waiting row is loaded again.
void FirstSaleApprovalTab::clearPanel()
{
    m_code->clear();
    for (QLineEdit *field : std::as_const(m_fields))
        field->clear();
    m_approver->setCurrentIndex(-1);
    m_password->clear();
    m_drugId.reset();
    enableRecordButtons(false);
}

// When refusing, this method shows the message itself, so callers only return. A null login counts
// as not an administrator. The const_cast is there only to give the message box its parent.
bool FirstSaleApprovalTab::administrator() const
{
    if (m_context.login && m_context.login->FIsAdmin)
        return true;
    MessageService::information(kNotAdministrator, QStringLiteral("提示"), const_cast<FirstSaleApprovalTab *>(this));
    return false;
}

// After clearing, the records list reopens with its current command if it has one, so a filter in
// force stays; otherwise it reopens with recordsStatement.
void FirstSaleApprovalTab::clearRecords()
{
    if (!administrator() || !MessageService::question(QStringLiteral("确实要清除以前所有的审批记录?"), QStringLiteral("提示"), this))
        return;
    if (reportDataError(this, [this] { FirstSaleApproval(*m_context.connection).clearAll(); }))
        reportDataError(this, [this] { openList(m_records, m_records->command().isEmpty() ? FirstSaleApproval::recordsStatement() : m_records->command()); });
}

// Like clearRecords, the waiting list keeps its current command, falling back to the unfiltered
// waitingStatement.
void FirstSaleApprovalTab::ignoreApproval()
{
    if (!administrator()
        || !MessageService::question(QStringLiteral("所有新加的药品记录将成为确认已审批的药品字典,不记录和忽略审批过程?"),
                                     QStringLiteral("提示"), this))
        return;
    if (reportDataError(this, [this] { FirstSaleApproval(*m_context.connection).approveAllWithoutRecords(); }))
        reportDataError(this, [this] { openList(m_waiting, m_waiting->command().isEmpty() ? FirstSaleApproval::waitingStatement() : m_waiting->command()); });
}

void FirstSaleApprovalTab::enableRecordButtons(bool on)
{
    m_change->setEnabled(on);
    m_delete->setEnabled(on);
}

} // namespace qwn
