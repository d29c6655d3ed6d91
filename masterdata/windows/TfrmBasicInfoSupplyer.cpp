/*
 * Shows the supplier table in a grid inside an MDI child window, with a pinyin-code search box and
 * buttons to show all, add, change, delete, export and close. One ClientDataSet holds the rows:
 * the grid displays it, the SupplierList m_list runs the queries and edits on it, and the editor
 * dialog is handed the same SupplierList, so its saves land in the rows the grid shows. After each
 * load or edit, listOpened moves the grid to the dataset's current record and turns the change and
 * delete buttons on or off. Rights are read when the window is first shown and decide which
 * buttons and grid actions are offered.
 */
#include "masterdata/TfrmBasicInfoSupplyer.h"

#include "common/ExportDataSetToExcel.h"
#include "common/ModuleRights.h"
#include "common/WorkstationSettings.h"
#include "common/login/LoginState.h"
#include "common/widgets/FileDialogs.h"
#include "common/widgets/FormKit.h"
#include "data/ClientDataSet.h"
#include "masterdata/TfrmAddSupplyer.h"
#include "platform/grid/DataGrid.h"
#include "platform/grid/GridPrinter.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace qwn {

namespace {

// Used three ways: as the window title, as the module key passed to getFormRights, and as the
// printed page header.
const QString kModule = QStringLiteral("供货商信息");

QList<GridColumn> supplierColumns()
{
    // The Name column's footer shows fixed text and the Address column's footer shows a row count.
    return {GridColumn(QStringLiteral("Supplyer_ID"), QStringLiteral("编号"), 45),
            GridColumn(QStringLiteral("Name"), QStringLiteral("供 应 商"), 180).withFooter(GridFooter::fixed(QStringLiteral("合计"))),
            GridColumn(QStringLiteral("Address"), QStringLiteral("地  址"), 180).withFooter(GridFooter::count()),
            GridColumn(QStringLiteral("L_Manager"), QStringLiteral("法人代表"), 80),
            GridColumn(QStringLiteral("L_Busiscope"), QStringLiteral("经营范围"), 100),
            GridColumn(QStringLiteral("SL_SaleMode"), QStringLiteral("经营模式"), 70),
            GridColumn(QStringLiteral("C_Man"), QStringLiteral("联系人"), 80),
            GridColumn(QStringLiteral("Tel"), QStringLiteral("电话"), 110),
            GridColumn(QStringLiteral("Zip_code"), QStringLiteral("邮编"), 70),
            GridColumn(QStringLiteral("lrrq"), QStringLiteral("录入日期"), 90)};
}

} // namespace

// m_data must exist before m_list, which takes *m_data. The header declares m_data before m_list,
// and members are built in declaration order, so this holds.
TfrmBasicInfoSupplyer::TfrmBasicInfoSupplyer(const WindowContext &context, QWidget *parent)
    : TMDIChild(parent),
      m_context(context),
      m_data(new ClientDataSet(context.connection, QStringLiteral("CommandQuery"), this)),
      m_list(*m_data, *context.connection)
{
    setObjectName(QStringLiteral("frmBasicInfoSupplyer"));
    setWindowTitle(kModule);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(buildTopRow());
    buildGrid();
    layout->addWidget(m_grid, 1);
    // Change and delete stay disabled until a list with rows is shown or the user touches a grid
    // that has rows.
    enableRowButtons(false);
}

TfrmBasicInfoSupplyer::~TfrmBasicInfoSupplyer() = default;

