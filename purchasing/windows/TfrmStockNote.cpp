/*
 * Lists the stock-in lines of a date range, filtered by supplier, drug, category, warehouse,
 * operator, kind and a free SQL condition, and lets an administrator delete a line, correct its
 * batch data, or re-price it ("采购退补"). A stacked area shows either the grid (page 0) or the
 * correction panel (page 1). Every change goes through PurchaseRecordChanges and ends with
 * search() reloading the list. The SQL of the last search, kept without its ordering, is reused
 * for the server-side totals of the summary report. Rights read from the server enable the buttons
 * and actions and hide the grid columns whose titles they name, so the constructor builds the
 * popup before it applies rights.
 */
#include "purchasing/TfrmStockNote.h"

#include "common/LookupLists.h"
#include "common/ModuleRights.h"
#include "common/ServerTime.h"
#include "common/ResultValues.h"
#include "common/WorkstationSettings.h"
#include "common/login/LoginState.h"
#include "common/widgets/FormKit.h"
#include "common/widgets/GridExport.h"
#include "common/widgets/InputQuery.h"
#include "common/widgets/TfrmWaitForm.h"
#include "data/ClientDataSet.h"
#include "data/DataError.h"
#include "data/NumberText.h"
#include "data/SocketConnection.h"
#include "data/ToggleSortByField.h"
#include "masterdata/CategoryNode.h"
#include "masterdata/SupplierPayableText.h"
#include "masterdata/Tfrmseletreefl.h"
#include "platform/grid/DataGrid.h"
#include "platform/report/DataSetReportSource.h"
#include "platform/report/Report.h"
#include "purchasing/StockInPickers.h"
#include "purchasing/Tfusetryit.h"
#include "wire/ResultSet.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace qwn {

namespace {


// Module name under which getFormRights looks up this window's rights.
const QString kModule = QStringLiteral("药品采购记录");
// Name passed with every ad hoc query that printSummary sends to the connection.
const QString kQuery = QStringLiteral("UsersQuery");
const QString kNoRight = QStringLiteral("你无权操作!");

// Shorthand for a grid column: field and format are Latin-1 literals, the title is UTF-8 text, and
// an empty format leaves the field's default display.
GridColumn column(const char *field, const char *title, int width, const char *format = "")
{
    return GridColumn(QLatin1String(field), QString::fromUtf8(title), width, QLatin1String(format));
}

// The titles matter beyond display: applyRights hides each column whose title appears in the
// user's rights. Quantity and both money columns carry footer sums over the listed rows.
QList<GridColumn> listColumns()
{
    return {column("Stock_ID", "流水号", 50),
            column("InStocktime", "入库时间", 80, "yyyy-mm-dd"),
            column("Name", "供应商", 130),
            column("DrugNo", "编号", 70),
            column("DrugName", "通用名", 120),
            column("ManufacturerTime", "生产日期", 80, "yyyy-mm-dd"),
            column("PasselNO", "批次", 70),
            column("InvoiceNo", "发票号", 60),
            column("ValidTime", "有效期", 80, "yyyy-mm-dd"),
            column("InStocktotal", "数量", 55).withFooter(GridFooter::sum()),
            column("shlv", "税率", 40),
            column("InPrice", "进价", 60, "0.00##"),
            column("hshj", "含税进价", 60, "0.00##"),
            column("InstockMoney", "金额", 70, "0.00").withFooter(GridFooter::sum()),
            column("ShlvMoney", "含税金额", 70, "0.00").withFooter(GridFooter::sum()),
            column("RetailMoney", "零售价", 60, "0.00"),
            column("Quality", "质量", 45),
            column("DrugSpec", "规格", 80),
            column("CabinetName", "存放仓库", 70),
            column("UserName", "操作人", 60),
            column("Manufacturer", "生产厂家", 130),
            column("ProducingArea", "产地", 60),
            column("DrugType", "类型", 60),
            column("DrugKind", "药品种类", 60),
            column("MedicamentType", "剂型", 50),
            column("DrugUnit", "单位", 40),
            column("PassNo", "批准文号", 110),
            column("Change_InStocktotal", "变更数量", 60),
            column("Remark", "备注", 120)};
}

// Setting a minimum contents length of three makes the box size from that length rather than from
// its longest item, so a long name does not widen the filter grid.
QComboBox *combo(const char *name, QWidget *parent, const QStringList &items = {})
{
    auto *box = named<QComboBox>(name, parent);
    box->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    box->setMinimumContentsLength(3);
    box->addItems(items);
    return box;
}

// The line edit takes all spare width and the button keeps its natural size. With zero margins the
// pair lines up with the plain widgets in the neighbouring grid cells.
QHBoxLayout *withButton(QLineEdit *box, QToolButton *button)
{
    auto *row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(1);
    row->addWidget(box, 1);
    row->addWidget(button);
    return row;
}

// Setting both roles colours labels and check boxes (WindowText) as well as the text typed into
// line edits (Text).
void setTextColour(QWidget *widget, const QColor &colour)
{
    QPalette palette = widget->palette();
    palette.setColor(QPalette::WindowText, colour);
    palette.setColor(QPalette::Text, colour);
    widget->setPalette(palette);
}

} // namespace

