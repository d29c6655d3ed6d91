/*
 * Lists the saved stock-take snapshots from StockCheckSheet::historySql in a grid and lets the
 * owner read back which one was picked. The constructor builds the grid and buttons and opens the
 * list at once. pickCurrent and the 当前库存 button end the dialog, filling or clearing m_picked.
 * deleteCurrent removes a snapshot and reloads the list through reopen, and the dialog stays open.
 */
#include "inventory/TfrmSaveStock.h"

#include "common/widgets/FormKit.h"
#include "common/widgets/TfrmWaitForm.h"
#include "data/ClientDataSet.h"
#include "inventory/StockCheckSheet.h"
#include "platform/grid/DataGrid.h"
#include "platform/grid/GridColors.h"
#include "platform/grid/GridColumn.h"

#include <QPushButton>
#include <QVBoxLayout>

namespace qwn {

TfrmSaveStock::TfrmSaveStock(SocketConnection *connection, bool mayDelete, QWidget *owner) : QDialog(owner), m_connection(connection)
{
    setObjectName(QStringLiteral("frmSaveStock"));
    setWindowTitle(QStringLiteral("历史盘点表查询"));
    resize(640, 420);
    m_list = new ClientDataSet(connection, QStringLiteral("UserQry"), this);
    m_grid = named<DataGrid>("DBGrid1", this);
    m_grid->setColumns({GridColumn(QStringLiteral("AutoID"), QStringLiteral("序号"), 50).withFooter(GridFooter::fixed(QStringLiteral("计"))),
                        GridColumn(QStringLiteral("saveDate"), QStringLiteral("日期"), 90).withFooter(GridFooter::count()),
                        {QStringLiteral("UserID"), QStringLiteral("操作编号"), 80},
                        {QStringLiteral("CabinetName"), QStringLiteral("仓库"), 100},
                        {QStringLiteral("ReMark"), QStringLiteral("备注"), 260}});
    // Keeps 序号 and 日期 in view when the grid scrolls sideways.
    m_grid->setFrozenColumns(2);
    m_grid->setDataSet(m_list);
    const GridColors colors = GridColors::fromSettings();
    m_grid->setFooterColor(colors.footer);
    m_grid->setAlternateRowColor(colors.alternateRow);
    // A finished stock-take is drawn in red.
    m_grid->setRowColor([this](int row) {
        // The flag column is looked up for each row drawn, so a list without it gives every row
        // the default colour, an invalid QColor.
        const int flag = m_list->fieldIndex(QStringLiteral("flag"));
        return flag >= 0 && m_list->value(row, flag).toInt() == 1 ? QColor(Qt::red) : QColor();
    });
    QPushButton *ok = namedButton(QStringLiteral("确 定"), "Button1", this);
    QPushButton *current = namedButton(QStringLiteral("当前库存"), "Button2", this);
    m_delete = namedButton(QStringLiteral("删 除"), "Button3", this);
    m_delete->setEnabled(mayDelete);
    connect(ok, &QPushButton::clicked, this, &TfrmSaveStock::pickCurrent);
    connect(m_grid, &QAbstractItemView::doubleClicked, this, &TfrmSaveStock::pickCurrent);
    // Clearing m_picked before reject tells the caller to fall back to the current stock rather
    // than to a snapshot.
    connect(current, &QPushButton::clicked, this, [this] {
        m_picked.reset();
        reject();
    });
    connect(m_delete, &QPushButton::clicked, this, &TfrmSaveStock::deleteCurrent);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_grid, 1);
    layout->addLayout(buttonRow({ok, current, m_delete}));
    m_list->setCommandText(StockCheckSheet::historySql());
    reportDataError(this, [this] { m_list->open(); });
}

void TfrmSaveStock::pickCurrent()
{
    const int row = m_grid->currentRow();
    // A row counts only when the list is open and the grid's current row lies inside it. Otherwise
    // the dialog is rejected with nothing picked, the same result as 当前库存.
    if (m_list->active() && row >= 0 && row < m_list->recordCount()) {
        m_picked = Snapshot{m_list->value(row, m_list->fieldIndex(QStringLiteral("AutoID"))).toInt(),
                            m_list->value(row, m_list->fieldIndex(QStringLiteral("saveDate"))).toString().trimmed()};
        accept();
        return;
    }
    m_picked.reset();
    reject();
}

void TfrmSaveStock::deleteCurrent()
{
    const int row = m_grid->currentRow();
    if (!m_list->active() || row < 0 || row >= m_list->recordCount())
        return;
    // Both values are read before the question so that the confirmation can name the snapshot,
    // e.g. its date followed by [12] for AutoID 12.
    const int autoId = m_list->value(row, m_list->fieldIndex(QStringLiteral("AutoID"))).toInt();
    const QString saveDate = m_list->value(row, m_list->fieldIndex(QStringLiteral("saveDate"))).toString().trimmed();
    if (!MessageService::question(QStringLiteral("确实要删除保存的历史库存:") + saveDate + QLatin1Char('[') + QString::number(autoId) + QLatin1Char(']'),
                                  QStringLiteral("提示"), this))
        return;
    {
        // The wait window covers only the delete. If the delete fails, the list is left as it was
        // and is not reloaded.
        WaitWindowScope wait(QStringLiteral("正在清除数据......"));
        if (!reportDataError(this, [&] { StockCheckSheet::deleteSnapshot(*m_connection, autoId); }))
            return;
    }
    reopen();
}

void TfrmSaveStock::reopen()
{
    // Closing first makes open run the history query again, so the deleted snapshot drops out. The
    // first row is selected only when rows came back.
    m_list->close();
    if (reportDataError(this, [this] { m_list->open(); }) && m_list->recordCount() > 0)
        m_grid->setCurrentRow(0);
}

} // namespace qwn
