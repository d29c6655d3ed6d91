/*
 * Builds the user-administration window: a user list with an editor for one user's particulars,
 * options, warehouses and menu rights, a page of per-module rights, and a system-password page.
 * The grid shows the UserQry dataset; m_users reads and writes it. Moving to a row copies the
 * current user into the editor through showUserRecord. Add and change read the editor back through
 * editedUser, let m_users check it, write it together with the rights panel's rights, and then
 * reload the list and clear the editor. firstShown must run before use, since it fills the
 * warehouse lists and loads the users.
 */
#include "app/admin/TfrmOPerInfo.h"

#include "app/admin/ModuleRightsPanel.h"
#include "common/LookupLists.h"
#include "common/login/LoginState.h"
#include "common/widgets/FormKit.h"
#include "data/ClientDataSet.h"
#include "data/Field.h"
#include "data/SocketConnection.h"
#include "data/Sql.h"
#include "platform/grid/DataGrid.h"
#include "platform/report/DataSetReportSource.h"
#include "platform/report/Report.h"
#include "platform/services/MessageService.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QResizeEvent>
#include <QScrollBar>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QSpinBox>
#include <QStatusBar>

namespace qwn {

namespace {

// The first two lines of the query-warehouse list; queryListClicked relies on them being rows 0
// and 1.
const QString kAllWarehouses = QStringLiteral("全部仓库");
const QString kOneWarehouse = QStringLiteral("单仓库操作");
const QString kTemplate = QStringLiteral("权限输出.frf");

// Texts of the ticked lines, trimmed and in list order.
QStringList tickedLines(const QListWidget *list)
{
    QStringList lines;
    for (int row = 0; row < list->count(); ++row) {
        if (list->item(row)->checkState() == Qt::Checked)
            lines.append(list->item(row)->text().trimmed());
    }
    return lines;
}

// Ticks the lines whose text is one of the names; the others are unticked.
void tickLines(QListWidget *list, const QStringList &names)
{
    // Blocked so that ticking does not emit itemChanged, which would run queryListClicked on the
    // query list.
    const QSignalBlocker quiet(list);
    for (int row = 0; row < list->count(); ++row)
        list->item(row)->setCheckState(names.contains(list->item(row)->text().trimmed()) ? Qt::Checked : Qt::Unchecked);
}

// Sets every line from the given row to the end; it blocks no signals, so callers that need quiet
// must block them.
void tickRange(QListWidget *list, int from, bool on)
{
    for (int row = from; row < list->count(); ++row)
        list->item(row)->setCheckState(on ? Qt::Checked : Qt::Unchecked);
}

void addCheckableLines(QListWidget *list, const QStringList &lines)
{
    // Blocked so that building the lines does not emit itemChanged.
    const QSignalBlocker quiet(list);
    for (const QString &line : lines) {
        auto *item = new QListWidgetItem(line, list);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable | Qt::ItemIsSelectable);
        item->setCheckState(Qt::Unchecked);
    }
}

QString tick(const QCheckBox *box)
{
    // The marks shown in the printed report for each option box.
    return box->isChecked() ? QStringLiteral("√") : QStringLiteral("×");
}

} // namespace

