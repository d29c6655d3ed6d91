/*
 * Shared helpers of the sales query's tabs: making and filling filter boxes, laying out labelled
 * controls, the customer pick, the insurance totals panel, result grids with their export formats
 * and colours, and the lists read from the server behind the boxes. Server reads go through
 * LookupLists or are wrapped in reportDataError, which shows a failure's message in owner and
 * leaves the previous or default value in place. fillBox is the common way a box is refilled: its
 * signals are blocked and its first item chosen. Categories keeps the name and code pairs refill
 * reads, and codeOf and follow use them to fill the second-level boxes.
 */
#include "statistics/StatisticsForm.h"

#include "common/LookupLists.h"
#include "common/ModuleRights.h"
#include "common/ServerTime.h"
#include "common/WorkstationSettings.h"
#include "common/login/LoginState.h"
#include "common/widgets/FormKit.h"
#include "common/widgets/WindowContext.h"
#include "data/ClientDataSet.h"
#include "data/SocketConnection.h"
#include "money/Money.h"
#include "common/widgets/LookUpBox.h"
#include "platform/grid/DataGrid.h"
#include "platform/grid/GridColors.h"
#include "platform/report/DataSetReportSource.h"
#include "platform/report/Report.h"
#include "platform/services/MessageService.h"
#include "statistics/SalesStatisticsRules.h"
#include "statistics/TaxRateStatistics.h"
#include "common/widgets/TfrmWaitForm.h"
#include "wire/ResultSet.h"

#include <QComboBox>
#include <QFocusEvent>
#include <QGroupBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QToolButton>
#include <QVBoxLayout>

