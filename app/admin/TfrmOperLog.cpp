#include "TfrmOperLog.h"
#include "ClientDataSet.h"
#include "DataError.h"
#include "DataSetModel.h"
#include "LoginState.h"
#include "MessageService.h"
#include "TfrmWaitForm.h"

#include <QAction>
#include <QHeaderView>
#include <QIdentityProxyModel>
#include <QMenu>
#include <QTableView>
#include <QVBoxLayout>

namespace qwn {

namespace {

// The grid's column titles in place of the field names.
class LogColumns : public QIdentityProxyModel
{
public:
    using QIdentityProxyModel::QIdentityProxyModel;

    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        const QVariant name = QIdentityProxyModel::headerData(section, orientation, role);
        if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
            return name;
        const QString field = name.toString();
        if (field.compare(QLatin1String("AutoIndex"), Qt::CaseInsensitive) == 0)
            return QStringLiteral("序号");
        if (field.compare(QLatin1String("UserName"), Qt::CaseInsensitive) == 0)
            return QStringLiteral("操作用户");
        if (field.compare(QLatin1String("Memo"), Qt::CaseInsensitive) == 0)
            return QStringLiteral("操作信息");
        return name;
    }
};

QAction *addNamedAction(QMenu *menu, const char *name, const QString &text)
{
    QAction *action = menu->addAction(text);
    action->setObjectName(QLatin1String(name));
    return action;
}

} // namespace

TfrmOperLog::TfrmOperLog(SocketConnection &connection, const LoginState &login, QWidget *parent)
    : TMDIChild(parent),
      m_login(login),
      m_list(new ClientDataSet(&connection, QStringLiteral("UserQry"), this)),
      m_log(*m_list, connection),
      m_model(new DataSetModel(m_list, this)),
      m_grid(new QTableView(this)),
      m_popup(new QMenu(this))
{
    setObjectName(QStringLiteral("frmOperLog"));
    setWindowTitle(QStringLiteral("查看日志"));

    auto *titles = new LogColumns(this);
    titles->setSourceModel(m_model);
    m_grid->setObjectName(QStringLiteral("DBGrid1"));
    m_grid->setModel(titles);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->horizontalHeader()->setStretchLastSection(true);
    m_grid->horizontalHeader()->setSectionsClickable(true);
    connect(m_grid->horizontalHeader(), &QHeaderView::sectionClicked, this, &TfrmOperLog::toggleOrder);
    connect(m_model, &QAbstractItemModel::modelReset, this, &TfrmOperLog::showColumns);

    m_popup->setObjectName(QStringLiteral("PopupMenu1"));
    connect(addNamedAction(m_popup, "actClearLog", QStringLiteral("清除日志")), &QAction::triggered, this, &TfrmOperLog::clearLog);
    connect(addNamedAction(m_popup, "actRefresh", QStringLiteral("刷新")), &QAction::triggered, this, &TfrmOperLog::refresh);
    m_popup->addSeparator();
    QMenu *filters = m_popup->addMenu(QStringLiteral("过滤"));
    connect(addNamedAction(filters, "actOnlyDeletions", QStringLiteral("仅删除操作")), &QAction::triggered, this,
            [this] { filter(OperationLogList::Filter::Deletions); });
    connect(addNamedAction(filters, "actOnlyChanges", QStringLiteral("仅更改操作")), &QAction::triggered, this,
            [this] { filter(OperationLogList::Filter::Changes); });
    connect(addNamedAction(filters, "actAll", QStringLiteral("全部")), &QAction::triggered, this,
            [this] { filter(OperationLogList::Filter::All); });
    m_grid->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_grid, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &at) { m_popup->popup(m_grid->viewport()->mapToGlobal(at)); });

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_grid);
}

TfrmOperLog::~TfrmOperLog() = default;

void TfrmOperLog::showEvent(QShowEvent *event)
{
    TMDIChild::showEvent(event);
    if (!m_loaded) {
        m_loaded = true;
        refresh();
    }
}

void TfrmOperLog::refresh()
{
    load(OperationLogList::Filter::Ordered);
}

void TfrmOperLog::filter(OperationLogList::Filter filter)
{
    load(filter);
}

void TfrmOperLog::load(OperationLogList::Filter filter)
{
    try {
        WaitWindowScope wait(QStringLiteral("正在加载数据......"));
        m_log.open(filter);
    } catch (const DataError &error) {
        MessageService::error(error.message(), QStringLiteral("错误"), this);
    }
}

void TfrmOperLog::clearLog()
{
    if (!m_login.FIsAdmin) {
        MessageService::notice(QStringLiteral("对不起!,只有高级管理员有权,你无权操作!"), this);
        return;
    }
    if (MessageService::box(QStringLiteral("你确实要清除所有的日志？"), QStringLiteral("注意"), MessageButtons::OkCancel,
                            MessageIcon::Question, this)
        != MsgOk)
        return;
    try {
        m_log.clear(m_login.FUserName);
        m_log.reopen();
    } catch (const DataError &error) {
        MessageService::error(error.message(), QStringLiteral("错误"), this);
    }
}

void TfrmOperLog::showColumns()
{
    // The time of a row is read in its memo; the date column stays out of sight.
    for (int column = 0; column < m_model->columnCount(); ++column) {
        const QString field = m_list->fieldNames().value(column);
        const bool shown = field.compare(QLatin1String("AutoIndex"), Qt::CaseInsensitive) == 0
            || field.compare(QLatin1String("UserName"), Qt::CaseInsensitive) == 0
            || field.compare(QLatin1String("Memo"), Qt::CaseInsensitive) == 0;
        m_grid->setColumnHidden(column, !shown);
    }
}

void TfrmOperLog::toggleOrder(int column)
{
    if (!m_list->active() || column < 0 || column >= m_list->fieldCount())
        return;
    // A second click on the same title turns the order round.
    const QString field = m_list->fieldNames().at(column);
    const QString descending = field + QStringLiteral("_Desc");
    if (m_list->indexFieldNames().compare(field, Qt::CaseInsensitive) == 0) {
        if (!m_list->hasIndex(descending))
            m_list->addIndex(descending, field, field);
        m_list->setIndexName(descending);
    } else {
        m_list->setIndexFieldNames(field);
    }
}

} // namespace qwn
