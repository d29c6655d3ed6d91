/*
 * Lists purchase contracts for approval or for withdrawal of approval, shows the lines of the
 * selected contract, and stamps, replays or prints that contract. All queries and the stamp itself
 * come from ContractApproval. This window only chooses the mode, dates and supplier, and reads the
 * grids' current row. Every action ends with readList or readInto, which reopen the contract set
 * and then call showLines. As a result, the lines grid always follows the contract row. The three
 * std::function hooks are set here, and each report, replay or grid preview goes through them.
 */
#include "purchasing/TfrmInStockcght0.h"

#include "common/ModuleRights.h"
#include "common/ServerTime.h"
#include "common/ResultValues.h"
#include "common/WorkstationSettings.h"
#include "common/login/LoginState.h"
#include "common/widgets/FormKit.h"
#include "data/ClientDataSet.h"
#include "data/DataError.h"
#include "data/Field.h"
#include "data/SocketConnection.h"
#include "platform/grid/DataGrid.h"
#include "platform/grid/GridColors.h"
#include "platform/grid/GridColumn.h"
#include "platform/grid/GridPrinter.h"
#include "platform/report/DataSetReportSource.h"
#include "platform/report/Report.h"
#include "purchasing/StockInPickers.h"
#include "purchasing/TfrmStockCell_cght_zx.h"

#include <QApplication>
#include <QDateEdit>
#include <QEventLoop>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace qwn {

namespace {

using Mode = ContractApproval::Mode;

// Holds the wait cursor for as long as the object lives, and restores it on every return from the
// enclosing scope.
struct BusyCursor
{
    BusyCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~BusyCursor() { QApplication::restoreOverrideCursor(); }
};

} // namespace

TfrmInStockcght0::TfrmInStockcght0(const WindowContext &context)
    : m_context(context), m_contracts(new ClientDataSet(context.connection, QStringLiteral("UserQry"), this)),
      m_lines(new ClientDataSet(context.connection, QStringLiteral("UserQry"), this)), m_printer(new GridPrinter(this))
{
    setObjectName(QStringLiteral("frmInStockcght0"));
    setWindowTitle(QStringLiteral("采购合同审核"));
    // Uses the MDI area when the context has one; otherwise the report preview runs modally over
    // this window.
    showReport = [this](Report &report) {
        if (m_context.mdiArea)
            report.previewInMdiArea(m_context.mdiArea);
        else
            report.previewModal(this);
    };
    // Runs a local event loop that quits only when the replay window object is destroyed. The call
    // therefore blocks until that window is gone, and replaySelected can refresh the list
    // afterwards.
    runReplay = [](TfrmStockCell_cght_zx &replay) {
        QEventLoop loop;
        connect(&replay, &QObject::destroyed, &loop, &QEventLoop::quit);
        replay.setWindowModality(Qt::ApplicationModal);
        replay.show();
        loop.exec();
    };
    showGridPreview = [](DataGrid *grid) { grid->preview(); };

    // The contract grid is single-select, so its current row is the one contract that selected()
    // reads. The lines grid allows multi-selection for saving a selection.
    m_contractGrid = makeGrid("DBGrid1", false);
    m_contractGrid->setDataSet(m_contracts);
    m_contractGrid->setColumns({{QStringLiteral("InStocktime"), QStringLiteral("录单时间"), 140, QStringLiteral("yyyy-MM-dd")},
                                {QStringLiteral("Oper_ID"), QStringLiteral("录单人"), 90},
                                {QStringLiteral("InStock_ID"), QStringLiteral("合同编号"), 190},
                                {QStringLiteral("Name"), QStringLiteral("供应商"), 220},
                                {QStringLiteral("ShlvMoney"), QStringLiteral("合同金额(含税)"), 110, QStringLiteral("0.00")}});
    m_lineGrid = makeGrid("DBGrid2", true);
    m_lineGrid->setDataSet(m_lines);
    m_lineGrid->setColumns({{QStringLiteral("Stock_ID"), QStringLiteral("流水号"), 60},
                            {QStringLiteral("DrugNo"), QStringLiteral("编号"), 70},
                            {QStringLiteral("DrugName"), QStringLiteral("通用名"), 130},
                            {QStringLiteral("DrugSpec"), QStringLiteral("规格"), 90},
                            {QStringLiteral("DrugUnit"), QStringLiteral("单位"), 40},
                            {QStringLiteral("Manufacturer"), QStringLiteral("生产厂家"), 140},
                            GridColumn(QStringLiteral("InstockTotal"), QStringLiteral("数量"), 60).withFooter(GridFooter::sum()),
                            {QStringLiteral("shlv"), QStringLiteral("税率"), 40},
                            {QStringLiteral("InPrice"), QStringLiteral("单价"), 70, QStringLiteral("0.0000")},
                            {QStringLiteral("hshj"), QStringLiteral("含税单价"), 70, QStringLiteral("0.0000")},
                            {QStringLiteral("RetailMoney"), QStringLiteral("零售价"), 60},
                            {QStringLiteral("TradePrice2"), QStringLiteral("会员价"), 60},
                            {QStringLiteral("TradePrice"), QStringLiteral("批发价"), 60},
                            {QStringLiteral("SaleAmount"), QStringLiteral("销量"), 50},
                            {QStringLiteral("lastjj"), QStringLiteral("最近进价"), 70},
                            {QStringLiteral("name2"), QStringLiteral("供应商"), 140},
                            GridColumn(QStringLiteral("finishAmount"), QStringLiteral("完成数量"), 70).withFooter(GridFooter::sum())});
    // A click on a contract loads its lines. Arrow-key movement is handled separately, in
    // eventFilter.
    connect(m_contractGrid, &QAbstractItemView::clicked, this, &TfrmInStockcght0::showLines);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->addWidget(buildSelection());
    layout->addWidget(m_contractGrid, 2);
    layout->addWidget(buildButtons());
    layout->addWidget(m_lineGrid, 3);

    QDateTime now = QDateTime::currentDateTime();
    reportDataError(this, [&] { now = serverNow(*m_context.connection); });
    // The default range is the server's date minus 15 days up to that date. If the server call
    // fails, now keeps the local clock value set just above.
    m_from->setDate(now.date().addDays(-15));
    m_to->setDate(now.date());
    LoginState &login = *m_context.login;
    // Writes the rights into the LoginState the context points to, overwriting whatever
    // gModuleRights held before. If the call fails, the old value stays and decides the button's
    // visibility.
    reportDataError(this, [&] { login.gModuleRights = getFormRights(*m_context.connection, login.FUserID, QStringLiteral("采购合同")); });
    // A user may be kept from approving while still listing, replaying and printing.
    m_stampButton->setVisible(!login.gModuleRights.contains(QStringLiteral("*合同审核通过或取消*")));
    // An arrow key's release anywhere shows the lines of the contract now selected.
    for (QWidget *control : findChildren<QWidget *>())
        control->installEventFilter(this);
}