TfrmOPerInfo::TfrmOPerInfo(SocketConnection &connection, LoginState &login, QMdiArea *previewArea, QWidget *parent)
    : TMDIChild(parent),
      m_connection(connection),
      m_login(login),
      m_previewArea(previewArea),
      m_list(new ClientDataSet(&connection, QStringLiteral("UserQry"), this)),
      m_users(*m_list, connection, login)
{
    setObjectName(QStringLiteral("frmOPerInfo"));
    setWindowTitle(QStringLiteral("用户信息管理"));
    m_pages = named<QTabWidget>("PageControl1", this);
    m_pages->addTab(buildUserPage(), QStringLiteral("用户信息"));
    m_rightsPanel = new ModuleRightsPanel(m_pages);
    m_pages->addTab(m_rightsPanel, QStringLiteral("操作权限"));
    m_pages->addTab(buildSystemPage(), QStringLiteral("系统设置"));

    auto *status = named<QStatusBar>("StatusBar1", this);
    // The text is built from three literals so that the quoted 高级管理员 stays inside one label.
    auto *hint = new QLabel(QStringLiteral("要隐藏部分进价、利润，此操作员必须去掉") + QStringLiteral("\"高级管理员\"")
                                + QStringLiteral("权限；另特别注意：同一班次不要安排首尾次序相加相同的用户编号，最好设置每用户首尾次序编号相加都不相同！"),
                            status);
    status->setToolTip(QStringLiteral("如：AXXB和AXXXB，用户编号首尾次序相同，但AXXB和BXXXA，首尾次序就不相同了!"));
    status->addWidget(hint, 1);

    entryFields({m_userId, m_userName, m_sex, m_birthday, m_workTime, m_diploma, m_tech, m_tel, m_address, m_invoiceNo});
    entryFields({m_systemPassword});

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 0);
    layout->addWidget(m_pages, 1);
    layout->addWidget(status);
}

TfrmOPerInfo::~TfrmOPerInfo() = default;

// ---- building -------------------------------------------------------------------------------

QWidget *TfrmOPerInfo::buildUserPage()
{
    auto *page = named<QWidget>("TabSheet1", nullptr);
    auto *editor = new QHBoxLayout;
    editor->addWidget(buildParticulars());
    editor->addWidget(buildOptions());
    editor->addWidget(buildWarehouses(), 1);
    editor->addWidget(buildButtons());
    buildGrid();
    auto *left = new QVBoxLayout;
    left->addLayout(editor);
    left->addWidget(m_grid, 1);
    auto *layout = new QHBoxLayout(page);
    layout->addLayout(left, 3);
    layout->addWidget(buildMenuRights(), 2);
    return page;
}

QWidget *TfrmOPerInfo::buildParticulars()
{
    auto *group = named<QGroupBox>("GroupBox1", nullptr, QStringLiteral("基本信息"));
    m_userId = named<QLineEdit>("edtUserID", group);
    m_userName = named<QLineEdit>("edtUserName", group);
    m_sex = named<QComboBox>("cbxSex", group);
    m_sex->setEditable(true);
    m_sex->addItems({QStringLiteral("男"), QStringLiteral("女")});
    m_birthday = named<QLineEdit>("edtBirthday", group);
    m_workTime = named<QLineEdit>("edtWorkTime", group);
    m_diploma = named<QComboBox>("cbxDiploma", group);
    m_diploma->setEditable(true);
    m_diploma->addItems({QStringLiteral("小学"), QStringLiteral("中学"), QStringLiteral("高中"), QStringLiteral("中专"),
                         QStringLiteral("大专"), QStringLiteral("本科"), QStringLiteral("研究生"), QStringLiteral("博士")});
    m_tech = named<QLineEdit>("edtTech", group);
    m_tel = named<QLineEdit>("edtTel", group);
    m_address = named<QLineEdit>("edtAddress", group);
    for (QWidget *box : std::initializer_list<QWidget *>{m_userId, m_userName, m_sex, m_birthday, m_workTime, m_diploma, m_tech, m_tel, m_address})
        box->setMinimumWidth(130);
    auto *form = new QFormLayout(group);
    form->addRow(QStringLiteral("用户编号"), m_userId);
    form->addRow(QStringLiteral("用户姓名"), m_userName);
    form->addRow(QStringLiteral("性    别"), m_sex);
    form->addRow(QStringLiteral("出生年月"), m_birthday);
    form->addRow(QStringLiteral("工龄(年)"), m_workTime);
    form->addRow(QStringLiteral("文化程度"), m_diploma);
    form->addRow(QStringLiteral("技术职称"), m_tech);
    form->addRow(QStringLiteral("电    话"), m_tel);
    form->addRow(QStringLiteral("地    址"), m_address);
    return group;
}

