/*
 * Builds the monthly check sheet window: a table with a title row and RunCheckSheet::kItems item
 * rows of five columns, a month chooser, save and print buttons, and a user-name combo box floated
 * over the 责任人 column. Changing the month calls loadMonth, which rebuilds the table from
 * RunCheckSheet::newMonth and then overlays the rows stored for that month, if any, setting
 * m_stored. save reads the trimmed cell texts back into Rows and stores them under monthKey. print
 * reopens m_printRows with the month's print statement and previews the register template through
 * m_source. A name is picked by choosing a 责任人 cell, which shows the combo over it; choosing an
 * entry or pressing Enter writes the name back into the cell.
 */
#include "gsp/TfrmRunCheckNote.h"

#include "common/LookupLists.h"
#include "common/ServerTime.h"
#include "common/widgets/FormKit.h"
#include "data/ClientDataSet.h"
#include "data/SocketConnection.h"
#include "gsp/MonthChooser.h"
#include "gsp/RegisterPrint.h"
#include "platform/services/MessageService.h"

#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

namespace qwn {

namespace {

// The 责任人 column, the only one edited through the name box rather than by typing.
constexpr int kNameColumn = 2;

// The fixed first row and column: drawn as titles, not typed into.
QTableWidgetItem *fixedCell(const QString &text, const QPalette &palette)
{
    // Only ItemIsEnabled is set, so the cell can be neither edited nor selected; the button colour
    // marks it as a title.
    auto *item = new QTableWidgetItem(text);
    item->setFlags(Qt::ItemIsEnabled);
    item->setBackground(palette.button());
    item->setTextAlignment(Qt::AlignCenter);
    return item;
}

} // namespace

// m_source is built from *m_printRows, so m_printRows must be declared before m_source in the
// header, as it is, for the pointer to exist when m_source is initialized.
TfrmRunCheckNote::TfrmRunCheckNote(const WindowContext &context, QWidget *parent)
    : TMDIChild(parent),
      m_context(context),
      m_checkSheet(*context.connection),
      m_printRows(new ClientDataSet(context.connection, QStringLiteral("UserQry"), this)),
      m_source(*m_printRows)
{
    setObjectName(QStringLiteral("frmRunCheckNote"));
    setWindowTitle(QStringLiteral("质量管理制度及台帐执行考核记录表"));
    // The report reads the print rows through m_source, registered under the name frDBDataSet1.
    m_report.setDataSource(QStringLiteral("frDBDataSet1"), &m_source);

    auto *pages = named<QTabWidget>("PageControl1", this);
    QWidget *page = addPage(pages, "TabSheet2", QStringLiteral("质量及台帐记录表"));
    auto *group = named<QGroupBox>("GroupBox1", page);
    auto *head = new QHBoxLayout(group);
    m_month = new MonthChooser("CmbYear", "CmbSeason", QStringLiteral("年第"), QStringLiteral("月份"), group);
    auto *saveButton = namedButton(QStringLiteral("保  存"), "BtnSave", group);
    auto *printButton = namedButton(QStringLiteral("打  印"), "BtnPrint", group);
    head->addWidget(new QLabel(QStringLiteral("日期"), group));
    head->addWidget(m_month);
    head->addStretch(1);
    head->addWidget(saveButton);
    head->addWidget(printButton);

    // Row 0 holds the titles, so there is one row more than items; table row r shows Rows index r
    // - 1 throughout this file.
    m_sheet = named<QTableWidget>("SG", page, RunCheckSheet::kItems + 1, 5);
    m_sheet->horizontalHeader()->hide();
    m_sheet->verticalHeader()->hide();
    m_sheet->horizontalHeader()->setStretchLastSection(true);
    // Only the first four columns get widths; the fifth, 考评表, takes the rest through the stretched
    // last section.
    const int widths[] = {32, 200, 80, 180};
    for (int column = 0; column < 4; ++column)
        m_sheet->setColumnWidth(column, widths[column]);
    m_sheet->setSelectionMode(QAbstractItemView::SingleSelection);
    // Any key starts editing a text cell; title and number cells stay read-only through fixedCell.
    m_sheet->setEditTriggers(QAbstractItemView::AllEditTriggers);
    // A child of the viewport, so the rectangles from visualItemRect are already in its parent's
    // coordinates.
    m_names = named<QComboBox>("CmbUserName", m_sheet->viewport());
    m_names->hide();

    auto *pageLayout = new QVBoxLayout(page);
    pageLayout->addWidget(group);
    pageLayout->addWidget(m_sheet, 1);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(pages);

    // If the user list cannot be read, the combo stays empty and the window still opens.
    reportDataError(this, [this] {
        m_names->addItems(LookupLists::trimmedNames(LookupLists(*m_context.connection).users()));
    });
    // The chooser starts at the server's month, so the first loadMonth shows that month.
    m_month->setServerDate(serverNow(*context.connection).date());
    // Called directly because monthChanged is connected only below, after the chooser already
    // holds its date.
    loadMonth();

    connect(m_month, &MonthChooser::monthChanged, this, &TfrmRunCheckNote::loadMonth);
    connect(saveButton, &QPushButton::clicked, this, &TfrmRunCheckNote::save);
    connect(printButton, &QPushButton::clicked, this, &TfrmRunCheckNote::print);
    // currentCellChanged also passes the previous row and column; only the new cell matters here.
    connect(m_sheet, &QTableWidget::currentCellChanged, this, [this](int row, int column) { cellChosen(row, column); });
    connect(m_names, &QComboBox::activated, this, &TfrmRunCheckNote::nameChosen);
    // Catches Enter in the combo, which activated does not report; see eventFilter.
    m_names->installEventFilter(this);
}

QString TfrmRunCheckNote::monthKey() const
{
    return RunCheckSheet::monthKey(m_month->yearBox()->currentText(), m_month->monthBox()->currentText());
}

void TfrmRunCheckNote::reset()
{
    static const QStringList titles{QStringLiteral("序号"), QStringLiteral("项目"), QStringLiteral("责任人"),
                                    QStringLiteral("执行情况考核记录"), QStringLiteral("考评表")};
    // Blocks currentCellChanged while items are replaced, so that rebuilding the table does not
    // call cellChosen.
    const QSignalBlocker blocker(m_sheet);
    // The box may still lie over a cell of the month shown before.
    m_names->hide();
    for (int column = 0; column < 5; ++column)
        m_sheet->setItem(0, column, fixedCell(titles.at(column), palette()));
    // Every month starts from these template texts; loadMonth then overwrites them with the stored
    // ones.
    const RunCheckSheet::Rows fresh = RunCheckSheet::newMonth();
    for (int row = 1; row <= RunCheckSheet::kItems; ++row) {
        m_sheet->setItem(row, 0, fixedCell(QString::number(row), palette()));
        const CheckSheetRow &cells = fresh[size_t(row - 1)];
        const QString texts[] = {cells.itemName, cells.userName, cells.runThing, cells.checkTable};
        for (int column = 1; column < 5; ++column)
            m_sheet->setItem(row, column, new QTableWidgetItem(texts[column - 1]));
    }
}

void TfrmRunCheckNote::loadMonth()
{
    reset();
    std::optional<RunCheckSheet::Rows> stored;
    // Cleared first, so a failed load or a month without stored rows both leave the fresh template
    // marked as not stored.
    m_stored = false;
    if (!reportDataError(this, [&] { stored = m_checkSheet.load(monthKey()); }) || !stored)
        return;
    m_stored = true;
    for (int row = 1; row <= RunCheckSheet::kItems; ++row) {
        const CheckSheetRow &cells = (*stored)[size_t(row - 1)];
        const QString texts[] = {cells.itemName, cells.userName, cells.runThing, cells.checkTable};
        for (int column = 1; column < 5; ++column)
            m_sheet->item(row, column)->setText(texts[column - 1]);
    }
}

RunCheckSheet::Rows TfrmRunCheckNote::rows() const
{
    RunCheckSheet::Rows rows;
    // Texts are trimmed, so spaces typed around a value are not stored.
    const auto text = [this](int row, int column) { return m_sheet->item(row, column)->text().trimmed(); };
    for (int row = 1; row <= RunCheckSheet::kItems; ++row)
        rows[size_t(row - 1)] = {text(row, 1), text(row, 2), text(row, 3), text(row, 4)};
    return rows;
}

bool TfrmRunCheckNote::save()
{
    const RunCheckSheet::Rows sheetRows = rows();
    const QString key = monthKey();
    // On failure m_stored keeps its old value, so a month never stored stays unmarked.
    if (!reportDataError(this, [&] { m_checkSheet.save(key, sheetRows); }, QStringLiteral("保存失败！\n")))
        return false;
    m_stored = true;
    return true;
}

bool TfrmRunCheckNote::print()
{
    if (!reportDataError(this, [this] {
            // Closed first so that the dataset reopens with the current month's statement.
            m_printRows->close();
            m_printRows->setCommandText(RunCheckSheet::printStatement(monthKey()));
            m_printRows->open();
        }))
        return false;
    // The template receives one variable, YearMonth, made from the two box texts as
    // <year>年<month>月份.
    m_report.clearVariables();
    m_report.setVariable(QStringLiteral("YearMonth"), QString(m_month->yearBox()->currentText() + QStringLiteral("年")
                                                                  + m_month->monthBox()->currentText() + QStringLiteral("月份")));
    return previewRegister(m_report, QStringLiteral("质量管理制度及台帐执行考核记录表.frf"), m_context.mdiArea, this);
}

// The name box lies exactly over a chosen cell of 责任人 and hides when another column is chosen.
void TfrmRunCheckNote::cellChosen(int row, int column)
{
    // Hidden on every cell change, so moving to any other column or to the title row hides it.
    m_names->hide();
    if (column != kNameColumn || row < 1)
        return;
    // The row is remembered so that nameChosen writes to it even if the current cell moves before
    // a name is chosen.
    m_nameRow = row;
    const QRect cell = m_sheet->visualItemRect(m_sheet->item(row, column));
    m_names->setGeometry(cell.left() + 1, cell.top() + 1, cell.width(), m_sheet->rowHeight(row));
    const QSignalBlocker blocker(m_names);
    // findText returns -1 for a name not in the list, which leaves the combo showing no selection.
    m_names->setCurrentIndex(m_names->findText(m_sheet->item(row, column)->text().trimmed()));
    m_names->show();
    m_names->raise();
}

void TfrmRunCheckNote::nameChosen()
{
    // m_nameRow starts at -1, so nothing is written before a 责任人 cell has been chosen.
    if (m_nameRow >= 1)
        m_sheet->item(m_nameRow, kNameColumn)->setText(m_names->currentText().trimmed());
    m_names->hide();
    // Focus goes back to the sheet so that keyboard navigation continues in the table.
    m_sheet->setFocus();
}

bool TfrmRunCheckNote::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_names && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            nameChosen();
            // Consumed, so the combo does not act on the same Enter itself.
            return true;
        }
    }
    // Every other event takes the normal path.
    return TMDIChild::eventFilter(watched, event);
}

} // namespace qwn