TfrmStockNote::TfrmStockNote(const WindowContext &context, QWidget *parent)
    : TMDIChild(parent), m_context(context), m_list(new ClientDataSet(context.connection, QStringLiteral("UserQry"), this))
{
    setObjectName(QStringLiteral("frmStockNote"));
    setWindowTitle(QStringLiteral("药品购进记录"));
    // printTemplate hands every finished report to showReport, which by default previews it
    // modally over this window.
    showReport = [this](Report &report) { report.previewModal(this); };

    QWidget *filters = buildFilters();
    // The grid must exist before buildPopup, which adds to the grid's own popup menu and its
    // built-in actions.
    m_grid = named<DataGrid>("DBGrid1", this);
    m_grid->setColumns(listColumns());
    m_grid->setDataSet(m_list);
    m_grid->setMultiSelect(true);
    m_grid->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_grid->setExportFileName(QStringLiteral("采购记录"));
    m_grid->setExportFormats({TableExport::Format::Xlsx, TableExport::Format::Txt, TableExport::Format::Csv,
                              TableExport::Format::Html, TableExport::Format::Rtf});
    // The column index is looked up on each call, so a list without an InStock_ID field gives an
    // invalid colour and the row keeps the grid's default colouring.
    m_grid->setRowColor([this](int row) {
        const int column = m_list->fieldIndex(QStringLiteral("InStock_ID"));
        return column < 0 ? QColor() : PurchaseRecordQuery::colourOf(PurchaseRecordQuery::kindOf(m_list->text(row, column)));
    });
    // applyRights enables and disables the popup actions made here, so this call must run before
    // applyRights at the end of the constructor.
    buildPopup();

    // Page 0 is the grid and page 1 the correction panel. The kind filter only re-searches while
    // page 0 is showing.
    m_listOrPanel = named<QStackedWidget>("ListArea", this);
    m_listOrPanel->addWidget(m_grid);
    auto *panelPage = new QWidget(m_listOrPanel);
    auto *panelPlace = new QGridLayout(panelPage);
    // Aligning the panel top-left keeps it at its own size instead of stretching across the list
    // area.
    panelPlace->addWidget(buildCorrectionPanel(), 0, 0, Qt::AlignLeft | Qt::AlignTop);
    m_listOrPanel->addWidget(panelPage);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->addWidget(filters);
    layout->addWidget(m_listOrPanel, 1);
    layout->addWidget(buildKindFilter());

    // The dates come from the server's clock, not the workstation's. If the server's day is the
    // 10th, the range is the 9th to the 10th. If reading the time fails, the error is reported and
    // the date boxes keep their defaults.
    reportDataError(this, [this] {
        const QDate today = serverNow(*m_context.connection).date();
        m_start->setDate(today.addDays(-1));
        m_end->setDate(today);
    });
    fillLists();
    // Visibility depends only on being an administrator. applyRights then enables the button by
    // the DELETE right, so a non-admin never sees it even with that right.
    m_deleteButton->setVisible(m_context.login->FIsAdmin);
    applyRights();
}

TfrmStockNote::~TfrmStockNote() = default;

