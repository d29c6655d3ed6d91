/*
 * Shows the lines of one warehouse's open stock-take and lets the user post their counts or
 * restore the warehouse's stock. The constructor only builds the page and binds the dataset to the
 * grid. Each showEvent runs findRecord, which finds the open stock-take, keeps its key in
 * m_recordId, opens the lines and sets the buttons. post and restore both act on that key and
 * warehouse through the stock-take routines, each inside a wait window and reportDataError, so a
 * server error is reported and the dialog stays open as it was.
 */
#include "inventory/Tfrmpd_AutoPD.h"

#include "common/ModuleRights.h"
#include "common/WorkstationSettings.h"
#include "common/login/LoginState.h"
#include "common/widgets/FormKit.h"
#include "common/widgets/TfrmWaitForm.h"
#include "data/ClientDataSet.h"
#include "inventory/StockTake.h"
#include "platform/grid/DataGrid.h"
#include "platform/grid/GridColors.h"
#include "platform/services/MessageService.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace qwn {

// Without a parent the dialog belongs to the context's owner window. The line dataset reads
// through the UserQry provider and stays closed until findRecord opens it.
Tfrmpd_AutoPD::Tfrmpd_AutoPD(const WindowContext &context, const QString &warehouse, QWidget *parent)
    : QDialog(parent ? parent : context.owner),
      m_context(context),
      m_warehouse(warehouse),
      m_lines(new ClientDataSet(context.connection, QStringLiteral("UserQry"), this))
{
    setObjectName(QStringLiteral("frmpd_AutoPD"));
    setWindowTitle(QStringLiteral("库存盘点统计(自动盈亏统计)"));
    setModal(true);
    resize(1024, 700);

    auto *pages = named<QTabWidget>("PageControl1", this);
    QWidget *page = addPage(pages, "TabSheet1", QStringLiteral("盘点"));
    auto *pageLayout = new QVBoxLayout(page);

    m_post = namedButton(QStringLiteral("自动盘点"), "edtEdit", page);
    m_restore = namedButton(QStringLiteral("恢复盘点"), "ToolButton1", page);
    m_print = namedButton(QStringLiteral("打 印"), "ToolButton5", page); // has no action
    auto *quit = namedButton(QStringLiteral("退 出"), "ToolButton4", page);
    m_progress = named<QProgressBar>("ProgressBar1", page);
    m_progress->setValue(0);
    auto *tools = new QHBoxLayout;
    for (QPushButton *button : {m_post, m_restore, m_print, quit})
        tools->addWidget(button);
    // The progress bar takes the rest of the row after the four buttons, by its stretch of 1.
    tools->addWidget(m_progress, 1);
    pageLayout->addLayout(tools);

    auto *header = new QHBoxLayout;
    m_curTable = named<QLabel>("pd_CurTable", page, QStringLiteral("盘点表:"));
    header->addWidget(m_curTable);
    header->addStretch(1);
    header->addWidget(new QLabel(QStringLiteral("仓库："), page));
    auto *edit = named<QLineEdit>("edtSelect_CK", page, warehouse);
    edit->setReadOnly(true);
    header->addWidget(edit);
    pageLayout->addLayout(header);

    m_grid = named<DataGrid>("DBGrid2", page);
    m_grid->setColumns({{QStringLiteral("AutoID"), QStringLiteral("序号"), 50},
                        {QStringLiteral("DrugNo"), QStringLiteral("编号"), 90},
                        {QStringLiteral("ShelfNumber"), QStringLiteral("货架号"), 60},
                        {QStringLiteral("DrugName"), QStringLiteral("通用名"), 160},
                        {QStringLiteral("DrugSpec"), QStringLiteral("规格"), 100},
                        {QStringLiteral("PasselNO"), QStringLiteral("批次"), 90},
                        {QStringLiteral("Manufacturer"), QStringLiteral("生产厂家"), 160},
                        GridColumn(QStringLiteral("InStocktotal"), QStringLiteral("库存数量"), 80, QStringLiteral("0.00"))
                            .withFooter(GridFooter::sum(QStringLiteral("0.00"))),
                        GridColumn(QStringLiteral("trueAmount"), QStringLiteral("实盘数量"), 80).withFooter(GridFooter::sum()),
                        {QStringLiteral("Remark"), QStringLiteral("备注"), 150}});
    m_grid->setFrozenColumns(1);
    // Settings may be absent, and the grid then keeps its own footer and alternate-row colours.
    if (context.settings) {
        m_grid->setFooterColor(GridColors::fromWindowsColor(context.settings->gGridFooterColor));
        m_grid->setAlternateRowColor(GridColors::fromWindowsColor(context.settings->gGridAltRowColor));
    }
    m_grid->setDataSet(m_lines);
    pageLayout->addWidget(m_grid, 1);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(pages);

    connect(m_post, &QPushButton::clicked, this, &Tfrmpd_AutoPD::post);
    connect(m_restore, &QPushButton::clicked, this, &Tfrmpd_AutoPD::restore);
    connect(quit, &QPushButton::clicked, this, &QDialog::reject);
}