QWidget *TfrmBasicInfoSupplyer::buildTopRow()
{
    auto *row = named<QWidget>("Panel1", this);
    m_search = named<QLineEdit>("edtPY_Code", row);
    // Each key release in this box runs search, so the list follows the typing without an Enter
    // press.
    m_search->installEventFilter(this);
    entryFields({m_search}, EnterKey::Stays);
    m_showAll = namedButton(QStringLiteral("显示全部"), "btnShowAll", row);
    m_add = namedButton(QStringLiteral("添  加"), "btnAdd", row);
    m_change = namedButton(QStringLiteral("修  改"), "btnChange", row);
    m_delete = namedButton(QStringLiteral("删  除"), "btnDelete", row);
    m_export = namedButton(QStringLiteral("输出Execl"), "btnExport", row);
    m_close = namedButton(QStringLiteral("关  闭"), "btnClose", row);
    connect(m_showAll, &QPushButton::clicked, this, &TfrmBasicInfoSupplyer::showAll);
    connect(m_add, &QPushButton::clicked, this, &TfrmBasicInfoSupplyer::addSupplier);
    connect(m_change, &QPushButton::clicked, this, &TfrmBasicInfoSupplyer::changeSupplier);
    connect(m_delete, &QPushButton::clicked, this, &TfrmBasicInfoSupplyer::deleteSupplier);
    connect(m_export, &QPushButton::clicked, this, &TfrmBasicInfoSupplyer::exportList);
    connect(m_close, &QPushButton::clicked, this, &QWidget::close);

    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new QLabel(QStringLiteral("拼音码"), row));
    layout->addWidget(m_search);
    layout->addStretch();
    for (QPushButton *button : {m_showAll, m_add, m_change, m_delete, m_export, m_close})
        layout->addWidget(button);
    return row;
}

void TfrmBasicInfoSupplyer::buildGrid()
{
    m_grid = named<DataGrid>("DBGridEh1", this);
    m_grid->setDataSet(m_data);
    m_grid->setColumns(supplierColumns());
    m_grid->setMultiSelect(true);
    // Name and formats used by the grid's own save action, which is separate from exportList's
    // fixed xlsx export.
    m_grid->setExportFileName(QStringLiteral("Drugfile1"));
    m_grid->setExportFormats({TableExport::Format::Txt, TableExport::Format::Csv, TableExport::Format::Html,
                              TableExport::Format::Rtf, TableExport::Format::Xlsx});
    // Suppliers no longer used stay listed, in grey.
    m_grid->setRowColor([this](int row) {
        // A row whose DisUse text is exactly "1" is painted grey; any other value returns an
        // invalid QColor. The field index is looked up again on every call.
        return m_data->text(row, m_data->fieldIndex(QStringLiteral("DisUse"))) == QLatin1String("1") ? QColor(128, 128, 128)
                                                                                                   : QColor();
    });
    m_grid->printer()->setPageHeader(QString(), kModule, QStringLiteral("%[Today]"));
    // Both the grid and its viewport are filtered, because a scroll area receives key events on
    // the widget itself but mouse events on its viewport.
    m_grid->installEventFilter(this);
    m_grid->viewport()->installEventFilter(this);
    connect(m_grid, &QAbstractItemView::doubleClicked, this, [this] {
        // With an empty list a double-click does nothing, because changeSupplier would have no
        // current record to edit.
        if (m_list.hasRows())
            changeSupplier();
    });
}

void TfrmBasicInfoSupplyer::firstShown()
{
    applyRights();
}

void TfrmBasicInfoSupplyer::applyRights()
{
    QString rights;
    // If the rights cannot be read, the error is reported and the buttons keep their constructor
    // state: all visible, with export enabled.
    if (!reportDataError(this, [&] { rights = getFormRights(*m_context.connection, m_context.login->FUserID, kModule); }))
        return;
    // Overwrites the module rights kept in the shared login state with this module's string.
    m_context.login->gModuleRights = rights;
    // These are substring tests. For example, "ADD,PRINT" enables preview and shows add, but
    // leaves export and save disabled and hides change and delete. Rights set visibility, while
    // enableRowButtons sets enabled state.
    m_grid->previewAction()->setEnabled(rights.contains(QLatin1String("PRINT")));
    m_export->setEnabled(rights.contains(QLatin1String("EXP")));
    m_grid->saveAction()->setEnabled(rights.contains(QLatin1String("EXP")));
    m_add->setVisible(rights.contains(QLatin1String("ADD")));
    m_change->setVisible(rights.contains(QLatin1String("CONFIG")));
    m_delete->setVisible(rights.contains(QLatin1String("DELETE")));
}