// Long but flat: the page's controls are made and laid out in the order they stand on it.
QWidget *TfrmStockNote::buildFilters()
{
    auto *panel = named<QWidget>("Panel1", this);
    auto *grid = new QGridLayout;
    // Logical column col takes grid columns col*2 (label, right-aligned) and col*2+1 (control).
    // Logical column 3 therefore uses grid columns 6 and 7, which is where the drug-number row is
    // placed by hand below.
    const auto pair = [grid, panel](int row, int col, const QString &label, QWidget *control) {
        grid->addWidget(new QLabel(label, panel), row, col * 2, Qt::AlignRight);
        grid->addWidget(control, row, col * 2 + 1);
    };
    m_start = namedDateEdit("DtpStartTime", panel);
    m_end = namedDateEdit("DtpEndTime", panel);
    pair(0, 0, QStringLiteral("从"), m_start);
    pair(1, 0, QStringLiteral("到"), m_end);
    m_supplier = named<QLineEdit>("CmbSupperly", panel);
    auto *supplierButton = named<QToolButton>("CmbSupperlyButton", panel);
    supplierButton->setText(QStringLiteral("..."));
    // Supplier and drug number are added by hand because their control is a layout (box plus
    // button), which the pair helper cannot take.
    grid->addWidget(new QLabel(QStringLiteral("供应商"), panel), 2, 0, Qt::AlignRight);
    grid->addLayout(withButton(m_supplier, supplierButton), 2, 1);
    m_drugKind = combo("CmbDrugKind", panel);
    pair(0, 1, QStringLiteral("种  类"), m_drugKind);
    m_pinyin = named<QLineEdit>("EdtPY_Code", panel);
    // Typed pinyin codes are shown upper case, whatever case the user types.
    forceCase(m_pinyin, LetterCase::Upper);
    pair(1, 1, QStringLiteral("拼音码"), m_pinyin);
    m_drugType = combo("CmbDrugType", panel);
    pair(2, 1, QStringLiteral("类  别"), m_drugType);
    // filter() sends the index of the import choice, not its text, so the order of nationItems is
    // significant.
    m_nation = combo("CmbDrugNation", panel, PurchaseRecordQuery::nationItems());
    pair(0, 2, QStringLiteral("进口药"), m_nation);
    m_drugName = named<QLineEdit>("EdtDrugName", panel);
    pair(1, 2, QStringLiteral("通用名"), m_drugName);
    m_cabinet = combo("CmbCabinet", panel);
    pair(2, 2, QStringLiteral("仓  库"), m_cabinet);
    m_operator = combo("cmbOperMan", panel);
    pair(0, 3, QStringLiteral("操作人"), m_operator);
    m_drugNo = named<QLineEdit>("edtDrugNo", panel);
    auto *drugNoButton = named<QToolButton>("edtDrugNoButton", panel);
    drugNoButton->setText(QStringLiteral("..."));
    grid->addWidget(new QLabel(QStringLiteral("编号"), panel), 1, 6, Qt::AlignRight);
    grid->addLayout(withButton(m_drugNo, drugNoButton), 1, 7);
    // The index chosen here selects the ORDER BY that search() appends to the query.
    m_order = combo("edtOrder", panel, PurchaseRecordQuery::orderItems());
    pair(2, 3, QStringLiteral("排序按"), m_order);
    m_freeCondition = named<QLineEdit>("edtSQL", panel);
    grid->addWidget(new QLabel(QStringLiteral("高  级"), panel), 3, 0, Qt::AlignRight);
    // The free condition spans row 3 from grid column 1 to column 7, under every other filter.
    grid->addWidget(m_freeCondition, 3, 1, 1, 7);
    // Only the control columns stretch, so the labels keep their natural widths.
    for (int col : {1, 3, 5, 7})
        grid->setColumnStretch(col, 1);

    auto *buttons = new QGridLayout;
    QPushButton *searchButton = namedButton(QStringLiteral("查  询"), "btnSearch", panel);
    m_printButton = namedButton(QStringLiteral("打印购入清单"), "btnPrint", panel);
    m_exportButton = namedButton(QStringLiteral("导  出"), "btnExport", panel);
    m_summaryButton = namedButton(QStringLiteral("打印汇总表"), "btnPrintSum", panel);
    m_deleteButton = namedButton(QStringLiteral("删  除"), "btnDel", panel);
    buttons->addWidget(searchButton, 0, 0);
    buttons->addWidget(m_printButton, 0, 1);
    buttons->addWidget(m_exportButton, 1, 0);
    buttons->addWidget(m_summaryButton, 1, 1);
    buttons->addWidget(m_deleteButton, 2, 0);

    auto *green = named<QWidget>("Panel2", panel);
    green->setAutoFillBackground(true);
    QPalette palette = green->palette();
    palette.setColor(QPalette::Window, QColor(0xC0, 0xE8, 0xC0));
    green->setPalette(palette);
    auto *greenGrid = new QGridLayout(green);
    greenGrid->setContentsMargins(4, 2, 4, 2);
    // Acceptance conclusion, editable so a value outside the list can be typed. printAcceptance
    // prints its trimmed text.
    m_conclusion = combo("edtLast", green);
    m_conclusion->setEditable(true);
    greenGrid->addWidget(new QLabel(QStringLiteral("验收结论"), green), 0, 0);
    greenGrid->addWidget(m_conclusion, 0, 1);
    greenGrid->addWidget(new QLabel(QStringLiteral("GSP验收类型"), green), 1, 0);
    // The GSP type works twice: its index filters the list in filter(), and its text goes into the
    // acceptance report's unit title.
    m_gspType = combo("cmbgspys", green, PurchaseRecordQuery::gspTypeItems());
    greenGrid->addWidget(m_gspType, 1, 1);
    m_acceptanceButton = namedButton(QStringLiteral("打印验收记录"), "btnPrintYs", green);
    greenGrid->addWidget(m_acceptanceButton, 2, 0, 1, 2);

    auto *note = named<QGroupBox>("GroupBox1", panel, QStringLiteral("注意"));
    auto *noteLayout = new QVBoxLayout(note);
    noteLayout->setContentsMargins(4, 2, 4, 2);
    // filter() reads this box at search time, so it only affects rows loaded after it was ticked,
    // as the note beside it tells multi-warehouse users.
    m_currentBatches = named<QCheckBox>("ckStock", note, QStringLiteral("请选择"));
    auto *noteText = named<QPlainTextEdit>("Memo1", note);
    noteText->setReadOnly(true);
    noteText->setPlainText(QStringLiteral("多仓库操作的\n用户,如要完全\n删除购进记录,\n请在查询前选\n择此项。单仓\n库操作的用户除\n外,勿需选择!"));
    noteText->setFixedSize(124, 134);
    noteText->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    noteLayout->addWidget(m_currentBatches);
    noteLayout->addWidget(noteText);

    auto *row = new QHBoxLayout(panel);
    row->setContentsMargins(0, 0, 0, 0);
    row->addLayout(grid, 1);
    row->addLayout(buttons);
    row->addWidget(green);
    row->addWidget(note);
    // Caps the filter area so the list below gets all remaining height.
    panel->setMaximumHeight(190);

    connect(searchButton, &QPushButton::clicked, this, &TfrmStockNote::search);
    connect(m_printButton, &QPushButton::clicked, this, &TfrmStockNote::printList);
    connect(m_exportButton, &QPushButton::clicked, this, &TfrmStockNote::exportList);
    connect(m_summaryButton, &QPushButton::clicked, this, &TfrmStockNote::printSummary);
    connect(m_deleteButton, &QPushButton::clicked, this, &TfrmStockNote::deleteRecord);
    connect(m_acceptanceButton, &QPushButton::clicked, this, &TfrmStockNote::printAcceptance);
    connect(supplierButton, &QToolButton::clicked, this, &TfrmStockNote::pickSupplier);
    connect(drugNoButton, &QToolButton::clicked, this, &TfrmStockNote::pickDrugNumber);
    // eventFilter gives these boxes their keyboard and mouse behaviour: pickers on the supplier
    // box, and searching from the pinyin, name and number boxes.
    for (QWidget *box : {static_cast<QWidget *>(m_supplier), static_cast<QWidget *>(m_pinyin), static_cast<QWidget *>(m_drugName),
                         static_cast<QWidget *>(m_drugNo)})
        box->installEventFilter(this);
    return panel;
}

