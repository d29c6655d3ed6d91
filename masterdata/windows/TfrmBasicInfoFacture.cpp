/*
 * Runs the manufacturer window: seven line edits above a grid, both working on one ClientDataSet
 * whose queries and changes go through ManufacturerList. A key or mouse release in the grid copies
 * the current row into the boxes and enables change and delete. Add and change send the typed
 * boxes as one ManufacturerEntry; a refusal is shown, otherwise the list reloads, which clears the
 * boxes and disables change and delete again. Each key release in the name box refills the pinyin
 * box with the name's initials. Rights fetched on first show decide which buttons appear.
 */
#include "masterdata/TfrmBasicInfoFacture.h"

#include "common/ExportDataSetToExcel.h"
#include "common/ModuleRights.h"
#include "common/Pinyin.h"
#include "common/login/LoginState.h"
#include "common/widgets/FileDialogs.h"
#include "common/widgets/FormKit.h"
#include "data/ClientDataSet.h"
#include "platform/grid/DataGrid.h"

#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>
#include <QVBoxLayout>

namespace qwn {

namespace {

// Ties one entry box to three things: its object name, the ManufactureInfo column whose text width
// limits it, and its label text.
struct BoxLayout
{
    const char *name;
    const char *column;
    QString label;
};

// The boxes in the order of ManufacturerEntry.
const QList<BoxLayout> &boxLayouts()
{
    // Built on first call and kept for the process. The order here must match the Box enum and
    // ManufacturerEntry, because boxes are filled and read by index.
    static const QList<BoxLayout> boxes = {
        {"EdtPY_Code", "PY_Code", QStringLiteral("拼音编码")},       {"EdtManu_Name", "Manu_Name", QStringLiteral("厂商名称")},
        {"EdtTel", "Tel", QStringLiteral("电    话")},               {"EdtZip_Code", "Zip_Code", QStringLiteral("邮    编")},
        {"EdtAddress", "Address", QStringLiteral("地    址")},       {"EdtProduct_Range", "Product_Range", QStringLiteral("产品范围")},
        {"EdtComment", "Comment", QStringLiteral("评    注")},
    };
    return boxes;
}

// Indices into m_boxes; each value must equal its entry's position in boxLayouts.
enum Box { PyCode, Name, Tel, ZipCode, Address, ProductRange, Comment };

} // namespace

// m_manufacturers is built on *m_list, so m_list must stay declared before it in the class for the
// initialisation order to hold.
TfrmBasicInfoFacture::TfrmBasicInfoFacture(SocketConnection &connection, LoginState &login, QWidget *parent)
    : TMDIChild(parent),
      m_connection(connection),
      m_login(login),
      m_list(new ClientDataSet(&connection, QStringLiteral("CommandQuery"), this)),
      m_manufacturers(*m_list, connection)
{
    setObjectName(QStringLiteral("frmBasicInfoFacture"));
    setWindowTitle(QStringLiteral("生产企业设置"));

    auto *pages = named<QTabWidget>("PageControl1", this);
    QWidget *page = addPage(pages, "TabSheet1", QStringLiteral("生产厂商"));
    QWidget *boxes = buildBoxes();
    m_grid = named<DataGrid>("DBGrid1", page);
    m_grid->setDataSet(m_list);
    m_grid->setColumns({{QStringLiteral("PY_Code"), QStringLiteral("拼音编码"), 90},
                        {QStringLiteral("Manu_Name"), QStringLiteral("厂家名称"), 220},
                        {QStringLiteral("Zip_Code"), QStringLiteral("邮政编码"), 80},
                        {QStringLiteral("Address"), QStringLiteral("地  址"), 220},
                        {QStringLiteral("Tel"), QStringLiteral("电  话"), 110},
                        {QStringLiteral("Product_Range"), QStringLiteral("产品范围"), 160},
                        {QStringLiteral("Comment"), QStringLiteral("评  注"), 160}});
    m_grid->setMultiSelect(false);
    // Both the grid and its viewport are filtered: key releases arrive at the grid and mouse
    // releases at the viewport, and either one loads the current row into the boxes.
    m_grid->installEventFilter(this);
    m_grid->viewport()->installEventFilter(this);

    auto *pageLayout = new QVBoxLayout(page);
    pageLayout->addWidget(boxes);
    pageLayout->addWidget(m_grid, 1);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(pages);

    // The list starts with empty boxes and with change and delete disabled.
    reload();
}

QWidget *TfrmBasicInfoFacture::buildBoxes()
{
    auto *group = named<QGroupBox>("GroupBox1", this, QStringLiteral("基本信息"));
    auto *fields = new QGridLayout(group);
    QHash<QString, QWidget *> byColumn;
    for (int i = 0; i < boxLayouts().size(); ++i) {
        auto *box = named<QLineEdit>(boxLayouts().at(i).name, group);
        m_boxes.append(box);
        byColumn.insert(QLatin1String(boxLayouts().at(i).column), box);
        // Three boxes per row, each taking a label column and a box column. For i = 4 (address)
        // the row is 4/3 = 1, the label goes in column (4%3)*2 = 2 and the box in column 3. The
        // seven boxes fill rows 0–2, so the buttons go on row 3 across all six columns.
        fields->addWidget(new QLabel(boxLayouts().at(i).label, group), i / 3, (i % 3) * 2);
        fields->addWidget(box, i / 3, (i % 3) * 2 + 1);
    }
    // Key releases here refill the pinyin box; see eventFilter.
    m_boxes.at(Name)->installEventFilter(this);
    // If the width lookup throws, the error is reported and construction carries on.
    reportDataError(this, [&] { limitToColumnWidths(byColumn, textColumnWidths(m_connection, QStringLiteral("CommandQuery"), QStringLiteral("ManufactureInfo"))); });

    m_add = namedButton(QStringLiteral("添  加"), "BtnAdd", group);
    m_change = namedButton(QStringLiteral("修  改"), "BtnChange", group);
    m_delete = namedButton(QStringLiteral("删  除"), "BtnDelete", group);
    auto *clear = namedButton(QStringLiteral("清  除"), "BtnClear", group);
    m_export = namedButton(QStringLiteral("输出Execl"), "BtnExport", group);
    connect(m_add, &QPushButton::clicked, this, &TfrmBasicInfoFacture::add);
    connect(m_change, &QPushButton::clicked, this, &TfrmBasicInfoFacture::change);
    connect(m_delete, &QPushButton::clicked, this, &TfrmBasicInfoFacture::remove);
    connect(clear, &QPushButton::clicked, this, &TfrmBasicInfoFacture::clearBoxes);
    connect(m_export, &QPushButton::clicked, this, &TfrmBasicInfoFacture::exportList);
    entryFields(QList<QWidget *>(m_boxes.cbegin(), m_boxes.cend()));
    fields->addLayout(buttonRow({m_add, m_change, m_delete, clear, m_export}, RowAlign::Spread), 3, 0, 1, 6);
    return group;
}

void TfrmBasicInfoFacture::firstShown()
{
    applyRights();
}

void TfrmBasicInfoFacture::applyRights()
{
    reportDataError(this, [this] {
        // The rights are stored in the shared login state, so gModuleRights holds this window's
        // rights after the call. If the fetch fails, the string it held before is kept and tested
        // below.
        m_login.gModuleRights = getFormRights(m_connection, m_login.FUserID, QStringLiteral("生产企业信息"));
    });
    const QString &rights = m_login.gModuleRights;
    // Each right is a substring test on the rights string. Export is only disabled, while the add,
    // change and delete buttons are hidden outright.
    m_export->setEnabled(rights.contains(QStringLiteral("EXP")));
    m_add->setVisible(rights.contains(QStringLiteral("ADD")));
    m_change->setVisible(rights.contains(QStringLiteral("CONFIG")));
    m_delete->setVisible(rights.contains(QStringLiteral("DELETE")));
}

void TfrmBasicInfoFacture::reload()
{
    clearBoxes();
    reportDataError(this, [this] { m_manufacturers.reload(); });
}

void TfrmBasicInfoFacture::add()
{
    QString refused;
    // A thrown data error is reported and ends the method here. A non-empty return is a refusal in
    // the user's words; it is shown as a notice and the typed boxes are left as they are.
    if (!reportDataError(this, [&] { refused = m_manufacturers.add(typedEntry()); }))
        return;
    if (!refused.isEmpty()) {
        MessageService::notice(refused, this);
        return;
    }
    // Reloading also clears the boxes and disables change and delete.
    reload();
}

void TfrmBasicInfoFacture::change()
{
    QString refused;
    if (!reportDataError(this, [&] { refused = m_manufacturers.change(typedEntry()); }))
        return;
    if (!refused.isEmpty()) {
        MessageService::notice(refused, this);
        return;
    }
    reload();
}

void TfrmBasicInfoFacture::remove()
{
    // With no rows there is nothing to ask about.
    if (!m_manufacturers.hasRows())
        return;
    // The prompt names the grid's current entry, not the boxes' text, because removeCurrent acts
    // on the current row.
    const QString question = QStringLiteral("你真的要删除[") + m_manufacturers.currentEntry().name + QStringLiteral("]吗？");
    if (MessageService::box(question, QStringLiteral("警告"), MessageButtons::OkCancel, MessageIcon::Warning, this) != MsgOk)
        return;
    if (reportDataError(this, [this] { m_manufacturers.removeCurrent(); }))
        reload();
}

void TfrmBasicInfoFacture::clearBoxes()
{
    for (QLineEdit *box : std::as_const(m_boxes))
        box->clear();
    // With no row loaded, change and delete stay off until takeCurrentRow enables them again.
    setRowActionsEnabled(false);
}

void TfrmBasicInfoFacture::exportList()
{
    const QString file = askSaveFileName(this, QString(), QString(), QStringLiteral("Execl文件|*.xlsx"), QStringLiteral("xlsx"));
    // An empty name means the dialog was cancelled.
    if (!file.isEmpty())
        exportDataSetToExcel(m_list, file, QStringLiteral("Title"));
}

void TfrmBasicInfoFacture::takeCurrentRow()
{
    if (!m_manufacturers.hasRows())
        return;
    const ManufacturerEntry row = m_manufacturers.currentEntry();
    // The same order as the boxes, so texts.at(i) lands in m_boxes.at(i).
    const QStringList texts = {row.pyCode, row.name, row.tel, row.zipCode, row.address, row.productRange, row.comment};
    for (int i = 0; i < m_boxes.size(); ++i)
        m_boxes.at(i)->setText(texts.at(i));
    setRowActionsEnabled(true);
}

ManufacturerEntry TfrmBasicInfoFacture::typedEntry() const
{
    const auto text = [this](int box) { return m_boxes.at(box)->text(); };
    // The brace order must follow ManufacturerEntry's field order, which the Box values mirror.
    return {text(PyCode), text(Name), text(Tel), text(ZipCode), text(Address), text(ProductRange), text(Comment)};
}

void TfrmBasicInfoFacture::setRowActionsEnabled(bool enabled)
{
    m_change->setEnabled(enabled);
    m_delete->setEnabled(enabled);
}

bool TfrmBasicInfoFacture::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type type = event->type();
    // Each key release in the name box recomputes the pinyin box from the trimmed name,
    // overwriting anything typed there by hand.
    if (type == QEvent::KeyRelease && !m_boxes.isEmpty() && watched == m_boxes.at(Name))
        m_boxes.at(PyCode)->setText(pinyinInitials(m_boxes.at(Name)->text().trimmed()));
    else if ((type == QEvent::KeyRelease && watched == m_grid)
             || (type == QEvent::MouseButtonRelease && watched == m_grid->viewport()))
        takeCurrentRow();
    // No event is consumed here; every event goes on to the base filter.
    return TMDIChild::eventFilter(watched, event);
}

} // namespace qwn
