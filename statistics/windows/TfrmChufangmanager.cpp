/*
 * Lists prescription registrations of sales and the lines of the chosen one, in a two-grid window.
 * search builds a statement from the date tick, the two dates and the prescription number, keeps
 * it in m_lastSql and opens it into m_aQry. A click, a double click or a key release on the upper
 * grid works from the current row of m_aQry. Showing it reads its sale lines into m_bQry by
 * Sale_ID. Opening it in TfrmChuFang, or deleting by cf_id, reruns m_lastSql, so the upper list
 * reflects the change. m_aQry can only be active once search has set m_lastSql, so those reruns
 * never meet an unset statement.
 */
#include "statistics/TfrmChufangmanager.h"

#include "common/ServerTime.h"
#include "common/login/LoginState.h"
#include "common/widgets/FormKit.h"
#include "data/ClientDataSet.h"
#include "platform/grid/DataGrid.h"
#include "platform/grid/GridColors.h"
#include "platform/grid/GridPrinter.h"
#include "selling/TfrmChuFang.h"
#include "statistics/PrescriptionStatistics.h"
#include "statistics/StatisticsGridColumns.h"

#include <QApplication>
#include <QCheckBox>
#include <QDateEdit>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>
#include <QVBoxLayout>

namespace qwn {

namespace {

using namespace statgrid;

// Both grids save only the selection, export only to xlsx under one file name, and keep their
// first two columns fixed while scrolling.
void setUpGrid(DataGrid *grid)
{
    grid->setSaveItem(DataGrid::SaveItem::SaveSelectionAs);
    grid->setExportFormats({TableExport::Format::Xlsx});
    grid->setExportFileName(QStringLiteral("处方销售"));
    grid->setFrozenColumns(2);
}

} // namespace

TfrmChufangmanager::TfrmChufangmanager(const WindowContext &context, QWidget *parent)
    : TMDIChild(parent),
      m_context(context),
      m_aQry(new ClientDataSet(context.connection, QStringLiteral("UserQry"), this)),
      m_bQry(new ClientDataSet(context.connection, QStringLiteral("UsersQuery"), this))
{
    setObjectName(QStringLiteral("frmChufangmanager"));
    setWindowTitle(QStringLiteral("处方销售统计"));
    auto *pages = named<QTabWidget>("PageControl1", this);
    QWidget *page = addPage(pages, "TabSheet1", QStringLiteral("处方销售查询"));

    // The date range is on by default, so the date edits start enabled and match the toggle
    // handler below.
    m_byDate = named<QCheckBox>("ckDate", page, QStringLiteral("销售时间从："));
    m_byDate->setChecked(true);
    m_first = namedDateEdit("D1", page);
    m_last = namedDateEdit("D2", page);
    m_number = named<QLineEdit>("edtcf_id", page);
    // The window filters this box's keys so that Enter runs search; see eventFilter.
    m_number->installEventFilter(this);
    QPushButton *find = namedButton(QStringLiteral("查询"), "Button1", page);
    QPushButton *close = namedButton(QStringLiteral("退 出"), "Button2", page);
    QPushButton *remove = namedButton(QStringLiteral("删 除"), "Button3", page);
    QPushButton *printButton = namedButton(QStringLiteral("打 印"), "Button4", page);

    m_registrationGrid = named<DataGrid>("DBGridEh1", page);
    setUpGrid(m_registrationGrid);
    m_registrationGrid->setDataSet(m_aQry);
    m_registrationGrid->setColumns(
        {titled("SaleTime", "销售日期", 140), counted("cf_ID", "处方单号", 110), column("cf_source", "处方来源", 120),
         column("cf_date", "处方日期", 90, "yyyy-mm-dd"), column("Doctor", "医生姓名", 70), column("ExamineMan", "审核人", 70),
         column("ExamineResult", "审方结果", 80), column("SickMan", "患者姓名", 70), column("Sex", "性别", 40),
         column("Age", "年龄", 40), column("Tel", "联系方式", 100), column("Content", "病情主述", 150),
         column("ReCheckMan", "复核人", 70), column("MakeMan", "调配人", 70), column("cf_content", "处方内容", 300)});
    // Key releases here reload the lines, so moving through the list with the keyboard keeps the
    // lower grid in step with the current row.
    m_registrationGrid->installEventFilter(this);
    m_lineGrid = named<DataGrid>("DBGridEh2", page);
    setUpGrid(m_lineGrid);
    m_lineGrid->setDataSet(m_bQry);
    m_lineGrid->setColumns({titled("DrugName", "品 名", 140), counted("MedicamentType", "剂 型", 60), column("DrugSpec", "规格", 90),
                            column("Manufacturer", "生产厂商", 150), column("DrugUnit", "单位", 40), column("PasselNO", "批号", 80),
                            summed("SaleAmount", "数量", 60, ""), column("OutPrice", "销售价", 70, "0.00"),
                            summed("TotalMoney", "金额", 80), column("UserName", "操作", 70),
                            column("SaleTime", "销售时间", 100, "yyyy-mm-dd")});
    const GridColors colors = GridColors::fromSettings();
    for (DataGrid *grid : {m_registrationGrid, m_lineGrid}) {
        grid->setFooterColor(colors.footer);
        grid->setAlternateRowColor(colors.alternateRow);
        // Every connection from the grid's preview action to the grid itself is removed, so only
        // preview below runs and the page header it sets is used.
        disconnect(grid->previewAction(), nullptr, grid, nullptr);
        connect(grid->previewAction(), &QAction::triggered, this, [this, grid] { preview(grid); });
    }

    auto *filters = new QHBoxLayout;
    filters->addWidget(m_byDate);
    filters->addWidget(m_first);
    filters->addWidget(new QLabel(QStringLiteral("至"), page));
    filters->addWidget(m_last);
    filters->addSpacing(12);
    filters->addWidget(new QLabel(QStringLiteral("处方单号："), page));
    filters->addWidget(m_number);
    filters->addWidget(find);
    filters->addStretch();
    filters->addWidget(remove);
    filters->addWidget(printButton);
    filters->addWidget(close);
    auto *pageLayout = new QVBoxLayout(page);
    pageLayout->addLayout(filters);
    pageLayout->addWidget(m_registrationGrid, 3);
    pageLayout->addWidget(m_lineGrid, 2);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->addWidget(pages);

    // The local date stays if reading the server time fails, so the range still gets defaults.
    QDate today = QDate::currentDate();
    reportDataError(this, [&] { today = serverNow(*m_context.connection).date(); });
    // The default range runs from the day before the server date up to that date.
    m_first->setDate(today.addDays(-1));
    m_last->setDate(today);

    connect(m_byDate, &QCheckBox::toggled, this, [this](bool on) {
        m_first->setEnabled(on);
        m_last->setEnabled(on);
    });
    connect(find, &QPushButton::clicked, this, &TfrmChufangmanager::search);
    connect(close, &QPushButton::clicked, this, &QWidget::close);
    connect(remove, &QPushButton::clicked, this, &TfrmChufangmanager::deleteRegistrations);
    connect(printButton, &QPushButton::clicked, this, &TfrmChufangmanager::print);
    connect(m_registrationGrid, &QAbstractItemView::clicked, this, &TfrmChufangmanager::showSaleLines);
    connect(m_registrationGrid, &QAbstractItemView::doubleClicked, this, &TfrmChufangmanager::openRegistration);
}

void TfrmChufangmanager::search()
{
    // The statement is kept before opening, so opening, deleting and the rerun in openRegistration
    // all repeat the last search.
    m_lastSql = PrescriptionStatistics::listStatement(m_byDate->isChecked(), m_first->date(), m_last->date(), m_number->text());
    reportDataError(this, [this] {
        m_aQry->close();
        m_aQry->setCommandText(m_lastSql);
        m_aQry->open();
    });
}

void TfrmChufangmanager::showSaleLines()
{
    // With no current registration the line list is closed rather than left showing an older sale.
    if (!m_aQry->active() || m_aQry->isEmpty()) {
        m_bQry->close();
        return;
    }
    QApplication::setOverrideCursor(Qt::WaitCursor);
    reportDataError(this, [this] {
        m_bQry->close();
        // The current registration's Sale_ID picks the sale whose lines are read.
        m_bQry->setCommandText(PrescriptionStatistics::saleLinesStatement(m_aQry->fieldByName(QStringLiteral("Sale_ID")).asString()));
        m_bQry->open();
    });
    QApplication::restoreOverrideCursor();
}

void TfrmChufangmanager::openRegistration()
{
    if (!m_aQry->active() || m_aQry->isEmpty()) {
        m_bQry->close();
        return;
    }
    const QString sale = m_aQry->fieldByName(QStringLiteral("Sale_ID")).asString().trimmed();
    {
        // The dialog lives in its own scope, so it is destroyed before the list is reread.
        TfrmChuFang dialog(*m_context.connection, this);
        // A registration deleted meanwhile is not opened.
        if (dialog.prepareStored(sale))
            dialog.exec();
    }
    // Whatever was done there, the list shows it.
    reportDataError(this, [this] {
        m_aQry->close();
        m_aQry->setCommandText(m_lastSql);
        m_aQry->open();
    });
}

void TfrmChufangmanager::deleteRegistrations()
{
    if (!m_aQry->active() || m_aQry->isEmpty())
        return;
    // Deletion goes by the prescription number cf_id, not by Sale_ID, so every registration with
    // that number is removed.
    const QString number = m_aQry->fieldByName(QStringLiteral("cf_id")).asString().trimmed();
    // Declining the question leaves both the data and the list untouched.
    if (!MessageService::question(QStringLiteral("确实要删除单号为:") + number + QStringLiteral("的处方单?"), QStringLiteral("提示"), this))
        return;
    // Delete and reload share one block, so if the delete throws, the reload is skipped too.
    reportDataError(this, [&] {
        PrescriptionStatistics::deleteRegistrations(*m_context.connection, number);
        m_aQry->close();
        m_aQry->setCommandText(m_lastSql);
        m_aQry->open();
    });
}

void TfrmChufangmanager::print()
{
    // Printing always previews the registration list, never the line list.
    m_registrationGrid->setFocus();
    preview(m_registrationGrid);
}

void TfrmChufangmanager::preview(DataGrid *grid)
{
    QString title = QStringLiteral("处方销售单");
    // Only the line list's title names a prescription, and only when a registration is current;
    // otherwise the plain title stays.
    if (grid == m_lineGrid && m_aQry->active() && !m_aQry->isEmpty())
        title = QStringLiteral("处方销售单(处方单号:") + m_aQry->fieldByName(QStringLiteral("cf_id")).asString().trimmed()
                + QStringLiteral(")");
    // The header has an empty left part, the title in the middle and the printer's %[Today]
    // placeholder on the right.
    grid->printer()->setPageHeader(QString(), title, QStringLiteral("%[Today]"));
    grid->preview();
}

bool TfrmChufangmanager::eventFilter(QObject *watched, QEvent *event)
{
    // Enter in the number box is consumed after searching, so it goes no further.
    if (event->type() == QEvent::KeyPress && watched == m_number) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            search();
            return true;
        }
    }
    // The key release is not consumed; it still reaches the grid after the lines are reloaded.
    if (event->type() == QEvent::KeyRelease && watched == m_registrationGrid)
        showSaleLines();
    return TMDIChild::eventFilter(watched, event);
}

} // namespace qwn
