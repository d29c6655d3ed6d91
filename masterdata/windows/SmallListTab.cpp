/*
 * One tab that edits a small name list. The constructor builds the name box, an optional code box,
 * the add, change and delete buttons, and a grid over the shared list dataset. The buttons hand
 * their work to m_list, and a successful change reloads the list, which also empties the boxes. A
 * click on a row copies its name and code into the boxes. Each key released in the name box
 * rewrites the code with the name's pinyin initials. Database failures are shown through
 * reportDataError instead of leaving the handlers.
 */
#include "masterdata/SmallListTab.h"

#include "common/Pinyin.h"
#include "common/widgets/FormKit.h"
#include "platform/grid/DataGrid.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace qwn {

namespace {

// The object name is the table name in Latin-1 followed by the role. For a table named Units,
// "Add" gives UnitsAdd.
QByteArray controlName(const SmallListTable &table, const char *role)
{
    return table.table.toLatin1() + role;
}

} // namespace

SmallListTab::SmallListTab(const SmallListTabLayout &layout, ClientDataSet &list, SocketConnection &connection,
                           QWidget *parent)
    : QWidget(parent), m_list(list, connection, layout.table)
{
    // The boxes and buttons are created before the grid, so Qt's default focus chain, which
    // follows creation order, reaches them first.
    QLayout *boxes = buildBoxes(layout);
    m_grid = named<DataGrid>(controlName(layout.table, "Grid").constData(), this);
    m_grid->setDataSet(&list);
    QList<GridColumn> columns{{layout.table.nameField, layout.nameLabel, 200}};
    // The code column is shown only for tables that keep codes. It matches the code box, which
    // buildBoxes creates only when the layout names one.
    if (layout.table.hasCode())
        columns.append({layout.table.codeField, QStringLiteral("拼音编码"), 120});
    m_grid->setColumns(columns);
    m_grid->setTitleSort(false);
    m_grid->setMultiSelect(false);
    // A plain list: no popup with preview or saving.
    m_grid->setContextMenuPolicy(Qt::NoContextMenu);
    // A single click copies the current row into the boxes, ready for 修改.
    connect(m_grid, &DataGrid::clicked, this, &SmallListTab::takeCurrentRow);

    auto *page = new QVBoxLayout(this);
    page->addLayout(boxes);
    page->addWidget(m_grid, 1);
}

QLayout *SmallListTab::buildBoxes(const SmallListTabLayout &layout)
{
    auto *row = new QHBoxLayout;
    m_name = named<QLineEdit>(layout.nameBox, this);
    // The filter watches the name box so that the code box can follow it.
    m_name->installEventFilter(this);
    row->addWidget(new QLabel(layout.nameLabel, this));
    row->addWidget(m_name);
    if (layout.codeBox) {
        m_code = named<QLineEdit>(layout.codeBox, this);
        row->addWidget(new QLabel(QStringLiteral("拼音编码"), this));
        row->addWidget(m_code);
    }
    auto *add = namedButton(QStringLiteral("添  加"), controlName(layout.table, "Add").constData(), this);
    auto *change = namedButton(QStringLiteral("修  改"), controlName(layout.table, "Change").constData(), this);
    auto *remove = namedButton(QStringLiteral("删除"), controlName(layout.table, "Delete").constData(), this);
    connect(add, &QPushButton::clicked, this, &SmallListTab::add);
    connect(change, &QPushButton::clicked, this, &SmallListTab::change);
    connect(remove, &QPushButton::clicked, this, &SmallListTab::remove);
    entryFields(m_code ? QList<QWidget *>{m_name, m_code} : QList<QWidget *>{m_name});
    row->addWidget(add);
    row->addWidget(change);
    row->addWidget(remove);
    row->addStretch();
    return row;
}

void SmallListTab::reload()
{
    // The boxes are emptied before the reload, so they are empty even when the reload fails.
    emptyBoxes();
    reportDataError(this, [this] { m_list.reload(); });
}

void SmallListTab::add()
{
    const QString name = m_name->text();
    const QString code = m_code ? m_code->text() : QString();
    // NothingToAdd is the starting value and also an outcome on its own. In that case, as for a
    // failed call, nothing further happens.
    SmallList::AddOutcome outcome = SmallList::AddOutcome::NothingToAdd;
    if (!reportDataError(this, [&] { outcome = m_list.add(name, code); }))
        return;
    // For a duplicate the notice is shown and the boxes keep their text for correcting. Only a
    // real addition reloads the list.
    if (outcome == SmallList::AddOutcome::AlreadyThere)
        MessageService::notice(SmallList::alreadyThereMessage(name), this);
    else if (outcome == SmallList::AddOutcome::Added)
        reload();
}

void SmallListTab::change()
{
    const QString code = m_code ? m_code->text() : QString();
    bool changed = false;
    // The list is reloaded only when the call ran and reported a change. Otherwise the typed name
    // and code stay in the boxes.
    if (reportDataError(this, [&] { changed = m_list.change(m_name->text(), code); }) && changed)
        reload();
}

void SmallListTab::remove()
{
    // With no rows there is no current name to ask about, so nothing is asked.
    if (!m_list.hasRows())
        return;
    const QString question = QStringLiteral("你真的要删除[") + m_list.currentName() + QStringLiteral("]吗？");
    // Only OK deletes. The reload that follows runs after either answer and empties the boxes.
    if (MessageService::box(question, QStringLiteral("警告"), MessageButtons::OkCancel, MessageIcon::Warning, this) == MsgOk)
        reportDataError(this, [this] { m_list.removeCurrent(); });
    reload();
}

void SmallListTab::takeCurrentRow()
{
    if (!m_list.hasRows())
        return;
    // The code box is overwritten as well, so a change starts from the row's stored code and not
    // from one derived from the name.
    m_name->setText(m_list.currentName());
    if (m_code)
        m_code->setText(m_list.currentCode());
}

void SmallListTab::emptyBoxes()
{
    m_name->clear();
    if (m_code)
        m_code->clear();
}

bool SmallListTab::eventFilter(QObject *watched, QEvent *event)
{
    // The code follows the name key by key.
    if (watched == m_name && event->type() == QEvent::KeyRelease && m_code)
        m_code->setText(pinyinInitials(m_name->text().trimmed()));
    // The event is passed on and never consumed, so the name box still handles every key itself.
    return QWidget::eventFilter(watched, event);
}

} // namespace qwn
