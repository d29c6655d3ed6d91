/*
 * Searches posted out-stock records by a date range and nine other filters, and shows them in one
 * grid with count and sum footers. The constructor builds the filter panel and the grid.
 * firstShown fills the category and reason boxes, runs a first query and loads the supplier list
 * that both lookup boxes share; each later activation of the window refills the boxes. runQuery
 * gathers the filters into an OutStockRecordFilter and reopens m_records with outStockRecordsSql.
 * Printing, export and the bill view all read m_records. An event filter reruns the query as
 * pinyin is typed and drops the supplier lookups over their line edits.
 */
#include "inventory/TfrmQuitGoodsNote.h"

#include "common/LookupLists.h"
#include "common/ServerTime.h"
#include "common/WorkstationSettings.h"
#include "common/login/LoginState.h"
#include "common/widgets/FormKit.h"
#include "common/widgets/LookUpBox.h"
#include "common/widgets/TfrmWaitForm.h"
#include "data/ClientDataSet.h"
#include "data/Field.h"
#include "data/SocketConnection.h"
#include "inventory/OutStockRecords.h"
#include "inventory/TfrmSupplyerBillOutDisp.h"
#include "platform/grid/DataGrid.h"
#include "platform/grid/GridColors.h"
#include "platform/grid/GridColumn.h"
#include "platform/report/DataSetReportSource.h"
#include "platform/report/Report.h"

#include <QComboBox>
#include <QCursor>
#include <QDateEdit>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QVBoxLayout>