QWidget *TfrmOPerInfo::buildOptions()
{
    auto *group = named<QGroupBox>("GroupBox2", nullptr, QStringLiteral("选项"));
    auto *column = new QVBoxLayout(group);
    const auto box = [group, column](const char *name, const QString &text) {
        auto *check = named<QCheckBox>(name, group, text);
        column->addWidget(check);
        return check;
    };
    m_incumbency = box("CbxIncumbency", QStringLiteral("销售时可改价"));
    m_shopMan = box("CbxShopman", QStringLiteral("高级管理员"));
    m_wholeSale = box("CbxWholeSale", QStringLiteral("允许批发价销售"));
    m_memberSale = box("CbxMemberSale", QStringLiteral("允许会员价销售"));
    m_allowHang = box("cbxAllowHang", QStringLiteral("允许挂帐操作"));
    m_allowDiscount = box("cbxenDiscount", QStringLiteral("允许打拆销售"));
    m_editInPrice = box("CbxEditInPrice", QStringLiteral("调价中允许修改进价、进货日等信息"));
    m_inStockChangePrice = box("cbxInStock_EnChangePrice", QStringLiteral("允入库时可改价"));
    column->addStretch();
    return group;
}

QWidget *TfrmOPerInfo::buildWarehouses()
{
    auto *panel = new QWidget;
    m_queryWarehouses = named<QListWidget>("ListBox1", panel);
    m_saleWarehouses = named<QListWidget>("ListBox2", panel);
    connect(m_queryWarehouses, &QListWidget::itemChanged, this, &TfrmOPerInfo::queryListClicked);
    connect(m_queryWarehouses, &QListWidget::itemClicked, this, &TfrmOPerInfo::queryListClicked);
    connect(m_queryWarehouses, &QListWidget::itemDoubleClicked, this, &TfrmOPerInfo::queryListClicked);
    // One above the other: side by side, two lists narrow enough for a 1024-wide screen cut
    // "单仓库操作" and the warehouse names short.
    // They take the editor's height rather than set it, so the user list keeps its room.
    for (QListWidget *list : {m_queryWarehouses, m_saleWarehouses}) {
        list->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Ignored);
        // Wide enough for the longest fixed line plus room for the check box and frame.
        list->setMinimumWidth(list->fontMetrics().horizontalAdvance(kOneWarehouse) + 48);
    }
    auto *layout = new QVBoxLayout(panel);
    layout->setContentsMargins(0, 6, 0, 0);
    layout->addWidget(new QLabel(QStringLiteral("允许查询仓库"), panel));
    layout->addWidget(m_queryWarehouses, 1);
    layout->addWidget(new QLabel(QStringLiteral("允许销售仓库"), panel));
    layout->addWidget(m_saleWarehouses, 1);
    return panel;
}

QWidget *TfrmOPerInfo::buildButtons()
{
    auto *panel = new QWidget;
    m_invoiceNo = named<QLineEdit>("edtInvoiceNo", panel);
    m_invoiceNo->setMaximumWidth(90);
    m_divisor = named<QSpinBox>("SpinEdit1", panel);
    // Read-only: the value comes only from the record shown by showUser and goes back through
    // editedUser.
    m_divisor->setRange(0, 7);
    m_divisor->setReadOnly(true);
    m_add = namedButton(QStringLiteral("添  加"), "BtnUserAdd", panel);
    m_change = namedButton(QStringLiteral("修  改"), "BtnUserChange", panel);
    m_delete = namedButton(QStringLiteral("删  除"), "BtnUserDel", panel);
    m_clear = namedButton(QStringLiteral("重  填"), "BtnUserClear", panel);
    m_print = namedButton(QStringLiteral("打 印"), "btnPrint", panel);
    connect(m_add, &QPushButton::clicked, this, &TfrmOPerInfo::addUser);
    connect(m_change, &QPushButton::clicked, this, &TfrmOPerInfo::changeUser);
    connect(m_delete, &QPushButton::clicked, this, &TfrmOPerInfo::deleteUser);
    connect(m_clear, &QPushButton::clicked, this, &TfrmOPerInfo::clearEditor);
    connect(m_print, &QPushButton::clicked, this, &TfrmOPerInfo::printRights);
    auto *code = new QHBoxLayout;
    code->addWidget(new QLabel(QStringLiteral("编码:"), panel));
    code->addWidget(m_invoiceNo);
    auto *layout = new QVBoxLayout(panel);
    layout->setContentsMargins(0, 6, 0, 0);
    layout->addLayout(code);
    layout->addWidget(m_divisor);
    for (QPushButton *button : {m_add, m_change, m_delete, m_clear, m_print})
        layout->addWidget(button);
    layout->addStretch();
    return panel;
}

