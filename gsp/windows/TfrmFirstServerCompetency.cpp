/*
 * Runs the first-supplier review window: one page edits a single review in boxes above a grid of
 * all reviews, the other queries reviews by supplier and kind and previews them as a printable
 * register. Two data sets share the connection: m_list feeds the review grid and is reopened after
 * each successful add, change or remove, while m_found feeds the query grid and, through m_source,
 * the report. Clicking a row copies its fields into the boxes and swaps the add button for change
 * and delete, and clearBoxes swaps them back. The constructor builds both pages before it sets the
 * date, fills the supplier boxes and loads the list, then installs a key filter so Enter moves
 * focus like Tab.
 */
#include "gsp/TfrmFirstServerCompetency.h"

#include "common/LookupLists.h"
#include "common/ServerTime.h"
#include "common/WorkstationSettings.h"
#include "common/widgets/FormKit.h"
#include "common/widgets/TfrmWaitForm.h"
#include "data/ClientDataSet.h"
#include "data/SocketConnection.h"
#include "gsp/RegisterPrint.h"
#include "platform/grid/DataGrid.h"
#include "platform/grid/GridColors.h"
#include "platform/services/MessageService.h"

#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace qwn {

namespace {

// Without workstation settings the grid keeps its own footer and alternate-row colours.
void styleGrid(DataGrid *grid, const WindowContext &context)
{
    if (!context.settings)
        return;
    grid->setFooterColor(GridColors::fromWindowsColor(context.settings->gGridFooterColor));
    grid->setAlternateRowColor(GridColors::fromWindowsColor(context.settings->gGridAltRowColor));
}

// An editable box that never inserts typed text as a new item, so a name can be typed freely while
// the drop-down keeps only the stored suppliers.
QComboBox *supplierBox(const char *name, QWidget *parent)
{
    auto *box = named<QComboBox>(name, parent);
    box->setEditable(true);
    box->setInsertPolicy(QComboBox::NoInsert);
    box->setMinimumContentsLength(20);
    return box;
}

} // namespace

TfrmFirstServerCompetency::TfrmFirstServerCompetency(const WindowContext &context, QWidget *parent)
    : TMDIChild(parent),
      m_context(context),
      m_reviews(*context.connection),
      m_list(new ClientDataSet(context.connection, QStringLiteral("UserQry"), this)),
      m_found(new ClientDataSet(context.connection, QStringLiteral("UserQry"), this)),
      m_source(*m_found)
{
    setObjectName(QStringLiteral("frmFirstServerCompetency"));
    setWindowTitle(QStringLiteral("首次供货单位资格审查表"));
    m_list->setObjectName(QStringLiteral("UserQuery"));
    m_found->setObjectName(QStringLiteral("UserQry"));
    // The report's data set frDBDataSet1 reads through m_source, which wraps m_found, so printing
    // shows the rows of the last query.
    m_report.setDataSource(QStringLiteral("frDBDataSet1"), &m_source);

    auto *pages = named<QTabWidget>("PageControl1", this);
    buildReviewPage(addPage(pages, "TabSheet1", QStringLiteral("资格审查")));
    buildQueryPage(addPage(pages, "TabSheet2", QStringLiteral("资格审查表查询")));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(pages);

    // m_date exists only once buildReviewPage has run, so this must follow the page building; the
    // date comes from the server clock, not the local one.
    m_date->setDate(serverNow(*context.connection).date());
    {
        WaitWindowScope wait(QStringLiteral("正在加载数据......"));
        // fillSuppliers gets its own error report so that a failing supplier lookup does not stop
        // loadList, which reports its own failure.
        reportDataError(this, [this] { fillSuppliers(); });
        loadList();
    }
    // Enter in any control moves on to the next one, as Tab does.
    for (QWidget *control : findChildren<QWidget *>()) {
        // Children whose parent is a plain-text edit, such as its viewport, get no filter, and
        // neither do controls that never take focus.
        if (control->focusPolicy() != Qt::NoFocus && !qobject_cast<QPlainTextEdit *>(control->parentWidget()))
            control->installEventFilter(this);
    }
}

