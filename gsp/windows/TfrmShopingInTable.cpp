/*
 * Shows purchase ledger rows in a DataGrid, filtered by a date range, category, sub-category, kind
 * and supplier. query copies the filter boxes into a PurchaseLedgerFilter and reopens m_ledger
 * with purchaseLedgerStatement. fillLists fills the boxes once at construction and records
 * category name to code in m_categoryCodes, which categoryChanged uses to load the sub-categories.
 * The supplier box is filled through a picker and, when left, is checked against the known
 * suppliers. Printing runs the report template over a LedgerReport copy of the rows, or falls back
 * to the grid's preview when no template exists; design gives a designer window its own
 * LedgerReport.
 */
#include "gsp/TfrmShopingInTable.h"

#include "common/LookupLists.h"
#include "common/ServerTime.h"
#include "common/WorkstationSettings.h"
#include "common/widgets/FormKit.h"
#include "common/widgets/TfrmWaitForm.h"
#include "data/ClientDataSet.h"
#include "data/SocketConnection.h"
#include "gsp/PurchaseLedger.h"
#include "platform/grid/DataGrid.h"
#include "platform/grid/GridColors.h"
#include "platform/grid/GridPrinter.h"
#include "platform/report/DataSetReportSource.h"
#include "platform/report/Report.h"
#include "platform/report/ReportDesigner.h"
#include "platform/services/MessageService.h"
#include "purchasing/StockInPickers.h"

#include <QComboBox>
#include <QDateEdit>
#include <QFocusEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