QWidget *TfrmOPerInfo::buildMenuRights()
{
    auto *group = named<QGroupBox>("GroupBox4", nullptr, QStringLiteral("权限设置"));
    m_menuRights = named<QListWidget>("CheckListBox1", group);
    // One line per menu right, in the order used by the Y/N flags that showUser and editedUser
    // read and build.
    addCheckableLines(m_menuRights, menuRightCaptions());
    // Two columns: the lines flow across and wrap at half the list's width.
    m_menuRights->setFlow(QListView::LeftToRight);
    m_menuRights->setWrapping(true);
    m_menuRights->setResizeMode(QListView::Adjust);
    // The filter resizes the grid cells so the lines keep two columns; see eventFilter.
    m_menuRights->installEventFilter(this);
    m_menuRights->setContextMenuPolicy(Qt::ActionsContextMenu);
    QAction *all = new QAction(QStringLiteral("全部选中"), m_menuRights);
    all->setObjectName(QStringLiteral("N1"));
    QAction *none = new QAction(QStringLiteral("全部取消"), m_menuRights);
    none->setObjectName(QStringLiteral("N2"));
    m_menuRights->addActions({all, none});
    connect(all, &QAction::triggered, this, [this] { tickAllMenuRights(true); });
    connect(none, &QAction::triggered, this, [this] { tickAllMenuRights(false); });
    auto *layout = new QVBoxLayout(group);
    layout->addWidget(m_menuRights);
    return group;
}

void TfrmOPerInfo::buildGrid()
{
    m_grid = named<DataGrid>("DBGrid1", nullptr);
    m_grid->setMultiSelect(false);
    m_grid->setDataSet(m_list);
    m_grid->setColumns({GridColumn::rowNumbers(),
                        {QStringLiteral("UserID"), QStringLiteral("用户编号"), 80},
                        {QStringLiteral("UserName"), QStringLiteral("用户姓名"), 80},
                        {QStringLiteral("UserSex"), QStringLiteral("性别"), 40},
                        {QStringLiteral("Diploma"), QStringLiteral("文化程度"), 64},
                        {QStringLiteral("Birthday"), QStringLiteral("出生年月"), 80},
                        {QStringLiteral("WorkTime"), QStringLiteral("工龄"), 40},
                        {QStringLiteral("Tech"), QStringLiteral("技术职称"), 80},
                        {QStringLiteral("Tel"), QStringLiteral("电话"), 100},
                        {QStringLiteral("Address"), QStringLiteral("地址"), 160},
                        {QStringLiteral("Incumbency"), QStringLiteral("在职"), 40},
                        {QStringLiteral("ShopMan"), QStringLiteral("店主"), 40}});
    // Keeps the row-number and user-number columns in view while scrolling sideways.
    m_grid->setFrozenColumns(2);
    connect(m_grid->selectionModel(), &QItemSelectionModel::currentRowChanged, this, &TfrmOPerInfo::showUserRecord);
    // After clearEditor disables the change button, clicking the row that is already current emits
    // no currentRowChanged, so the click shows that row again.
    connect(m_grid, &QAbstractItemView::clicked, this, [this] {
        if (!m_change->isEnabled())
            showUserRecord();
    });
}

