/*
 * Queries purchase bills for one of three sources, accepted, rejected or contract, fixed at
 * construction; the two subclasses pick rejected and contract. build() makes two tabs: a bill list
 * with its lines grid below it, and supplier statistics. It then sets the bill dates from server
 * time and applies rights only for the accepted source, while firstShown() fills the lookup lists.
 * searchBills() opens the bill set, and a click, header click or key release on the bill grid
 * reloads the current bill's lines. Printing goes through previewGrid(), which reads the header
 * texts kept by printBill(), or through report templates. The showReport, showGridPreview and
 * showDisplay hooks default to the real modal UI.
 */
#include "purchasing/TfrmSupplyerBill.h"

#include "common/LookupLists.h"
#include "common/ModuleRights.h"
#include "common/ServerTime.h"
#include "common/ResultValues.h"
#include "common/WorkstationSettings.h"
#include "common/login/LoginState.h"
#include "common/widgets/FormKit.h"
#include "common/widgets/GridExport.h"
#include "common/widgets/TfrmWaitForm.h"
#include "data/ClientDataSet.h"
#include "data/SocketConnection.h"
#include "masterdata/CategoryNode.h"
#include "masterdata/Tfrmseletreefl.h"
#include "money/Money.h"
#include "platform/grid/DataGrid.h"
#include "platform/grid/GridPrinter.h"
#include "platform/report/DataSetReportSource.h"
#include "platform/report/Report.h"
#include "purchasing/PurchaseListPrint.h"
#include "purchasing/StockInPickers.h"
#include "purchasing/TfrmSupplyerBillDisp.h"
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
#include <QRadioButton>
#include <QSpinBox>
#include <QSplitter>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace qwn {

namespace {

// Module name under which applyRights() asks the server for this window's rights.
const QString kModule = QStringLiteral("采购单查询");
const QString kQuery = QStringLiteral("UsersQuery");
// First item of the drug type, drug kind, nation and direction choices, so index 0 stands for
// every value.
const QString kAll = QStringLiteral("全部");

// Builds a grid column whose display format comes from a Latin-1 literal; the empty default leaves
// the value unformatted.
GridColumn column(const QString &field, const QString &title, int width, const char *format = "")
{
    return GridColumn(field, title, width, QLatin1String(format));
}

// A column with a sum footer; money defaults to "0.00", and quantity columns pass "" to keep the
// raw sum.
GridColumn summed(const QString &field, const QString &title, int width, const char *format = "0.00")
{
    return column(field, title, width, format).withFooter(GridFooter::sum());
}

// The box sizes itself from a minimum of 6 characters rather than from its longest item, so long
// lookup names do not widen the filter grid.
QComboBox *combo(const char *name, QWidget *parent, const QStringList &items = {})
{
    auto *box = named<QComboBox>(name, parent);
    box->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    box->setMinimumContentsLength(6);
    box->addItems(items);
    return box;
}

// Only a key press of Return or keypad Enter counts; eventFilter() uses this to open the supplier
// pick list.
bool isEnter(QEvent *event)
{
    if (event->type() != QEvent::KeyPress)
        return false;
    const int key = static_cast<QKeyEvent *>(event)->key();
    return key == Qt::Key_Return || key == Qt::Key_Enter;
}

} // namespace

// The plain window is the accepted-bill query.
TfrmSupplyerBill::TfrmSupplyerBill(const WindowContext &context, QWidget *parent)
    : TfrmSupplyerBill(context, PurchaseBillSource::Accepted, parent)
{
}

// Bills and lines share the "UsersQuery" provider and statistics use "UserQry". The one
// GridPrinter is handed to every grid by makeGrid(), so header texts set for one preview stay on
// the printer for the next.
TfrmSupplyerBill::TfrmSupplyerBill(const WindowContext &context, PurchaseBillSource source, QWidget *parent)
    : TMDIChild(parent), m_context(context), m_source(source),
      m_bills(new ClientDataSet(context.connection, QStringLiteral("UsersQuery"), this)),
      m_lines(new ClientDataSet(context.connection, QStringLiteral("UsersQuery"), this)),
      m_statistics(new ClientDataSet(context.connection, QStringLiteral("UserQry"), this)), m_printer(new GridPrinter(this))
{
    // Default hooks: modal report preview, grid print preview and modal dialog. They are members
    // and can be replaced after construction.
    showReport = [this](Report &report) { report.previewModal(this); };
    showGridPreview = [](DataGrid *grid) { grid->preview(); };
    showDisplay = [](TfrmSupplyerBillDisp *display) { display->exec(); };
    build();
}

TfrmSupplyerBill::~TfrmSupplyerBill() = default;

// Rejected-goods variant; pick() then chooses its second text everywhere.
TfrmSupplyerBill_js::TfrmSupplyerBill_js(const WindowContext &context, QWidget *parent)
    : TfrmSupplyerBill(context, PurchaseBillSource::Rejected, parent)
{
}

// Contract variant; pick() then chooses its third text, and the bill tab gains the delete button
// and the contract columns.
TfrmSupplyerBill_cght::TfrmSupplyerBill_cght(const WindowContext &context, QWidget *parent)
    : TfrmSupplyerBill(context, PurchaseBillSource::Contract, parent)
{
}

// Rejected is tested before contract, and any other source gets the first text. For example, with
// the Contract source, pick("a", "b", "c") returns "c".
QString TfrmSupplyerBill::pick(const char *accepted, const char *rejectedGoods, const char *contracts) const
{
    return QString::fromUtf8(rejected() ? rejectedGoods : contract() ? contracts : accepted);
}

