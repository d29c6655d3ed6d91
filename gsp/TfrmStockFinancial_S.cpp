/*
 * Window for querying the stock quality register and ticking its rows for maintenance. The filter
 * panel's conditions become a statement through StockRegister::statement. The result dataset opens
 * that statement and the grid shows it. The statement is kept in m_lastQuery, and tick-all and
 * record generation act on it before reopening the result to show what changed. Single ticks go
 * straight to the server through m_register, keyed by the hidden stock_id column. Row colours
 * depend on the opening moment and the warning days taken from the settings. Printing and
 * admin-only export work through the grid.
 */
#include "gsp/TfrmStockFinancial_S.h"

#include "common/ServerTime.h"
#include "common/WorkstationSettings.h"
#include "common/login/LoginState.h"
#include "common/widgets/FormKit.h"
#include "common/widgets/TfrmWaitForm.h"
#include "data/ClientDataSet.h"
#include "platform/grid/DataGrid.h"
#include "platform/grid/GridColors.h"
#include "platform/grid/GridPrinter.h"
#include "platform/services/MessageService.h"
#include "statistics/StockFilterPanel.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPushButton>
#include <QVBoxLayout>

namespace qwn {

namespace {

// Field names and formats are Latin-1, while titles are read as UTF-8 because they hold Chinese
// text.
GridColumn column(const char *field, const char *title, int width, const char *format = "")
{
    return GridColumn(QLatin1String(field), QString::fromUtf8(title), width, QLatin1String(format));
}

// The list order is the grid's column order. yhflag is the ticking column. stock_id is hidden, but
// tickRow reads the row key from it. The DrugNo footer shows a fixed label and the InstockTotal
// footer shows the column's sum.
QList<GridColumn> registerColumns()
{
    return {column("yhflag", "养护", 40).ticking(),
            column("DrugNo", "编号", 80).withFooter(GridFooter::fixed(QStringLiteral("合计"))),
            column("DrugName", "通用名", 140),
            column("DrugSpec", "规格", 90),
            column("PassNo", "批准文号", 110),
            column("CabinetName", "仓库", 70),
            column("InstockTotal", "库存量", 60).withFooter(GridFooter::sum()),
            column("shlv", "税率", 40),
            column("RetailMoney", "零售价", 60, "0.00"),
            column("InStocktime", "入库时间", 80, "yyyy-mm-dd"),
            column("ManufacturerTime", "生产日期", 80, "yyyy-mm-dd"),
            column("DrugKind", "种类", 60),
            column("PasselNO", "批号", 80),
            column("DrugUnit", "单位", 40),
            column("ValidTime", "有效时间", 80, "yyyy-mm-dd"),
            column("Quality", "质量", 50),
            column("DrugType", "类型", 60),
            column("MedicamentType", "剂型", 50),
            column("Manufacturer", "生产厂家", 140),
            column("ProducingArea", "产地", 70),
            column("Supplyer", "供应商", 140),
            column("ybflag", "医保类型", 60),
            column("stock_id", "", 50).hidden(),
            column("yhfs", "", 40).hidden()};
}

} // namespace

// The register shares the window's connection, and the result dataset is a child of the window on
// the UserQry provider.
TfrmStockFinancial_S::TfrmStockFinancial_S(const WindowContext &context, QWidget *parent)
    : TMDIChild(parent),
      m_context(context),
      m_register(*context.connection),
      m_result(new ClientDataSet(context.connection, QStringLiteral("UserQry"), this))
{
    setObjectName(QStringLiteral("frmStockFinancial_S"));
    setWindowTitle(QStringLiteral("库存药品查询登记表"));
    m_filters = new StockFilterPanel(context, StockFilterPanel::StockDates | StockFilterPanel::Advanced | StockFilterPanel::SupplierName, this);
    auto *query = namedButton(QStringLiteral("查  询"), "BtnTotalOk", this);
    auto *print = namedButton(QStringLiteral("打  印"), "BtnPrint", this);
    m_saveAs = namedButton(QStringLiteral("导  出"), "btSaveAs", this);
    // Export stays off until a query has opened successfully.
    m_saveAs->setEnabled(false);
    auto *tickAllButton = namedButton(QStringLiteral("全选记录"), "Button3", this);
    auto *untickAll = namedButton(QStringLiteral("取消全选"), "Button4", this);
    auto *generate = namedButton(QStringLiteral("生成养护记录"), "Button1", this);
    auto *buttons = new QHBoxLayout;
    for (QPushButton *button : {query, print, m_saveAs})
        buttons->addWidget(button);
    buttons->addStretch();
    for (QPushButton *button : {tickAllButton, untickAll, generate})
        buttons->addWidget(button);

    m_grid = named<DataGrid>("DBGrid1", this);
    m_grid->setSaveItem(DataGrid::SaveItem::SaveSelectionAs);
    m_grid->setExportFileName(QStringLiteral("库存药品"));
    m_grid->setColumns(registerColumns());
    const GridColors colors = GridColors::fromSettings();
    m_grid->setFooterColor(colors.footer);
    m_grid->setAlternateRowColor(colors.alternateRow);
    // The grid's tick is committed through tickRow, and the column argument is ignored.
    m_grid->setTickCommit([this](int row, int, bool ticked) { return tickRow(row, ticked); });

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->addWidget(m_filters);
    layout->addLayout(buttons);
    layout->addWidget(m_grid, 1);

    // The local clock is set first, so a valid moment remains when the server time cannot be read
    // and reportDataError only reports the error.
    m_openedAt = QDateTime::currentDateTime();
    reportDataError(this, [this] { m_openedAt = serverNow(*m_context.connection); });
    // The default range runs from the day before opening through the opening day.
    m_filters->setDates(m_openedAt.date().addDays(-1), m_openedAt.date());
    // Missing settings, or text that is not a number, give 0 warning days.
    m_warnDays = m_context.settings ? m_context.settings->gWarnDays.trimmed().toInt() : 0;
    // A row is red when expiresBefore holds for it against the opening moment plus the warning
    // days. With 30 days, the limit is 30 days after the window opened.
    m_grid->setRowColor([this](int row) { return expiresBefore(m_result, row, m_openedAt.addDays(m_warnDays)) ? QColor(Qt::red) : QColor(); });
    // The popup's preview carries the register's titles as well.
    m_grid->printer()->setPageHeader(QString(), m_context.login->gCompanyName + QStringLiteral("库存药品质量查询登记表"));
    m_grid->printer()->setPageFooter(QStringLiteral("打印日期：") + m_openedAt.date().toString(QStringLiteral("yyyy-MM-dd"))
                                     + QStringLiteral("(页:&[Page])"));

    connect(query, &QPushButton::clicked, this, &TfrmStockFinancial_S::registerQuery);
    connect(m_filters, &StockFilterPanel::searchRequested, this, &TfrmStockFinancial_S::registerQuery);
    connect(print, &QPushButton::clicked, this, &TfrmStockFinancial_S::printRegister);
    connect(m_saveAs, &QPushButton::clicked, this, &TfrmStockFinancial_S::exportRegister);
    connect(tickAllButton, &QPushButton::clicked, this, [this] { tickAll(true); });
    connect(untickAll, &QPushButton::clicked, this, [this] { tickAll(false); });
    connect(generate, &QPushButton::clicked, this, &TfrmStockFinancial_S::generateRecords);
}

void TfrmStockFinancial_S::showEvent(QShowEvent *event)
{
    TMDIChild::showEvent(event);
    // The lists are filled on the first show only; later shows do not fetch them again.
    if (m_shown)
        return;
    m_shown = true;
    reportDataError(this, [this] { m_filters->fillLists(); });
}

void TfrmStockFinancial_S::registerQuery()
{
    WaitWindowScope wait(QStringLiteral("正在加载数据......"));
    // The statement is kept in m_lastQuery before the open, so it is replaced even when the open
    // fails.
    const QString sql = StockRegister::statement(m_filters->filter());
    m_result->close();
    // Each new query starts ordered by the drug name.
    m_result->setIndexFieldNames(QStringLiteral("DrugName"));
    m_result->setCommandText(sql);
    m_lastQuery = sql;
    if (!reportDataError(this, [this] { m_result->open(); }))
        return;
    // The grid is bound, and export enabled, only after the open has succeeded.
    m_grid->setDataSet(m_result);
    m_saveAs->setEnabled(true);
}

// Runs the last statement again, so that ticks and records written on the server show in the grid.
void TfrmStockFinancial_S::reopen()
{
    m_result->close();
    m_result->setCommandText(m_lastQuery);
    if (reportDataError(this, [this] { m_result->open(); }))
        m_grid->setDataSet(m_result);
}

bool TfrmStockFinancial_S::tickRow(int row, bool ticked)
{
    const int key = m_result->fieldIndex(QStringLiteral("stock_id"));
    // A missing key column or a row out of range returns false without a call to the server.
    if (key < 0 || row < 0 || row >= m_result->recordCount())
        return false;
    const qint64 stockId = m_result->value(row, key).toLongLong();
    return reportDataError(this, [&] { m_register.tick(stockId, ticked); });
}

void TfrmStockFinancial_S::tickAll(bool ticked)
{
    // No query has run yet, so there is nothing to tick.
    if (m_lastQuery.isEmpty())
        return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // Ticks every row that the last statement selects, on the server, and reopens the result only
    // when that succeeded.
    const bool done = reportDataError(this, [&] { m_register.tickAll(m_lastQuery, ticked); });
    if (done)
        reopen();
    QApplication::restoreOverrideCursor();
}

void TfrmStockFinancial_S::generateRecords()
{
    // The question is asked even when no query has run yet; in that case the yes answer then does
    // nothing.
    if (MessageService::box(QStringLiteral("查询结果打钩记录生成养护记录，你确定吗？"), QStringLiteral("询问"), MessageButtons::YesNo,
                            MessageIcon::Question, this)
        != MsgYes)
        return;
    if (m_lastQuery.isEmpty())
        return;
    {
        // The braces close the wait window before the success notice is shown.
        WaitWindowScope wait(QStringLiteral("正在生成养护记录......"));
        const bool done = reportDataError(this, [this] {
            // The records carry the server's date and the logged-in user's name.
            m_register.generateRecords(m_lastQuery, serverNow(*m_context.connection).date(), m_context.login->FUserName);
        });
        if (!done)
            return;
        reopen();
    }
    MessageService::notice(QStringLiteral("养护记录生成成功！"), this);
}

void TfrmStockFinancial_S::printRegister()
{
    // Today's local date is used when the server date cannot be read.
    QDate today = QDate::currentDate();
    reportDataError(this, [&] { today = serverNow(*m_context.connection).date(); });
    // The header and footer are set again on each print, so the footer shows the day of printing
    // rather than the day the window opened.
    m_grid->printer()->setPageHeader(QString(), m_context.login->gCompanyName + QStringLiteral("库存药品质量查询登记表"));
    m_grid->printer()->setPageFooter(QStringLiteral("打印日期：") + today.toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral("(页:&[Page])"));
    m_grid->setFocus();
    m_grid->preview();
}

void TfrmStockFinancial_S::exportRegister()
{
    // Export is allowed only for administrators.
    if (!m_context.login->FIsAdmin) {
        MessageService::notice(QStringLiteral("对不起！权限不够，不能执行本操作"), this);
        return;
    }
    m_grid->setFocus();
    // The grid saves its selection, so every row is selected for the export and the selection is
    // cleared afterwards.
    m_grid->selectAllRows();
    m_grid->saveAs();
    m_grid->clearSelection();
}

void TfrmStockFinancial_S::keyPressEvent(QKeyEvent *event)
{
    // Enter moves on through the window's controls.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        focusNextChild();
        return;
    }
    TMDIChild::keyPressEvent(event);
}

} // namespace qwn
