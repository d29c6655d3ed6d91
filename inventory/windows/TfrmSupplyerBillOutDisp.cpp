/*
 * Shows one out-stock bill in a dialog: its header values go into read-only fields, and its lines
 * are queried by bill number into a dataset shown in a grid with summed footers. showBill builds
 * the dialog, calls openBill to fill it, then runs it modally, so the lines are loaded before any
 * button can be used. Print uses the out-stock list report template when it exists and otherwise
 * prints the grid with a text header built from the fields. Export saves every grid row through
 * the grid's save-selection action.
 */
#include "inventory/TfrmSupplyerBillOutDisp.h"

#include "common/widgets/FormKit.h"
#include "data/ClientDataSet.h"
#include "inventory/OutStockListPrint.h"
#include "inventory/OutStockLookups.h"
#include "money/Money.h"
#include "platform/grid/DataGrid.h"
#include "platform/grid/GridColors.h"
#include "platform/grid/GridColumn.h"
#include "platform/grid/GridPrinter.h"
#include "platform/report/Report.h"

#include <QDateEdit>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace qwn {

namespace {

// Builds a named line edit the user can read and select but not change.
QLineEdit *readOnlyBox(const char *name, QWidget *parent)
{
    auto *box = named<QLineEdit>(name, parent);
    box->setReadOnly(true);
    return box;
}

QList<GridColumn> lineColumns()
{
    // Makes a column whose footer sums the field; the format is passed on only when given, e.g.
    // four decimals for the money columns.
    const auto sum = [](const QString &field, const QString &title, int width, const QString &format = QString()) {
        return GridColumn(field, title, width, format).withFooter(GridFooter::sum());
    };
    // The first column's footer holds the fixed text 合计 so the row of sums is labelled; quantity
    // and both money columns are the only summed ones.
    return {GridColumn(QStringLiteral("DrugNo"), QStringLiteral("编号"), 70).withFooter(GridFooter::fixed(QStringLiteral("合计"))),
            {QStringLiteral("DrugName"), QStringLiteral("通用名"), 120},
            {QStringLiteral("MedicamentType"), QStringLiteral("剂 型"), 50},
            {QStringLiteral("DrugSpec"), QStringLiteral("规格"), 80},
            {QStringLiteral("Manufacturer"), QStringLiteral("生产厂商"), 120},
            {QStringLiteral("DrugUnit"), QStringLiteral("单位"), 40},
            {QStringLiteral("PasselNO"), QStringLiteral("批号"), 70},
            sum(QStringLiteral("stockOutAmount"), QStringLiteral("数量"), 50),
            {QStringLiteral("shlv"), QStringLiteral("税率"), 40},
            {QStringLiteral("StockOutPrice"), QStringLiteral("不含税价"), 70},
            {QStringLiteral("hshj"), QStringLiteral("含税价"), 70},
            sum(QStringLiteral("stockOutMoney"), QStringLiteral("不含税金额"), 80, QStringLiteral("0.0000")),
            sum(QStringLiteral("ShlvMoney"), QStringLiteral("含税金额"), 80, QStringLiteral("0.0000")),
            {QStringLiteral("Quality"), QStringLiteral("质量"), 50},
            {QStringLiteral("CabinetName"), QStringLiteral("仓库"), 60}};
}

} // namespace

TfrmSupplyerBillOutDisp::TfrmSupplyerBillOutDisp(const WindowContext &context, QWidget *owner)
    : QDialog(owner), m_context(context)
{
    setObjectName(QStringLiteral("frmSupplyerBillOutDisp"));
    setWindowTitle(QStringLiteral("出库单"));
    resize(798, 520);
    // Defaults for how output is shown: the report previews modally over this dialog, and the grid
    // printer previews the grid.
    showReport = [this](Report &report) { report.previewModal(this); };
    showGridPrint = [](DataGrid *grid, GridPrinter &printer) { printer.preview(grid); };

    m_title = named<QLabel>("lTitle", this);
    QFont titleFont = m_title->font();
    titleFont.setPointSize(16);
    titleFont.setBold(true);
    m_title->setFont(titleFont);
    m_title->setAlignment(Qt::AlignCenter);
    m_date = named<QDateEdit>("D1", this);
    m_date->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    m_date->setEnabled(false);
    m_billNo = readOnlyBox("edtBillNo", this);
    m_receiver = readOnlyBox("edtSupplyer", this);
    m_maker = readOnlyBox("edtRDR", this);
    m_handler = readOnlyBox("edtJSR", this);
    m_remark = readOnlyBox("edtRemark", this);
    m_outType = readOnlyBox("edtOutType", this);
    m_warning = named<QLabel>("PanelWarning", this, QStringLiteral("出库记录已被删除,不能列示清单!"));
    m_warning->setAlignment(Qt::AlignCenter);
    m_warning->setStyleSheet(QStringLiteral("background: yellow; padding: 6px;"));
    m_warning->hide();

    auto *header = new QGridLayout;
    const std::pair<const char *, QWidget *> fields[] = {{"出库时间", m_date}, {"单据编号", m_billNo}, {"出库类型", m_outType},
                                                          {"接收商", m_receiver}, {"录单人", m_maker},  {"经手人", m_handler}};
    // Lays the six captions and fields in two rows of three pairs: caption at column (i%3)*2,
    // field one to its right, e.g. i=4 (录单人) goes to row 1, columns 2 and 3.
    for (int i = 0; i < 6; ++i) {
        header->addWidget(new QLabel(QString::fromUtf8(fields[i].first), this), i / 3, (i % 3) * 2);
        header->addWidget(fields[i].second, i / 3, (i % 3) * 2 + 1);
    }
    header->addWidget(new QLabel(QStringLiteral("备注"), this), 2, 0);
    // The remark takes the third row and spans columns 1 to 5, the width of the three pairs above.
    header->addWidget(m_remark, 2, 1, 1, 5);

    // The lines set is created empty here and only gets its query in openBill.
    m_lines = new ClientDataSet(context.connection, QStringLiteral("UserQry"), this);
    m_grid = named<DataGrid>("DBGridEh2", this);
    m_grid->setColumns(lineColumns());
    m_grid->setDataSet(m_lines);
    // Keeps the bill-number column in view while scrolling sideways.
    m_grid->setFrozenColumns(1);
    m_grid->setSaveItem(DataGrid::SaveItem::SaveSelectionAs);
    m_grid->setExportFileName(QStringLiteral("Drugfile1"));
    const GridColors colors = GridColors::fromSettings();
    m_grid->setFooterColor(colors.footer);
    m_grid->setAlternateRowColor(colors.alternateRow);

    QPushButton *back = namedButton(QStringLiteral("返 回"), "btSearch", this);
    QPushButton *print = namedButton(QStringLiteral("打 印"), "btprn1", this);
    QPushButton *exportButton = namedButton(QStringLiteral("导 出"), "btprn2", this);
    connect(back, &QPushButton::clicked, this, &QDialog::reject);
    connect(print, &QPushButton::clicked, this, &TfrmSupplyerBillOutDisp::print);
    connect(exportButton, &QPushButton::clicked, this, &TfrmSupplyerBillOutDisp::exportLines);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_title);
    layout->addLayout(header);
    layout->addWidget(m_warning);
    layout->addWidget(m_grid, 1);
    layout->addLayout(buttonRow({print, exportButton, back}));
}