QWidget *TfrmStockNote::buildCorrectionPanel()
{
    // The panel is filled by startCorrection and read by confirmCorrection. Its controls never
    // touch the list directly.
    m_panel = named<QGroupBox>("edtPanel", this);
    auto *grid = new QGridLayout(m_panel);
    m_editDrugName = named<QLabel>("tDrugName", m_panel);
    grid->addWidget(m_editDrugName, 0, 0, 1, 4);
    const auto pair = [this, grid](int row, int col, const QString &label, QWidget *control) {
        grid->addWidget(new QLabel(label, m_panel), row, col * 2, Qt::AlignRight);
        grid->addWidget(control, row, col * 2 + 1);
    };
    m_editValidTime = namedDateEdit("edtValidTime", m_panel);
    pair(1, 0, QStringLiteral("有效期"), m_editValidTime);
    m_editPasselNo = named<QLineEdit>("edtPasselNo", m_panel);
    pair(1, 1, QStringLiteral("批号"), m_editPasselNo);
    m_editInvoiceNo = named<QLineEdit>("edtInVoiceNo", m_panel);
    pair(2, 0, QStringLiteral("发票号"), m_editInvoiceNo);
    // Ticked by default, so a correction changes only the purchase record unless the user confirms
    // otherwise. QCheckBox::clicked fires only on user action, so the setChecked calls here and in
    // purchaseOnlyToggled do not re-enter the handler.
    m_purchaseOnly = named<QCheckBox>("checkStockTotal", m_panel, QStringLiteral("数量,仅购进记录"));
    m_purchaseOnly->setChecked(true);
    grid->addWidget(m_purchaseOnly, 2, 2, Qt::AlignRight);
    m_editQuantity = named<QLineEdit>("edtInStocktotal", m_panel);
    grid->addWidget(m_editQuantity, 2, 3);
    m_editSupplier = named<QLineEdit>("edtSupplyer", m_panel);
    pair(3, 0, QStringLiteral("供应商"), m_editSupplier);
    QPushButton *ok = namedButton(QStringLiteral("确 定"), "btnOk", m_panel);
    QPushButton *cancel = namedButton(QStringLiteral("取 消"), "btnCancel", m_panel);
    grid->addLayout(buttonRow({ok, cancel}), 3, 2, 1, 2);
    m_panel->setMinimumWidth(520);
    connect(ok, &QPushButton::clicked, this, &TfrmStockNote::confirmCorrection);
    connect(cancel, &QPushButton::clicked, this, &TfrmStockNote::cancelCorrection);
    connect(m_purchaseOnly, &QCheckBox::clicked, this, &TfrmStockNote::purchaseOnlyToggled);
    // Paints the initial ticked state black.
    paintPurchaseOnly();
    return m_panel;
}

QWidget *TfrmStockNote::buildKindFilter()
{
    auto *bar = named<QWidget>("Panel3", this);
    auto *row = new QHBoxLayout(bar);
    row->setContentsMargins(0, 0, 0, 0);
    // The legend for kind k carries tag k+1, which is the index of that kind in this combo. Index
    // 0 belongs to no legend.
    m_kind = combo("cbSele", bar, PurchaseRecordQuery::kindItems());
    row->addWidget(m_kind);
    const QList<std::pair<const char *, QString>> legends = {{"Edit1", QStringLiteral(" 采购入库")},
                                                             {"Edit2", QStringLiteral(" 采购退货")},
                                                             {"Edit3", QStringLiteral(" 采购退补")},
                                                             {"Edit4", QStringLiteral(" 其它入库")}};
    const QList<PurchaseLineKind> kinds = {PurchaseLineKind::Purchase, PurchaseLineKind::Return, PurchaseLineKind::MakeUp,
                                           PurchaseLineKind::OtherStockIn};
    for (int k = 0; k < legends.size(); ++k) {
        auto *legend = named<QLineEdit>(legends.at(k).first, bar, legends.at(k).second);
        legend->setReadOnly(true);
        legend->setProperty("tag", k + 1);
        legend->setFixedWidth(80);
        // A kind without a colour leaves its legend in the default text colour.
        const QColor colour = PurchaseRecordQuery::colourOf(kinds.at(k));
        if (colour.isValid())
            setTextColour(legend, colour);
        legend->installEventFilter(this);
        m_legends << legend;
        row->addWidget(legend);
    }
    row->addStretch();
    // While the correction panel is open, changing the kind only changes the filter. The list is
    // reloaded on the next search.
    connect(m_kind, &QComboBox::currentIndexChanged, this, [this] {
        if (m_listOrPanel->currentIndex() == 0)
            search();
    });
    return bar;
}