// Both grids share one GridPrinter, so previewGrid sets its header and pre-grid text just before
// each preview.
DataGrid *TfrmInStockcght0::makeGrid(const char *name, bool multiSelect)
{
    auto *grid = named<DataGrid>(name, this);
    grid->setMultiSelect(multiSelect);
    grid->setPrinter(m_printer);
    grid->setSaveItem(DataGrid::SaveItem::SaveSelectionAs);
    grid->setExportFileName(QStringLiteral("savefilename"));
    grid->setExportFormats({TableExport::Format::Txt, TableExport::Format::Csv, TableExport::Format::Html, TableExport::Format::Rtf,
                            TableExport::Format::Xlsx});
    if (m_context.settings) {
        grid->setFooterColor(GridColors::fromWindowsColor(m_context.settings->gGridFooterColor));
        grid->setAlternateRowColor(GridColors::fromWindowsColor(m_context.settings->gGridAltRowColor));
    }
    // Removes the grid's own handler from the preview action, so that only previewGrid runs. The
    // header is then filled with the current contract before showGridPreview.
    disconnect(grid->previewAction(), &QAction::triggered, grid, nullptr);
    connect(grid->previewAction(), &QAction::triggered, this, [this, grid] { previewGrid(grid); });
    return grid;
}

QWidget *TfrmInStockcght0::buildSelection()
{
    auto *panel = named<QGroupBox>("Panel1", this, QStringLiteral("  请选择合同单进行审核"));
    m_supplier = named<QLineEdit>("Edit1", panel);
    m_supplierButton = named<QToolButton>("SpeedButton1", panel);
    m_supplierButton->setText(QStringLiteral("..."));
    m_approveMode = named<QRadioButton>("RadioButton1", panel, QStringLiteral("审核合同"));
    m_withdrawMode = named<QRadioButton>("RadioButton2", panel, QStringLiteral("取消已审核合同"));
    // Approve mode is the default. Only a click on either radio button calls readList; setChecked
    // here does not.
    m_approveMode->setChecked(true);
    connect(m_supplierButton, &QToolButton::clicked, this, &TfrmInStockcght0::pickSupplier);
    connect(m_approveMode, &QRadioButton::clicked, this, &TfrmInStockcght0::readList);
    connect(m_withdrawMode, &QRadioButton::clicked, this, &TfrmInStockcght0::readList);
    auto *row = new QHBoxLayout(panel);
    row->addWidget(new QLabel(QStringLiteral("供应商"), panel));
    row->addWidget(m_supplier, 1);
    row->addWidget(m_supplierButton);
    row->addSpacing(24);
    row->addWidget(m_approveMode);
    row->addWidget(m_withdrawMode);
    row->addStretch(1);
    return panel;
}