// The dialog lives on the stack, so it is destroyed when exec returns.
void TfrmSupplyerBillOutDisp::showBill(const WindowContext &context, QWidget *owner, const OutStockBillHeader &header)
{
    TfrmSupplyerBillOutDisp display(context, owner);
    display.openBill(header);
    display.exec();
}

void TfrmSupplyerBillOutDisp::openBill(const OutStockBillHeader &header)
{
    resize(798, height());
    // Both the title and the grid's text are drawn in red.
    for (QWidget *red : std::initializer_list<QWidget *>{m_title, m_grid}) {
        QPalette palette = red->palette();
        palette.setColor(QPalette::WindowText, Qt::red);
        palette.setColor(QPalette::Text, Qt::red);
        red->setPalette(palette);
    }
    m_title->setText(header.title);
    m_date->setDate(header.date);
    m_outType->setText(header.outType);
    m_billNo->setText(header.billNo);
    m_receiver->setText(header.receiver);
    m_maker->setText(header.maker);
    m_handler->setText(header.handler);
    m_remark->setText(header.remark);
    // Closed first so that the next open runs the query for this bill rather than a previous one.
    m_lines->close();
    m_lines->setCommandText(outStockBillLinesSql(header.billNo));
    reportDataError(this, [this] { m_lines->open(); });
    // The warning appears when the set is not active or has no rows, the same condition under
    // which print does nothing.
    m_warning->setVisible(!m_lines->active() || m_lines->isEmpty());
}

// Sums one field over all loaded lines and formats it as money text.
QString TfrmSupplyerBillOutDisp::sumText(const char *field) const
{
    return money::text(m_lines->sum(QString::fromUtf8(field)));
}

void TfrmSupplyerBillOutDisp::print()
{
    if (!m_lines->active() || m_lines->isEmpty())
        return;
    // With the template present the report path is taken and returns on its own; the grid printout
    // below is used only without it.
    if (Report::templateExists(QString::fromUtf8(kOutStockListTemplate))) {
        PurchaseListInput input = outStockListInput(*m_lines, m_context);
        // Totals are taken from the loaded lines: ShlvMoney is the tax-inclusive total,
        // stockOutMoney the total without tax.
        input.total = sumText("ShlvMoney");
        input.totalNoTax = sumText("stockOutMoney");
        PurchaseListPrint print(input);
        // If prepare fails, nothing is shown.
        if (print.prepare()) {
            print.report().setVariable(QStringLiteral("单据编号ss"), QString());
            showReport(print.report());
        }
        return;
    }
    GridPrinter printer;
    // The left header holds type, receiver, maker and handler; the right one holds date, bill
    // number and the page number placeholder.
    printer.setPageHeader(QStringLiteral("〖出库单〗:") + m_outType->text().trimmed() + QStringLiteral("\n接收单位：") + m_receiver->text().trimmed()
                              + QStringLiteral("\n录单人:") + m_maker->text().trimmed() + QStringLiteral("       经手人：") + m_handler->text().trimmed(),
                          QString(),
                          QStringLiteral("出库时间：") + m_date->date().toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral("\n单据号：")
                              + m_billNo->text().trimmed() + QStringLiteral("\n(页:&[Page])"));
    printer.setAfterGridText(QStringLiteral("打印日期:%[Today]"));
    showGridPrint(m_grid, printer);
}

void TfrmSupplyerBillOutDisp::exportLines()
{
    // The grid saves only selected rows, so all rows are selected for the save and the selection
    // is cleared afterwards.
    m_grid->selectAllRows();
    m_grid->saveAs();
    m_grid->clearSelection();
}

} // namespace qwn