QWidget *TfrmOPerInfo::buildSystemPage()
{
    auto *page = named<QWidget>("TabSheet3", nullptr);
    auto *group = named<QGroupBox>("SysPass", page, QStringLiteral("SysPass"));
    m_systemPassword = named<QLineEdit>("edtSysPassword", group);
    QPushButton *ok = namedButton(QStringLiteral("确定"), "Button1", group);
    connect(ok, &QPushButton::clicked, this, &TfrmOPerInfo::setSystemPassword);
    auto *row = new QHBoxLayout(group);
    row->addWidget(new QLabel(QStringLiteral("系统密码："), group));
    row->addWidget(m_systemPassword);
    row->addWidget(ok);
    auto *layout = new QVBoxLayout(page);
    auto *top = new QHBoxLayout;
    top->addWidget(group);
    top->addStretch();
    layout->addLayout(top);
    layout->addStretch();
    return page;
}

// ---- opening --------------------------------------------------------------------------------

void TfrmOPerInfo::firstShown()
{
    // The stored password is a hash and stays on the server: the box only sets a new one.
    m_systemPassword->clear();
    // Warehouses load before the editor is cleared and users are loaded, so the lists have lines
    // for tickLines and showUser to tick.
    loadWarehouses();
    clearEditor();
    loadUsers();
    m_pages->setCurrentIndex(0);
}

void TfrmOPerInfo::loadWarehouses()
{
    reportDataError(this, [this] {
        const QStringList names = LookupLists::trimmedNames(LookupLists(m_connection).warehouses());
        // With no warehouse names the lists keep whatever lines they had.
        if (names.isEmpty())
            return;
        m_queryWarehouses->clear();
        m_saleWarehouses->clear();
        // The query list starts with the two fixed lines; the sale list holds the warehouse names
        // only.
        addCheckableLines(m_queryWarehouses, QStringList{kAllWarehouses, kOneWarehouse} + names);
        addCheckableLines(m_saleWarehouses, names);
    });
}

void TfrmOPerInfo::loadUsers()
{
    reportDataError(this, [this] {
        // Reload when open, else open the first time.
        if (m_list->active())
            m_users.reload();
        else
            m_users.open();
    });
    // Tested outside the error report, so after a failed reload a list that was already open still
    // shows its first row.
    if (m_list->active() && !m_list->isEmpty()) {
        m_grid->setCurrentRow(0);
        showUserRecord();
    }
}

// ---- the editor -----------------------------------------------------------------------------

void TfrmOPerInfo::showUserRecord()
{
    // recNo() below 1 means no current record.
    if (!m_list->active() || m_list->isEmpty() || m_list->recNo() < 1)
        return;
    const UserRecord user = m_users.currentUser();
    showUser(user);
    setRecordButtons(true);
    reportDataError(this, [&] {
        // The rights panel gets a title of the form name[id], for example ABC[001], and that
        // user's module rights.
        m_rightsPanel->showRights(user.userName + QLatin1Char('[') + user.userId + QLatin1Char(']'), m_users.moduleRights(user.userId));
    });
}