QWidget *TfrmFirstServerCompetency::buildReviewPage(QWidget *page)
{
    auto *group = named<QGroupBox>("GroupBox1", page, QStringLiteral("基本信息"));
    auto *grid = new QGridLayout(group);
    m_date = named<QDateEdit>("DtpDate", group);
    m_date->setCalendarPopup(true);
    m_date->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    m_supplier = supplierBox("CmbSupperly", group);
    grid->addWidget(new QLabel(QStringLiteral("日期"), group), 0, 0);
    grid->addWidget(m_date, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("供应单位名称"), group), 0, 2);
    grid->addWidget(m_supplier, 0, 3);
    // The order must match SupplierReview from DrugKind on, because boxes and rowClicked map
    // m_edits[i] to field DrugKind + i.
    const struct { const char *name, *label; } edits[] = {
        {"EdtDrugKind", "意向购入品种"}, {"EdtEligible", "合格证审批单位"}, {"EdtEligibleNO", "合格证号码"},
        {"EdtLicence", "许可证审批单位"}, {"EdtLicenceNO", "许可证号"}, {"EdtBusinessLicence", "工商执照审批单位"},
        {"EdtBusinessNO", "注册号"}};
    int i = 0;
    for (const auto &edit : edits) {
        m_edits << named<QLineEdit>(edit.name, group);
        // Two edits per row, starting on the right half of row 1: i = 0 goes to row 1, column 2; i
        // = 1 to row 2, column 0; i = 6 to row 4, column 2, which leaves rows 5 and 6 for the
        // memos.
        const int row = 1 + (i + 1) / 2;
        const int column = ((i + 1) % 2) * 2;
        grid->addWidget(new QLabel(QString::fromUtf8(edit.label), group), row, column);
        grid->addWidget(m_edits.last(), row, column + 1);
        ++i;
    }
    m_quality = named<QPlainTextEdit>("MMQualityIdea", group);
    m_manager = named<QPlainTextEdit>("MMManagerIdea", group);
    for (QPlainTextEdit *memo : {m_quality, m_manager}) {
        // Tab leaves the memo instead of typing a tab character.
        memo->setTabChangesFocus(true);
        memo->setFixedHeight(60);
    }
    grid->addWidget(new QLabel(QStringLiteral("质管科意见"), group), 5, 0);
    grid->addWidget(m_quality, 5, 1, 1, 3);
    grid->addWidget(new QLabel(QStringLiteral("经理审批意见"), group), 6, 0);
    grid->addWidget(m_manager, 6, 1, 1, 3);
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(3, 1);

    m_add = namedButton(QStringLiteral("添  加"), "BtnAdd", page);
    m_change = namedButton(QStringLiteral("修  改"), "BtnChange", page);
    m_delete = namedButton(QStringLiteral("删  除"), "BtnDel", page);
    auto *clear = namedButton(QStringLiteral("重  填"), "BtnClear", page);
    // Change and delete need a clicked row, so they stay off until rowClicked enables them.
    m_change->setEnabled(false);
    m_delete->setEnabled(false);

    m_grid = named<DataGrid>("DBGrid1", page);
    m_grid->setColumns({{QStringLiteral("ADate"), QStringLiteral("填表日期"), 90},
                        {QStringLiteral("Supperly"), QStringLiteral("供应商"), 160},
                        {QStringLiteral("DrugKind"), QStringLiteral("意向购入品种"), 110},
                        {QStringLiteral("Eligible"), QStringLiteral("合格证审批单位"), 110},
                        {QStringLiteral("EligibleNO"), QStringLiteral("合格证号码"), 90},
                        {QStringLiteral("Licence"), QStringLiteral("许可证审批单位"), 110},
                        {QStringLiteral("LicenceNo"), QStringLiteral("许可证号码"), 90},
                        {QStringLiteral("BusinessNO"), QStringLiteral("注册号"), 90},
                        {QStringLiteral("MMQualityIdea"), QStringLiteral("质管科意见"), 140},
                        {QStringLiteral("MMManagerIdea"), QStringLiteral("经理审批意见"), 140}});
    styleGrid(m_grid, m_context);
    m_grid->setDataSet(m_list);

    auto *layout = new QVBoxLayout(page);
    layout->addWidget(group);
    layout->addLayout(buttonRow({m_add, m_change, m_delete, clear}));
    layout->addWidget(m_grid, 1);

    connect(m_add, &QPushButton::clicked, this, &TfrmFirstServerCompetency::add);
    connect(m_change, &QPushButton::clicked, this, &TfrmFirstServerCompetency::change);
    connect(m_delete, &QPushButton::clicked, this, &TfrmFirstServerCompetency::remove);
    connect(clear, &QPushButton::clicked, this, &TfrmFirstServerCompetency::clearBoxes);
    connect(m_grid, &QAbstractItemView::clicked, this, &TfrmFirstServerCompetency::rowClicked);
    return page;
}