QWidget *TfrmInStockcght0::buildButtons()
{
    m_buttonPanel = named<QWidget>("Panel2", this);
    m_stampButton = namedButton(QStringLiteral("审核通过"), "BtnPass", m_buttonPanel);
    QPushButton *close = namedButton(QStringLiteral("关 闭"), "BtnClose", m_buttonPanel);
    m_from = named<QDateEdit>("DateTimePicker1", m_buttonPanel);
    m_to = named<QDateEdit>("DateTimePicker2", m_buttonPanel);
    for (QDateEdit *box : {m_from, m_to}) {
        box->setCalendarPopup(true);
        box->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    }
    m_replayButton = namedButton(QStringLiteral("再现单据"), "BtnReplay", m_buttonPanel);
    m_printButton = namedButton(QStringLiteral("打 印"), "BtnPrint", m_buttonPanel);
    m_printMenu = named<QMenu>("PopupMenu2", m_buttonPanel);
    connect(namedAction(m_printMenu, QStringLiteral("格式一"), "N1"), &QAction::triggered, this, [this] { printFormat(1); });
    connect(namedAction(m_printMenu, QStringLiteral("格式二"), "N2"), &QAction::triggered, this, [this] { printFormat(2); });
    connect(m_stampButton, &QPushButton::clicked, this, &TfrmInStockcght0::stampSelected);
    connect(close, &QPushButton::clicked, this, &QWidget::close);
    connect(m_replayButton, &QPushButton::clicked, this, &TfrmInStockcght0::replaySelected);
    connect(m_printButton, &QPushButton::clicked, this,
            [this] { m_printMenu->popup(m_printButton->mapToGlobal(QPoint(0, m_printButton->height()))); });
    auto *row = new QHBoxLayout(m_buttonPanel);
    row->setContentsMargins(0, 2, 0, 2);
    row->addWidget(m_stampButton);
    row->addWidget(close);
    row->addSpacing(24);
    row->addWidget(new QLabel(QStringLiteral("录单时间从"), m_buttonPanel));
    row->addWidget(m_from);
    row->addWidget(new QLabel(QStringLiteral("至"), m_buttonPanel));
    row->addWidget(m_to);
    row->addSpacing(24);
    row->addWidget(m_replayButton);
    row->addWidget(m_printButton);
    row->addStretch(1);
    return m_buttonPanel;
}

// Derives the mode from the withdraw button alone, so any state other than withdraw checked counts
// as approve.
Mode TfrmInStockcght0::mode() const
{
    return m_withdrawMode->isChecked() ? Mode::Withdraw : Mode::Approve;
}

// The first list uses openContracts, which takes none of the mode, date or supplier inputs. The
// filters only apply once readList or pickSupplier runs.
void TfrmInStockcght0::firstShown()
{
    readInto(ContractApproval::openContracts());
}

// Closes the set before changing the statement. If opening fails, the error is reported and the
// set stays closed, so selected() returns empty and showLines leaves the lines closed too.
void TfrmInStockcght0::readInto(const Sql &sql)
{
    m_contracts->close();
    m_contracts->setCommandText(sql);
    reportDataError(this, [this] { m_contracts->open(); });
    showLines();
}

void TfrmInStockcght0::readList()
{
    // The stamp button's caption and the replay button's enabled state follow the mode. Replay
    // exists only for contracts not yet approved.
    const bool approving = mode() == Mode::Approve;
    m_stampButton->setText(approving ? QStringLiteral("审核通过") : QStringLiteral("取消审核"));
    m_replayButton->setEnabled(approving);
    readInto(ContractApproval::contracts(mode(), m_from->date(), m_to->date(), m_supplier->text()));
}

// Returns an empty string when the contract set is closed or has no rows. Callers treat empty as
// "nothing selected". A grid with no current row (-1) is read as row 0, the first contract.
QString TfrmInStockcght0::selected(const char *field) const
{
    if (!m_contracts->active() || m_contracts->isEmpty())
        return {};
    const int row = qMax(0, m_contractGrid->currentRow());
    return m_contracts->value(row, m_contracts->fieldIndex(QString::fromUtf8(field))).toString().trimmed();
}

void TfrmInStockcght0::showLines()
{
    // Closing first means that, with no contract selected, the lines grid ends up empty instead of
    // showing the previous contract.
    m_lines->close();
    const QString number = selected("InStock_ID");
    if (number.isEmpty())
        return;
    m_lines->setCommandText(ContractApproval::linesSql(number));
    try {
        m_lines->open();
    } catch (const DataError &) {
        // A list that cannot be read stays closed; the user moves on to another contract.
    }
}

