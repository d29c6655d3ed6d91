/*
 * Shows maintenance records under record dates and the stock filters, with some columns typed or
 * picked and the rest read-only. An edited cell goes through correctCell, which writes the whole
 * record through MaintenanceRecords::correct and only then writes the grid cell. deleteRecord
 * removes the current record by AutoID; clearRecords, after a confirmation and an administrator
 * check, clears every record of m_lastQuery and reopens the query.
 */
#include "gsp/TfrmStockFinancial_S_out.h"

#include "common/ServerTime.h"
#include "common/login/LoginState.h"
#include "common/widgets/FormKit.h"
#include "common/widgets/TfrmConfiginfo.h"
#include "common/widgets/TfrmWaitForm.h"
#include "data/ClientDataSet.h"
#include "platform/grid/DataGrid.h"
#include "platform/grid/GridModel.h"
#include "platform/services/MessageService.h"

#include <QMenu>
#include <QPushButton>

namespace qwn {

namespace {

// The titles of the columns a user cannot change.
const QColor kReadOnlyTitle(204, 236, 204);

// Read-only columns are marked by their title colour.
GridColumn readOnly(const char *field, const char *title, int width, const char *format = "")
{
    return GridColumn(QLatin1String(field), QString::fromUtf8(title), width, QLatin1String(format)).titledOn(kReadOnlyTitle);
}

GridColumn typed(const char *field, const char *title, int width, const char *format = "")
{
    return GridColumn(QLatin1String(field), QString::fromUtf8(title), width, QLatin1String(format)).editing();
}

GridColumn picked(const char *field, const char *title, int width, const QStringList &items)
{
    return GridColumn(QLatin1String(field), QString::fromUtf8(title), width).withPickList(items);
}

QList<GridColumn> recordColumns()
{
    // One pass/fail list is shared by 外观包装 and 质量情况.
    const QStringList passed{QStringLiteral("合格"), QStringLiteral("不合格")};
    return {typed("yhrq", "养护日期", 80, "yyyy-mm-dd"),
            readOnly("DrugNo", "编号", 80).withFooter(GridFooter::fixed(QStringLiteral("合计"))),
            readOnly("DrugName", "通用名", 140),
            readOnly("DrugSpec", "规格", 90),
            readOnly("Manufacturer", "生产厂家", 140),
            readOnly("PassNo", "批准文号", 110),
            readOnly("DrugUnit", "单位", 40),
            readOnly("CabinetName", "仓库", 70),
            readOnly("sl", "数量", 60).withFooter(GridFooter::sum()),
            readOnly("shlv", "税率", 40),
            readOnly("ManufacturerTime", "生产日期", 80, "yyyy-mm-dd"),
            readOnly("ValidTime", "有效时间", 80, "yyyy-mm-dd"),
            readOnly("PasselNO", "批号", 80),
            picked("wgbz", "外观包装", 70, passed),
            picked("zl", "质量情况", 70, passed),
            picked("yhfs", "养护方式", 80, {QStringLiteral("常规养护"), QStringLiteral("重点养护"), QStringLiteral("不需养护")}),
            picked("cljg", "处理结果", 70, {QStringLiteral("继续销售"), QStringLiteral("禁止销售")}),
            typed("yhy", "养护员", 70),
            typed("ReMark", "备注", 120),
            readOnly("stock_id", "", 50).hidden(),
            GridColumn(QStringLiteral("AutoID"), QString(), 50).hidden()};
}

} // namespace

TfrmStockFinancial_S_out::TfrmStockFinancial_S_out(const WindowContext &context, QWidget *parent)
    : StockFilterWindow(context, StockFilterPanel::RecordDates, QStringLiteral("打印养护记录"), "yhPrint",
                        QStringLiteral("药品养护记录表"), parent),
      m_records(*context.connection)
{
    setObjectName(QStringLiteral("frmStockFinancial_S_out"));
    setWindowTitle(QStringLiteral("库存药品养护记录"));
    auto *remove = namedButton(QStringLiteral("删除记录"), "Button1", this);
    addGrid(recordColumns(), {remove});
    // A typed cell is committed only if correctCell returns true.
    m_grid->setCellCommit([this](int row, int column, const QString &text) { return correctCell(row, column, text); });
    m_grid->popupMenu()->addSeparator();
    QAction *clear = namedAction(m_grid->popupMenu(), QStringLiteral("清除当前的记录"), "N1");

    // The local date stands in for the server's when serverNow fails.
    QDate today = QDate::currentDate();
    reportDataError(this, [&] { today = serverNow(*m_context.connection).date(); });
    // The dates start as yesterday to today, and the print day is set to today.
    m_filters->setDates(today.addDays(-1), today);
    setPrintDay(today);

    connect(remove, &QPushButton::clicked, this, &TfrmStockFinancial_S_out::deleteRecord);
    connect(clear, &QAction::triggered, this, &TfrmStockFinancial_S_out::clearRecords);
}

void TfrmStockFinancial_S_out::query()
{
    WaitWindowScope wait(QStringLiteral("正在加载数据......"));
    // The stock filter fields are copied one by one; only the dates and the maintenance way come
    // from the panel itself.
    const StockFilter stock = m_filters->filter();
    MaintenanceRecordFilter f;
    f.from = m_filters->from();
    f.to = m_filters->to();
    f.likePrefix = stock.likePrefix;
    f.pinyinCode = stock.pinyinCode;
    f.barCode = stock.barCode;
    f.drugNo = stock.drugNo;
    f.drugName = stock.drugName;
    f.drugType = stock.drugType;
    f.drugType1 = stock.drugType1;
    f.drugKind = stock.drugKind;
    f.imported = stock.imported;
    f.cabinet = stock.cabinet;
    f.zone = stock.zone;
    f.insurance = stock.insurance;
    f.maintenanceWay = m_filters->maintenanceWayText();
    f.prescriptionClass = stock.prescriptionClass;
    openQuery(MaintenanceRecords::statement(f));
}

// A typed cell is the row's correction: all seven fields of the record, the typed one new, are
// written before the grid takes the text; a refusal keeps the editor open.
bool TfrmStockFinancial_S_out::correctCell(int row, int column, const QString &text)
{
    const QString field = m_grid->columns().at(column).fieldName;
    // The edited field takes the typed text and every other field its stored value, a null giving
    // an empty string; editing zl to 不合格 thus sends 不合格 with the other six stored values.
    const auto cell = [&](const char *name) {
        if (field.compare(QLatin1String(name), Qt::CaseInsensitive) == 0)
            return text;
        const QVariant value = m_result->value(row, m_result->fieldIndex(QLatin1String(name)));
        return value.isNull() ? QString() : value.toString();
    };
    // The first ten characters of yhrq are checked, whichever column was edited, so a stored day
    // that is not valid also refuses the edit.
    const QString day = MaintenanceRecords::typedDayText(cell("yhrq").left(10));
    if (day.isEmpty()) {
        MessageService::error(QStringLiteral("'") + text + QStringLiteral("' 不是有效的日期"), QStringLiteral("错误"), this);
        return false;
    }
    const MaintenanceRecordFields fields{day, cell("wgbz"), cell("zl"), cell("yhfs"), cell("cljg"), cell("yhy"), cell("ReMark")};
    // The record is found by its hidden AutoID.
    const qint64 key = m_result->value(row, m_result->fieldIndex(QStringLiteral("AutoID"))).toLongLong();
    if (!reportDataError(this, [&] { m_records.correct(key, fields); }))
        return false;
    // For yhrq the grid takes the normalised day text; any other field takes the trimmed text.
    return m_grid->gridModel()->writeCell(row, column, field == QLatin1String("yhrq") ? day : text.trimmed());
}

void TfrmStockFinancial_S_out::deleteRecord()
{
    // Nothing to delete without an open, non-empty result.
    if (!m_result->active() || m_result->isEmpty())
        return;
    const qint64 key = m_result->fieldByName(QStringLiteral("AutoID")).asInteger();
    // The grid row is removed only after the record is removed from the database.
    if (reportDataError(this, [&] { m_records.remove(key); }))
        m_result->deleteRecord();
}

void TfrmStockFinancial_S_out::clearRecords()
{
    if (!m_result->active() || m_result->isEmpty())
        return;
    if (MessageService::box(QStringLiteral("你确认要清除当前显示所有的养护记录吗？!\n！"), QStringLiteral("警告"), MessageButtons::YesNo,
                            MessageIcon::Warning, this)
        != MsgYes)
        return;
    // Runs only after the user has said yes, and stops unless an administrator is confirmed.
    if (!confirmAdministrator(this, QStringLiteral("请输入并验证（清除当前养护记录）"),
                              QStringLiteral("此用户不是高级管理员不能进行此操作！")))
        return;
    // Clears the records matched by the last query, which may include rows not scrolled into view.
    if (!reportDataError(this, [this] { m_records.clear(m_lastQuery); }))
        return;
    // The query is reopened so that the grid shows the cleared result.
    reopen();
    MessageService::notice(QStringLiteral("清除完毕!"), this);
}

} // namespace qwn