QWidget *TfrmFirstServerCompetency::buildQueryPage(QWidget *page)
{
    auto *group = named<QGroupBox>("GroupBox2", page);
    auto *row = new QHBoxLayout(group);
    m_querySupplier = supplierBox("CbxSupperly", group);
    m_queryKind = named<QLineEdit>("EdtDrugType", group);
    auto *find = namedButton(QStringLiteral("查  询"), "Button1", group);
    auto *print = namedButton(QStringLiteral("打  印"), "Button2", group);
    row->addWidget(new QLabel(QStringLiteral("供应单位名称"), group));
    row->addWidget(m_querySupplier, 2);
    row->addWidget(new QLabel(QStringLiteral("购入品种"), group));
    row->addWidget(m_queryKind, 1);
    row->addWidget(find);
    row->addWidget(print);

    m_foundGrid = named<DataGrid>("DBGrid2", page);
    m_foundGrid->setColumns({{QStringLiteral("ADate"), QStringLiteral("填表日期"), 90},
                             {QStringLiteral("Supperly"), QStringLiteral("供应商名称"), 160},
                             {QStringLiteral("DrugKind"), QStringLiteral("购入品种"), 110},
                             {QStringLiteral("Eligible"), QStringLiteral("合格证审批单位"), 110},
                             {QStringLiteral("EligibleNO"), QStringLiteral("合格证号码"), 90},
                             {QStringLiteral("Licence"), QStringLiteral("许可证审批单位"), 110},
                             {QStringLiteral("LicenceNO"), QStringLiteral("许可证号"), 90},
                             {QStringLiteral("BusinessLicence"), QStringLiteral("工商执照审批单位"), 120},
                             {QStringLiteral("BusinessNO"), QStringLiteral("注册号"), 90},
                             {QStringLiteral("MMQualityIdea"), QStringLiteral("质管科意见"), 140},
                             {QStringLiteral("MMManagerIdea"), QStringLiteral("经理审批意见"), 140}});
    styleGrid(m_foundGrid, m_context);
    m_foundGrid->setDataSet(m_found);

    auto *layout = new QVBoxLayout(page);
    layout->addWidget(group);
    layout->addWidget(m_foundGrid, 1);
    connect(find, &QPushButton::clicked, this, &TfrmFirstServerCompetency::query);
    connect(print, &QPushButton::clicked, this, &TfrmFirstServerCompetency::print);
    return page;
}

void TfrmFirstServerCompetency::fillSuppliers()
{
    // Both supplier boxes get the same trimmed list, and their edit text is emptied so that no
    // supplier is preselected.
    const QStringList names = LookupLists::trimmedNames(LookupLists(*m_context.connection).suppliers());
    for (QComboBox *box : {m_supplier, m_querySupplier}) {
        box->clear();
        box->addItems(names);
        box->setEditText(QString());
    }
}

void TfrmFirstServerCompetency::loadList()
{
    reportDataError(this, [this] {
        // Closing before the statement is set and reopening reloads every review.
        m_list->close();
        m_list->setCommandText(FirstSupplierReview::listStatement());
        m_list->open();
    });
}

SupplierReview TfrmFirstServerCompetency::boxes() const
{
    // The supplier text is taken untrimmed; only add checks that it is not blank.
    SupplierReview review;
    review.date = m_date->date();
    review.texts[SupplierReview::Supperly] = m_supplier->currentText();
    for (int i = 0; i < m_edits.size(); ++i)
        review.texts[size_t(SupplierReview::DrugKind + i)] = m_edits[i]->text();
    review.texts[SupplierReview::MMQualityIdea] = m_quality->toPlainText();
    review.texts[SupplierReview::MMManagerIdea] = m_manager->toPlainText();
    return review;
}