// Each entry is inserted before the grid's select-all action, so correct, make-up and delete head
// the menu in that order. A separator goes before the preview action, and the follow action is
// appended after a final separator.
void TfrmStockNote::buildPopup()
{
    QMenu *popup = m_grid->popupMenu();
    QAction *first = m_grid->selectAllAction();
    m_correctAction = new QAction(QStringLiteral("更正购进药品有效期/批号/发票号/数量(&Config)"), popup);
    m_correctAction->setObjectName(QStringLiteral("N1"));
    popup->insertAction(first, m_correctAction);
    auto *makeUpMenu = new QMenu(QStringLiteral("采购退补(&TB)"), popup);
    makeUpMenu->setObjectName(QStringLiteral("N2"));
    QAction *withoutTax = namedAction(makeUpMenu, QStringLiteral("不含税价"), "N3");
    QAction *withTax = namedAction(makeUpMenu, QStringLiteral("含税价"), "N4");
    m_makeUpAction = popup->insertMenu(first, makeUpMenu);
    m_deleteAction = new QAction(QStringLiteral("删除(&Delete)"), popup);
    m_deleteAction->setObjectName(QStringLiteral("N5"));
    popup->insertAction(first, m_deleteAction);
    popup->insertSeparator(m_grid->previewAction());
    popup->addSeparator();
    // No right gates this action; openReconciliation needs only a current row.
    m_followAction = namedAction(popup, QStringLiteral("The operation follow(only adjust to try out)"), "N6");
    connect(m_correctAction, &QAction::triggered, this, &TfrmStockNote::startCorrection);
    connect(withoutTax, &QAction::triggered, this, [this] { makeUp(false); });
    connect(withTax, &QAction::triggered, this, [this] { makeUp(true); });
    connect(m_deleteAction, &QAction::triggered, this, &TfrmStockNote::deleteRecord);
    connect(m_followAction, &QAction::triggered, this, &TfrmStockNote::openReconciliation);
}

// The catch-all first items ("全部", a blank warehouse, an empty operator and conclusion) go in
// before the server lists. If loading fails, the boxes keep just these and the window still opens.
void TfrmStockNote::fillLists()
{
    m_drugKind->addItem(QStringLiteral("全部"));
    m_drugType->addItem(QStringLiteral("全部"));
    m_cabinet->addItem(QStringLiteral(" "));
    m_operator->addItem(QString());
    m_conclusion->addItem(QString());
    reportDataError(this, [&] {
        const LookupLists lists(*m_context.connection);
        m_drugKind->addItems(LookupLists::trimmedNames(lists.kinds()));
        m_drugType->addItems(LookupLists::names(lists.categories()));
        m_cabinet->addItems(LookupLists::trimmedNames(lists.warehouses()));
        m_conclusion->addItems(LookupLists::trimmedNames(lists.conclusions()));
        for (const LookupEntry &user : lists.users()) {
            const QString name = user.name.trimmed();
            m_operator->addItem(name);
            // Each entry is stored as "name=key". filter() maps the chosen name back to its key,
            // so with two users of the same trimmed name the first one's key wins.
            m_operatorIds << name + QLatin1Char('=') + user.key.trimmed();
        }
    });
    // Leaves the conclusion on its empty first item with empty edit text, so the acceptance report
    // starts without a conclusion.
    m_conclusion->setCurrentIndex(0);
    m_conclusion->setEditText(QString());
}

void TfrmStockNote::applyRights()
{
    // If reading the rights fails, the error is reported and m_rights keeps the value it had
    // before. The result is also stored on the shared login state.
    reportDataError(this, [this] { m_rights = getFormRights(*m_context.connection, m_context.login->FUserID, kModule); });
    m_context.login->gModuleRights = m_rights;
    // Each right is tested by containment, so one rights value enables print, delete, export and
    // config features independently.
    const auto has = [this](const char *word) { return m_rights.contains(QLatin1String(word)); };
    for (QPushButton *button : {m_acceptanceButton, m_printButton, m_summaryButton})
        button->setEnabled(has("PRINT"));
    m_grid->previewAction()->setEnabled(has("PRINT"));
    m_deleteButton->setEnabled(has("DELETE"));
    m_deleteAction->setEnabled(has("DELETE"));
    m_exportButton->setEnabled(has("EXP"));
    m_grid->saveAction()->setEnabled(has("EXP"));
    m_correctAction->setEnabled(has("CONFIG"));
    m_makeUpAction->setEnabled(has("CONFIG"));
    const QList<GridColumn> columns = m_grid->columns();
    // A column is hidden when its title is contained in the rights value, e.g. "进价" hides the
    // purchase price column for that user.
    for (int k = 0; k < columns.size(); ++k) {
        if (m_rights.contains(columns.at(k).title))
            m_grid->setColumnVisible(k, false);
    }
}

// Resets the import and ordering choices to their first items before the first search.
void TfrmStockNote::firstShown()
{
    m_nation->setCurrentIndex(0);
    m_order->setCurrentIndex(0);
    search();
}

// Returns true where it consumes the event. Everything else falls through to the base class.
bool TfrmStockNote::eventFilter(QObject *watched, QEvent *event)
{
    const auto isEnter = [event] {
        if (event->type() != QEvent::KeyPress)
            return false;
        const int key = static_cast<QKeyEvent *>(event)->key();
        return key == Qt::Key_Return || key == Qt::Key_Enter;
    };
    if (watched == m_supplier) {
        // Double-click or Enter in the supplier box opens the picker instead of reaching the line
        // edit.
        if (event->type() == QEvent::MouseButtonDblClick || isEnter()) {
            pickSupplier();
            return true;
        }
        // On leaving the box, a typed supplier is checked against the server and cleared if it is
        // unknown.
        if (event->type() == QEvent::FocusOut)
            checkSupplierName();
    } else if (watched == m_pinyin) {
        // The list follows each key release while the code is non-empty. Clearing the box does not
        // reload.
        if (event->type() == QEvent::KeyRelease && !m_pinyin->text().trimmed().isEmpty())
            search();
    } else if (watched == m_drugName || watched == m_drugNo) {
        // Enter only searches when there is text, and is consumed so it goes no further.
        if (isEnter() && !static_cast<QLineEdit *>(watched)->text().trimmed().isEmpty()) {
            search();
            return true;
        }
    } else if (event->type() == QEvent::MouseButtonPress && m_legends.contains(qobject_cast<QLineEdit *>(watched))) {
        // Clicking the legend of the already chosen kind searches directly, because
        // setCurrentIndex with an unchanged index emits no change signal. Any other legend sets
        // the combo, whose change handler searches.
        const int tag = watched->property("tag").toInt();
        if (m_kind->currentIndex() == tag)
            search();
        else
            m_kind->setCurrentIndex(tag);
        return true;
    }
    return TMDIChild::eventFilter(watched, event);
}