void TfrmOPerInfo::showUser(const UserRecord &user)
{
    m_userId->setText(user.userId);
    m_userName->setText(user.userName);
    m_sex->setCurrentText(user.sex);
    m_diploma->setCurrentText(user.diploma);
    m_birthday->setText(user.birthday);
    m_workTime->setText(user.workTime);
    m_tech->setText(user.tech);
    m_tel->setText(user.tel);
    m_address->setText(user.address);
    m_invoiceNo->setText(user.invoiceNo);
    m_incumbency->setChecked(user.mayChangeSalePrice);
    m_shopMan->setChecked(user.administrator);
    m_wholeSale->setChecked(user.wholesalePrice);
    m_memberSale->setChecked(user.memberPrice);
    m_allowHang->setChecked(user.allowHang);
    m_allowDiscount->setChecked(user.allowDiscount);
    m_editInPrice->setChecked(user.editInPrice);
    m_inStockChangePrice->setChecked(user.inStockChangePrice);
    m_divisor->setValue(user.divisor);
    for (int k = 0; k < m_menuRights->count(); ++k)
        m_menuRights->item(k)->setCheckState(user.menuFlags.at(k) == QLatin1Char('Y') ? Qt::Checked : Qt::Unchecked);
    tickLines(m_queryWarehouses, user.queryWarehouses);
    tickLines(m_saleWarehouses, user.saleWarehouses);
}

UserRecord TfrmOPerInfo::editedUser() const
{
    UserRecord user;
    user.userId = m_userId->text().trimmed();
    user.userName = m_userName->text().trimmed();
    user.sex = m_sex->currentText().trimmed();
    user.diploma = m_diploma->currentText().trimmed();
    user.birthday = m_birthday->text().trimmed();
    user.workTime = m_workTime->text().trimmed();
    user.tech = m_tech->text().trimmed();
    user.tel = m_tel->text().trimmed();
    user.address = m_address->text().trimmed();
    user.invoiceNo = m_invoiceNo->text().trimmed();
    user.mayChangeSalePrice = m_incumbency->isChecked();
    user.administrator = m_shopMan->isChecked();
    user.wholesalePrice = m_wholeSale->isChecked();
    user.memberPrice = m_memberSale->isChecked();
    user.allowHang = m_allowHang->isChecked();
    user.allowDiscount = m_allowDiscount->isChecked();
    user.editInPrice = m_editInPrice->isChecked();
    user.inStockChangePrice = m_inStockChangePrice->isChecked();
    user.divisor = m_divisor->value();
    for (int k = 0; k < m_menuRights->count(); ++k)
        user.menuFlags += m_menuRights->item(k)->checkState() == Qt::Checked ? QLatin1Char('Y') : QLatin1Char('N');
    user.queryWarehouses = tickedLines(m_queryWarehouses);
    user.saleWarehouses = tickedLines(m_saleWarehouses);
    return user;
}

void TfrmOPerInfo::clearEditor()
{
    for (QLineEdit *edit : {m_userId, m_userName, m_birthday, m_workTime, m_tech, m_tel, m_address, m_invoiceNo})
        edit->clear();
    m_sex->setCurrentText(QString());
    m_diploma->setCurrentText(QString());
    for (QCheckBox *box : {m_incumbency, m_shopMan, m_wholeSale, m_memberSale, m_allowHang, m_allowDiscount, m_editInPrice,
                           m_inStockChangePrice})
        box->setChecked(false);
    m_divisor->setValue(0);
    tickRange(m_menuRights, 0, false);
    tickLines(m_queryWarehouses, {});
    // A new user starts without the sale warehouses of the user shown before.
    tickLines(m_saleWarehouses, {});
    // Disables change, delete and print until a user is shown again, so a cleared editor is only
    // for adding.
    setRecordButtons(false);
    m_rightsPanel->clearRights();
}

void TfrmOPerInfo::setRecordButtons(bool enabled)
{
    for (QPushButton *button : {m_change, m_delete, m_print})
        button->setEnabled(enabled);
}

void TfrmOPerInfo::tickAllMenuRights(bool on)
{
    tickRange(m_menuRights, 0, on);
}

