/*
 * Shows the regulator export's generation log in a grid and lets an administrator empty it. The
 * constructor lays out the grid's columns, with a row count in the footer under the generation
 * date. It puts a refresh command and a clear-log command ahead of the grid's own popup commands,
 * then loads the log at once. load opens the log through RegulatorUpload while a wait window is
 * shown. clear checks the login's administrator flag and asks for confirmation. It then empties
 * the log, writes a heavy operation-log entry and reloads.
 */
#include "gsp/Tfrmsjsb_Log.h"

#include "common/OperationLog.h"
#include "common/WorkstationSettings.h"
#include "common/login/LoginState.h"
#include "common/widgets/FormKit.h"
#include "common/widgets/TfrmWaitForm.h"
#include "data/ClientDataSet.h"
#include "gsp/RegulatorUpload.h"
#include "platform/grid/DataGrid.h"
#include "platform/grid/GridColors.h"
#include "platform/services/MessageService.h"

#include <QMenu>
#include <QVBoxLayout>

namespace qwn {

Tfrmsjsb_Log::Tfrmsjsb_Log(const WindowContext &context, QWidget *parent)
    : TMDIChild(parent),
      m_context(context),
      m_log(new ClientDataSet(context.connection, QStringLiteral("UserQry"), this)),
      m_grid(named<DataGrid>("DBGrid1", this))
{
    setObjectName(QStringLiteral("frmsjsb_Log"));
    setWindowTitle(QStringLiteral("查看日志"));
    m_grid->setColumns({GridColumn(QStringLiteral("AID"), QStringLiteral("序号"), 60).withFooter(GridFooter::fixed(QStringLiteral("合计"))),
                        GridColumn(QStringLiteral("sj_scrq"), QStringLiteral("数据生成日期"), 150, QStringLiteral("yyyy-mm-dd hh:nn:ss"))
                            .withFooter(GridFooter::count()),
                        GridColumn(QStringLiteral("sj_ksrq"), QStringLiteral("数据开始日期"), 150, QStringLiteral("yyyy-mm-dd hh:nn:ss")),
                        GridColumn(QStringLiteral("sj_jsrq"), QStringLiteral("数据结束日期"), 150, QStringLiteral("yyyy-mm-dd hh:nn:ss")),
                        GridColumn(QStringLiteral("sj_sbrq"), QStringLiteral("数据上报日期"), 100, QStringLiteral("yyyy-mm-dd")),
                        {QStringLiteral("sj_czr"), QStringLiteral("操作人"), 100}});
    // The number and generation-date columns stay in view when the grid scrolls sideways.
    m_grid->setFrozenColumns(2);
    // Without workstation settings the grid keeps its own footer and alternate-row colours.
    if (context.settings) {
        m_grid->setFooterColor(GridColors::fromWindowsColor(context.settings->gGridFooterColor));
        m_grid->setAlternateRowColor(GridColors::fromWindowsColor(context.settings->gGridAltRowColor));
    }
    m_grid->setDataSet(m_log);
    // The log's own commands come first in the grid's popup.
    QMenu *popup = m_grid->popupMenu();
    // With an empty popup this is null, and insertAction with a null anchor appends, so the two
    // commands still appear.
    QAction *first = popup->actions().value(0);
    auto *refresh = new QAction(QStringLiteral("刷新"), popup);
    refresh->setObjectName(QStringLiteral("N2"));
    auto *clearItem = new QAction(QStringLiteral("清除日志"), popup);
    clearItem->setObjectName(QStringLiteral("N1"));
    popup->insertAction(first, refresh);
    popup->insertAction(first, clearItem);
    // The separator keeps the log's own commands apart from the grid's commands that follow.
    popup->insertSeparator(first);
    connect(refresh, &QAction::triggered, this, &Tfrmsjsb_Log::load);
    connect(clearItem, &QAction::triggered, this, &Tfrmsjsb_Log::clear);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_grid);
    // The window opens already filled, so no refresh is needed before the first look.
    load();
}

void Tfrmsjsb_Log::load()
{
    WaitWindowScope wait(QStringLiteral("正在加载数据......"));
    // A failure while opening the log goes to reportDataError rather than out of the slot.
    reportDataError(this, [this] { RegulatorUpload(*m_context.connection).openLog(*m_log); });
}

void Tfrmsjsb_Log::clear()
{
    // Anyone who is not an administrator gets only a notice, and the log stays as it is.
    if (!m_context.login->FIsAdmin) {
        MessageService::notice(QStringLiteral("对不起!,只有高级管理员有权,你无权操作!"), this);
        return;
    }
    if (MessageService::box(QStringLiteral("你确实要清除所有的日志？"), QStringLiteral("注意"), MessageButtons::OkCancel, MessageIcon::Question,
                            this)
        != MsgOk)
        return;
    // When clearing fails, no operation-log entry is written and the grid is not reloaded.
    if (!reportDataError(this, [this] { RegulatorUpload(*m_context.connection).clearLog(); }))
        return;
    // The operation-log entry's own failure is reported separately, and the reload below runs
    // either way.
    reportDataError(this, [this] {
        writeOperationLog(*m_context.connection, m_context.login->FUserName, QStringLiteral("清除了数据上报生成日志★★★"), LogWeight::Heavy);
    });
    load();
}

} // namespace qwn
