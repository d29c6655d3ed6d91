/*
 * Provides the shared frame for stock query windows. The constructor creates the filter panel and
 * the three left-hand buttons, and a subclass adds its own buttons and columns through addGrid.
 * The subclass's query override builds a statement and passes it to openQuery, which records it in
 * m_lastQuery so reopen can replay it. The grid pointer stays null until addGrid runs, so
 * setPrintDay, openQuery, reopen, printList and exportList all need addGrid called first.
 */
#include "gsp/StockFilterWindow.h"

#include "common/ServerTime.h"
#include "common/login/LoginState.h"
#include "common/widgets/FormKit.h"
#include "common/widgets/GridExport.h"
#include "data/ClientDataSet.h"
#include "platform/grid/DataGrid.h"
#include "platform/grid/GridColors.h"
#include "platform/grid/GridPrinter.h"
#include "platform/services/MessageService.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPushButton>
#include <QVBoxLayout>

namespace qwn {

StockFilterWindow::StockFilterWindow(const WindowContext &context, StockFilterPanel::Options filters, const QString &printText,
                                     const char *printName, const QString &printTitle, QWidget *parent)
    : TMDIChild(parent),
      m_context(context),
      m_result(new ClientDataSet(context.connection, QStringLiteral("UserQry"), this)),
      m_printTitle(printTitle)
{
    m_filters = new StockFilterPanel(context, filters, this);
    m_query = namedButton(QStringLiteral("查  询"), "BtnTotalOk", this);
    m_print = namedButton(printText, printName, this);
    m_saveAs = namedButton(QStringLiteral("导  出"), "btSaveAs", this);
    // Export stays off until openQuery first succeeds, so the grid has a data set bound before
    // anything can be exported.
    m_saveAs->setEnabled(false);

    connect(m_query, &QPushButton::clicked, this, &StockFilterWindow::query);
    // The button and the panel's search request both run the subclass's query.
    connect(m_filters, &StockFilterPanel::searchRequested, this, &StockFilterWindow::query);
    connect(m_print, &QPushButton::clicked, this, &StockFilterWindow::printList);
    connect(m_saveAs, &QPushButton::clicked, this, &StockFilterWindow::exportList);
}

void StockFilterWindow::addGrid(const QList<GridColumn> &columns, const QList<QPushButton *> &ownButtons)
{
    auto *buttons = new QHBoxLayout;
    for (QPushButton *button : {m_query, m_print, m_saveAs})
        buttons->addWidget(button);
    buttons->addStretch();
    for (QPushButton *button : ownButtons)
        buttons->addWidget(button);

    m_grid = named<DataGrid>("DBGrid1", this);
    m_grid->setSaveItem(DataGrid::SaveItem::SaveSelectionAs);
    m_grid->setExportFileName(QStringLiteral("库存药品"));
    m_grid->setColumns(columns);
    const GridColors colors = GridColors::fromSettings();
    m_grid->setFooterColor(colors.footer);
    m_grid->setAlternateRowColor(colors.alternateRow);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->addWidget(m_filters);
    layout->addLayout(buttons);
    layout->addWidget(m_grid, 1);
}

void StockFilterWindow::setPrintDay(const QDate &day)
{
    // The window's title follows the company name directly, with no separator.
    m_grid->printer()->setPageHeader(QString(), m_context.login->gCompanyName + m_printTitle);
    m_grid->printer()->setPageFooter(QStringLiteral("打印日期：") + day.toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral("(页:&[Page])"));
}

void StockFilterWindow::firstShown()
{
    reportDataError(this, [this] { m_filters->fillLists(); });
}

bool StockFilterWindow::openQuery(const Sql &sql, const QString &order)
{
    m_result->close();
    if (!order.isEmpty())
        m_result->setIndexFieldNames(order);
    m_result->setCommandText(sql);
    // The statement is kept before opening, so a failed query still becomes the one that reopen
    // replays.
    m_lastQuery = sql;
    if (!reportDataError(this, [this] { m_result->open(); }))
        return false;
    m_grid->setDataSet(m_result);
    m_saveAs->setEnabled(true);
    return true;
}

void StockFilterWindow::reopen()
{
    m_result->close();
    m_result->setCommandText(m_lastQuery);
    if (reportDataError(this, [this] { m_result->open(); }))
        m_grid->setDataSet(m_result);
}

void StockFilterWindow::printList()
{
    QDate today = QDate::currentDate();
    // If the server time cannot be read, the local date set above is printed instead.
    reportDataError(this, [&] { today = serverNow(*m_context.connection).date(); });
    setPrintDay(today);
    m_grid->setFocus();
    m_grid->preview();
}

void StockFilterWindow::exportList()
{
    exportAllRowsForAdmin(m_grid, *m_context.login, this);
}

void StockFilterWindow::keyPressEvent(QKeyEvent *event)
{
    // Enter moves on through the window's controls.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        // Enter is consumed here and never reaches the base class's handler.
        focusNextChild();
        return;
    }
    TMDIChild::keyPressEvent(event);
}

} // namespace qwn