// The lookup runs on every show, after the base handler, so a dialog shown again reads the
// stock-take afresh.
void Tfrmpd_AutoPD::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    findRecord();
}

void Tfrmpd_AutoPD::findRecord()
{
    SocketConnection &connection = *m_context.connection;
    // The key is cleared first, so after a failed or empty lookup post and restore see 0. A failed
    // lookup returns at once and skips the rights check.
    m_recordId = 0;
    std::optional<StockTakeRecord> record;
    if (!reportDataError(this, [&] { record = findOpenStockTake(connection, m_warehouse); }))
        return;
    // With no open stock-take the three action buttons are disabled and the line dataset stays
    // closed, which also makes post return at once.
    if (!record) {
        MessageService::notice(noStockTakeText(), this);
        m_post->setEnabled(false);
        m_restore->setEnabled(false);
        m_print->setEnabled(false);
    } else {
        m_recordId = record->autoId;
        m_curTable->setText(record->label());
        // A failure opening the lines is reported but does not stop the rights check below.
        reportDataError(this, [&] {
            m_lines->setCommandText(countLinesStatement(CountQuery(), m_recordId, m_warehouse));
            m_lines->open();
        });
    }
    QString rights;
    // The login user's rights for 库存盘点 come back as text. If reading them fails the text stays
    // empty and the restore button keeps its state.
    reportDataError(this, [&] { rights = getFormRights(connection, m_context.login->FUserID, QStringLiteral("库存盘点")); });
    if (rights.contains(QStringLiteral("恢复盘点操作")))
        m_restore->setEnabled(false);
}

void Tfrmpd_AutoPD::post()
{
    if (!m_lines->active() || m_lines->recordCount() == 0)
        return;
    if (!MessageService::confirm(QStringLiteral("自动盈亏统计:将实盘数量写入当前库存中;注意,禁止外界对当前库存的读写操作,的确要进行吗？"),
                                 QStringLiteral("警告"), MessageIcon::Warning, this))
        return;
    bool posted = false;
    {
        WaitWindowScope wait(QStringLiteral("正在自动盈亏统计中,请稍等..."));
        // The range is the number of lines shown, and the posting callback moves the bar to the
        // count done so far, e.g. 120 of 400 lines fills it to 30%.
        m_progress->setRange(0, m_lines->recordCount());
        // Both options come from the login state, which AccountSettings::saveOptions updates after
        // it has saved them.
        const PostingOptions options{m_context.login->FNoBatchStockTake, m_context.login->FStockTakeMethod};
        posted = reportDataError(this, [&] {
            postStockTake(*m_context.connection, m_recordId, m_warehouse, options, [this](int done, int) { m_progress->setValue(done); });
        });
    }
    // The wait window has closed at the end of the block, so it is gone before the completion
    // notice.
    if (!posted)
        return;
    // The button is disabled only after a posting that ran without error, so a failed one can be
    // tried again.
    m_post->setEnabled(false);
    MessageService::notice(QStringLiteral("仓库:") + m_warehouse + QStringLiteral(",盘点完成!"), this);
}

void Tfrmpd_AutoPD::restore()
{
    const int answer = MessageService::showMsgBox(
        QStringLiteral("系统提示:\n盘点操作失败或其它原因出错，可利用本功能恢复至盘点前状态! \n但确保本仓库自动盘点与恢复之间时间段未对本仓库量进行操作（销售等）！"),
        QStringLiteral("QWN6100"), QString(), MsgBoxThreeButtons, 1, 30, QStringLiteral("恢复库存并重盘"), QStringLiteral("恢复库存不重盘"),
        QStringLiteral("返   回"));
    // Only the codes 6 and 7 go on; any other answer leaves everything unchanged.
    if (answer != 6 && answer != 7)
        return;
    bool restored = false;
    bool ran = false;
    {
        WaitWindowScope wait(QStringLiteral("正在恢复中,请稍等..."));
        // Answer 6 is passed to restoreStockTake as true and 7 as false. ran tells whether the
        // call finished without a reported error, and restored holds its result.
        ran = reportDataError(this, [&] { restored = restoreStockTake(*m_context.connection, m_recordId, m_warehouse, answer == 6); });
    }
    if (!ran)
        return;
    // The missing-backup notice shows for either answer, while success is announced only for
    // answer 6.
    if (!restored)
        MessageService::notice(QStringLiteral("找不到备份数据，可能本仓库从未进行过自动盘存操作!"), this);
    else if (answer == 6)
        MessageService::notice(QStringLiteral("本仓库库存已恢复至自动盘点前状态！"), this);
}

} // namespace qwn
