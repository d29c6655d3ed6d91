/*
 * Builds the approval-history tab: two date boxes, an approver box and a drug-type box above a
 * read-only grid bound to one data set. Any change of a date or a selection reruns the query built
 * by FirstSaleApproval::historyStatement and reopens the data set under a wait window. Errors are
 * reported by reportDataError instead of thrown.
 */
#include "masterdata/ApprovalHistoryTab.h"

#include "common/ServerTime.h"
#include "common/widgets/FormKit.h"
#include "common/widgets/TfrmWaitForm.h"
#include "data/ClientDataSet.h"
#include "masterdata/FirstSaleApproval.h"
#include "platform/grid/DataGrid.h"

#include <QComboBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace qwn {

namespace {

const QString kAll = QStringLiteral("全部");

// The entry 全部 means no filter, so it is passed on as an empty text.
QString filterText(const QComboBox *box)
{
    const QString text = box->currentText().trimmed();
    return text == kAll ? QString() : text;
}

} // namespace

ApprovalHistoryTab::ApprovalHistoryTab(const WindowContext &context, QWidget *parent)
    : QWidget(parent), m_context(context), m_history(new ClientDataSet(context.connection, QStringLiteral("UserQry"), this))
{
    setObjectName(QStringLiteral("TabSheet3"));
    m_history->setObjectName(QStringLiteral("UserQuery1"));
    m_from = named<QDateEdit>("dtpBegin", this);
    m_to = named<QDateEdit>("dtpEnd", this);
    // The client's date is the fallback. When reading the server's time fails, reportDataError
    // reports it and both boxes still start on today's local date.
    QDate today = QDate::currentDate();
    reportDataError(this, [&] { today = serverNow(*context.connection).date(); });
    for (QDateEdit *box : {m_from, m_to}) {
        box->setCalendarPopup(true);
        box->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
        // The dates are set before the signals below are connected, so filling the boxes starts no
        // query.
        box->setDate(today);
    }
    m_approver = named<QComboBox>("cmbCheckOper", this);
    m_type = named<QComboBox>("cmbDrugType", this);
    m_grid = named<DataGrid>("DBGrid7", this);
    m_grid->setDataSet(m_history);
    QList<GridColumn> columns;
    // Pairs of field and caption; every column gets width 80.
    const std::pair<const char *, const char *> list[] = {
        {"CheckTime", "审批时间"}, {"Oper_ID", "审批人"},     {"DrugName", "通用名"},         {"Manufacturer", "生产厂家"},
        {"DrugUnit", "单位"},      {"DrugType", "类型"},      {"MedicamentType", "剂型"},     {"ValidTime", "有效期"},
        {"Drugapply", "适应症状"}, {"Quality", "质量标准"},   {"Package", "包装"},            {"ShuoMingShu", "说明书"},
        {"QualityAsure", "质检证"}, {"XingNeng", "性能"},     {"CheckType", "检验类型"},      {"StorAgeRequire", "存储条件"},
        {"QualityAccept", "质量保证协议"}};
    for (const auto &[field, title] : list)
        columns << GridColumn(QLatin1String(field), QString::fromUtf8(title), 80);
    m_grid->setColumns(columns);
    m_grid->setMultiSelect(false);
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);

    auto *filters = new QHBoxLayout;
    const std::pair<const char *, QWidget *> boxes[] = {
        {"开始时间", m_from}, {"结束时间", m_to}, {"审 批 人", m_approver}, {"药品类型", m_type}};
    for (const auto &[caption, box] : boxes) {
        filters->addWidget(new QLabel(QString::fromUtf8(caption), this));
        filters->addWidget(box);
    }
    filters->addStretch();
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->addLayout(filters);
    layout->addWidget(m_grid, 1);

    // Connected last, once every box and the grid exist, so nothing built above triggers a query.
    for (QDateEdit *box : {m_from, m_to})
        connect(box, &QDateEdit::dateChanged, this, &ApprovalHistoryTab::QueryApprovalHistory);
    for (QComboBox *box : {m_approver, m_type})
        connect(box, &QComboBox::currentIndexChanged, this, &ApprovalHistoryTab::QueryApprovalHistory);
}

void ApprovalHistoryTab::QueryApprovalHistory()
{
    WaitWindowScope wait(QStringLiteral("正在加载数据......"));
    reportDataError(this, [this] {
        // The data set is closed before the new text is set, so it reopens with the new filters
        // instead of keeping the old rows.
        m_history->close();
        m_history->setCommandText(
            FirstSaleApproval::historyStatement(m_from->date(), m_to->date(), filterText(m_approver), filterText(m_type)));
        m_history->open();
    });
}

} // namespace qwn
