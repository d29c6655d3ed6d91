/*
 * Runs a modal pick list over a ClientDataSet. The caller stores a base SELECT, three search
 * fields and up to eleven grid columns. A search appends a where … like clause to the base
 * statement, records it as the current statement and reopens the data set under a wait cursor.
 * Keys in the search box trigger searches, while Enter and the arrow keys in the search-type box
 * confirm or move the grid's row. confirm() copies the first six columns' texts from the current
 * record into m_picked. showEvent clears m_picked, so pick() returns only a choice made in that
 * showing.
 */
#include "common/widgets/TfrmForm01.h"
#include "common/widgets/FormKit.h"

#include "data/ClientDataSet.h"
#include "data/DataError.h"
#include "platform/grid/DataGrid.h"
#include "platform/services/MessageService.h"

#include <QApplication>
#include <QComboBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

namespace qwn {

namespace {

// Restores the cursor also when a search throws.
struct BusyCursor
{
    // Override cursors stack, so each set made here is matched by exactly one restore in the
    // destructor.
    BusyCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~BusyCursor() { QApplication::restoreOverrideCursor(); }
};

} // namespace

TfrmForm01::TfrmForm01(SocketConnection *connection, QWidget *owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("frmForm01"));
    setWindowTitle(QStringLiteral("frmForm01"));
    resize(577, 392);

    // The data set is a child of the dialog and the source of the grid below. Every search
    // replaces its command text.
    m_userQuery = new ClientDataSet(connection, QStringLiteral("UsersQuery"), this);
    m_userQuery->setObjectName(QStringLiteral("UserQuery"));

    m_speedButton1 = new QToolButton(this);
    m_speedButton1->setObjectName(QStringLiteral("SpeedButton1"));
    m_speedButton1->setIcon(style()->standardIcon(QStyle::SP_FileDialogContentsView));
    m_speedButton1->setAutoRaise(true);
    connect(m_speedButton1, &QToolButton::clicked, this, &TfrmForm01::search);
    m_speedButton2 = new QToolButton(this);
    m_speedButton2->setObjectName(QStringLiteral("SpeedButton2"));
    m_speedButton2->setText(QStringLiteral("全部"));
    m_speedButton2->setAutoRaise(true);
    connect(m_speedButton2, &QToolButton::clicked, this, &TfrmForm01::showAll);
    m_comboBox1 = new QComboBox(this);
    m_comboBox1->setObjectName(QStringLiteral("ComboBox1"));
    m_comboBox1->setMinimumContentsLength(6);
    // The search-type box and the search box both pass through eventFilter, which handles their
    // keys differently.
    m_comboBox1->installEventFilter(this);
    m_edit1 = new QLineEdit(this);
    m_edit1->setObjectName(QStringLiteral("Edit1"));
    m_edit1->installEventFilter(this);
    m_button1 = new QPushButton(QStringLiteral("确 定"), this);
    m_button1->setObjectName(QStringLiteral("Button1"));
    connect(m_button1, &QPushButton::clicked, this, &TfrmForm01::confirm);
    m_button2 = new QPushButton(QStringLiteral("取 消"), this);
    m_button2->setObjectName(QStringLiteral("Button2"));
    connect(m_button2, &QPushButton::clicked, this, &QDialog::reject);
    // Enter belongs to the search box and the search-type box, never to a button.
    for (QPushButton *button : {m_button1, m_button2}) {
        button->setAutoDefault(false);
        button->setDefault(false);
    }

    m_grid = new DataGrid(this);
    m_grid->setObjectName(QStringLiteral("DBGrid1"));
    m_grid->setMultiSelect(false);
    m_grid->setDataSet(m_userQuery);
    m_grid->setAlternateRowColor(QColor(255, 251, 240)); // cream
    QList<GridColumn> columns;
    // The grid starts with kGridColumns (11) empty columns until setColumns() or a set-up fills
    // them.
    for (int i = 0; i < kGridColumns; ++i)
        columns.append(GridColumn());
    m_grid->setColumns(columns);
    // Double-clicking a row chooses it just as 确 定 does.
    connect(m_grid, &QTableView::doubleClicked, this, &TfrmForm01::confirm);