namespace qwn {

namespace {

// The first entry of every filter combo box.
const QString kAll = QStringLiteral("全部");
// The template name used by both print and design.
const QString kTemplate = QStringLiteral("商品进货台帐.frf");

// The rows the report reads: a copy, so that a designer left open outlives the window's query.
class LedgerReport : public QObject
{
public:
    // Members are built in order: lines, then source from lines, then report; report is destroyed
    // first, while source and lines are still alive.
    explicit LedgerReport(const ResultSet &rows)
    {
        lines.setData(rows);
        report.setDataSource(QStringLiteral("frDBDataSet1"), &source);
    }
    ClientDataSet lines;
    DataSetReportSource source{lines};
    Report report;
};

// Signals are blocked, so refilling m_type does not call categoryChanged; each box ends on its
// first entry, kAll.
void resetTo(QComboBox *box, const QStringList &names)
{
    const QSignalBlocker blocker(box);
    box->clear();
    box->addItem(kAll);
    box->addItems(names);
    box->setCurrentIndex(0);
}

} // namespace

TfrmShopingInTable::TfrmShopingInTable(const WindowContext &context, QWidget *owner)
    : QDialog(owner ? owner : context.owner),
      m_context(context),
      m_ledger(new ClientDataSet(context.connection, QStringLiteral("UserQry"), this))
{
    setObjectName(QStringLiteral("frmShopingInTable"));
    setWindowTitle(QStringLiteral("商品进货台帐"));
    m_ledger->setObjectName(QStringLiteral("UserQry"));
    resize(900, 560);

    auto *panel = named<QFrame>("Panel1", this);
    buildFilters(panel);

    m_grid = named<DataGrid>("DBGrid1", this);
    // The 备注 column has an empty field name and so is bound to no field; 进货数量 sums into the
    // footer.
    m_grid->setColumns({{QStringLiteral("DrugName"), QStringLiteral("商品名称"), 160},
                        {QStringLiteral("DrugSpec"), QStringLiteral("商品规格"), 100},
                        GridColumn(QStringLiteral("InStocktotal"), QStringLiteral("进货数量"), 80).withFooter(GridFooter::sum()),
                        {QStringLiteral("Name"), QStringLiteral("供货商"), 160},
                        GridColumn(QStringLiteral("InStocktime"), QStringLiteral("进货时间"), 90, QStringLiteral("yyyy-mm-dd")),
                        {QStringLiteral("tel"), QStringLiteral("联系方式"), 110},
                        {QString(), QStringLiteral("备注"), 120}});
    m_grid->setMultiSelect(true);
    // With SaveSelectionAs, exportRows selects every row first so that the export covers the whole
    // ledger.
    m_grid->setSaveItem(DataGrid::SaveItem::SaveSelectionAs);
    m_grid->setExportFileName(QStringLiteral("商品销售台帐"));
    m_grid->printer()->setPageHeader(QString(), QStringLiteral("库存药品输出(页:&[Page])"));
    // Settings are optional; without them the grid keeps its default colours.
    if (context.settings) {
        m_grid->setFooterColor(GridColors::fromWindowsColor(context.settings->gGridFooterColor));
        m_grid->setAlternateRowColor(GridColors::fromWindowsColor(context.settings->gGridAltRowColor));
    }
    m_grid->setDataSet(m_ledger);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(panel);
    layout->addWidget(m_grid, 1);

    // Both dates start at the server's current day, so the first query covers that one day.
    m_from->setDate(serverNow(*context.connection).date());
    m_to->setDate(m_from->date());
    // If the lists cannot be read, each box keeps only 全部 and the query below still runs.
    reportDataError(this, [this] { fillLists(); });
    query();
}

// Creates m_from, m_to and the boxes, so it must run before the constructor sets the dates.
void TfrmShopingInTable::buildFilters(QWidget *panel)
{
    m_from = named<QDateEdit>("d1", panel);
    m_to = named<QDateEdit>("d2", panel);
    for (QDateEdit *day : {m_from, m_to}) {
        day->setCalendarPopup(true);
        day->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    }
    m_type = named<QComboBox>("CbxDrugType", panel);
    m_type1 = named<QComboBox>("CbxDrugType1", panel);
    m_kind = named<QComboBox>("CbxDrugkind", panel);
    // Each box holds kAll from the start, so the filters stay usable even when fillLists fails.
    for (QComboBox *box : {m_type, m_type1, m_kind}) {
        box->addItem(kAll);
        box->setMinimumContentsLength(8);
    }
    m_supplier = named<QLineEdit>("CbxSupplyer", panel);
    m_supplier->setMinimumWidth(140);
    auto *pick = named<QToolButton>("CbxSupplyerButton", panel);
    pick->setText(QStringLiteral("..."));
    auto *find = namedButton(QStringLiteral("查 询"), "Button1", panel);
    auto *exportButton = namedButton(QStringLiteral("导 出"), "Button2", panel);
    auto *printButton = namedButton(QStringLiteral("打 印"), "Button3", panel);
    auto *close = named<QToolButton>("SpeedButton5", panel);
    close->setIcon(style()->standardIcon(QStyle::SP_DialogCloseButton));
    close->setToolTip(QStringLiteral("关闭"));
    // The menu pops up under the print button; it is not shown otherwise.
    m_printMenu = named<QMenu>("ppopMn", this);
    QAction *printItem = namedAction(m_printMenu, QStringLiteral("打印"), "MenuItem1");
    QAction *designItem = namedAction(m_printMenu, QStringLiteral("自定义"), "N4");

    auto *first = new QHBoxLayout;
    first->addWidget(new QLabel(QStringLiteral("从"), panel));
    first->addWidget(m_from);
    first->addWidget(new QLabel(QStringLiteral("到"), panel));
    first->addWidget(m_to);
    first->addWidget(new QLabel(QStringLiteral("商品种类"), panel));
    first->addWidget(m_type);
    first->addWidget(m_type1);
    first->addWidget(new QLabel(QStringLiteral("商品类型"), panel));
    first->addWidget(m_kind);
    first->addStretch(1);
    auto *second = new QHBoxLayout;
    second->addWidget(new QLabel(QStringLiteral("供 货 商"), panel));
    second->addWidget(m_supplier);
    second->addWidget(pick);
    second->addStretch(1);
    second->addWidget(find);
    second->addWidget(printButton);
    second->addWidget(exportButton);
    second->addWidget(close);
    auto *rows = new QVBoxLayout(panel);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->addLayout(first);
    rows->addLayout(second);

    connect(find, &QPushButton::clicked, this, &TfrmShopingInTable::query);
    connect(exportButton, &QPushButton::clicked, this, &TfrmShopingInTable::exportRows);
    connect(printButton, &QPushButton::clicked, this, [this, printButton] {
        // Pops up at the button's bottom-left corner, mapped to screen coordinates.
        m_printMenu->popup(printButton->mapToGlobal(QPoint(0, printButton->height())));
    });
    connect(printItem, &QAction::triggered, this, &TfrmShopingInTable::print);
    connect(designItem, &QAction::triggered, this, &TfrmShopingInTable::design);
    connect(close, &QToolButton::clicked, this, &QDialog::reject);
    connect(pick, &QToolButton::clicked, this, &TfrmShopingInTable::pickSupplier);
    // Only the first-level category drives the sub-category list.
    connect(m_type, &QComboBox::currentIndexChanged, this, &TfrmShopingInTable::categoryChanged);
    m_supplier->installEventFilter(this);
}

void TfrmShopingInTable::fillLists()
{
    // A list that comes back empty leaves its box as buildFilters made it.
    const LookupLists lists(*m_context.connection);
    const QList<LookupEntry> types = lists.categories();
    if (!types.isEmpty()) {
        resetTo(m_type, LookupLists::trimmedNames(types));
        // The sub-category box starts as 全部 only, matching m_type, which is now on 全部.
        resetTo(m_type1, {});
        m_categoryCodes.clear();
        // QHash::insert replaces an existing key, so of two categories with the same trimmed name
        // the later code wins.
        for (const LookupEntry &type : types)
            m_categoryCodes.insert(type.name.trimmed(), type.key.trimmed());
    }
    if (const QStringList kinds = LookupLists::trimmedNames(lists.kinds()); !kinds.isEmpty())
        resetTo(m_kind, kinds);
}

void TfrmShopingInTable::categoryChanged()
{
    const QString category = m_type->currentText().trimmed();
    // Choosing 全部 resets the sub-categories to 全部 alone, without a query.
    if (category == kAll) {
        resetTo(m_type1, {});
        return;
    }
    // A name not in the map gives an empty code.
    const QString code = m_categoryCodes.value(category);
    // The sub-categories are a help to narrow the query: a failure here leaves the box as it was.
    try {
        const QStringList subs = LookupLists::trimmedNames(LookupLists(*m_context.connection).subcategories(code));
        if (!subs.isEmpty())
            resetTo(m_type1, subs);
    } catch (const DataError &) {
        // The box stays as it was: the sub-categories only narrow the query.
    }
}

void TfrmShopingInTable::query()
{
    // The texts go in as shown, 全部 included; the supplier text is not trimmed.
    PurchaseLedgerFilter filter;
    filter.from = m_from->date();
    filter.to = m_to->date();
    filter.drugType = m_type->currentText();
    filter.drugType1 = m_type1->currentText();
    filter.drugKind = m_kind->currentText();
    filter.supplier = m_supplier->text();
    // The wait window lasts until query returns.
    WaitWindowScope wait(QStringLiteral("正在加载数据......"));
    reportDataError(this, [&] {
        // Closed first so that the dataset reopens with the new statement.
        m_ledger->close();
        m_ledger->setCommandText(purchaseLedgerStatement(filter));
        m_ledger->open();
    });
}

void TfrmShopingInTable::pickSupplier()
{
    pickSupplierInto(m_context, this, m_supplier);
}

// A name no supplier bears is emptied when the box is left.
void TfrmShopingInTable::checkSupplier()
{
    // An empty or blank box is never checked.
    const QString name = m_supplier->text();
    if (name.trimmed().isEmpty())
        return;
    // Starts true, so when the lookup fails the typed name is kept.
    bool known = true;
    reportDataError(this, [&] {
        known = LookupLists(*m_context.connection).supplierExists(name);
    });
    if (!known)
        m_supplier->clear();
}

void TfrmShopingInTable::print()
{
    // Nothing is printed before a query has opened the ledger.
    if (!m_ledger->active())
        return;
    if (!Report::templateExists(kTemplate)) {
        // This page header replaces the one set in the constructor and stays for later previews.
        m_grid->printer()->setPageHeader(QString(), QStringLiteral("商品销售台帐(页:&[Page])"));
        m_grid->preview();
        return;
    }
    // The session lives on the stack only while the modal preview runs.
    LedgerReport session(m_ledger->data());
    ReportResult result = session.report.loadTemplate(kTemplate, Report::MissingTemplate::Fail);
    // The preview runs only if the template loaded; an error from either step is shown below.
    if (result)
        result = session.report.previewModal(this);
    if (!result)
        MessageService::error(result.error(), QStringLiteral("错误"), this);
}

bool TfrmShopingInTable::design()
{
    // Without an open ledger the designer gets an empty row set.
    auto session = std::make_unique<LedgerReport>(m_ledger->active() ? m_ledger->data() : ResultSet());
    const ReportResult loaded = session->report.loadTemplate(kTemplate, Report::MissingTemplate::Fail);
    if (!loaded) {
        MessageService::error(loaded.error(), QStringLiteral("错误"), this);
        return false;
    }
    // A window of the ledger's own, so that it takes input while the ledger is shown modally.
    auto *designer = new ReportDesigner(&session->report, Report::templatePath(kTemplate), this);
    // The designer becomes the session's parent, so the report and its rows live exactly as long
    // as the designer; until then the unique_ptr still owns the session.
    session.release()->setParent(designer);
    // Parented to the dialog yet shown as a separate top-level window.
    designer->setWindowFlag(Qt::Window);
    // Deleting the designer on close also deletes the session now parented to it.
    designer->setAttribute(Qt::WA_DeleteOnClose);
    designer->setWindowTitle(kTemplate);
    designer->show();
    return true;
}

void TfrmShopingInTable::exportRows()
{
    m_grid->setFocus();
    // Selection is cleared afterwards so that the grid does not stay fully selected.
    m_grid->selectAllRows();
    m_grid->saveAs();
    m_grid->clearSelection();
}

bool TfrmShopingInTable::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_supplier) {
        // A double click or Enter opens the picker and is consumed, so the box does not act on it
        // too.
        if (event->type() == QEvent::MouseButtonDblClick) {
            pickSupplier();
            return true;
        }
        if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent *>(event)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                pickSupplier();
                return true;
            }
        }
        if (event->type() == QEvent::FocusOut) {
            // Leaving for the pick list, a popup or another program is not leaving the box.
            const Qt::FocusReason reason = static_cast<QFocusEvent *>(event)->reason();
            if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason)
                checkSupplier();
        }
    }
    // All other events take the normal path.
    return QDialog::eventFilter(watched, event);
}

} // namespace qwn