PurchaseRecordFilter TfrmStockNote::filter() const
{
    PurchaseRecordFilter f;
    f.start = m_start->date();
    f.end = m_end->date();
    f.currentBatches = m_currentBatches->isChecked();
    // Without workstation settings the pattern prefix is empty.
    f.likePrefix = m_context.settings ? m_context.settings->gLikePrefix : QString();
    f.pinyin = m_pinyin->text();
    f.drugName = m_drugName->text();
    f.drugNo = m_drugNo->text();
    f.supplier = m_supplier->text();
    f.drugType = m_drugType->currentText();
    f.drugKind = m_drugKind->currentText();
    f.nation = m_nation->currentIndex();
    f.freeCondition = m_freeCondition->text();
    f.hiddenInvoice = m_context.login->FUserInvoiceNo;
    f.cabinet = m_cabinet->currentText();
    // An empty operator choice leaves operatorId unset. Otherwise the name is matched against the
    // "name=key" entries: for "A=7", section 0 is "A" and section 1 is "7".
    const QString operatorName = m_operator->currentText().trimmed();
    if (!operatorName.isEmpty()) {
        for (const QString &entry : m_operatorIds) {
            if (entry.section(QLatin1Char('='), 0, 0) == operatorName) {
                f.operatorId = entry.section(QLatin1Char('='), 1);
                break;
            }
        }
    }
    // Kind, GSP type and ordering are sent as indices into their combos' item lists.
    f.kind = m_kind->currentIndex();
    f.gspType = m_gspType->currentIndex();
    f.order = m_order->currentIndex();
    return f;
}

void TfrmStockNote::search()
{
    const PurchaseRecordFilter f = filter();
    // A free condition that is no single expression is refused before the last list goes.
    Sql sql;
    // Building the SQL can fail, for instance on the free condition. Returning here leaves the
    // current list open and unchanged.
    if (!reportDataError(this, [&] { sql = PurchaseRecordQuery::list(f); }))
        return;
    WaitWindowScope wait(QStringLiteral("正在加载数据......"));
    m_list->close();
    // The SQL is kept without its ORDER BY, because printSummary wraps it in total queries.
    m_listSql = sql;
    m_list->setCommandText(sql + PurchaseRecordQuery::ordering(f.order));
    // The old list is already closed here, so a failing open leaves the grid empty.
    reportDataError(this, [this] { m_list->open(); });
}

// True only for an open list with at least one row. The record helpers below read the list's
// current row.
bool TfrmStockNote::hasCurrentRow() const
{
    return m_list->active() && !m_list->isEmpty();
}

// Returns true after showing the refusal, so callers can stop in one test. Administrators pass
// silently.
bool TfrmStockNote::refusedToNonAdmin()
{
    if (m_context.login->FIsAdmin)
        return false;
    MessageService::box(kNoRight, QString(), MessageButtons::Ok, MessageIcon::None, this);
    return true;
}

void TfrmStockNote::deleteRecord()
{
    // The rights check comes first, so a non-admin gets the refusal even when the list is empty.
    if (refusedToNonAdmin() || !hasCurrentRow())
        return;
    const PurchaseRecord record = PurchaseRecord::fromCurrentRow(*m_list);
    const QString label = PurchaseRecordChanges::recordLabel(record);
    if (MessageService::box(QStringLiteral("你真的要删除[") + label + QStringLiteral("]吗？") + QStringLiteral("如果按确定，") + QLatin1Char('\r')
                                + QStringLiteral("将删除与其相关的所有数据记录！"),
                            QStringLiteral("警告:不可恢复!"), MessageButtons::OkCancel, MessageIcon::Warning, this)
        != MsgOk)
        return;
    // Starts as Deleted, so only an explicit refusal from deleteRecord changes what follows.
    PurchaseRecordChanges::Deletion outcome = PurchaseRecordChanges::Deletion::Deleted;
    PurchaseRecordChanges changes(*m_context.connection, m_context.login->FUserID, m_context.login->FUserName);
    if (!reportDataError(this, [&] { outcome = changes.deleteRecord(record); }, QStringLiteral("删除失败，没有删除任何记录：")))
        return;
    // A refusal because of sales changes nothing, so the list is not reloaded.
    if (outcome == PurchaseRecordChanges::Deletion::RefusedSold) {
        MessageService::warning(PurchaseRecordChanges::soldRefusal(), QStringLiteral("警告"), this);
        return;
    }
    search();
}

void TfrmStockNote::startCorrection()
{
    if (refusedToNonAdmin() || !hasCurrentRow())
        return;
    // The record is copied when editing starts. confirmCorrection corrects this copy even if the
    // list has moved on since.
    m_editing = PurchaseRecord::fromCurrentRow(*m_list);
    m_editDrugName->setText(m_editing.drugName);
    m_editValidTime->setDate(m_editing.validTime);
    m_editPasselNo->setText(m_editing.passelNo);
    m_editInvoiceNo->setText(m_editing.invoiceNo);
    m_editQuantity->setText(plainNumberText(m_editing.quantity));
    m_editSupplier->setText(m_editing.supplierName);
    // A supplier that is already recorded cannot be edited. Only an empty one may be typed, and
    // only then is it sent (see confirmCorrection).
    m_editSupplier->setReadOnly(!m_editing.supplierName.isEmpty());
    m_listOrPanel->setCurrentIndex(1);
}

