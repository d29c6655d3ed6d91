/*
 * Shows one purchase bill as a dialog: a read-only head (number, date, supplier, maker, handler,
 * remark) above a grid of the bill's lines, which are fetched by the SQL text the bill carries.
 * fromBillQuery turns a row of the bill query into a Bill, and load then fills the head and
 * reopens the lines data set with that SQL. Printing uses the purchase list template when it
 * exists and falls back to a grid preview with a built page header; exporting saves every line.
 * The showReport and showGridPreview hooks start as modal previews and can be replaced by the
 * caller.
 */
#include "purchasing/TfrmSupplyerBillDisp.h"

#include "common/WorkstationSettings.h"
#include "common/login/LoginState.h"
#include "common/widgets/FormKit.h"
#include "data/ClientDataSet.h"
#include "money/Money.h"
#include "platform/grid/DataGrid.h"
#include "platform/grid/GridPrinter.h"
#include "platform/report/Report.h"
#include "purchasing/PurchaseBillQuery.h"
#include "purchasing/PurchaseListPrint.h"

#include <QDateEdit>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace qwn {

namespace {

// The field name and format are read as Latin-1 but the title as UTF-8, so the Chinese titles
// below must stay UTF-8 literals; an empty format leaves the grid's default display.
GridColumn column(const char *field, const char *title, int width, const char *format = "")
{
    return GridColumn(QLatin1String(field), QString::fromUtf8(title), width, QLatin1String(format));
}

// Every head box goes through here, so no head field can be typed into; only load sets their text.
QLineEdit *readOnlyBox(const char *name, QWidget *parent)
{
    auto *box = named<QLineEdit>(name, parent);
    box->setReadOnly(true);
    return box;
}

} // namespace

