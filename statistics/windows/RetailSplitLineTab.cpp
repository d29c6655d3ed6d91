/*
 * Lists split-pack sale lines over whole days, filtered by pinyin code, name, category and kind,
 * and lets an administrator delete one line. The grid's columns depend on cashierOnly(). A shop
 * login gets a row count and coloured rows. A cashier login gets totals on the price columns and
 * re-queries the server when a header is clicked. search(), the pinyin key handler and a
 * successful deleteLine() all rebuild the query from input() and reopen the one result set.
 */
#include "statistics/RetailSplitLineTab.h"

#include "common/DataErrorText.h"
#include "common/login/LoginState.h"
#include "common/widgets/FormKit.h"
#include "common/widgets/TfrmWaitForm.h"
#include "data/ClientDataSet.h"
#include "data/DataError.h"
#include "platform/grid/DataGrid.h"
#include "platform/services/MessageService.h"
#include "statistics/LabelledRows.h"
#include "statistics/SaleLineDeletion.h"
#include "statistics/FilterBoxes.h"

#include <QComboBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace qwn {

using namespace statisticsparts;

RetailSplitLineTab::RetailSplitLineTab(SalesQueryContext &shared, QWidget *parent)
    : RetailStatTab(shared, "TabSheet4", parent), m_search(*shared.context.connection, this)
{
    buildFilters();
}

QList<GridColumn> RetailSplitLineTab::shopColumns()
{
    QList<GridColumn> columns = {column("DrugNo", "编号", 80),
                                 column("SaleTime", "销售时间", 130, "yyyy-mm-dd hh:nn:ss"),
                                 column("DrugName", "通用名", 150),
                                 column("PartSpec", "规格", 90),
                                 column("PartUnit", "单位", 50),
                                 summed("SaleAmount", "销售数量", 70, ""),
                                 column("InPrice", "进价", 70, "0.00"),
                                 column("OutPrice", "销售价格", 70, "0.00"),
                                 column("Discount", "折扣率", 50),
                                 summed("Money", "销售金额", 80),
                                 summed("gain", "利润", 80),
                                 column("Oper_ID", "操作员代码", 80)};
    // The first column gets the fixed 合计 label and the second a row count.
    countFooter(columns);
    return columns;
}

QList<GridColumn> RetailSplitLineTab::cashierColumns()
{
    // The cashier's grid sums the unit prices as well, and has no count column.
    return {column("DrugNo", "编号", 80),
            column("SaleTime", "销售时间", 130, "yyyy-mm-dd hh:nn:ss").withFooter(GridFooter::fixed(QStringLiteral("合计"))),
            column("DrugName", "拆零药品名", 150),
            column("PartSpec", "规格", 90),
            column("PartUnit", "单位", 50),
            summed("SaleAmount", "数量", 70, ""),
            summed("InPrice", "进价", 70),
            summed("OutPrice", "零售价", 70),
            column("Discount", "折扣率", 50),
            summed("Money", "金额", 80),
            summed("gain", "利润", 80),
            column("Oper_ID", "操作员代码", 80)};
}

void RetailSplitLineTab::buildFilters()
{
    LabelledRows rows(this, 6);
    m_startDate = namedDateEdit("DtpPStartTime", this);
    rows.add(QStringLiteral("开始日期"), m_startDate);
    m_endDate = namedDateEdit("DtpPEndTime", this);
    rows.add(QStringLiteral("结束日期"), m_endDate);
    m_drugBoxes.pinyin = named<QLineEdit>("EdtPPY_Code", this);
    rows.add(QStringLiteral("拼音代码"), m_drugBoxes.pinyin);
    m_drugBoxes.drugName = named<QLineEdit>("EdtPName", this);
    rows.add(QStringLiteral("拆零药品名称"), m_drugBoxes.drugName);
    addCategoryBoxes(rows, m_drugBoxes, "CmbPType", "CmbPType1", "CmbPKind");
    QPushButton *searchButton = button("BtnPSearch", QStringLiteral("查  询"), this);
    QPushButton *printButton = button("BtnPPrint", QStringLiteral("打  印"), this);
    QPushButton *exportButton = button("Button5", QStringLiteral("导  出"), this);
    // A cashier-only login never gets the delete button, so deleteLine can only be reached from a
    // shop login.
    QPushButton *remove = cashierOnly() ? nullptr : button("btnDelpart", QStringLiteral("删 除"), this);
    setRightsButtons(printButton, exportButton);
    rows.newRow();
    if (remove)
        rows.add(buttonRow({searchButton, printButton, exportButton, remove}, RowAlign::Left), 6);
    else
        rows.add(buttonRow({searchButton, printButton, exportButton}, RowAlign::Left), 6);

    m_grid = makeGrid("DBGrid4");
    // The column choice is made once here; cashierOnly() is not checked again later for the grid.
    m_grid->setColumns(cashierOnly() ? cashierColumns() : shopColumns());
    // Title sorting is turned off so that a header click sends an ordered query to the server
    // instead of sorting only the rows already loaded.
    if (cashierOnly()) {
        m_grid->setTitleSort(false);
        connect(m_grid->horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int column) {
            orderedRequery(column, [this](const QString &field, bool descending) { m_search.reorder(input(), field, descending); });
        });
    } else {
        // Row colouring is applied only to the shop's grid, whose lines can carry the write-off
        // flag.
        colourRows();
    }
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(rows.layout());
    layout->addWidget(m_grid, 1);

    connect(searchButton, &QPushButton::clicked, this, &RetailSplitLineTab::search);
    connect(printButton, &QPushButton::clicked, this,
            [this] { printSplitPack(QStringLiteral("拆零药品销售明细表.frf"), m_drugBoxes.category); });
    connect(exportButton, &QPushButton::clicked, this, [this] { exportGrid(false); });
    if (remove) {
        connect(remove, &QPushButton::clicked, this, &RetailSplitLineTab::deleteLine);
        // Only an administrator sees the deletion.
        remove->setVisible(context().login->FIsAdmin);
    }
    // Only the pinyin box is filtered; the name box needs the query button.
    m_drugBoxes.pinyin->installEventFilter(this);
}