// Unticking asks for confirmation, because quantities in stock would change too. Cancelling ticks
// the box again. Ticking needs no question.
void TfrmStockNote::purchaseOnlyToggled(bool ticked)
{
    if (!ticked
        && MessageService::box(QStringLiteral("确定同时修改库存中相应药品的数量？"), QStringLiteral("注意"), MessageButtons::OkCancel,
                               MessageIcon::Question, this)
               != MsgOk)
        m_purchaseOnly->setChecked(true);
    paintPurchaseOnly();
}

void TfrmStockNote::paintPurchaseOnly()
{
    setTextColour(m_purchaseOnly, m_purchaseOnly->isChecked() ? QColor(Qt::black) : QColor(Qt::red));
}

void TfrmStockNote::showList()
{
    m_listOrPanel->setCurrentIndex(0);
}

void TfrmStockNote::cancelCorrection()
{
    showList();
}

void TfrmStockNote::confirmCorrection()
{
    double quantity = 0;
    // NumberSign::Any lets a negative value parse, so it gets its own message below instead of
    // "input error".
    if (!readPlainNumberText(m_editQuantity->text(), &quantity, NumberSign::Any)) {
        MessageService::warning(QStringLiteral("对不起，数量输入错误！"), QStringLiteral("警告"), this);
        return;
    }
    if (quantity < 0) {
        MessageService::warning(QStringLiteral("对不起，数量不能为负数！"), QStringLiteral("警告"), this);
        return;
    }
    if (MessageService::box(QStringLiteral("你真的要修改[") + m_editing.drugName + QStringLiteral("]吗？"), QStringLiteral("警告"),
                            MessageButtons::OkCancel, MessageIcon::Warning, this)
        != MsgOk) {
        // Declining leaves the panel and drops the typed changes. The copy in m_editing is
        // replaced at the next correction.
        showList();
        return;
    }
    PurchaseCorrection c;
    c.validTime = m_editValidTime->date();
    c.passelNo = m_editPasselNo->text();
    c.invoiceNo = m_editInvoiceNo->text();
    c.quantity = quantity;
    c.purchaseOnly = m_purchaseOnly->isChecked();
    // A typed supplier is only sent when the field was editable, i.e. the record had no supplier.
    if (!m_editSupplier->isReadOnly())
        c.typedSupplier = m_editSupplier->text();
    QStringList notices;
    bool failed = false;
    // Any DataError from the correction is caught, and only a generic failure message is shown.
    // The list is not reloaded in that case.
    try {
        notices = PurchaseRecordChanges(*m_context.connection, m_context.login->FUserID, m_context.login->FUserName).correct(m_editing, c);
    } catch (const DataError &) {
        failed = true;
    }
    // The list page comes back before any message, whether the correction succeeded or not.
    showList();
    if (failed) {
        MessageService::error(QStringLiteral("更改失败"), QStringLiteral("错误"), this);
        return;
    }
    // Notices from a successful correction are shown one warning at a time before the reload.
    for (const QString &notice : std::as_const(notices))
        MessageService::warning(notice, QStringLiteral("警告"), this);
    search();
}

void TfrmStockNote::makeUp(bool withTax)
{
    if (refusedToNonAdmin() || !hasCurrentRow())
        return;
    const PurchaseRecord record = PurchaseRecord::fromCurrentRow(*m_list);
    if (!MessageService::question(QStringLiteral("确定要对") + record.drugName + QStringLiteral("进行退补操作？"), QStringLiteral("提示"), this))
        return;
    QString typed;
    // Both prompts show the record's current price as a guide. Cancelling or entering blank text
    // ends the re-pricing with no change.
    if (withTax)
        inputBoxEx(QStringLiteral("采购退补(请输入含税价)"),
                   QStringLiteral("原含税进价:") + generalNumberText(record.taxPrice) + QStringLiteral(" 现含税进价:        "), QString(), typed);
    else
        inputBoxEx(QStringLiteral("采购退补(建议输入8位小数的不含税价)"),
                   QStringLiteral("原进价:") + generalNumberText(record.price) + QStringLiteral(" 现进价:      "), QString(), typed);
    if (typed.trimmed().isEmpty())
        return;
    MadeUpPrice price;
    // madeUpPrice turns the typed value into a price pair using the record's tax rate, or returns
    // a non-empty refusal text for input it will not accept.
    const QString refusal = madeUpPrice(typed, withTax, record.taxRate, &price);
    if (!refusal.isEmpty()) {
        MessageService::warning(refusal, QStringLiteral("警告"), this);
        return;
    }
    QStringList notices;
    bool changed = false;
    PurchaseRecordChanges changes(*m_context.connection, m_context.login->FUserID, m_context.login->FUserName);
    if (!reportDataError(this, [&] { changed = changes.makeUp(record, price.price, price.taxPrice, &notices); },
                         QStringLiteral("退补失败，没有更改任何记录：")))
        return;
    // Notices are shown even when nothing changed. The list is reloaded only when the re-pricing
    // changed records.
    for (const QString &notice : std::as_const(notices))
        MessageService::warning(notice, QStringLiteral("警告"), this);
    if (changed)
        search();
}

