/*
 * Lists stock batches under the stock filter panel with a maintenance tick per batch, built on
 * StockFilterWindow. query turns the filter into a StockRegister statement and opens it; ticking a
 * single row writes at once through tickRow. tickAll and generateRecords act on every batch of
 * m_lastQuery through m_register and then reopen the query. Rows are painted red when
 * expiresBefore reports that the batch expires before m_openedAt plus m_warnDays.
 */
#include "gsp/TfrmStockFinancial_S.h"

#include "common/ServerTime.h"
#include "common/WorkstationSettings.h"
#include "common/login/LoginState.h"
#include "common/widgets/FormKit.h"
#include "common/widgets/TfrmWaitForm.h"
#include "data/ClientDataSet.h"
#include "platform/grid/DataGrid.h"
#include "platform/services/MessageService.h"

#include <QApplication>
#include <QPushButton>

namespace qwn {

namespace {

// Field names and formats are taken as Latin-1, titles as UTF-8.
GridColumn column(const char *field, const char *title, int width, const char *format = "")
{
    return GridColumn(QLatin1String(field), QString::fromUtf8(title), width, QLatin1String(format));
}

QList<GridColumn> registerColumns()
{
    // yhflag is the tick column; the hidden stock_id gives tickRow its batch key.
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

TfrmStockFinancial_S::TfrmStockFinancial_S(const WindowContext &context, QWidget *parent)
    : StockFilterWindow(context, StockFilterPanel::StockDates | StockFilterPanel::Advanced | StockFilterPanel::SupplierName,
                        QStringLiteral("打  印"), "BtnPrint", QStringLiteral("库存药品质量查询登记表"), parent),
      m_register(*context.connection)
{
    setObjectName(QStringLiteral("frmStockFinancial_S"));
    setWindowTitle(QStringLiteral("库存药品查询登记表"));
    auto *tickAllButton = namedButton(QStringLiteral("全选记录"), "Button3", this);
    auto *untickAll = namedButton(QStringLiteral("取消全选"), "Button4", this);
    auto *generate = namedButton(QStringLiteral("生成养护记录"), "Button1", this);
    addGrid(registerColumns(), {tickAllButton, untickAll, generate});
    // A tick is accepted only if tickRow returns true; the column argument is not used.
    m_grid->setTickCommit([this](int row, int, bool ticked) { return tickRow(row, ticked); });

    // The local time stands in for the server's when serverNow fails.
    m_openedAt = QDateTime::currentDateTime();
    reportDataError(this, [this] { m_openedAt = serverNow(*m_context.connection); });
    // The dates start as yesterday to today.
    m_filters->setDates(m_openedAt.date().addDays(-1), m_openedAt.date());
    // Without settings, or with text that is not a number, toInt gives 0; with 30, rows expiring
    // before m_openedAt plus 30 days turn red.
    m_warnDays = m_context.settings ? m_context.settings->gWarnDays.trimmed().toInt() : 0;
    // Measured from the fixed opening time, not from the moment the row is painted.
    m_grid->setRowColor([this](int row) { return expiresBefore(m_result, row, m_openedAt.addDays(m_warnDays)) ? QColor(Qt::red) : QColor(); });
    // The popup's preview carries the register's titles as well.
    setPrintDay(m_openedAt.date());

    connect(tickAllButton, &QPushButton::clicked, this, [this] { tickAll(true); });
    connect(untickAll, &QPushButton::clicked, this, [this] { tickAll(false); });
    connect(generate, &QPushButton::clicked, this, &TfrmStockFinancial_S::generateRecords);
}

void TfrmStockFinancial_S::query()
{
    // A 高级 condition that is no single expression is refused before the loading begins.
    Sql statement;
    if (!reportDataError(this, [&] { statement = StockRegister::statement(m_filters->filter()); }))
        return;
    WaitWindowScope wait(QStringLiteral("正在加载数据......"));
    // The wait window stays up while the query opens.
    openQuery(statement, QStringLiteral("DrugName"));
}

bool TfrmStockFinancial_S::tickRow(int row, bool ticked)
{
    const int key = m_result->fieldIndex(QStringLiteral("stock_id"));
    // A result without a stock_id column, or a row outside it, refuses the tick.
    if (key < 0 || row < 0 || row >= m_result->recordCount())
        return false;
    const qint64 stockId = m_result->value(row, key).toLongLong();
    return reportDataError(this, [&] { m_register.tick(stockId, ticked); });
}

void TfrmStockFinancial_S::tickAll(bool ticked)
{
    // Nothing happens before a query has run.
    if (m_lastQuery.isEmpty())
        return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const bool done = reportDataError(this, [&] { m_register.tickAll(m_lastQuery, ticked); });
    // The query is reopened only on success, so that the grid shows the new ticks.
    if (done)
        reopen();
    // The override cursor is restored whether the ticking failed or not.
    QApplication::restoreOverrideCursor();
}

void TfrmStockFinancial_S::generateRecords()
{
    if (MessageService::box(QStringLiteral("查询结果打钩记录生成养护记录，你确定吗？"), QStringLiteral("询问"), MessageButtons::YesNo,
                            MessageIcon::Question, this)
        != MsgYes)
        return;
    // Without a query there is nothing to generate from.
    if (m_lastQuery.isEmpty())
        return;
    {
        WaitWindowScope wait(QStringLiteral("正在生成养护记录......"));
        const bool done = reportDataError(this, [this] {
            // Records carry the server's date and the logged-in user name.
            m_register.generateRecords(m_lastQuery, serverNow(*m_context.connection).date(), m_context.login->FUserName);
        });
        if (!done)
            return;
        // Reopening inside the block means the wait window closes before the notice appears.
        reopen();
    }
    MessageService::notice(QStringLiteral("养护记录生成成功！"), this);
}

} // namespace qwn