// The tabs must be built before the dates are set and before applyRights(), because both use the
// controls the tabs create.
void TfrmSupplyerBill::build()
{
    setObjectName(pick("frmSupplyerBill", "frmSupplyerBill_js", "frmSupplyerBill_cght"));
    setWindowTitle(pick("采购单查询", "拒收单查询", "采购合同查询"));
    m_pages = named<QTabWidget>("PageControl1", this);
    m_pages->addTab(buildBillTab(), pick("采购清单查询", "采购拒收清单查询", "采购合同清单查询"));
    m_pages->addTab(buildStatisticsTab(), pick("供货商采购统计", "供货商采购拒收统计", "供货商采购合同统计"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->addWidget(m_pages);
    QDate today = QDate::currentDate();
    // If reading server time fails, the error is reported and both bill dates keep the local date.
    reportDataError(this, [&] { today = serverNow(*m_context.connection).date(); });
    m_from->setDate(today);
    m_to->setDate(today);
    // Only the accepted source reads rights. The other two sources keep print, export and every
    // column enabled, and leave m_rights empty.
    if (m_source == PurchaseBillSource::Accepted)
        applyRights();
    m_pages->setCurrentIndex(0);
}

// Every grid gets the shared printer and the same export setup: "Save selection as" with file name
// Drugfile1 in five formats.
DataGrid *TfrmSupplyerBill::makeGrid(const char *name, QWidget *parent, bool multiSelect)
{
    auto *grid = named<DataGrid>(name, parent);
    grid->setPrinter(m_printer);
    grid->setMultiSelect(multiSelect);
    grid->setSaveItem(DataGrid::SaveItem::SaveSelectionAs);
    grid->setExportFileName(QStringLiteral("Drugfile1"));
    grid->setExportFormats({TableExport::Format::Xlsx, TableExport::Format::Txt, TableExport::Format::Csv,
                            TableExport::Format::Html, TableExport::Format::Rtf});
    // The preview sets the grid's own centre header first.
    disconnect(grid->previewAction(), &QAction::triggered, grid, nullptr);
    // With the grid's own preview slot removed, the action runs only previewGrid(), which ends in
    // the showGridPreview hook.
    connect(grid->previewAction(), &QAction::triggered, this, [this, grid] { previewGrid(grid); });
    return grid;
}

// A supplier name box with its "..." button: the pick list, also on a double click or Enter; a
// name no supplier has is removed when the box is left.
QLineEdit *TfrmSupplyerBill::supplierBox(const char *name, QWidget *parent, QLayout **row)
{
    auto *box = named<QLineEdit>(name, parent);
    // The button's object name is the box name plus "Button", e.g. "CmbSupplyerButton".
    auto *button = named<QToolButton>(QByteArray(name).append("Button").constData(), parent);
    button->setText(QStringLiteral("..."));
    connect(button, &QToolButton::clicked, this, [this, box] { pickSupplier(box); });
    // eventFilter() handles the box's double click, Enter and focus loss.
    box->installEventFilter(this);
    auto *layout = new QHBoxLayout;
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(1);
    layout->addWidget(box, 1);
    layout->addWidget(button);
    *row = layout;
    return box;
}

// Long but flat: the page's controls are made and laid out in the order they stand on it.
QWidget *TfrmSupplyerBill::buildBillTab()
{
    auto *page = named<QWidget>("TabSheet1", this);
    auto *group = named<QGroupBox>("GroupBox1", page, pick("采购信息", "拒收信息", "合同信息"));
    auto *grid = new QGridLayout(group);
    m_from = namedDateEdit("D1", group);
    m_to = namedDateEdit("D2", group);
    grid->addWidget(new QLabel(pick("采购入库日期从", "拒收日期从", "采购合同日期从"), group), 0, 0, Qt::AlignRight);
    grid->addWidget(m_from, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("至"), group), 0, 2, Qt::AlignRight);
    grid->addWidget(m_to, 0, 3);
    QLayout *supplierRow = nullptr;
    m_billSupplier = supplierBox("CmbSupplyer", group, &supplierRow);
    grid->addWidget(new QLabel(pick("供应商名称:", "供应商名称:", "供货单位名称:"), group), 0, 4, Qt::AlignRight);
    grid->addLayout(supplierRow, 0, 5);
    grid->addWidget(new QLabel(QStringLiteral("单据编号  :"), group), 1, 0, Qt::AlignRight);
    m_billNumber = named<QLineEdit>("edtBillNo", group);
    grid->addWidget(m_billNumber, 1, 1, 1, 3);
    m_maker = combo("edtOpMan", group);
    m_maker->setEditable(true);
    grid->addWidget(new QLabel(QStringLiteral("制单人:"), group), 1, 4, Qt::AlignRight);
    grid->addWidget(m_maker, 1, 5);
    // The serial-number range exists only for accepted bills, so m_serialRange stays null for the
    // other sources and searchBills() tests it before use.
    if (m_source == PurchaseBillSource::Accepted) {
        m_serialRange = named<QCheckBox>("ckXH", group, QStringLiteral("序号从"));
        m_serialFrom = named<QSpinBox>("x1", group);
        m_serialTo = named<QSpinBox>("x2", group);
        for (QSpinBox *box : {m_serialFrom, m_serialTo}) {
            // Both bounds allow 0 to 999999999 and stay disabled until the 序号从 box is ticked.
            box->setRange(0, 999999999);
            box->setEnabled(false);
        }
        auto *range = new QHBoxLayout;
        range->addWidget(m_serialRange);
        range->addWidget(m_serialFrom, 1);
        range->addWidget(new QLabel(QStringLiteral("…"), group));
        range->addWidget(m_serialTo, 1);
        grid->addLayout(range, 2, 0, 1, 4);
        connect(m_serialRange, &QCheckBox::toggled, this, [this](bool on) {
            m_serialFrom->setEnabled(on);
            m_serialTo->setEnabled(on);
        });
    }
    m_count = named<QLabel>("LTimes", group, QStringLiteral("计次:"));
    grid->addWidget(m_count, 2, 4, 1, 2);
    QPushButton *search = namedButton(pick("查  询", "查  询", "查    询"), "btSearch", group);
    m_billPrint = namedButton(pick("打  印", "打  印", "打   印"), "btprn1", group);
    m_billExport = namedButton(pick("导  出", "导  出", "导   出"), "btprn2", group);
    QPushButton *clear = namedButton(QStringLiteral("清除条件"), "btClear", group);
    auto *buttons = new QVBoxLayout;
    buttons->addWidget(search);
    buttons->addWidget(m_billPrint);
    buttons->addWidget(m_billExport);
    buttons->addWidget(clear);
    // Only the contract query can delete a bill, and deleteContract() still checks for an
    // administrator.
    if (contract()) {
        QPushButton *remove = namedButton(QStringLiteral("删除单据"), "btDelete", group);
        buttons->addWidget(remove);
        connect(remove, &QPushButton::clicked, this, &TfrmSupplyerBill::deleteContract);
    }
    grid->addLayout(buttons, 0, 6, 3, 1);
    grid->setColumnStretch(5, 1);

    // Rows can be multi-selected only in the accepted query.
    const bool multi = m_source == PurchaseBillSource::Accepted;
    m_billGrid = makeGrid("DBGridEh1", page, multi);
    // Contracts read the maker from oper_id and the other sources from UserName; openDisplay() and
    // printBill() pick their field the same way.
    QList<GridColumn> billColumns
        = {column(QStringLiteral("AID"), QStringLiteral("序号"), 50),
           column(QStringLiteral("InStock_ID"), QStringLiteral("单据编号"), 150),
           column(QStringLiteral("Name"), pick("供应商", "供货单位", "供货单位"), 150),
           column(QStringLiteral("InStockTime"), pick("入库日期", "入库拒收日期", "录单日期"), 80, "yyyy-mm-dd"),
           summed(QStringLiteral("shlvMoney"), QStringLiteral("含税金额"), 80),
           column(contract() ? QStringLiteral("oper_id") : QStringLiteral("UserName"), QStringLiteral("制单人"), 70)};
    // The hidden flag2 column is read by the row colouring below, and the reviewer column is shown
    // only for contracts.
    if (contract())
        billColumns << column(QStringLiteral("flag2"), QStringLiteral("F"), 20).hidden()
                    << column(QStringLiteral("passman"), QStringLiteral("审核人"), 70);
    m_billGrid->setColumns(billColumns);
    m_billGrid->setDataSet(m_bills);
    // Returns are red; so are contracts not yet executed.
    m_billGrid->setRowColor([this](int row) {
        if (contract()) {
            const int c = m_bills->fieldIndex(QStringLiteral("flag2"));
            // A set without the column colours nothing. For contracts, any flag2 other than 1
            // paints the row red.
            return c >= 0 && m_bills->value(row, c).toInt() != 1 ? QColor(Qt::red) : QColor();
        }
        // Outside contracts, a negative tax-inclusive amount marks a return, e.g. shlvMoney −12.50
        // gives a red row.
        const int c = m_bills->fieldIndex(QStringLiteral("shlvMoney"));
        return c >= 0 && m_bills->value(row, c).toDouble() < 0 ? QColor(Qt::red) : QColor();
    });
    m_lineGrid = makeGrid("DBGridEh2", page, multi);
    // The fourteen columns shared by all sources; the branch below removes one, depending on the
    // source.
    QList<GridColumn> lineColumns = {column(QStringLiteral("DrugName"), pick("品名", "品 名", "品 名"), 120),
                                     column(QStringLiteral("MedicamentType"), pick("剂型", "剂 型", "剂 型"), 50),
                                     column(QStringLiteral("DrugSpec"), QStringLiteral("规格"), 80),
                                     column(QStringLiteral("Manufacturer"), QStringLiteral("生产厂商"), 120),
                                     column(QStringLiteral("DrugUnit"), QStringLiteral("单位"), 40),
                                     column(QStringLiteral("PasselNO"), QStringLiteral("批号"), 70),
                                     summed(QStringLiteral("InstockTotal"), QStringLiteral("数量"), 55, ""),
                                     column(QStringLiteral("FinishAmount"), QStringLiteral("完成数量"), 60),
                                     column(QStringLiteral("Shlv"), QStringLiteral("税率"), 40),
                                     column(QStringLiteral("InPrice"), QStringLiteral("进价"), 60, "0.00##"),
                                     summed(QStringLiteral("InstockMoney"), QStringLiteral("金额"), 75),
                                     summed(QStringLiteral("shlvMoney"), QStringLiteral("含税金额"), 75),
                                     column(QStringLiteral("Quality"), QStringLiteral("质量"), 45),
                                     column(QStringLiteral("Change_InStocktotal"), QStringLiteral("变更数量"), 60)};
    if (contract()) {
        // Contracts lose the last column (变更数量), then gain 未完成数量 and the hidden flag read by the
        // line colouring.
        lineColumns.removeAt(lineColumns.size() - 1);
        lineColumns << column(QStringLiteral("cgAmount"), QStringLiteral("未完成数量"), 70)
                    << column(QStringLiteral("flag"), QStringLiteral("F"), 20).hidden();
    } else {
        // Index 7 is 完成数量 (FinishAmount), so accepted and rejected lines keep 变更数量 but show no
        // completed quantity.
        lineColumns.removeAt(7);
    }
    // Index 0 is still the drug name after either removal, so the 合计 footer lands under the first
    // column.
    lineColumns[0] = lineColumns[0].withFooter(GridFooter::fixed(QStringLiteral("合计")));
    m_lineGrid->setColumns(lineColumns);
    // The drug name column stays visible while the line grid scrolls sideways.
    m_lineGrid->setFrozenColumns(1);
    m_lineGrid->setDataSet(m_lines);
    // Return lines are red; so are contract lines not yet fully received.
    m_lineGrid->setRowColor([this](int row) {
        if (contract()) {
            const int c = m_lines->fieldIndex(QStringLiteral("flag"));
            return c >= 0 && m_lines->value(row, c).toInt() != 1 ? QColor(Qt::red) : QColor();
        }
        // A negative quantity marks a return line.
        const int c = m_lines->fieldIndex(QStringLiteral("InstockTotal"));
        return c >= 0 && m_lines->value(row, c).toDouble() < 0 ? QColor(Qt::red) : QColor();
    });

    auto *split = named<QSplitter>("Splitter1", page);
    split->addWidget(m_billGrid);
    split->addWidget(m_lineGrid);
    split->setStretchFactor(0, 2);
    split->setStretchFactor(1, 3);
    // The starting split gives about 560 pixels to bills and 700 to lines, and the stretch factors
    // keep a 2:3 ratio on resize.
    split->setSizes({560, 700});
    auto *layout = new QVBoxLayout(page);
    layout->addWidget(group);
    layout->addWidget(split, 1);

    connect(search, &QPushButton::clicked, this, &TfrmSupplyerBill::searchBills);
    connect(m_billPrint, &QPushButton::clicked, this, &TfrmSupplyerBill::printBill);
    connect(m_billExport, &QPushButton::clicked, this, &TfrmSupplyerBill::exportLines);
    connect(clear, &QPushButton::clicked, this, &TfrmSupplyerBill::clearConditions);
    // A click on a bill row or a header section reloads the lines of the current bill.
    connect(m_billGrid, &QAbstractItemView::clicked, this, &TfrmSupplyerBill::showBillLines);
    connect(m_billGrid, &QAbstractItemView::doubleClicked, this, &TfrmSupplyerBill::openDisplay);
    connect(m_billGrid->horizontalHeader(), &QHeaderView::sectionClicked, this, &TfrmSupplyerBill::showBillLines);
    // Key releases on the bill grid also reload the lines, so moving with the arrow keys keeps
    // them in step; see eventFilter().
    m_billGrid->installEventFilter(this);
    return page;
}

// Long but flat: the page's controls are made and laid out in the order they stand on it.
QWidget *TfrmSupplyerBill::buildStatisticsTab()
{
    auto *page = named<QWidget>("TabSheet2", this);
    auto *group = named<QGroupBox>("GroupBox2", page, QStringLiteral("统计条件"));
    auto *grid = new QGridLayout(group);
    // Places a label at grid column col*2 and its control at col*2+1. For example, pair(1, 2, ...)
    // uses columns 4 and 5 of that row.
    const auto pair = [grid, group](int row, int col, const QString &label, QWidget *control) {
        grid->addWidget(new QLabel(label, group), row, col * 2, Qt::AlignRight);
        grid->addWidget(control, row, col * 2 + 1);
    };
    m_start = namedDateEdit("DtpStartTime", group);
    pair(0, 0, QStringLiteral("日 期 从"), m_start);
    m_end = namedDateEdit("DtpEndTime", group);
    pair(1, 0, QStringLiteral("到"), m_end);
    QLayout *supplierRow = nullptr;
    m_statisticsSupplier = supplierBox("CmbSupperly", group, &supplierRow);
    grid->addWidget(new QLabel(QStringLiteral("供 应 商"), group), 2, 0, Qt::AlignRight);
    grid->addLayout(supplierRow, 2, 1);
    m_pinyin = named<QLineEdit>("EdtPY_Code", group);
    // Pinyin codes are forced to upper case as they are typed.
    forceCase(m_pinyin, LetterCase::Upper);
    pair(0, 1, QStringLiteral("拼音编码"), m_pinyin);
    m_drugName = named<QLineEdit>("EdtDrugName", group);
    pair(1, 1, QStringLiteral("通 用 名"), m_drugName);
    m_drugNo = named<QLineEdit>("edtDrugNo", group);
    auto *drugNoButton = named<QToolButton>("edtDrugNoButton", group);
    drugNoButton->setText(QStringLiteral("..."));
    auto *drugNoRow = new QHBoxLayout;
    drugNoRow->setSpacing(1);
    drugNoRow->addWidget(m_drugNo, 1);
    drugNoRow->addWidget(drugNoButton);
    grid->addWidget(new QLabel(QStringLiteral("编号"), group), 2, 2, Qt::AlignRight);
    grid->addLayout(drugNoRow, 2, 3);
    m_drugType = combo("CmbDrugType", group);
    pair(0, 2, QStringLiteral("药品种类"), m_drugType);
    m_drugKind = combo("CmbDrugKind", group);
    pair(1, 2, QStringLiteral("药品类别"), m_drugKind);
    m_nation = combo("CmbDrugNation", group, {kAll, QStringLiteral("进口药"), QStringLiteral("非进口药")});
    pair(2, 2, QStringLiteral("进 口 药"), m_nation);
    m_cabinet = combo("CmbCabinet", group);
    pair(0, 3, QStringLiteral("存放仓库"), m_cabinet);
    m_operator = combo("cmbOperMan", group);
    pair(1, 3, QStringLiteral("操作人"), m_operator);
    grid->addWidget(new QLabel(QStringLiteral("高    级"), group), 3, 0, Qt::AlignRight);
    m_freeCondition = named<QLineEdit>("edtSQL", group);
    grid->addWidget(m_freeCondition, 3, 1, 1, 5);
    // Despite the member name, the box is labelled 时间段统计 and starts ticked. printStatistics()
    // prints the template when it is ticked and the grid preview when it is not.
    m_byTaxRate = named<QCheckBox>("CheckBox1", group, QStringLiteral("时间段统计"));
    m_byTaxRate->setChecked(true);
    grid->addWidget(m_byTaxRate, 2, 6, 1, 2);
    // Direction choices exist only for the accepted source, so direction() gives 0 for the others.
    if (m_source == PurchaseBillSource::Accepted) {
        auto *radio = named<QGroupBox>("cbRadio", group);
        auto *radioRow = new QHBoxLayout(radio);
        radioRow->setContentsMargins(4, 0, 4, 0);
        const QStringList texts{kAll, QStringLiteral("进货统计"), QStringLiteral("退货统计")};
        for (int k = 0; k < texts.size(); ++k) {
            // Radio names run cbRadio0 to cbRadio2, and their order is the index direction()
            // returns: 0 全部, 1 进货, 2 退货.
            auto *choice = named<QRadioButton>(QByteArray("cbRadio").append(char('0' + k)).constData(), radio, texts.at(k));
            radioRow->addWidget(choice);
            m_directions << choice;
            // Changing the direction disables printing until the next search, so a print cannot
            // carry a label the shown rows were not searched with.
            connect(choice, &QRadioButton::clicked, this, &TfrmSupplyerBill::statisticsOptionChanged);
        }
        m_directions.first()->setChecked(true);
        grid->addWidget(radio, 3, 6, 1, 2);
    }
    // Only the control columns (1, 3, 5, 7) stretch, and the label columns keep their natural
    // width.
    for (int col : {1, 3, 5, 7})
        grid->setColumnStretch(col, 1);
    QPushButton *find = namedButton(QStringLiteral("查  询"), "BtnFind", group);
    m_statisticsPrint = namedButton(QStringLiteral("打 印"), "Button2", group);
    m_statisticsExport = namedButton(QStringLiteral("导 出"), "Button4", group);
    QPushButton *quit = namedButton(QStringLiteral("退 出"), "Button3", group);
    auto *buttons = new QVBoxLayout;
    for (QPushButton *b : {find, m_statisticsPrint, m_statisticsExport, quit})
        buttons->addWidget(b);
    // The button column sits at grid column 8 and spans all four filter rows.
    grid->addLayout(buttons, 0, 8, 4, 1);

    // Statistics rows can be multi-selected in the accepted and contract queries.
    m_statisticsGrid = makeGrid("DBGrid1", page, !rejected());
    QList<GridColumn> columns = {column(QStringLiteral("InStocktime"), pick("入库日期", "入库拒收时间", "录单时间"), 90, "yyyy-mm-dd"),
                                 column(QStringLiteral("shlv"), QStringLiteral("税率"), 50),
                                 column(QStringLiteral("Name"), QStringLiteral("供应商"), 200),
                                 summed(QStringLiteral("InStocktotal"), QStringLiteral("数量"), 70, ""),
                                 summed(QStringLiteral("InstockMoney2"), QStringLiteral("金额"), 90),
                                 summed(QStringLiteral("InstockMoney"), QStringLiteral("含税金额"), 90)};
    columns[0] = columns[0].withFooter(GridFooter::fixed(QStringLiteral("合 计")));
    m_statisticsGrid->setColumns(columns);
    m_statisticsGrid->setDataSet(m_statistics);

    auto *layout = new QVBoxLayout(page);
    layout->addWidget(group);
    layout->addWidget(m_statisticsGrid, 1);
    connect(find, &QPushButton::clicked, this, &TfrmSupplyerBill::searchStatistics);
    connect(m_statisticsPrint, &QPushButton::clicked, this, &TfrmSupplyerBill::printStatistics);
    connect(m_statisticsExport, &QPushButton::clicked, this, &TfrmSupplyerBill::exportStatistics);
    connect(quit, &QPushButton::clicked, this, &QWidget::close);
    connect(m_byTaxRate, &QCheckBox::clicked, this, &TfrmSupplyerBill::statisticsOptionChanged);
    connect(drugNoButton, &QToolButton::clicked, this, &TfrmSupplyerBill::pickDrugNumber);
    return page;
}

void TfrmSupplyerBill::applyRights()
{
    // The rights text is also copied into the shared login state as gModuleRights.
    reportDataError(this, [this] { m_rights = getFormRights(*m_context.connection, m_context.login->FUserID, kModule); });
    m_context.login->gModuleRights = m_rights;
    // Both rights are found by substring search in the rights text, and each one controls both the
    // buttons and the grid actions.
    const bool print = m_rights.contains(QLatin1String("PRINT"));
    const bool exports = m_rights.contains(QLatin1String("EXP"));
    m_statisticsPrint->setEnabled(print);
    m_billPrint->setEnabled(print);
    m_statisticsExport->setEnabled(exports);
    m_billExport->setEnabled(exports);
    for (DataGrid *grid : {m_billGrid, m_lineGrid, m_statisticsGrid}) {
        grid->previewAction()->setEnabled(print);
        grid->saveAction()->setEnabled(exports);
        const QList<GridColumn> columns = grid->columns();
        for (int k = 0; k < columns.size(); ++k) {
            // A column is hidden when its title occurs anywhere in the rights text, again by
            // substring search.
            if (m_rights.contains(columns.at(k).title))
                grid->setColumnVisible(k, false);
        }
    }
}

// Fills the lookup lists and sets the statistics period to yesterday through today by server date,
// with the local date if that fails. The bill supplier box is cleared.
void TfrmSupplyerBill::firstShown()
{
    fillLists();
    QDate today = QDate::currentDate();
    reportDataError(this, [&] { today = serverNow(*m_context.connection).date(); });
    m_start->setDate(today.addDays(-1));
    m_end->setDate(today);
    m_billSupplier->clear();
}

// Each list is seeded before loading: 全部 for type and kind, an empty entry for warehouse and
// operator, so index 0 means no restriction. If loading fails, only these seeds remain.
void TfrmSupplyerBill::fillLists()
{
    m_drugType->addItem(kAll);
    m_drugKind->addItem(kAll);
    m_cabinet->addItem(QString());
    m_operator->addItem(QString());
    reportDataError(this, [&] {
        const LookupLists lists(*m_context.connection);
        m_drugType->addItems(LookupLists::trimmedNames(lists.categories()));
        m_drugKind->addItems(LookupLists::trimmedNames(lists.kinds()));
        m_cabinet->addItems(LookupLists::trimmedNames(lists.warehouses()));
        for (const LookupEntry &user : lists.users()) {
            const QString name = user.name.trimmed();
            m_operator->addItem(name);
            m_maker->addItem(name);
            // Kept as name=ID so operatorIdOf() can map the chosen operator back to its key.
            m_operatorIds << name + QLatin1Char('=') + user.key.trimmed();
        }
    });
    // The maker box gets the user names but no seed item, so it starts with no selection and empty
    // edit text.
    m_maker->setCurrentIndex(-1);
    m_maker->setEditText(QString());
    for (QComboBox *box : {m_drugType, m_drugKind, m_nation, m_cabinet, m_operator})
        box->setCurrentIndex(0);
}

// Returns the ID of the first entry whose name part matches exactly, or an empty string when none
// does. Duplicate names resolve to the first. Everything after the first '=' counts as the ID,
// e.g. "abc=07" gives "07".
QString TfrmSupplyerBill::operatorIdOf(const QString &name) const
{
    for (const QString &entry : m_operatorIds) {
        if (entry.section(QLatin1Char('='), 0, 0) == name)
            return entry.section(QLatin1Char('='), 1);
    }
    return QString();
}

// Index of the checked direction radio, or 0 when none is checked or the radios do not exist.
int TfrmSupplyerBill::direction() const
{
    for (int k = 0; k < m_directions.size(); ++k) {
        if (m_directions.at(k)->isChecked())
            return k;
    }
    return 0;
}

void TfrmSupplyerBill::searchBills()
{
    PurchaseBillFilter f;
    // The period covers whole days, from 00:00:00 on the first date to 23:59:59 on the last.
    f.from = QDateTime(m_from->date(), QTime(0, 0));
    f.to = QDateTime(m_to->date(), QTime(23, 59, 59));
    f.billNumber = m_billNumber->text();
    f.supplier = m_billSupplier->text();
    f.maker = m_maker->currentText();
    if (m_serialRange && m_serialRange->isChecked()) {
        f.serialRange = true;
        f.serialFrom = m_serialFrom->value();
        f.serialTo = m_serialTo->value();
    }
    // The accepted query adds the login's hidden invoice number to the filter, and the other
    // sources leave it unset.
    if (m_source == PurchaseBillSource::Accepted)
        f.hiddenInvoice = m_context.login->FUserInvoiceNo;
    // Lines are closed first, so the line grid never shows a bill that is no longer in the list.
    m_lines->close();
    m_bills->close();
    QApplication::setOverrideCursor(Qt::BusyCursor);
    int total = 0;
    reportDataError(this, [&] {
        // The total comes from a separate count statement on "CommandQry"; the list itself is then
        // opened with its own statement.
        total = m_context.connection->query(QStringLiteral("CommandQry"), PurchaseBillQuery::billCount(m_source, f)).value(0, 0).toInt();
        m_bills->setCommandText(PurchaseBillQuery::billList(m_source, f));
        m_bills->open();
    });
    // reportDataError() handles any failure, so the busy cursor is always restored here.
    QApplication::restoreOverrideCursor();
    // If the list failed to open, the label shows the total with 0 listed rows.
    m_count->setText(PurchaseBillQuery::countLabel(total, m_bills->active() ? m_bills->recordCount() : 0));
}

void TfrmSupplyerBill::showBillLines()
{
    // Does nothing until the window has been shown, so no line query runs while the grids are
    // still being set up.
    if (!hasShown())
        return;
    m_lines->close();
    if (!m_bills->active() || m_bills->isEmpty())
        return;
    const QString number = m_bills->fieldByName(QStringLiteral("InStock_ID")).asString();
    m_lines->setCommandText(PurchaseBillQuery::billLinesSql(m_source, number));
    reportDataError(this, [&] {
        // For contracts, markContractExecuted is called for the bill number each time its lines
        // are shown, before the lines open.
        if (contract())
            markContractExecuted(*m_context.connection, number);
        m_lines->open();
    });
}

// The dialog takes the current bill row. For contracts, the bill's title, return flag and line
// statement are overridden before load(), so it shows contract lines rather than stock-in lines.
void TfrmSupplyerBill::openDisplay()
{
    if (!m_bills->active() || m_bills->isEmpty())
        return;
    auto *display = new TfrmSupplyerBillDisp(*m_context.connection, *m_context.login, m_context.settings, this);
    display->resize(798, display->height());
    const QString number = m_bills->fieldByName(QStringLiteral("InStock_ID")).asString().trimmed();
    TfrmSupplyerBillDisp::Bill bill = TfrmSupplyerBillDisp::fromBillQuery(
        number, m_bills->fieldByName(QStringLiteral("InStockTime")).asDateTime().date(),
        m_bills->fieldByName(QStringLiteral("Name")).asString(),
        m_bills->fieldByName(contract() ? QStringLiteral("Oper_ID") : QStringLiteral("UserName")).asString());
    if (contract()) {
        bill.title = QStringLiteral("采购合同");
        bill.returnBill = false;
        bill.linesSql = PurchaseBillQuery::billLinesSql(m_source, number);
    }
    display->load(bill);
    showDisplay(display);
}

// Needs the lines open and a current bill. Without the purchase-list template, it falls back to a
// grid preview of the lines.
void TfrmSupplyerBill::printBill()
{
    if (!m_lines->active() || !m_bills->active() || m_bills->isEmpty())
        return;
    const QString number = m_bills->fieldByName(QStringLiteral("InStock_ID")).asString();
    const QString makerColumn = contract() ? QStringLiteral("Oper_ID") : QStringLiteral("UserName");
    if (!Report::templateExists(QString::fromUtf8(kPurchaseListTemplate))) {
        // The left and right headers are kept in members because previewGrid() reads them. They
        // stay set for later previews of any grid. &[Page] and %[Today] are left for the printer
        // to fill.
        m_headerLeft = pick("〖入库清单〗", "〖拒收清单〗", "〖采购合同清单〗") + QStringLiteral("\n供货单位:")
            + m_bills->fieldByName(QStringLiteral("Name")).asString() + QStringLiteral("\n制 单 人:")
            + m_bills->fieldByName(makerColumn).asString();
        m_headerRight = pick("入库时间:", "入库时间:", "录单时间:") + dayText(m_bills->fieldByName(QStringLiteral("InStockTime")).asDateTime().date())
            + QStringLiteral("\n单据编号:") + number + QStringLiteral("\n(页:&[Page])");
        m_printer->setAfterGridText(QStringLiteral("打印日期:%[Today]"));
        m_lineGrid->setFocus();
        previewGrid(m_lineGrid);
        return;
    }
    PurchaseListInput input;
    input.lines = m_lines;
    // Rejected and contract bills have fixed title words, and for accepted bills the word comes
    // from the bill number.
    input.titleWord = rejected()   ? QStringLiteral("拒收清单")
                      : contract() ? QStringLiteral("采购合同清单")
                                   : PurchaseBillQuery::printTitleWord(number);
    input.makerColumn = makerColumn;
    input.total = money::text(m_lines->sum(QStringLiteral("ShlvMoney")));
    input.totalNoTax = money::text(m_lines->sum(QStringLiteral("InstockMoney")));
    input.companyName = m_context.login->gCompanyName;
    input.isShopman = m_context.login->FIsAdmin;
    // Without workstation settings, a printed page takes at most 7 rows.
    input.maxRow = m_context.settings ? m_context.settings->gNoteOutMaxRow : 7;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    PurchaseListPrint listPrint(input);
    const bool prepared = listPrint.prepare();
    // The wait cursor is restored before the report is shown, and nothing is shown if preparation
    // fails.
    QApplication::restoreOverrideCursor();
    if (prepared)
        showReport(listPrint.report());
}

// Sets the page-header centre text for the grid being previewed, then the print date from the
// server or, failing that, the local date. The left and right headers are whatever printBill()
// last stored.
void TfrmSupplyerBill::previewGrid(DataGrid *grid)
{
    const QString company = m_context.login->gCompanyName;
    QString centre;
    if (grid == m_billGrid) {
        centre = company + pick("【采购清单-单据统计报表】", "【拒收清单-单据统计报表】", "【采购合同-单据统计报表】")
            + QLatin1Char('\n') + dayText(m_from->date()) + QStringLiteral("至") + dayText(m_to->date());
    } else if (grid == m_lineGrid) {
        QString supplier, number;
        // An empty or closed line set gives empty supplier and number texts.
        if (m_lines->active() && !m_lines->isEmpty()) {
            supplier = m_lines->fieldByName(QStringLiteral("Name")).asString();
            number = m_lines->fieldByName(QStringLiteral("InStock_ID")).asString();
        }
        centre = company + pick("【采购单-明细输出】", "【拒收单-明细输出】", "【采购合同单-明细输出】") + QLatin1Char('\n')
            + QStringLiteral("供货商:") + supplier + QStringLiteral(" 单据号:") + number;
    } else {
        centre = company + pick("【采购统计输出】", "【拒收统计输出】", "【采购合同统计输出】") + QLatin1Char('\n')
            + dayText(m_start->date()) + QStringLiteral("至")
            + dayText(m_end->date())
            + (m_source == PurchaseBillSource::Accepted ? PurchaseBillQuery::directionLabel(direction()) : QString());
    }
    m_printer->setPageHeader(m_headerLeft, centre, m_headerRight);
    QDate today = QDate::currentDate();
    reportDataError(this, [&] { today = serverNow(*m_context.connection).date(); });
    m_printer->setBeforeGridText(QStringLiteral("打印时间:") + dayText(today));
    showGridPreview(grid);
}

// The grid saves only the selection, so every row is selected for the export and the selection is
// cleared afterwards.
void TfrmSupplyerBill::exportLines()
{
    m_lineGrid->setFocus();
    m_lineGrid->selectAllRows();
    m_lineGrid->saveAs();
    m_lineGrid->clearSelection();
}

// Only the supplier, maker and bill number are cleared; the dates and the serial range keep their
// values.
void TfrmSupplyerBill::clearConditions()
{
    m_billSupplier->clear();
    m_maker->setEditText(QString());
    m_billNumber->clear();
}

void TfrmSupplyerBill::searchStatistics()
{
    PurchaseStatisticsFilter f;
    f.start = m_start->date();
    f.end = m_end->date();
    f.byTaxRate = m_byTaxRate->isChecked();
    // Without workstation settings, the LIKE prefix is empty.
    f.likePrefix = m_context.settings ? m_context.settings->gLikePrefix : QString();
    f.pinyin = m_pinyin->text();
    f.drugName = m_drugName->text();
    f.drugNo = m_drugNo->text();
    f.supplier = m_statisticsSupplier->text();
    f.drugType = m_drugType->currentText();
    f.drugKind = m_drugKind->currentText();
    // The nation filter is passed as the combo index: 0 全部, 1 imported, 2 not imported.
    f.nation = m_nation->currentIndex();
    f.freeCondition = m_freeCondition->text();
    f.hiddenInvoice = m_context.login->FUserInvoiceNo;
    f.cabinet = m_cabinet->currentText();
    const QString operatorName = m_operator->currentText().trimmed();
    // An operator name with no ID in the list gives an empty ID, the same as operatorIdOf()
    // finding nothing.
    if (!operatorName.isEmpty())
        f.operatorId = operatorIdOf(operatorName);
    f.direction = direction();
    // A free condition that is no single expression is refused before the last statistics go.
    Sql statement;
    if (!reportDataError(this, [&] { statement = PurchaseBillQuery::statisticsSql(m_source, f); }))
        return;
    // The wait window stays up until this method returns, on success or failure.
    WaitWindowScope wait(QStringLiteral("正在加载数据......"));
    m_statistics->close();
    m_statistics->setCommandText(statement);
    if (!reportDataError(this, [this] { m_statistics->open(); }))
        return;
    // Undoes statisticsOptionChanged(): every source but accepted may print again, and accepted
    // only with the PRINT right.
    m_statisticsPrint->setEnabled(m_source != PurchaseBillSource::Accepted || m_rights.contains(QLatin1String("PRINT")));
}

// Called when the period box or a direction radio is clicked; searchStatistics() re-enables
// printing.
void TfrmSupplyerBill::statisticsOptionChanged()
{
    m_statisticsPrint->setEnabled(false);
}

void TfrmSupplyerBill::printStatistics()
{
    // With the 时间段统计 box unticked, the rows are printed as a plain grid preview.
    if (!m_byTaxRate->isChecked()) {
        m_statisticsGrid->setFocus();
        previewGrid(m_statisticsGrid);
        return;
    }
    const QString name = QStringLiteral("供货商采购统计.frf");
    // A missing template or closed statistics set makes the print do nothing, with no message.
    if (!Report::templateExists(name) || !m_statistics->active())
        return;
    // The source and report live on the stack, so the showReport hook must finish with them before
    // this method returns, as the default modal preview does.
    DataSetReportSource source(*m_statistics);
    Report report;
    report.setDataSource(QStringLiteral("DBUserQuery"), &source);
    report.setVariable(QStringLiteral("时间段"),
                       PurchaseBillQuery::statisticsPeriod(m_source, m_start->date(), m_end->date(), direction()));
    ReportResult result = report.loadTemplate(name, Report::MissingTemplate::KeepLayout);
    if (!result) {
        MessageService::error(result.error(), QStringLiteral("错误"), this);
        return;
    }
    showReport(report);
}

void TfrmSupplyerBill::exportStatistics()
{
    // Delegates to exportAllRowsForAdmin with the statistics grid and the login.
    exportAllRowsForAdmin(m_statisticsGrid, *m_context.login, this);
}

void TfrmSupplyerBill::deleteContract()
{
    // Only administrators can delete a contract.
    if (!m_context.login->FIsAdmin) {
        MessageService::box(QStringLiteral("你无权操作!"), QString(), MessageButtons::Ok, MessageIcon::None, this);
        return;
    }
    if (!m_bills->active() || m_bills->isEmpty())
        return;
    const QString number = m_bills->fieldByName(QStringLiteral("InStock_ID")).asString().trimmed();
    if (MessageService::box(QStringLiteral("确定要删除本采购合同单据:") + number + QStringLiteral("？"), QStringLiteral("信息"),
                            MessageButtons::OkCancel, MessageIcon::Warning, this)
        != MsgOk)
        return;
    // On failure, the message carries the given prefix and both lists are left as they were.
    if (!reportDataError(this, [&] { qwn::deleteContract(*m_context.connection, m_context.login->FUserName, number); },
                         QStringLiteral("删除失败，采购合同没有改变：")))
        return;
    // After a deletion, the lines are closed and the bill list reopens with its last statement, so
    // the deleted bill drops out and no stale lines remain.
    m_lines->close();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    m_bills->close();
    reportDataError(this, [this] { m_bills->open(); });
    QApplication::restoreOverrideCursor();
}

void TfrmSupplyerBill::pickSupplier(QLineEdit *box)
{
    // Delegates to pickSupplierInto with this window's context, which fills the given box.
    pickSupplierInto(m_context, this, box);
}

// Clears a non-empty name that no supplier has. If the lookup fails, known stays true, so the
// typed text is kept.
void TfrmSupplyerBill::checkSupplierName(QLineEdit *box)
{
    const QString name = box->text().trimmed();
    if (name.isEmpty())
        return;
    bool known = true;
    reportDataError(this, [&] { known = LookupLists(*m_context.connection).supplierExists(name); });
    if (!known)
        box->clear();
}

void TfrmSupplyerBill::pickDrugNumber()
{
    Tfrmseletreefl picker(*m_context.connection, *m_context.login, this);
    // A cancelled pick gives an empty code, which clears the number box and skips the search.
    const QString code = picker.pick().value_or(CategoryNode()).code;
    m_drugNo->setText(code);
    if (!code.isEmpty())
        searchStatistics();
}

bool TfrmSupplyerBill::eventFilter(QObject *watched, QEvent *event)
{
    // The contract query's supplier boxes answer their "..." button only.
    if ((watched == m_billSupplier || watched == m_statisticsSupplier) && !contract()) {
        // The cast is safe because watched was just compared with the two supplier boxes.
        auto *box = static_cast<QLineEdit *>(watched);
        if (event->type() == QEvent::MouseButtonDblClick || isEnter(event)) {
            pickSupplier(box);
            // Returning true consumes the double click or Enter, so the box does not also act on
            // it.
            return true;
        }
        // Focus loss is not consumed; it only runs the name check before normal handling.
        if (event->type() == QEvent::FocusOut)
            checkSupplierName(box);
    } else if (watched == m_billGrid && event->type() == QEvent::KeyRelease) {
        showBillLines();
    }
    // All other events go on to the base class.
    return TMDIChild::eventFilter(watched, event);
}

} // namespace qwn