bool TfrmBasicInfoSupplyer::eventFilter(QObject *watched, QEvent *event)
{
    // m_grid is checked for null because the search box's filter is installed in buildTopRow,
    // before buildGrid assigns m_grid.
    const bool onGrid = m_grid && (watched == m_grid || watched == m_grid->viewport());
    if (watched == m_search && event->type() == QEvent::KeyRelease)
        search();
    else if (onGrid && (event->type() == QEvent::KeyRelease || event->type() == QEvent::MouseButtonRelease) && m_list.hasRows())
        enableRowButtons(true);
    // No event is consumed; each one continues to the base class and then to the watched control.
    return TMDIChild::eventFilter(watched, event);
}

QString TfrmBasicInfoSupplyer::likePrefix() const
{
    // Without workstation settings the search gets an empty prefix.
    return m_context.settings ? m_context.settings->gLikePrefix : QString();
}

void TfrmBasicInfoSupplyer::search()
{
    bool searched = false;
    // If the search throws, the error is reported and searched stays false, so the grid and
    // buttons are left as they were.
    reportDataError(this, [&] { searched = m_list.search(likePrefix(), m_search->text()); });
    if (searched)
        listOpened();
}

void TfrmBasicInfoSupplyer::showAll()
{
    m_search->clear();
    reportDataError(this, [&] { m_list.showAll(); });
    listOpened();
}

void TfrmBasicInfoSupplyer::listOpened()
{
    const bool rows = m_list.hasRows();
    // The editor places the list's dataset on the saved supplier; the grid follows it there.
    if (rows)
        m_grid->setCurrentRow(m_data->recNo() - 1);
    enableRowButtons(rows);
}

void TfrmBasicInfoSupplyer::enableRowButtons(bool on)
{
    m_change->setEnabled(on);
    m_delete->setEnabled(on);
}

void TfrmBasicInfoSupplyer::addSupplier()
{
    // The dialog is modal and shares m_list. startAdd prepares it before exec, and listOpened then
    // follows whatever record the editor left current.
    TfrmAddSupplyer editor(*m_context.connection, *m_context.login, m_list, this);
    editor.startAdd();
    editor.exec();
    listOpened();
}

void TfrmBasicInfoSupplyer::changeSupplier()
{
    if (!m_list.hasRows())
        return;
    TfrmAddSupplyer editor(*m_context.connection, *m_context.login, m_list, this);
    // If loading the current supplier into the editor fails, the dialog is never shown.
    if (!reportDataError(this, [&] { editor.startChange(); }))
        return;
    editor.exec();
    listOpened();
}

void TfrmBasicInfoSupplyer::deleteSupplier()
{
    if (!m_list.hasRows())
        return;
    // The name comes from the dataset's current record, which the grid's selection follows.
    const QString name = m_data->fieldByName(QStringLiteral("Name")).asString().trimmed();
    if (MessageService::box(QStringLiteral("提醒:\n你真的要删除[") + name + QStringLiteral("]吗？"), QStringLiteral("警告"),
                            MessageButtons::OkCancel, MessageIcon::Warning, this)
        != MsgOk)
        return;
    // Read only after removeCurrent returned. On a failure the function returns first, so this
    // starting value is never acted on.
    SupplierList::Removal removal = SupplierList::Removal::Removed;
    if (!reportDataError(this, [&] { removal = m_list.removeCurrent(); }))
        return;
    // InStock means nothing was removed because stock still refers to the supplier; the list is
    // refreshed either way.
    if (removal == SupplierList::Removal::InStock)
        MessageService::notice(QStringLiteral("库存中有(或相关)此供货商的商品，不能删除?"), this);
    listOpened();
}

void TfrmBasicInfoSupplyer::exportList()
{
    const QString file = askSaveFileName(this, QString(), QString(), QStringLiteral("Execl文件|*.xlsx"), QStringLiteral("xlsx"));
    // An empty name means the save dialog was cancelled, so nothing is written.
    if (!file.isEmpty())
        exportDataSetToExcel(m_data, file, QStringLiteral("Title"), {QStringLiteral("Receive"), QStringLiteral("Pay")});
}

} // namespace qwn