    auto *top = new QHBoxLayout;
    top->addWidget(m_speedButton1);
    top->addWidget(m_speedButton2);
    top->addWidget(m_comboBox1);
    top->addWidget(m_edit1, 1);
    top->addWidget(m_button1);
    top->addWidget(m_button2);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addLayout(top);
    layout->addWidget(m_grid, 1);
    m_edit1->setFocus();
}

void TfrmForm01::setSearchTypes(const QStringList &items, const QStringList &fields)
{
    m_comboBox1->clear();
    m_comboBox1->addItems(items);
    // Only the first three fields are kept, one for each search type. If fewer are given,
    // QStringList::value returns empty strings for the missing indexes.
    m_searchFields = fields.mid(0, 3);
}

void TfrmForm01::setColumns(const QList<Column> &columns)
{
    QList<GridColumn> gridColumns;
    for (int i = 0; i < kGridColumns; ++i) {
        GridColumn column;
        if (i < columns.size()) {
            column.fieldName = columns.at(i).fieldName;
            column.title = columns.at(i).title;
            column.width = columns.at(i).width;
        }
        // The sixth column carries the key; it and every later column stay out of sight.
        column.visible = i < 5 && !column.fieldName.isEmpty();
        gridColumns.append(column);
    }
    m_grid->setColumns(gridColumns);
}

void TfrmForm01::setupSupplier()
{
    setWindowTitle(QStringLiteral("供应商"));
    setSearchTypes({QStringLiteral("拼音首码"), QStringLiteral("电    话"), QStringLiteral("名    称")},
                   {QStringLiteral("Py_Code"), QStringLiteral("Tel"), QStringLiteral("name")});
    setBaseSql("select * from SupplyerInfo ");
    setColumns({{QStringLiteral("supplyer_id"), QStringLiteral("编号"), 68},
                {QStringLiteral("Name"), QStringLiteral("名称"), 170},
                {QStringLiteral("Address"), QStringLiteral("地址"), 138},
                {QStringLiteral("Tel"), QStringLiteral("电话"), 100},
                {QStringLiteral("Zip_code"), QStringLiteral("邮编"), 80},
                {QStringLiteral("Supplyer_ID"), QString(), 64}});
    m_grid->setFrozenColumns(4);
    m_comboBox1->setCurrentIndex(0);
}

void TfrmForm01::setupMember(bool withKey)
{
    setWindowTitle(QStringLiteral("会员/客户"));
    setSearchTypes({QStringLiteral("拼音首码"), QStringLiteral("卡    号"), QStringLiteral("客户名称")},
                   {QStringLiteral("Py_Code"), QStringLiteral("InsureID"), QStringLiteral("name")});
    setBaseSql("select * from Customer ");
    QList<Column> columns = {{QStringLiteral("InsureID"), QStringLiteral("卡号"), 68},
                             {QStringLiteral("Name"), QStringLiteral("名称"), 150},
                             {QStringLiteral("Discount"), QStringLiteral("拆扣"), 38},
                             {QStringLiteral("Tel"), QStringLiteral("电话"), 120},
                             {QStringLiteral("Address"), QStringLiteral("地址"), 180}};
    if (withKey)
        columns.append({QStringLiteral("Customer_ID"), QString(), 64});
    setColumns(columns);
    m_grid->setFrozenColumns(4);
    m_comboBox1->setCurrentIndex(0);
}

void TfrmForm01::setSearchType(int item)
{
    m_comboBox1->setCurrentIndex(item);
}

void TfrmForm01::setSearchText(const QString &text)
{
    m_edit1->setText(text);
}

void TfrmForm01::open(const Sql &sql)
{
    // The wait cursor is restored when the scope ends, also when an exception leaves it.
    const BusyCursor busy;
    m_userQuery->close();
    // The command text is replaced while the data set is closed, so the open below runs the new
    // statement.
    m_userQuery->setCommandText(sql);
    reportDataError(this, [this] { m_userQuery->open(); });
}

void TfrmForm01::setSearchChoice(int index)
{
    m_comboBox1->setCurrentIndex(index);
}