// A write-off line in red, any other negative quantity in maroon, both with white text.
void RetailSplitLineTab::colourRows()
{
    ClientDataSet *lines = result();
    const auto background = [lines](int row) -> QColor {
        // Field indices are looked up on each call, so a result without RT or SaleAmount just
        // leaves rows uncoloured. For example, a row with RT = 1 is red, and a row with RT = 0 and
        // SaleAmount = -2 is maroon.
        const int rt = lines->fieldIndex(QStringLiteral("RT"));
        if (rt >= 0 && lines->value(row, rt).toInt() == 1)
            return QColor(Qt::red);
        const int amount = lines->fieldIndex(QStringLiteral("SaleAmount"));
        return amount >= 0 && lines->value(row, amount).toDouble() < 0 ? QColor(0x80, 0, 0) : QColor();
    };
    m_grid->setRowBackground(background);
    // The text turns white only where a background colour was chosen; other rows keep the grid's
    // default text colour.
    m_grid->setRowColor([background](int row) { return background(row).isValid() ? QColor(Qt::white) : QColor(); });
}

SplitPackInput RetailSplitLineTab::input() const
{
    SplitPackInput input;
    // The dates are widened to whole days, for example 2 to 3 becomes 00:00:00 on the 2nd to
    // 23:59:59 on the 3rd, so the last day's sales are included.
    input.start = QDateTime(m_startDate->date(), QTime(0, 0));
    input.end = QDateTime(m_endDate->date(), QTime(23, 59, 59));
    // The drug boxes fill the rest of the input; this tab has no drug-number or operator box.
    readDrugBoxes(input, context(), m_drugBoxes);
    return input;
}

void RetailSplitLineTab::search()
{
    WaitWindowScope wait(QStringLiteral("正在加载数据......"));
    // Each search builds the input again from the boxes as they are now.
    m_search.open(input());
}

void RetailSplitLineTab::deleteLine()
{
    ClientDataSet *lines = result();
    // Returns quietly when nothing is listed or the login is cashier-only.
    if (!lines->active() || lines->isEmpty() || cashierOnly())
        return;
    // The line to delete is the result set's current row, the one under the grid cursor.
    const QString name = lines->fieldByName(QStringLiteral("DrugName")).asString();
    // Anything but OK, including closing the box, cancels the deletion.
    if (MessageService::box(QStringLiteral("你真的要删除[") + name + QStringLiteral("]吗？（注不包括在销售统计中的拆零数据）"),
                            QStringLiteral("警告"), MessageButtons::OkCancel, MessageIcon::Warning, owner())
        != MsgOk)
        return;
    try {
        // The line is found by its AutoIndex. The login's user name goes with it to the deletion.
        SaleLineDeletion(connection(), context().login->FUserName).deleteSplitPackLine(lines->fieldByName(QStringLiteral("AutoIndex")).asInteger());
    } catch (const DataError &e) {
        // On failure the list is not queried again, so it still shows the line that was meant to
        // be deleted.
        MessageService::notice(dataErrorText(e, QStringLiteral("删除失败!")), owner());
        return;
    }
    // Querying again drops the deleted line from the grid.
    search();
}

// The pinyin box lists as it is typed.
bool RetailSplitLineTab::eventFilter(QObject *watched, QEvent *event)
{
    auto *box = qobject_cast<QLineEdit *>(watched);
    // Acts on key release, once the new character is already in the text, and ignores an empty
    // box.
    if (box && event->type() == QEvent::KeyRelease && !box->text().isEmpty()) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        // Enter does not start a query, so pressing it does not run the same query a second time.
        if (key != Qt::Key_Return && key != Qt::Key_Enter)
            search();
    }
    // The event still goes to the base filter, so the customer-box handling there keeps working.
    return RetailStatTab::eventFilter(watched, event);
}

} // namespace qwn