// Long but flat: the controls are made and laid out in the order they stand on the screen.
TfrmSupplyerBillDisp::TfrmSupplyerBillDisp(SocketConnection &connection, const LoginState &login, const WorkstationSettings *settings,
                                           QWidget *owner)
    : QDialog(owner), m_connection(connection), m_login(login), m_settings(settings),
      m_lines(new ClientDataSet(&connection, QStringLiteral("UsersQuery"), this))
{
    setObjectName(QStringLiteral("frmSupplyerBillDisp"));
    setWindowTitle(QStringLiteral("采购单"));
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    // Default hooks: a modal report preview and the grid's own preview; replacing them keeps print
    // and printFallback from opening a window.
    showReport = [this](Report &report) { report.previewModal(this); };
    showGridPreview = [](DataGrid *grid) { grid->preview(); };

    m_title = named<QLabel>("lTitle", this, QStringLiteral("采购入库单"));
    QFont titleFont = m_title->font();
    titleFont.setPointSize(16);
    titleFont.setBold(true);
    m_title->setFont(titleFont);
    m_title->setAlignment(Qt::AlignCenter);
    m_number = readOnlyBox("edtBillNo", this);
    m_supplier = readOnlyBox("edtSupplyer", this);
    m_maker = readOnlyBox("edtRDR", this);
    m_handler = readOnlyBox("edtJSR", this);
    m_remark = readOnlyBox("edtRemark", this);
    m_date = named<QDateEdit>("D1", this);
    m_date->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    // The date is disabled rather than read-only, so only load changes it.
    m_date->setEnabled(false);
    auto *head = new QGridLayout;
    head->addWidget(new QLabel(QStringLiteral("单据编号"), this), 0, 0);
    head->addWidget(m_number, 0, 1);
    head->addWidget(new QLabel(QStringLiteral("采购入库时间"), this), 0, 2);
    head->addWidget(m_date, 0, 3);
    head->addWidget(new QLabel(QStringLiteral("供应商"), this), 1, 0);
    head->addWidget(m_supplier, 1, 1, 1, 3);
    head->addWidget(new QLabel(QStringLiteral("录单人"), this), 2, 0);
    head->addWidget(m_maker, 2, 1);
    head->addWidget(new QLabel(QStringLiteral("经 手 人"), this), 2, 2);
    head->addWidget(m_handler, 2, 3);
    head->addWidget(new QLabel(QStringLiteral("备  注"), this), 3, 0);
    head->addWidget(m_remark, 3, 1, 1, 3);

    // Stays hidden until load finds that the lines could not be opened or came back empty.
    m_warning = named<QLabel>("PanelWarning", this, QStringLiteral("购入记录已被删除,不能列示清单!"));
    m_warning->setAutoFillBackground(true);
    m_warning->setStyleSheet(QStringLiteral("background: yellow; color: red; font-weight: bold; padding: 8px"));
    m_warning->setAlignment(Qt::AlignCenter);
    m_warning->hide();

    m_grid = named<DataGrid>("DBGridEh2", this);
    QList<GridColumn> columns = {column("DrugNo", "编号", 70),
                                 column("DrugName", "通用名", 120),
                                 column("MedicamentType", "剂 型", 50),
                                 column("DrugSpec", "规格", 80),
                                 column("Manufacturer", "生产厂商", 120),
                                 column("DrugUnit", "单位", 40),
                                 column("PasselNO", "批号", 70),
                                 column("shlv", "税率", 40),
                                 column("InstockTotal", "数量", 55).withFooter(GridFooter::sum()),
                                 column("InPrice", "不含税价", 60, "0.00##"),
                                 column("hshj", "含税价", 60, "0.00##"),
                                 column("FactMoney", "不含税金额", 75, "0.00").withFooter(GridFooter::sum()),
                                 column("shlvMoney", "含税金额", 75, "0.00").withFooter(GridFooter::sum()),
                                 column("Quality", "质量", 45),
                                 column("Change_InStocktotal", "变更数量", 60)};
    // The first column's footer is replaced after the list is built, since withFooter returns a
    // new column; it shows fixed text where the others sum.
    columns[0] = columns[0].withFooter(GridFooter::fixed(QStringLiteral("合计")));
    m_grid->setColumns(columns);
    // Keeps the drug number in view while the wide grid scrolls sideways.
    m_grid->setFrozenColumns(1);
    m_grid->setDataSet(m_lines);
    m_grid->setSaveItem(DataGrid::SaveItem::SaveSelectionAs);
    m_grid->setExportFileName(QStringLiteral("Drugfile1"));
    m_grid->setExportFormats({TableExport::Format::Xlsx, TableExport::Format::Txt, TableExport::Format::Csv,
                              TableExport::Format::Html, TableExport::Format::Rtf});
    // Colours a line blue when its changed quantity is neither blank nor "0" after trimming: "2"
    // or "0.0" gives blue, " 0 " gives the default. If the lines SQL has no such field, every row
    // keeps the default colour.
    m_grid->setRowColor([this](int row) {
        const int column = m_lines->fieldIndex(QStringLiteral("Change_InStocktotal"));
        if (column < 0)
            return QColor();
        const QString changed = m_lines->text(row, column).trimmed();
        return changed.isEmpty() || changed == QLatin1String("0") ? QColor() : QColor(Qt::blue);
    });

    QPushButton *back = namedButton(QStringLiteral("返 回"), "btnReturn", this);
    QPushButton *printButton = namedButton(QStringLiteral("打 印"), "btnPrint", this);
    QPushButton *exportButton = namedButton(QStringLiteral("导 出"), "btnExport", this);
    connect(back, &QPushButton::clicked, this, &QDialog::reject);
    connect(printButton, &QPushButton::clicked, this, &TfrmSupplyerBillDisp::print);
    connect(exportButton, &QPushButton::clicked, this, &TfrmSupplyerBillDisp::exportLines);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_title);
    layout->addLayout(head);
    layout->addWidget(m_warning);
    layout->addWidget(m_grid, 1);
    layout->addLayout(buttonRow({printButton, exportButton, back}));
    resize(798, 520);
}

// Builds a Bill from the query's row. A number whose first two characters after trimming are "CT",
// in any case, marks a return bill, so " ct0012" counts. Handler and remark are filled with "***",
// and the lines SQL always reads the accepted source with the trimmed number.
TfrmSupplyerBillDisp::Bill TfrmSupplyerBillDisp::fromBillQuery(const QString &number, const QDate &date, const QString &supplier,
                                                               const QString &maker)
{
    Bill bill;
    bill.title = PurchaseBillQuery::displayTitle(number);
    bill.returnBill = number.trimmed().left(2).toUpper() == QLatin1String("CT");
    bill.date = date;
    bill.number = number;
    bill.supplier = supplier;
    bill.maker = maker;
    bill.handler = QStringLiteral("***");
    bill.remark = QStringLiteral("***");
    bill.linesSql = PurchaseBillQuery::billLinesSql(PurchaseBillSource::Accepted, number.trimmed());
    return bill;
}

