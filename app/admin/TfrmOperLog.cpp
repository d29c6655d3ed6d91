/*
 * Shows the operation log in a grid and drives it from a popup menu. The constructor binds a data
 * set on the UserQry command to the grid and gives the same data set to an OperationLogList, which
 * fills it. The grid's own popup is emptied and refilled with clear, refresh and three filter
 * commands. Every load goes through load(), so refresh and the filters differ only in the Filter
 * passed to OperationLogList::open, and the window's first showing runs refresh. Clearing needs
 * the login's administrator flag and a confirmation, then clears the log under the current user
 * name and reopens it.
 */
#include "app/admin/TfrmOperLog.h"
#include "common/widgets/FormKit.h"
#include "data/ClientDataSet.h"
#include "data/DataError.h"
#include "platform/grid/DataGrid.h"
#include "common/login/LoginState.h"
#include "platform/services/MessageService.h"
#include "common/widgets/TfrmWaitForm.h"

#include <QAction>
#include <QMenu>
#include <QVBoxLayout>

namespace qwn {

namespace {

QAction *addNamedAction(QMenu *menu, const char *name, const QString &text)
{
    QAction *action = menu->addAction(text);
    action->setObjectName(QLatin1String(name));
    return action;
}

} // namespace

// m_log is built from *m_list. Members are initialised in declaration order, not in the order
// written here, so m_list must stay declared before m_log in the class.
TfrmOperLog::TfrmOperLog(SocketConnection &connection, const LoginState &login, QWidget *parent)
    : TMDIChild(parent),
      m_login(login),
      m_list(new ClientDataSet(&connection, QStringLiteral("UserQry"), this)),
      m_log(*m_list, connection),
      m_grid(new DataGrid(this))
{
    setObjectName(QStringLiteral("frmOperLog"));
    setWindowTitle(QStringLiteral("查看日志"));

    m_grid->setObjectName(QStringLiteral("DBGrid1"));
    m_grid->setDataSet(m_list);
    m_grid->setColumns({GridColumn(QStringLiteral("AutoIndex"), QStringLiteral("序号"), 60).withFooter(GridFooter::fixed(QStringLiteral("合计"))),
                        GridColumn(QStringLiteral("UserName"), QStringLiteral("操作用户"), 100).withFooter(GridFooter::count()),
                        GridColumn(QStringLiteral("Memo"), QStringLiteral("操作信息"), 600)});
    m_grid->setTitleSort(true);

    // The viewer's own popup takes the place of the grid's: the log is neither printed nor saved.
    m_popup = m_grid->popupMenu();
    m_popup->clear();
    m_popup->setObjectName(QStringLiteral("PopupMenu1"));
    connect(addNamedAction(m_popup, "actClearLog", QStringLiteral("清除日志")), &QAction::triggered, this, &TfrmOperLog::clearLog);
    connect(addNamedAction(m_popup, "actRefresh", QStringLiteral("刷新")), &QAction::triggered, this, &TfrmOperLog::refresh);
    m_popup->addSeparator();
    QMenu *filters = m_popup->addMenu(QStringLiteral("过滤"));
    // The lambdas use this as the connection context, so they are disconnected when the window is
    // destroyed.
    connect(addNamedAction(filters, "actOnlyDeletions", QStringLiteral("仅删除操作")), &QAction::triggered, this,
            [this] { filter(OperationLogList::Filter::Deletions); });
    connect(addNamedAction(filters, "actOnlyChanges", QStringLiteral("仅更改操作")), &QAction::triggered, this,
            [this] { filter(OperationLogList::Filter::Changes); });
    connect(addNamedAction(filters, "actAll", QStringLiteral("全部")), &QAction::triggered, this,
            [this] { filter(OperationLogList::Filter::All); });

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_grid);
}

TfrmOperLog::~TfrmOperLog() = default;

void TfrmOperLog::firstShown()
{
    refresh();
}

void TfrmOperLog::refresh()
{
    // Refresh passes Ordered, not All, so a refresh and the 全部 filter item hand
    // OperationLogList::open different values.
    load(OperationLogList::Filter::Ordered);
}

void TfrmOperLog::filter(OperationLogList::Filter filter)
{
    load(filter);
}

void TfrmOperLog::load(OperationLogList::Filter filter)
{
    // The wait window lives only inside the lambda, so it is destroyed when the open returns or
    // throws.
    reportDataError(this, [&] {
        WaitWindowScope wait(QStringLiteral("正在加载数据......"));
        m_log.open(filter);
    });
}

void TfrmOperLog::clearLog()
{
    if (!m_login.FIsAdmin) {
        MessageService::notice(QStringLiteral("对不起!,只有高级管理员有权,你无权操作!"), this);
        return;
    }
    // Any answer other than MsgOk leaves the log untouched, including a dismissed box.
    if (MessageService::box(QStringLiteral("你确实要清除所有的日志？"), QStringLiteral("注意"), MessageButtons::OkCancel,
                            MessageIcon::Question, this)
        != MsgOk)
        return;
    // Both steps share one lambda, so if clear throws, reopen is skipped and the grid keeps its
    // old rows.
    reportDataError(this, [this] {
        m_log.clear(m_login.FUserName);
        m_log.reopen();
    });
}

} // namespace qwn