namespace qwn {

namespace {

const QString kAll = QStringLiteral("全部");
// Command name shared by both datasets. printList registers its report source under "UserQuery",
// not under this name.
const QString kQuery = QStringLiteral("UserQry");

// The footer shows a row count under the bill number, plus sums of quantity, amount and taxed
// amount; the sum helper uses one format for the column and its footer, so 含税金额 shows three
// decimals in both.
QList<GridColumn> recordColumns()
{
    const auto sum = [](const QString &field, const QString &title, int width, const QString &format = QString()) {
        return GridColumn(field, title, width, format).withFooter(GridFooter::sum(format));
    };
    return {GridColumn(QStringLiteral("OutStock_ID"), QStringLiteral("出库单号"), 150).withFooter(GridFooter::count()),
            GridColumn(QStringLiteral("StockOutDate"), QStringLiteral("出库日期"), 80, QStringLiteral("yyyy-MM-dd")),
            {QStringLiteral("Name"), QStringLiteral("接收商"), 120},
            {QStringLiteral("oldName"), QStringLiteral("原供应商"), 120},
            {QStringLiteral("DrugName"), QStringLiteral("通用名"), 120},
            {QStringLiteral("DrugSpec"), QStringLiteral("规格"), 80},
            {QStringLiteral("shlv"), QStringLiteral("税率"), 40},
            sum(QStringLiteral("StockOutAmount"), QStringLiteral("出库数量"), 60),
            {QStringLiteral("StockOutPrice"), QStringLiteral("出库价"), 70},
            sum(QStringLiteral("StockOutMoney"), QStringLiteral("出库金额"), 80),
            {QStringLiteral("hShj"), QStringLiteral("含税价"), 70},
            sum(QStringLiteral("ShlvMoney"), QStringLiteral("含税金额"), 80, QStringLiteral("0.000")),
            {QStringLiteral("DrugUnit"), QStringLiteral("单位"), 40},
            {QStringLiteral("StockOutType"), QStringLiteral("出库类型"), 70},
            {QStringLiteral("CabinetName"), QStringLiteral("仓库"), 60},
            {QStringLiteral("MedicamentType"), QStringLiteral("剂型"), 50},
            {QStringLiteral("Actionmemo"), QStringLiteral("原因"), 90},
            {QStringLiteral("PassNo"), QStringLiteral("批准文号"), 110},
            {QStringLiteral("Manufacturer"), QStringLiteral("生产厂家"), 120},
            {QStringLiteral("PasselNO"), QStringLiteral("批号"), 70},
            {QStringLiteral("DrugType"), QStringLiteral("类型"), 60},
            {QStringLiteral("DrugKind"), QStringLiteral("种类"), 60}};
}

QComboBox *comboBox(const char *name, QWidget *parent, const QStringList &items = {})
{
    auto *box = named<QComboBox>(name, parent);
    box->addItems(items);
    box->setMinimumContentsLength(8);
    return box;
}

} // namespace

TfrmQuitGoodsNote::TfrmQuitGoodsNote(const WindowContext &context) : m_context(context)
{
    setObjectName(QStringLiteral("frmQuitGoodsNote"));
    setWindowTitle(QStringLiteral("出库记录"));
    showReport = [this](Report &report) {
        if (const ReportResult shown = report.previewModal(this); !shown)
            MessageService::error(shown.error(), QStringLiteral("错误"), this);
    };
    m_records = new ClientDataSet(context.connection, kQuery, this);
    m_suppliers = new ClientDataSet(context.connection, kQuery, this);

    QWidget *filters = buildFilters();
    m_grid = named<DataGrid>("DBGrid1", this);
    m_grid->setColumns(recordColumns());
    m_grid->setDataSet(m_records);
    m_grid->setSaveItem(DataGrid::SaveItem::SaveSelectionAs);
    m_grid->setExportFileName(QStringLiteral("Drugfile1"));
    const GridColors colors = GridColors::fromSettings();
    m_grid->setFooterColor(colors.footer);
    m_grid->setAlternateRowColor(colors.alternateRow);
    QAction *showBill = namedAction(m_grid->popupMenu(), QStringLiteral("查看凭证"), "N2");
    connect(showBill, &QAction::triggered, this, &TfrmQuitGoodsNote::openBill);
    connect(m_grid, &QAbstractItemView::doubleClicked, this, &TfrmQuitGoodsNote::openBill);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(filters);
    layout->addWidget(m_grid, 1);
}

QWidget *TfrmQuitGoodsNote::buildFilters()
{
    auto *panel = named<QWidget>("Panel1", this);
    QDate today = QDate::currentDate();
    reportDataError(this, [&] { today = serverNow(*m_context.connection).date(); });
    // Yesterday to today by server date, falling back to the local date if the server time cannot
    // be read.
    m_start = named<QDateEdit>("DtpStartTime", panel, today.addDays(-1));
    m_end = named<QDateEdit>("DtpEndTime", panel, today);
    for (QDateEdit *date : {m_start, m_end}) {
        date->setCalendarPopup(true);
        date->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    }
    m_pinyin = named<QLineEdit>("EdtPY_Code", panel);
    m_pinyin->installEventFilter(this);
    m_drugName = named<QLineEdit>("EdtDrugName", panel);
    m_drugType = comboBox("CmbDrugType", panel, {kAll});
    m_drugKind = comboBox("CmbDrugkind", panel, {kAll});
    // The empty first entry is the default selection; runQuery passes the current text as it is.
    m_outType = comboBox("CmbStockOutType", panel,
                         {QString(), QStringLiteral("报损出库"), QStringLiteral("普通出库"), QStringLiteral("调拨出库"), QStringLiteral("赠送出库"),
                          QStringLiteral("采购退货")});
    m_receiver = named<QLineEdit>("cmbsupplyer", panel);
    m_oldSupplier = named<QLineEdit>("cmbsupplyer2", panel);
    m_reason = comboBox("EdtActionMemo", panel);
    // Editable, so a reason can be typed as well as chosen from the list that refillLists loads.
    m_reason->setEditable(true);
    m_receiverLookUp = lookUpOver("supplyerLookUp", m_receiver);
    m_oldSupplierLookUp = lookUpOver("supplyerLookUp2", m_oldSupplier);

    QPushButton *find = namedButton(QStringLiteral("查  询"), "Btnfind", panel);
    QPushButton *print = namedButton(QStringLiteral("打印"), "Button2", panel);
    m_export = namedButton(QStringLiteral("导  出"), "Button3", panel);
    m_export->setEnabled(false);
    auto *printMenu = named<QMenu>("PopupMenu2", panel);
    connect(namedAction(printMenu, QStringLiteral("打印清单"), "N3"), &QAction::triggered, this, &TfrmQuitGoodsNote::printList);
    connect(namedAction(printMenu, QStringLiteral("凭证中清单输出"), "N4"), &QAction::triggered, this, &TfrmQuitGoodsNote::openBill);
    connect(find, &QPushButton::clicked, this, &TfrmQuitGoodsNote::runQuery);
    // The print button opens a menu at the cursor, offering either the list report or the bill of
    // the current row.
    connect(print, &QPushButton::clicked, this, [printMenu] { printMenu->popup(QCursor::pos()); });
    connect(m_export, &QPushButton::clicked, this, &TfrmQuitGoodsNote::exportList);

    auto *grid = new QGridLayout(panel);
    grid->setContentsMargins(0, 0, 0, 0);
    // Ten label and box pairs are laid out in two rows of five. Pair i goes to row i/5, with its
    // label at column (i%5)*2 and its box just right of the label. For example, i=7 (接 收 商) lands
    // in row 1, label column 4, box column 5. The loop bound of 10 must match this array's size.
    const std::pair<const char *, QWidget *> boxes[] = {
        {"出库日期", m_start}, {"至", m_end},         {"拼音编码", m_pinyin},     {"通 用 名", m_drugName}, {"药品类型", m_drugType},
        {"药品种类", m_drugKind}, {"出库类型", m_outType}, {"接 收 商", m_receiver}, {"原供应商", m_oldSupplier}, {"出库原因", m_reason}};
    for (int i = 0; i < 10; ++i) {
        grid->addWidget(new QLabel(QString::fromUtf8(boxes[i].first), panel), i / 5, (i % 5) * 2, Qt::AlignRight);
        grid->addWidget(boxes[i].second, i / 5, (i % 5) * 2 + 1);
    }
    // The buttons take column 10 and span both rows.
    grid->addLayout(buttonRow({find, print, m_export}, RowAlign::Spread), 0, 10, 2, 1);
    entryFields({m_start, m_end, m_pinyin, m_drugName, m_drugType, m_drugKind, m_outType, m_receiver, m_oldSupplier, m_reason}, EnterKey::MovesOn);
    return panel;
}

// The lookup is a hidden sibling of the edit, shown over it by eventFilter. Moving through the
// list writes the chosen key into the edit, and closing the list hides the lookup again.
LookUpBox *TfrmQuitGoodsNote::lookUpOver(const char *name, QLineEdit *box)
{
    auto *lookUp = named<LookUpBox>(name, box->parentWidget());
    lookUp->setDropDownRows(20);
    lookUp->hide();
    box->installEventFilter(this);
    connect(lookUp, &LookUpBox::moved, box, [box](const QString &key) { box->setText(key); });
    connect(lookUp, &LookUpBox::closedUp, lookUp, &QWidget::hide);
    return lookUp;
}

// The boxes are filled before the first query, so it reads 全部 in both category boxes. Suppliers
// load last; until m_suppliers is active, the lookups cannot open.
void TfrmQuitGoodsNote::firstShown()
{
    refillLists();
    runQuery();
    loadSuppliers();
}

// Each activation after the first showing refills the boxes, which also puts both category boxes
// back to 全部.
bool TfrmQuitGoodsNote::event(QEvent *event)
{
    if (event->type() == QEvent::WindowActivate && hasShown())
        refillLists();
    return TMDIChild::event(event);
}

void TfrmQuitGoodsNote::refillLists()
{
    reportDataError(this, [this] {
        SocketConnection &connection = *m_context.connection;
        using List = QList<LookupEntry> (LookupLists::*)() const;
        const LookupLists lists(connection);
        // Unlike an empty-list skip, each box is cleared first, so an empty list leaves only 全部.
        for (const auto &[box, list] : {std::pair<QComboBox *, List>{m_drugType, &LookupLists::categories}, {m_drugKind, &LookupLists::kinds}}) {
            const QStringList names = LookupLists::trimmedNames((lists.*list)());
            box->clear();
            box->addItem(kAll);
            box->addItems(names);
            box->setCurrentIndex(0);
        }
        m_reason->clear();
        m_reason->addItems(LookupLists::trimmedNames(lists.reasons()));
    });
}

void TfrmQuitGoodsNote::loadSuppliers()
{
    // On failure the error is shown and the lookups get no source; they stay closed, because
    // eventFilter needs an active m_suppliers.
    if (!reportDataError(this, [this] { LookupLists(*m_context.connection).openSuppliersByPinyin(*m_suppliers); }))
        return;
    for (LookUpBox *lookUp : {m_receiverLookUp, m_oldSupplierLookUp})
        lookUp->setListSource(m_suppliers, {QStringLiteral("PY_Code"), QStringLiteral("Name")}, QStringLiteral("Name"));
}

void TfrmQuitGoodsNote::runQuery()
{
    OutStockRecordFilter filter;
    filter.start = m_start->date();
    filter.end = m_end->date();
    filter.pinyin = m_pinyin->text();
    // Settings may be absent, and the like prefix is then empty.
    filter.likePrefix = m_context.settings ? m_context.settings->gLikePrefix : QString();
    filter.drugName = m_drugName->text();
    filter.drugType = m_drugType->currentText();
    filter.drugKind = m_drugKind->currentText();
    filter.outType = m_outType->currentText();
    filter.receiver = m_receiver->text();
    filter.oldSupplier = m_oldSupplier->text();
    filter.reason = m_reason->currentText();
    filter.invoiceNo = m_context.login->FUserInvoiceNo;
    WaitWindowScope wait(QStringLiteral("正在加载数据......"));
    m_records->close();
    m_records->setCommandText(outStockRecordsSql(filter));
    // Export is enabled after the first successful load and is not disabled again.
    if (reportDataError(this, [this] { m_records->open(); }))
        m_export->setEnabled(true);
}

void TfrmQuitGoodsNote::printList()
{
    // The list's template is loaded without a test: a missing file ends the print with its message.
    DataSetReportSource source(*m_records);
    Report report;
    // No active-list check is made here; the report reads m_records as it stands.
    report.setDataSource(QStringLiteral("UserQuery"), &source);
    const ReportResult loaded = report.loadTemplate(QStringLiteral("药品出库记录.frf"), Report::MissingTemplate::Fail);
    if (!loaded) {
        MessageService::error(loaded.error(), QStringLiteral("错误"), this);
        return;
    }
    showReport(report);
}

// Needs an open, non-empty list and a non-blank bill number in the current row. A number
// containing "CT" is titled 采购退货单, and any other number 其它出库单. The maker is oper_id followed by
// [代号], while the handler and remark are fixed to "***".
void TfrmQuitGoodsNote::openBill()
{
    if (!m_records->active() || m_records->isEmpty())
        return;
    const QString number = m_records->fieldByName(QStringLiteral("OutStock_ID")).asString().trimmed();
    if (number.isEmpty())
        return;
    OutStockBillHeader header;
    header.title = number.contains(QLatin1String("CT")) ? QStringLiteral("采购退货单") : QStringLiteral("其它出库单");
    header.date = m_records->fieldByName(QStringLiteral("StockOutDate")).asDateTime().date();
    header.outType = m_records->fieldByName(QStringLiteral("StockOutType")).asString();
    header.billNo = number;
    header.receiver = m_records->fieldByName(QStringLiteral("Name")).asString();
    header.maker = m_records->fieldByName(QStringLiteral("oper_id")).asString() + QStringLiteral("[代号]");
    header.handler = QStringLiteral("***");
    header.remark = QStringLiteral("***");
    TfrmSupplyerBillOutDisp::showBill(m_context, this, header);
}

void TfrmQuitGoodsNote::exportList()
{
    // Same admin-only rule as the export of the warning window: all rows are selected for the
    // selection save, then the selection is cleared.
    if (!m_context.login->FIsAdmin) {
        MessageService::information(QStringLiteral("对不起！权限不够，不能执行本操作"), QStringLiteral("提示"), this);
        return;
    }
    m_grid->setFocus();
    m_grid->selectAllRows();
    m_grid->saveAs();
    m_grid->clearSelection();
}

bool TfrmQuitGoodsNote::eventFilter(QObject *watched, QEvent *event)
{
    // Any key released in a non-empty pinyin box reruns the query, arrows included. Return, Enter
    // and Tab are excluded because entryFields uses them to move on.
    if (watched == m_pinyin && event->type() == QEvent::KeyRelease && !m_pinyin->text().isEmpty()) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key != Qt::Key_Return && key != Qt::Key_Enter && key != Qt::Key_Tab)
            runQuery();
    }
    // A click on or focus into either supplier edit opens its lookup, but only if the lookup is
    // hidden and the supplier list is loaded.
    if ((watched == m_receiver || watched == m_oldSupplier) && (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::FocusIn)) {
        LookUpBox *lookUp = watched == m_receiver ? m_receiverLookUp : m_oldSupplierLookUp;
        if (!lookUp->isVisible() && m_suppliers->active())
            lookUp->showOver(static_cast<QWidget *>(watched));
    }
    // Every event is still passed on, so the edits receive their own key, mouse and focus events.
    return TMDIChild::eventFilter(watched, event);
}

} // namespace qwn