void TfrmFirstServerCompetency::rowClicked()
{
    // A closed or empty list has no current row to copy into the boxes.
    if (!m_list->active() || m_list->isEmpty())
        return;
    // Stored text is trimmed before it is shown.
    const auto text = [this](const QString &field) { return m_list->fieldByName(field).asString().trimmed(); };
    m_date->setDate(m_list->fieldByName(QStringLiteral("ADate")).asDateTime().date());
    m_supplier->setEditText(text(QStringLiteral("Supperly")));
    for (int i = 0; i < m_edits.size(); ++i)
        m_edits[i]->setText(text(FirstSupplierReview::columns()[size_t(SupplierReview::DrugKind + i)]));
    m_quality->setPlainText(text(QStringLiteral("MMQualityIdea")));
    m_manager->setPlainText(text(QStringLiteral("MMManagerIdea")));
    m_add->setEnabled(false);
    m_change->setEnabled(true);
    m_delete->setEnabled(true);
}

// Clearing then reloading leaves the boxes in add mode and the grid showing what is stored.
void TfrmFirstServerCompetency::afterChange()
{
    clearBoxes();
    loadList();
}

void TfrmFirstServerCompetency::add()
{
    // Only add requires a supplier name; change writes whatever the boxes hold.
    if (m_supplier->currentText().trimmed().isEmpty()) {
        MessageService::notice(QStringLiteral("供应单位名称不能为空！"), this);
        m_supplier->setFocus();
        return;
    }
    if (reportDataError(this, [this] { m_reviews.add(boxes()); }))
        afterChange();
}

void TfrmFirstServerCompetency::change()
{
    if (!m_list->active() || m_list->isEmpty())
        return;
    // The ID is taken from m_list's current record, the row the grid cursor is on.
    const qint64 id = m_list->fieldByName(QStringLiteral("ID")).asInteger();
    if (reportDataError(this, [&] { m_reviews.change(id, boxes()); }))
        afterChange();
}

void TfrmFirstServerCompetency::remove()
{
    if (!m_list->active() || m_list->isEmpty())
        return;
    // Anything but OK leaves the review in place.
    if (MessageService::box(QStringLiteral("你真的要删除吗？"), QStringLiteral("警告"), MessageButtons::OkCancel, MessageIcon::Warning, this)
        != MsgOk)
        return;
    const qint64 id = m_list->fieldByName(QStringLiteral("ID")).asInteger();
    // afterChange runs only when reportDataError reports success, so after a failed delete the
    // boxes and grid stay as they were.
    if (reportDataError(this, [&] { m_reviews.remove(id); }))
        afterChange();
}

void TfrmFirstServerCompetency::clearBoxes()
{
    // The date is kept; only the texts are emptied.
    m_supplier->setEditText(QString());
    for (QLineEdit *edit : m_edits)
        edit->clear();
    m_quality->clear();
    m_manager->clear();
    m_add->setEnabled(true);
    m_change->setEnabled(false);
    m_delete->setEnabled(false);
}

void TfrmFirstServerCompetency::query()
{
    reportDataError(this, [this] {
        m_found->close();
        // The supplier and kind texts go to queryStatement untrimmed.
        m_found->setCommandText(FirstSupplierReview::queryStatement(m_querySupplier->currentText(), m_queryKind->text()));
        m_found->open();
    });
}

bool TfrmFirstServerCompetency::print()
{
    // Previews the register for the rows currently in m_found, inside the main window's MDI area,
    // and returns previewRegister's result.
    return previewRegister(m_report, QStringLiteral("首次供货单位资格审查表.frf"), m_context.mdiArea, this);
}

bool TfrmFirstServerCompetency::eventFilter(QObject *watched, QEvent *event)
{
    // Return or Enter moves focus forward and is consumed, except while a combo box's drop-down is
    // open, so Enter picks the item, and on buttons, where the key is left to the button; every
    // other event goes to TMDIChild.
    if (event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        const auto *combo = qobject_cast<QComboBox *>(watched);
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && !(combo && combo->view()->isVisible())
            && !qobject_cast<QPushButton *>(watched)) {
            focusNextChild();
            return true;
        }
    }
    return TMDIChild::eventFilter(watched, event);
}

} // namespace qwn