void TfrmForm01::search()
{
    const int item = m_comboBox1->currentIndex();
    // If no search type is chosen (index -1), the where clause is not rebuilt and m_currentSql is
    // reopened as it stands. Example: in the supplier set-up, item 1 searches the Tel field.
    if (item >= 0 && item <= 2) {
        // The typed text is a value between quotes, never SQL of its own.
        m_currentSql = m_baseSql + " where " + Sql::name(m_searchFields.value(item)) + " like "
                       + Sql::likeTypedContains(m_edit1->text().trimmed());
    }
    open(m_currentSql);
}

void TfrmForm01::showAll()
{
    // 全部 resets the current statement to the bare base SELECT, so a later confirm or search starts
    // from it.
    m_currentSql = m_baseSql;
    open(m_currentSql);
}

void TfrmForm01::runSql(const Sql &sql)
{
    m_currentSql = sql;
    open(m_currentSql);
}

void TfrmForm01::searchMemberFirst(const QString &typed)
{
    // Item 0 (pinyin code) uses a contains pattern; items 1 and 2 (card number, name) use a
    // starts-with pattern.
    const Sql patterns[] = {Sql::likeTypedContains(typed), Sql::likeTypedStart(typed), Sql::likeTypedStart(typed)};
    // Each try replaces the current statement and shows its search type. The loop stops at the
    // first try that opens with rows, or else ends on item 2.
    for (int item = 0; item < 3; ++item) {
        runSql(m_baseSql + " where " + Sql::name(m_searchFields.value(item)) + " like " + patterns[item]);
        setSearchType(item);
        if (m_userQuery->active() && !m_userQuery->isEmpty())
            break;
    }
}

void TfrmForm01::confirm()
{
    // With no open query or no rows nothing happens, so Enter or a double-click on an empty list
    // leaves the dialog open.
    if (!m_userQuery->active() || m_userQuery->isEmpty())
        return;
    const QList<GridColumn> columns = m_grid->columns();
    PickListRow row;
    // Six columns are read, the sixth being the key. A column without a field, or one whose field
    // the data set lacks, gives an empty string, so positions 0, 1 and 5 stay where code(), name()
    // and key() expect them.
    for (int i = 0; i < 6; ++i) {
        const QString field = columns.value(i).fieldName;
        const int index = field.isEmpty() ? -1 : m_userQuery->fieldIndex(field);
        row.texts << (index < 0 ? QString() : m_userQuery->field(index).asString().trimmed());
    }
    m_picked = row;
    accept();
}

std::optional<PickListRow> TfrmForm01::pick()
{
    // The result of exec() is not needed. Only confirm() sets m_picked, and showEvent cleared it,
    // so cancelling returns no value.
    exec();
    return m_picked;
}

void TfrmForm01::showEvent(QShowEvent *event)
{
    // Cleared before the base show, so a choice from an earlier showing is never returned.
    m_picked.reset();
    QDialog::showEvent(event);
}

bool TfrmForm01::eventFilter(QObject *watched, QEvent *event)
{
    // On KeyRelease the text already contains the key just typed. An empty box never searches, and
    // returning false lets the line edit keep every key.
    if (watched == m_edit1 && event->type() == QEvent::KeyRelease) {
        const auto *key = static_cast<QKeyEvent *>(event);
        if (m_edit1->text().trimmed().isEmpty())
            return false;
        const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
        // Pinyin codes are short: they search as they are typed; the other types on Enter.
        if (m_comboBox1->currentText().trimmed() == QStringLiteral("拼音首码") || enter)
            search();
        return false;
    }
    // The search-type box's keys are taken over only while a query is open; otherwise it keeps its
    // own key handling.
    if (watched == m_comboBox1 && event->type() == QEvent::KeyPress && m_userQuery->active()) {
        const auto *key = static_cast<QKeyEvent *>(event);
        switch (key->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            confirm();
            return true;
        case Qt::Key_Up:
            // recNo counts from 1 and grid rows from 0. On record 3, Up selects row 1 (record 2)
            // and Down selects row 3 (record 4). Returning true stops the box from changing its
            // item.
            if (m_userQuery->recNo() > 1)
                m_grid->setCurrentRow(m_userQuery->recNo() - 2);
            return true;
        case Qt::Key_Down:
            if (m_userQuery->recNo() < m_userQuery->recordCount())
                m_grid->setCurrentRow(m_userQuery->recNo());
            return true;
        default:
            break;
        }
    }
    return QDialog::eventFilter(watched, event);
}

} // namespace qwn