// Return bills turn the title and grid red; any other bill sets an empty style sheet, which clears
// the red left by a previous load.
void TfrmSupplyerBillDisp::load(const Bill &bill)
{
    m_title->setText(bill.title);
    const QString colour = bill.returnBill ? QStringLiteral("color: red") : QString();
    m_title->setStyleSheet(colour);
    m_grid->setStyleSheet(colour);
    m_date->setDate(bill.date);
    m_number->setText(bill.number);
    m_supplier->setText(bill.supplier);
    m_maker->setText(bill.maker);
    m_handler->setText(bill.handler);
    m_remark->setText(bill.remark);
    // The data set is closed before the command text changes so the next open runs the new SQL.
    m_lines->close();
    m_lines->setCommandText(bill.linesSql);
    // A failed open is reported to the user instead of thrown, and it leaves the data set
    // inactive, which the next line shows as the warning.
    reportDataError(this, [this] { m_lines->open(); });
    m_warning->setVisible(!m_lines->active() || m_lines->isEmpty());
}

void TfrmSupplyerBillDisp::print()
{
    // Nothing is printed when there are no lines, the same case in which load shows the warning.
    if (!m_lines->active() || m_lines->isEmpty())
        return;
    if (!Report::templateExists(QString::fromUtf8(kPurchaseListTemplate))) {
        printFallback();
        return;
    }
    PurchaseListInput input;
    input.lines = m_lines;
    input.titleWord = PurchaseBillQuery::displayPrintTitleWord(m_number->text());
    input.total = money::text(m_lines->sum(QStringLiteral("shlvMoney")));
    input.totalNoTax = money::text(m_lines->sum(QStringLiteral("FactMoney")));
    input.companyName = m_login.gCompanyName;
    input.isShopman = m_login.FIsAdmin;
    // Without workstation settings the list breaks at 7 rows.
    input.maxRow = m_settings ? m_settings->gNoteOutMaxRow : 7;
    PurchaseListPrint listPrint(input);
    // If preparing the list fails, it returns without showing anything.
    if (!listPrint.prepare())
        return;
    // This report variable is set to an empty string after prepare and before the report is shown.
    listPrint.report().setVariable(QStringLiteral("单据编号ss"), QString());
    showReport(listPrint.report());
}

// Used when the list template is missing. The grid printer gets a left header with the title,
// supplier, maker and handler, an empty centre, and a right header with the date, bill number and
// a page placeholder, plus a print-date line after the grid.
void TfrmSupplyerBillDisp::printFallback()
{
    m_grid->printer()->setPageHeader(QStringLiteral("〖采购入库单〗\n供货单位：") + m_supplier->text() + QStringLiteral("\n录单人:")
                                         + m_maker->text() + QStringLiteral("       经手人：") + m_handler->text(),
                                     QString(),
                                     QStringLiteral("入库时间：") + m_date->date().toString(QStringLiteral("yyyy-MM-dd"))
                                         + QStringLiteral("\n单据号：") + m_number->text() + QStringLiteral("\n(页:&[Page])"));
    m_grid->printer()->setAfterGridText(QStringLiteral("打印日期:%[Today]"));
    // Focus moves to the grid before the preview hook runs.
    m_grid->setFocus();
    showGridPreview(m_grid);
}

// The grid saves only its selection, so every row is selected for the save and the selection is
// cleared afterwards; without that step only the rows the user had picked would be written.
void TfrmSupplyerBillDisp::exportLines()
{
    m_grid->setFocus();
    m_grid->selectAllRows();
    m_grid->saveAs();
    m_grid->clearSelection();
}

// Escape closes the dialog the same way as 返 回; every other key gets the dialog's default
// handling.
void TfrmSupplyerBillDisp::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape) {
        reject();
        return;
    }
    QDialog::keyPressEvent(event);
}

} // namespace qwn