namespace qwn::statform {

QComboBox *filterBox(const char *name, QWidget *parent, int minimumContents, const QStringList &items)
{
    auto *box = named<QComboBox>(name, parent);
    // The box's width comes from minimumContents characters, not from its longest item.
    box->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    box->setMinimumContentsLength(minimumContents);
    box->addItems(items);
    return box;
}

void fillBox(QComboBox *box, const QStringList &items)
{
    // Blocks the box's signals while it is cleared and refilled, so no handler such as a
    // second-level refill runs for the passing changes.
    const QSignalBlocker quiet(box);
    box->clear();
    box->addItems(items);
    box->setCurrentIndex(0);
}

// A null box reads as empty, so callers can read boxes only one window variant builds.
QString text(const QLineEdit *box)
{
    return box ? box->text() : QString();
}

QString text(const QComboBox *box)
{
    return box ? box->currentText() : QString();
}

// Each logical column takes two grid columns: with column 2 the label goes to grid column 4,
// right-aligned, and the control to 5.
void pair(QGridLayout *grid, int row, int column, const QString &label, QWidget *control)
{
    grid->addWidget(new QLabel(label, control->parentWidget()), row, column * 2, Qt::AlignRight);
    grid->addWidget(control, row, column * 2 + 1);
}

void filtersOverGrid(QWidget *page, QWidget *filters, QWidget *grid)
{
    auto *layout = new QVBoxLayout(page);
    layout->addWidget(filters);
    layout->addWidget(grid, 1);
}

// The widgets are moved into a margin-free holder; tool buttons get stretch 0 and keep their size
// while the other widgets share the width.
QWidget *beside(QWidget *parent, std::initializer_list<QWidget *> widgets)
{
    auto *holder = new QWidget(parent);
    auto *row = new QHBoxLayout(holder);
    row->setContentsMargins(0, 0, 0, 0);
    for (QWidget *widget : widgets) {
        widget->setParent(holder);
        row->addWidget(widget, qobject_cast<QToolButton *>(widget) ? 0 : 1);
    }
    return holder;
}

CustomerChoice customerChoice(QWidget *parent, const char *box, const char *lookUp, const char *all, int minimumContents)
{
    CustomerChoice choice{filterBox(box, parent, minimumContents, {}), named<LookUpBox>(lookUp, parent), named<QToolButton>(all, parent)};
    choice.box->setEditable(true);
    choice.lookUp->hide();
    choice.all->setText(kAll);
    QComboBox *name = choice.box;
    // 全部 empties the box rather than writing 全部 into it.
    QObject::connect(choice.all, &QToolButton::clicked, name, [name] { name->setCurrentText(QString()); });
    // The look-up's name is trimmed before it goes into the box.
    QObject::connect(choice.lookUp, &LookUpBox::moved, name, [name](const QString &customer) { name->setCurrentText(customer.trimmed()); });
    QObject::connect(choice.lookUp, &LookUpBox::closedUp, choice.lookUp, &QWidget::hide);
    return choice;
}

// True for a mouse press, or for focus gained by Tab or Shift+Tab; focus set by the program or by
// a mouse click does not count here.
bool reachedByUser(const QEvent *event)
{
    if (event->type() == QEvent::MouseButtonPress)
        return true;
    if (event->type() != QEvent::FocusIn)
        return false;
    const Qt::FocusReason reason = static_cast<const QFocusEvent *>(event)->reason();
    return reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason;
}

// Three read-only boxes starting at 0.00, each after its label, followed by a note that the total
// includes non-insurance sales.
InsuranceTotals InsuranceTotals::build(QGroupBox *panel)
{
    auto *row = new QHBoxLayout(panel);
    const auto total = [&](const char *name, const QString &label) {
        auto *box = named<QLineEdit>(name, panel);
        box->setReadOnly(true);
        box->setText(QStringLiteral("0.00"));
        row->addWidget(new QLabel(label, panel));
        row->addWidget(box);
        return box;
    };
    InsuranceTotals totals;
    totals.total = total("lzje", QStringLiteral("销售总金额"));
    totals.card = total("lybzf", QStringLiteral("医保卡支付金额"));
    totals.cash = total("lxjzf", QStringLiteral("实收金额"));
    row->addWidget(new QLabel(QStringLiteral("<-此处总金额包括非医保销售"), panel));
    row->addStretch();
    return totals;
}

void InsuranceTotals::show(double salesTotal, double cardTotal) const
{
    total->setText(money::text(salesTotal));
    card->setText(money::text(cardTotal));
    // 实收金额 is the sales total passed through money::cents less the card total.
    cash->setText(money::text(money::cents(salesTotal) - cardTotal));
}

void setBoxColour(QWidget *box, bool open)
{
    QPalette palette = box->palette();
    // An open box gets a white base; a closed one takes the window colour so it looks like the
    // background.
    palette.setColor(QPalette::Base, open ? QColor(Qt::white) : box->palette().color(QPalette::Window));
    box->setPalette(palette);
}

void colourWriteOffBox(QComboBox *box, int item)
{
    QPalette palette = box->palette();
    // The text turns black or red as SalesStatisticsRules judges the item chosen; the button text
    // follows it.
    palette.setColor(QPalette::Text, SalesStatisticsRules::writeOffBoxIsBlack(item) ? Qt::black : Qt::red);
    palette.setColor(QPalette::ButtonText, palette.color(QPalette::Text));
    box->setPalette(palette);
}

QMenu *numberPrefixMenu(QToolButton *star, const std::function<void(const QString &)> &choose)
{
    star->setText(QStringLiteral("★"));
    // The menu is a child of the star button. Item 0(全部) is named N01 and hands an empty prefix to
    // choose; digit 3 becomes item "3" named N31 and hands "3".
    auto *menu = named<QMenu>("PopupMenu1", star);
    QObject::connect(namedAction(menu, QStringLiteral("0(全部)"), "N01"), &QAction::triggered, star, [choose] { choose(QString()); });
    for (int digit = 1; digit <= 9; ++digit) {
        QAction *item = menu->addAction(QString::number(digit));
        item->setObjectName(QStringLiteral("N") + QString::number(digit) + QStringLiteral("1"));
        QObject::connect(item, &QAction::triggered, star, [choose, digit] { choose(QString::number(digit)); });
    }
    return menu;
}

DataGrid *resultGrid(const char *name, QWidget *parent, ClientDataSet *data, ExportOrder order, const QString &exportName)
{
    using Format = TableExport::Format;
    auto *grid = named<DataGrid>(name, parent);
    // The data set is optional; without one the grid starts unbound.
    if (data)
        grid->setDataSet(data);
    grid->setSaveItem(DataGrid::SaveItem::SaveSelectionAs);
    // TextFirst lists the text formats first and Excel last; the other order puts Excel first.
    grid->setExportFormats(order == ExportOrder::TextFirst ? QList<Format>{Format::Txt, Format::Csv, Format::Html, Format::Rtf, Format::Xlsx}
                                                           : QList<Format>{Format::Xlsx, Format::Txt, Format::Csv, Format::Html, Format::Rtf});
    // An empty name leaves the grid's own export file name.
    if (!exportName.isEmpty())
        grid->setExportFileName(exportName);
    colourGrid(grid);
    return grid;
}

void colourGrid(DataGrid *grid)
{
    // The footer and alternate-row colours come from the saved settings.
    const GridColors colors = GridColors::fromSettings();
    grid->setFooterColor(colors.footer);
    grid->setAlternateRowColor(colors.alternateRow);
}

void readDrugBoxes(DrugFilter &filter, const WindowContext &context, const DrugBoxes &boxes)
{
    // Without workstation settings the LIKE prefix is empty; null boxes give empty filters.
    filter.likePrefix = context.settings ? context.settings->gLikePrefix : QString();
    filter.pinyin = text(boxes.pinyin);
    filter.drugNo = text(boxes.drugNo);
    filter.drugName = text(boxes.drugName);
    filter.category = text(boxes.category);
    filter.category2 = text(boxes.category2);
    filter.kind = text(boxes.kind);
    filter.oper = text(boxes.oper);
}

QStringList trimmedNames(const ResultSet &rows, const char *column)
{
    QStringList out;
    const int k = rows.columnIndex(QLatin1String(column));
    for (int row = 0; row < rows.rowCount(); ++row)
        out << (k < 0 ? QString() : rows.value(row, k).toString().trimmed());
    return out;
}

QStringList operatorIds(SocketConnection &connection)
{
    // 全部 first, then the users' trimmed keys, which are ids rather than names.
    QStringList ids{kAll};
    for (const LookupEntry &user : LookupLists(connection).users())
        ids << user.key.trimmed();
    return ids;
}

PayWays PayWays::read(SocketConnection &connection)
{
    PayWays ways;
    for (const LookupEntry &way : LookupLists(connection).payWays()) {
        // Names and codes are appended together, so a name and its code share one index.
        ways.names << way.name.trimmed();
        ways.codes << way.key.trimmed();
    }
    return ways;
}

QString PayWays::codeAt(int boxIndex) const
{
    // Box index 0 is 全部, so index 2 gives codes[1]; 0, negative or past the list gives an empty
    // code.
    return boxIndex > 0 && boxIndex <= codes.size() ? codes.at(boxIndex - 1) : QString();
}

void Categories::refill(SocketConnection &connection, const QList<QPair<QComboBox *, QComboBox *>> &boxes)
{
    const QList<LookupEntry> types = LookupLists(connection).categories();
    // An empty reply keeps the old codes and leaves every box as it was.
    if (types.isEmpty())
        return;
    codes.clear();
    for (const LookupEntry &type : types)
        codes.append({type.name.trimmed(), type.key.trimmed()});
    const QStringList names = LookupLists::trimmedNames(types);
    for (const auto &[first, second] : boxes) {
        fillBox(first, QStringList{kAll} + names);
        // Each second-level box goes back to 全部 alone until follow refills it.
        fillBox(second, {kAll});
    }
}

QString Categories::codeOf(const QString &name) const
{
    QString code;
    // The loop does not stop at a match, so with a name listed twice the last code wins; an
    // unknown name gives an empty code.
    for (const auto &[itemName, codeId] : codes) {
        if (itemName == name)
            code = codeId;
    }
    return code;
}

void Categories::follow(QWidget *owner, SocketConnection &connection, QComboBox *first, QComboBox *second, NoneListed none) const
{
    const QString chosen = first->currentText().trimmed();
    if (chosen == kAll) {
        // 全部 at the first level leaves only 全部 at the second, without asking the server.
        fillBox(second, {kAll});
        return;
    }
    QStringList names;
    // On a data error the second box keeps what it had.
    if (!reportDataError(owner, [&] { names = SalesStatisticsRules::secondLevelCategories(connection, codeOf(chosen)); }))
        return;
    // With KeepBox, a reply of one name or none leaves the second box untouched.
    if (none == NoneListed::KeepBox && names.size() <= 1)
        return;
    for (QString &name : names)
        name = name.trimmed();
    // The box gets the names exactly as the server listed them, trimmed; no 全部 is added here.
    fillBox(second, names);
}

void fillKinds(SocketConnection &connection, const QList<QComboBox *> &boxes)
{
    const QStringList kinds = LookupLists::trimmedNames(LookupLists(connection).kinds());
    // An empty reply leaves the kind boxes as they were.
    if (kinds.isEmpty())
        return;
    for (QComboBox *box : boxes)
        fillBox(box, QStringList{kAll} + kinds);
}

QDate serverToday(QWidget *owner, SocketConnection &connection)
{
    // The workstation's date stands when the server's time cannot be read.
    QDate today = QDate::currentDate();
    reportDataError(owner, [&] { today = serverNow(connection).date(); });
    return today;
}

QString moduleRights(QWidget *owner, const WindowContext &context, const QString &module)
{
    QString rights;
    reportDataError(owner, [&] { rights = getFormRights(*context.connection, context.login->FUserID, module); });
    // The rights read, or empty ones after a failure, are also kept in the login state.
    context.login->gModuleRights = rights;
    return rights;
}

void hideRightsColumns(DataGrid *grid, const QString &rights)
{
    const QList<GridColumn> columns = grid->columns();
    for (int k = 0; k < columns.size(); ++k) {
        // A column is hidden when its title occurs anywhere in the rights text, so rights
        // containing 销售成本 hide that column.
        if (rights.contains(columns.at(k).title))
            grid->setColumnVisible(k, false);
    }
}

void openTaxRateSales(QWidget *owner, ClientDataSet *data, const TaxRateSalesInput &input, bool reconciliation)
{
    bool opened = false;
    {
        WaitWindowScope wait(QStringLiteral("正在统计,请等候......"));
        opened = openQuietly(data, reconciliation ? TaxRateStatistics::reconciliationStatement(input) : TaxRateStatistics::salesStatement(input));
    }
    if (!opened)
        MessageService::notice(reconciliation ? QStringLiteral("找不到数据结构，请升级！（医保接口数据）") : QStringLiteral("找不到数据结构，请升级！"),
                               owner);
}

void previewReport(QWidget *owner, const QString &templateName, ClientDataSet *data, const QString &source,
                   const QList<QPair<QString, QVariant>> &variables, IfMissing ifMissing, QMdiArea *mdiArea)
{
    // With Skip a missing template ends quietly; otherwise loading it fails and the error is
    // shown.
    if (ifMissing == IfMissing::Skip && !Report::templateExists(templateName))
        return;
    // The report reads rows from data through this source, which lives until the preview returns.
    DataSetReportSource rows(*data);
    Report report;
    report.setDataSource(source, &rows);
    for (const auto &[name, value] : variables)
        report.setVariable(name, value);
    ReportResult result = report.loadTemplate(templateName, Report::MissingTemplate::Fail);
    // Previewed in the MDI area when one is given, else in a modal window over owner; a load or
    // preview failure shows its message.
    if (result)
        result = mdiArea ? report.previewInMdiArea(mdiArea) : report.previewModal(owner);
    if (!result)
        MessageService::error(result.error(), QStringLiteral("错误"), owner);
}

} // namespace qwn::statform