// Stamps approval or withdrawal according to the current mode, recording the login's user name. On
// a reported error the list is left as it is. On success it is reloaded with the current filters.
void TfrmInStockcght0::stampSelected()
{
    const QString number = selected("InStock_ID");
    if (number.isEmpty())
        return;
    if (!reportDataError(this, [&] { ContractApproval::stamp(*m_context.connection, mode(), number, m_context.login->FUserName); }))
        return;
    readList();
}

void TfrmInStockcght0::replaySelected()
{
    const QString number = selected("InStock_ID");
    // Checks the mode again even though the button is disabled in withdraw mode, because
    // replaySelected is public and can be called directly.
    if (number.isEmpty() || mode() != Mode::Approve)
        return;
    auto *replay = new TfrmStockCell_cght_zx(m_context, number, this);
    // runReplay blocks until the replay window is destroyed, so the list is reread only after it
    // closes, whatever happened inside it.
    runReplay(*replay);
    readList();
}

void TfrmInStockcght0::pickSupplier()
{
    // After the picker returns, the list is reloaded from whatever text the supplier box then
    // holds. The supplier query takes only the mode and that text, not the date range.
    pickSupplierInto(m_context, this, m_supplier);
    const BusyCursor busy;
    readInto(ContractApproval::supplierContractsSql(mode(), m_supplier->text()));
}

void TfrmInStockcght0::printFormat(int format)
{
    // Format 1 uses the first template. Any other value selects the second.
    const QString name = format == 1 ? QStringLiteral("合同审核明细.frf") : QStringLiteral("合同审核明细2.frf");
    // Prints only when a lines list is open and the template exists; otherwise it returns
    // silently.
    if (!m_lines->active() || !Report::templateExists(name))
        return;
    // Moves to the first line so that the report source walks the whole list from the start.
    m_lines->first();
    DataSetReportSource source(*m_lines);
    Report report;
    report.setDataSource(QStringLiteral("DBLines"), &source);
    report.setVariable(QStringLiteral("单号"), selected("InStock_ID"));
    // The recording date comes from the contract row that selected() reads, including the fallback
    // to row 0.
    report.setVariable(QStringLiteral("录单日期"), dayText(m_contracts->value(qMax(0, m_contractGrid->currentRow()),
                                                                            m_contracts->fieldIndex(QStringLiteral("InStocktime"))).toDateTime().date()));
    report.setVariable(QStringLiteral("title"), selected("Name"));
    report.setVariable(QStringLiteral("单位名称"), QString(QStringLiteral("【") + m_context.login->gCompanyName + QStringLiteral("】")));
    report.setVariable(QStringLiteral("录单人"), selected("Oper_ID"));
    // The report is shown only when loading the template succeeds.
    if (report.loadTemplate(name, Report::MissingTemplate::KeepLayout).ok())
        showReport(report);
}

void TfrmInStockcght0::previewGrid(DataGrid *grid)
{
    QDateTime now = QDateTime::currentDateTime();
    reportDataError(this, [&] { now = serverNow(*m_context.connection); });
    // The header holds the company name followed by the supplier in 【】 and, on a new line, the
    // contract number. Both parts are empty when no contract is selected.
    m_printer->setPageHeader(QString(), m_context.login->gCompanyName + QStringLiteral("【") + selected("Name") + QStringLiteral("】\n单号：")
                                            + selected("InStock_ID"));
    // When no contract is available, the recording date is left blank instead of reading a row
    // from a closed or empty set.
    const QString recorded = m_contracts->active() && !m_contracts->isEmpty()
                                 ? dayText(m_contracts->value(qMax(0, m_contractGrid->currentRow()), m_contracts->fieldIndex(QStringLiteral("InStocktime")))
                                                .toDateTime().date())
                                 : QString();
    m_printer->setBeforeGridText(QStringLiteral("录单日期:") + recorded + QStringLiteral("    打印时间:")
                                 + now.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")));
    showGridPreview(grid);
}

bool TfrmInStockcght0::eventFilter(QObject *watched, QEvent *event)
{
    // Arrow-key releases on any watched child reload the lines. Returning false lets the key still
    // reach its target, so the grid moves first and the release then sees the new row.
    if (event->type() == QEvent::KeyRelease) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Up || key == Qt::Key_Down || key == Qt::Key_Left || key == Qt::Key_Right) {
            showLines();
            return false;
        }
    }
    // In the supplier box, Enter or a double click opens the supplier picker. Returning true
    // consumes the event, so Enter does nothing else there.
    if (watched == m_supplier) {
        const bool enter = event->type() == QEvent::KeyPress
                           && (static_cast<QKeyEvent *>(event)->key() == Qt::Key_Return || static_cast<QKeyEvent *>(event)->key() == Qt::Key_Enter);
        if (enter || event->type() == QEvent::MouseButtonDblClick) {
            pickSupplier();
            return true;
        }
    }
    return TMDIChild::eventFilter(watched, event);
}

} // namespace qwn
