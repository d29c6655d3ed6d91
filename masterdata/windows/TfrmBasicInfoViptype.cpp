/*
 * Shows every VIP card type in one grid and lets the user add, change or delete them. VipTypeList
 * wraps the window's dataset and does the opening and removing, while TfrmAddVIPtype edits a type
 * modally against the same list. After each open, edit or delete, listOpened moves the grid onto
 * the dataset's current record and sets the change and delete buttons by whether rows exist. Those
 * two buttons also come on when the user releases a key or mouse button over a grid that has rows.
 */
#include "masterdata/TfrmBasicInfoViptype.h"

#include "common/widgets/FormKit.h"
#include "data/ClientDataSet.h"
#include "masterdata/CloseGlyph.h"
#include "masterdata/EditOutcome.h"
#include "masterdata/TfrmAddVIPtype.h"
#include "platform/grid/DataGrid.h"
#include "platform/grid/GridPrinter.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QToolButton>
#include <QVBoxLayout>

namespace qwn {

TfrmBasicInfoViptype::TfrmBasicInfoViptype(const WindowContext &context, QWidget *parent)
    : TMDIChild(parent),
      m_context(context),
      m_data(new ClientDataSet(context.connection, QStringLiteral("CommandQuery"), this)),
      m_list(*m_data, *context.connection)
{
    setObjectName(QStringLiteral("frmBasicInfoVIPType"));
    setWindowTitle(QStringLiteral("VIP卡类型设置"));

    auto *panel = named<QWidget>("Panel1", this);
    m_add = namedButton(QStringLiteral("添  加"), "bAdd", panel);
    m_change = namedButton(QStringLiteral("修  改"), "bConfig", panel);
    m_delete = namedButton(QStringLiteral("删  除"), "BtnSupplyerDel", panel);
    connect(m_add, &QPushButton::clicked, this, &TfrmBasicInfoViptype::addType);
    connect(m_change, &QPushButton::clicked, this, &TfrmBasicInfoViptype::changeType);
    connect(m_delete, &QPushButton::clicked, this, &TfrmBasicInfoViptype::deleteType);
    auto *buttons = buttonRow({m_add, m_change, m_delete, closeGlyph(this, panel)}, RowAlign::Spread);
    // Index 3 puts the stretch between the delete button and the close glyph, so the glyph is
    // pushed away from the three actions.
    buttons->insertStretch(3);
    buttons->setContentsMargins(0, 0, 0, 0);
    panel->setLayout(buttons);

    m_grid = named<DataGrid>("DBGrid8", this);
    m_grid->setDataSet(m_data);
    m_grid->setColumns({GridColumn(QStringLiteral("AID"), QStringLiteral("编号"), 60),
                        GridColumn(QStringLiteral("vipname"), QStringLiteral("VIP卡名称"), 200).withFooter(GridFooter::fixed(QStringLiteral("合计"))),
                        GridColumn(QStringLiteral("zk"), QStringLiteral("折扣率(%)"), 90).withFooter(GridFooter::count()),
                        GridColumn(QStringLiteral("isusehy"), QStringLiteral("是否使用会员价"), 110),
                        GridColumn(QStringLiteral("remark"), QStringLiteral("备注"), 300)});
    m_grid->setExportFileName(QStringLiteral("Drugfile1"));
    m_grid->setExportFormats({TableExport::Format::Txt, TableExport::Format::Csv, TableExport::Format::Html,
                              TableExport::Format::Rtf, TableExport::Format::Xlsx});
    m_grid->printer()->setPageHeader(QString(), QStringLiteral("VIP卡类型设置"), QStringLiteral("%[Today]"));
    m_grid->installEventFilter(this);
    // Mouse releases reach the viewport and key releases reach the grid itself, so both are
    // watched for the same check.
    m_grid->viewport()->installEventFilter(this);
    connect(m_grid, &QAbstractItemView::doubleClicked, this, [this] {
        // A double-click on an empty grid does nothing, so the editor never opens in change mode
        // without a current row.
        if (m_list.hasRows())
            changeType();
    });

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(panel);
    layout->addWidget(m_grid, 1);
    // Change and delete stay off until the list opens with rows or the user touches a row in a
    // grid that has them.
    enableRowButtons(false);
}

TfrmBasicInfoViptype::~TfrmBasicInfoViptype() = default;

void TfrmBasicInfoViptype::firstShown()
{
    // listOpened runs whether or not the open succeeded, so the buttons follow whatever rows the
    // list holds afterwards.
    reportDataError(this, [this] { m_list.open(); });
    listOpened();
}

bool TfrmBasicInfoViptype::eventFilter(QObject *watched, QEvent *event)
{
    const bool onGrid = watched == m_grid || watched == m_grid->viewport();
    if (onGrid && (event->type() == QEvent::KeyRelease || event->type() == QEvent::MouseButtonRelease) && m_list.hasRows())
        enableRowButtons(true);
    return TMDIChild::eventFilter(watched, event);
}

void TfrmBasicInfoViptype::listOpened()
{
    // Runs after every open, add, change and delete. recNo counts from 1 and grid rows from 0, so
    // record 3 becomes grid row 2.
    const bool rows = m_list.hasRows();
    // The editor places the list's dataset on the saved type; the grid follows it there.
    if (rows)
        m_grid->setCurrentRow(m_data->recNo() - 1);
    enableRowButtons(rows);
}

void TfrmBasicInfoViptype::enableRowButtons(bool on)
{
    m_change->setEnabled(on);
    m_delete->setEnabled(on);
}

void TfrmBasicInfoViptype::addType()
{
    TfrmAddVIPtype editor(*m_context.connection, m_list, this);
    editor.startAdd();
    // The editor lives on the stack, so it is destroyed once exec returns, and only then does
    // listOpened re-read the list.
    editor.exec();
    listOpened();
}

void TfrmBasicInfoViptype::changeType()
{
    if (!m_list.hasRows())
        return;
    TfrmAddVIPtype editor(*m_context.connection, m_list, this);
    editor.startChange();
    editor.exec();
    listOpened();
}

void TfrmBasicInfoViptype::deleteType()
{
    if (!m_list.hasRows())
        return;
    // The name is read before the removal so that the question names the row about to go.
    const QString name = m_data->fieldByName(QStringLiteral("vipName")).asString().trimmed();
    // Any answer but OK, including closing the message box, keeps the row.
    if (MessageService::box(deleteQuestion(name), QStringLiteral("警告"), MessageButtons::OkCancel, MessageIcon::Warning, this) != MsgOk)
        return;
    reportDataError(this, [this] { m_list.removeCurrent(); });
    listOpened();
}

} // namespace qwn