void TfrmOPerInfo::queryListClicked()
{
    // Before the warehouses load the list has fewer than the two fixed lines, and there is nothing
    // to keep consistent.
    if (m_queryWarehouses->count() < 2)
        return;
    // Blocks itemChanged so the check states set here do not run this method again.
    const QSignalBlocker quiet(m_queryWarehouses);
    QListWidgetItem *all = m_queryWarehouses->item(0);
    QListWidgetItem *one = m_queryWarehouses->item(1);
    // Ticking 全部仓库 unticks 单仓库操作 and ticks every warehouse from row 2; ticking 单仓库操作 unticks 全部仓库
    // and every warehouse. When both are ticked, this first test wins and 单仓库操作 is unticked.
    if (all->checkState() == Qt::Checked) {
        one->setCheckState(Qt::Unchecked);
        tickRange(m_queryWarehouses, 2, true);
    }
    if (one->checkState() == Qt::Checked) {
        all->setCheckState(Qt::Unchecked);
        tickRange(m_queryWarehouses, 2, false);
    }
}

// ---- add, change, delete --------------------------------------------------------------------

bool TfrmOPerInfo::refused(const UserRefusal &refusal)
{
    // An empty refusal means the check passed.
    if (!refusal)
        return false;
    if (refusal.showRow >= 0)
        m_grid->setCurrentRow(refusal.showRow);
    MessageService::notice(refusal.message, this);
    // The user-number or user-name box gets the focus, on the first page, after the message; other
    // refusals move no focus.
    QLineEdit *focus = refusal.focus == UserRefusal::Focus::UserId     ? m_userId
                       : refusal.focus == UserRefusal::Focus::UserName ? m_userName
                                                                       : nullptr;
    if (focus) {
        m_pages->setCurrentIndex(0);
        focus->setFocus();
        if (refusal.selectText)
            focus->selectAll();
    }
    // True tells the caller to stop before writing.
    return true;
}

void TfrmOPerInfo::finishWrite()
{
    // Reload first so the list shows the write, then clear; clearing last leaves the editor empty
    // with the record buttons disabled.
    loadUsers();
    clearEditor();
}

void TfrmOPerInfo::addUser()
{
    const UserRecord user = editedUser();
    bool written = false;
    // The check and the write share one error report; written is set only when the write returned
    // without error.
    const bool checked = reportDataError(this, [&] {
        if (refused(m_users.checkAdd(user)))
            return;
        // The per-module rights are taken from the rights panel as it stands, together with the
        // edited record.
        m_users.add(user, m_rightsPanel->rights());
        written = true;
    });
    if (checked && written)
        finishWrite();
}

void TfrmOPerInfo::changeUser()
{
    const UserRecord user = editedUser();
    bool written = false;
    const bool checked = reportDataError(this, [&] {
        if (refused(m_users.checkChange(user)))
            return;
        m_users.change(user, m_rightsPanel->rights());
        written = true;
    });
    if (checked && written)
        finishWrite();
}

void TfrmOPerInfo::deleteUser()
{
    if (!m_list->active() || m_list->isEmpty())
        return;
    bool proceed = true;
    // A refusal from checkDelete stops here before the confirmation.
    reportDataError(this, [&] { proceed = !refused(m_users.checkDelete()); });
    if (!proceed)
        return;
    const QString name = m_users.currentUser().userName;
    if (MessageService::box(QStringLiteral("你真的要删除[") + name + QStringLiteral("]吗？"), QStringLiteral("警告"),
                            MessageButtons::OkCancel, MessageIcon::Warning, this)
        == MsgOk)
        reportDataError(this, [this] { m_users.removeCurrent(); });
    // Reloads and clears whether the delete was confirmed or cancelled.
    finishWrite();
}

// ---- system password and print --------------------------------------------------------------

void TfrmOPerInfo::setSystemPassword()
{
    if (m_systemPassword->text().trimmed().isEmpty()) {
        MessageService::notice(QStringLiteral("请输入系统密"), this);
        m_systemPassword->setFocus();
        return;
    }
    // The text is sent as typed; the trimmed test only rejects a box that is empty or all blanks.
    reportDataError(this, [this] { m_users.setSystemPassword(m_systemPassword->text()); });
}