void TfrmStockNote::openReconciliation()
{
    if (!hasCurrentRow())
        return;
    const PurchaseRecord record = PurchaseRecord::fromCurrentRow(*m_list);
    // The batch is described by the current row: its name, stock id, batch number, expiry day as
    // text, and the Drug_ID field read directly from the list.
    Tfusetryit::Batch batch;
    batch.drugName = record.drugName;
    batch.stockId = record.stockId;
    batch.passelNo = record.passelNo;
    batch.validTime = dayText(record.validTime);
    batch.drugId = int(m_list->fieldByName(QStringLiteral("Drug_ID")).asInteger());
    // The dialog gets the window as parent and runs modally.
    auto *dialog = new Tfusetryit(*m_context.connection, batch, this);
    dialog->exec();
}

void TfrmStockNote::pickSupplier()
{
    pickSupplierInto(m_context, this, m_supplier);
}

void TfrmStockNote::checkSupplierName()
{
    const QString name = m_supplier->text();
    if (name.trimmed().isEmpty())
        return;
    bool known = true;
    // If the lookup fails, known stays true and the typed name is kept.
    reportDataError(this, [&] { known = LookupLists(*m_context.connection).supplierExists(name); });
    if (!known)
        m_supplier->clear();
}

void TfrmStockNote::pickDrugNumber()
{
    Tfrmseletreefl picker(*m_context.connection, *m_context.login, this);
    // When nothing is picked, the box takes the code of a default node. A search follows only when
    // that code is non-empty.
    const QString code = picker.pick().value_or(CategoryNode()).code;
    m_drugNo->setText(code);
    if (!code.isEmpty())
        search();
}

// Loads the template and shows it over the list; a missing template shows the window's empty report.
void TfrmStockNote::printTemplate(const QString &name, const QHash<QString, QVariant> &variables)
{
    // The list is offered to the template under "UserQry", the same name the list was created
    // with.
    DataSetReportSource source(*m_list);
    Report report;
    report.setDataSource(QStringLiteral("UserQry"), &source);
    // Variables are set before the template loads.
    for (auto it = variables.cbegin(); it != variables.cend(); ++it)
        report.setVariable(it.key(), it.value());
    // With KeepLayout, a missing template still gives a report, so only other load failures stop
    // here with a message.
    ReportResult result = report.loadTemplate(name, Report::MissingTemplate::KeepLayout);
    if (!result) {
        MessageService::error(result.error(), QStringLiteral("错误"), this);
        return;
    }
    showReport(report);
}

void TfrmStockNote::printList()
{
    // isShopMan tells the template whether the user is an administrator.
    printTemplate(QStringLiteral("药品购进记录.frf"), {{QStringLiteral("isShopMan"), m_context.login->FIsAdmin}});
}

void TfrmStockNote::printSummary()
{
    // Needs a loaded list and the SQL of the last search. Without them nothing is printed.
    if (!m_list->active() || m_listSql.isEmpty())
        return;
    QString total;
    QString retail;
    if (!reportDataError(this, [&] {
            // As the server's figure reads as text: up to 15 significant digits.
            const auto sum = [this](const Sql &sql) {
                const QVariant value = m_context.connection->query(kQuery, sql).value(0, 0);
                // A null total, as for a range with no rows, is shown as empty text rather than
                // zero.
                return value.isNull() ? QString() : generalNumberText(value.toDouble());
            };
            total = sum(PurchaseRecordQuery::taxInclusiveTotalSql(m_listSql));
            retail = sum(PurchaseRecordQuery::retailTotalSql(m_listSql));
        }))
        return;
    QString maker;
    // The maker is the operator of the list's current row, or empty when the list has no rows.
    if (!m_list->isEmpty())
        maker = m_list->fieldByName(QStringLiteral("UserName")).asString().trimmed();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // The signatory and settlement fields are sent empty for the template to show.
    const QHash<QString, QVariant> variables
        = {{QStringLiteral("总计金额"), total},
           {QStringLiteral("总计金额2"), retail},
           {QStringLiteral("isShopMan"), m_context.login->FIsAdmin},
           {QStringLiteral("标题"), QString(m_context.login->gCompanyName + QStringLiteral("药品购进记录汇总表"))},
           {QStringLiteral("制单人"), maker},
           {QStringLiteral("复核人"), QString()},
           {QStringLiteral("收款人"), QString()},
           {QStringLiteral("收货人"), QString()},
           {QStringLiteral("结算方式"), QString()}};
    QApplication::restoreOverrideCursor();
    printTemplate(QStringLiteral("药品购进记录汇总.frf"), variables);
}

void TfrmStockNote::printAcceptance()
{
    // The button is disabled without the PRINT right, so this test stops the report when that
    // right is missing.
    if (!m_acceptanceButton->isEnabled())
        return;
    const QString kind = m_drugKind->currentText();
    const QString gsp = m_gspType->currentText();
    // The unit title wraps kind and GSP type in brackets after the company name. Kind "K" and type
    // "T" give "company【K-T】", and an empty kind gives "company【T】".
    const QString unit = m_context.login->gCompanyName + QStringLiteral("【") + (kind.isEmpty() ? QString() : kind + QLatin1Char('-')) + gsp
        + QStringLiteral("】");
    printTemplate(QStringLiteral("药品质量验收记录.frf"),
                  {{QStringLiteral("isShopMan"), m_context.login->FIsAdmin},
                   {QStringLiteral("单位名称"), unit},
                   {QStringLiteral("时间段"), QString(dayText(m_start->date()) + QStringLiteral("至") + dayText(m_end->date()))},
                   {QStringLiteral("合格"), m_conclusion->currentText().trimmed()}});
}

void TfrmStockNote::exportList()
{
    // Export is delegated together with the login, which the helper takes to decide how many rows
    // it exports.
    exportAllRowsForAdmin(m_grid, *m_context.login, this);
}

} // namespace qwn