void TfrmOPerInfo::printRights()
{
    // Nothing is printed without the template file or without a current user.
    if (!Report::templateExists(kTemplate) || !m_list->active() || m_list->isEmpty())
        return;
    // A dataset of its own on the same connection, so opening the rights statement leaves the user
    // list and its current row as they are.
    ClientDataSet rights(&m_connection, QStringLiteral("UserQry"));
    DataSetReportSource source(rights);
    Report report;
    report.setDataSource(QStringLiteral("UserOperation"), &source);
    // Variables are set before the rights dataset opens; they come from the user list and the
    // editor, not from this dataset.
    setPrintVariables(report);
    reportDataError(this, [&] {
        rights.setCommandText(UserAdministration::rightsStatement(m_users.currentUser().userId));
        rights.open();
        // A missing template fails with an error instead of printing an empty report; the load
        // error or the preview error goes to the message box.
        ReportResult result = report.loadTemplate(kTemplate, Report::MissingTemplate::Fail);
        if (result)
            result = report.previewInMdiArea(m_previewArea);
        if (!result)
            MessageService::error(result.error(), QStringLiteral("错误"), this);
    });
}

// The user's particulars as listed; the options, code, divisor and menu rights as the editor shows them.
void TfrmOPerInfo::setPrintVariables(Report &report)
{
    const UserRecord user = m_users.currentUser();
    const UserRecord edited = editedUser();
    // Reads the raw stored field of the current list record, trimmed, instead of the ticked lines.
    const auto stored = [this](const char *field) { return m_list->fieldByName(QLatin1String(field)).asString().trimmed(); };
    const QList<std::pair<const char *, QString>> texts{
        {"用户编号", user.userId}, {"用户姓名", user.userName}, {"电话", user.tel}, {"备注", user.address},
        {"查询仓库", stored("StoreHouseSale")}, {"销售仓库", stored("StoreHouseAllowSale")},
        {"性别", user.sex}, {"出生年月", user.birthday}, {"技术职称", user.tech}, {"文化程度", user.diploma},
        {"CbxIncumbency", tick(m_incumbency)}, {"CbxEditInPrice", tick(m_editInPrice)}, {"cbxenDiscount", tick(m_allowDiscount)},
        {"cbxAllowHang", tick(m_allowHang)}, {"cbxInStock_EnChangePrice", tick(m_inStockChangePrice)}, {"CbxShopman", tick(m_shopMan)},
        {"编码", edited.invoiceNo},
        {"受权操作", UserAdministration::menuRightsText(edited.menuFlags, true)},
        {"限权操作", UserAdministration::menuRightsText(edited.menuFlags, false)}};
    for (const auto &[name, value] : texts)
        report.setVariable(QString::fromUtf8(name), value);
    report.setVariable(QStringLiteral("数值"), m_divisor->value());
}

// ---- layout ---------------------------------------------------------------------------------

bool TfrmOPerInfo::eventFilter(QObject *watched, QEvent *event)
{
    // The menu-rights list keeps two columns at any width.
    // The viewport is not resized yet when the list is, so the width comes from the event.
    if (watched == m_menuRights && event->type() == QEvent::Resize) {
        // Width minus both frames, the scroll bar's width and a small margin: 400 wide with a
        // 1-pixel frame and a 17-pixel scroll bar gives 400 - 2 - 17 - 4 = 377, so cells of 188.
        const int inner = static_cast<QResizeEvent *>(event)->size().width() - 2 * m_menuRights->frameWidth()
                          - m_menuRights->verticalScrollBar()->sizeHint().width() - 4;
        // Each cell is at least 60 wide; its height is one text line plus 6.
        m_menuRights->setGridSize(QSize(std::max(inner / 2, 60), m_menuRights->fontMetrics().height() + 6));
    }
    // The event is always passed on, so the list still resizes as usual.
    return TMDIChild::eventFilter(watched, event);
}

} // namespace qwn
