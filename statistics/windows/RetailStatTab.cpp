/*
 * Base of the retail statistics tabs, holding the filter widgets and helpers they share.
 * Subclasses build their boxes through these helpers. The helpers record the date and time
 * pickers, the print and export buttons, the customer boxes and their look-ups, and register the
 * category and kind boxes in the shared query context. The rights, detach/attach, printing, export
 * and header-click re-query then work on whatever result() and grid() the subclass returns. One
 * event filter handles the customer boxes of every subclass, and subclasses call it after their
 * own key handling.
 */
#include "statistics/RetailStatTab.h"

#include "common/DataErrorText.h"
#include "common/IniFile.h"
#include "common/login/LoginState.h"
#include "common/widgets/FormKit.h"
#include "common/widgets/LookUpBox.h"
#include "data/ClientDataSet.h"
#include "data/SocketConnection.h"
#include "masterdata/CategoryNode.h"
#include "masterdata/CustomerReceivableText.h"
#include "masterdata/Tfrmseletreefl.h"
#include "platform/grid/DataGrid.h"
#include "platform/grid/GridPrinter.h"
#include "platform/report/Report.h"
#include "platform/services/MessageService.h"
#include "statistics/CustomerPick.h"
#include "statistics/FilterBoxes.h"
#include "statistics/FilterLists.h"
#include "statistics/LabelledRows.h"
#include "statistics/ResultGrids.h"
#include "statistics/ResultReports.h"

#include <QComboBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTimeEdit>
#include <QToolButton>

#include <utility>

namespace qwn {

using namespace statisticsparts;

RetailStatTab::RetailStatTab(SalesQueryContext &shared, const char *name, QWidget *parent) : QWidget(parent), m_shared(shared)
{
    // The object name lets each tab be found by name.
    setObjectName(QLatin1String(name));
}

int RetailStatTab::divisor() const
{
    return context().login->FSalesDivisor;
}

// Tabs without server-filled lists keep this empty default.
void RetailStatTab::fillLists(SocketConnection &, const QStringList &)
{
}

void RetailStatTab::applyRights(const QString &rights)
{
    // Plain substring tests: any rights text containing PRINT enables printing, and any containing
    // EXP enables export.
    const bool print = rights.contains(QLatin1String("PRINT"));
    const bool exportable = rights.contains(QLatin1String("EXP"));
    if (m_print)
        m_print->setEnabled(print);
    if (m_export)
        m_export->setEnabled(exportable);
    // Every grid under the tab follows the rights, so its own preview and save actions cannot get
    // round a disabled button.
    for (DataGrid *each : findChildren<DataGrid *>()) {
        each->previewAction()->setEnabled(print);
        each->saveAction()->setEnabled(exportable);
    }
}

void RetailStatTab::setRightsButtons(QPushButton *print, QPushButton *exportButton)
{
    m_print = print;
    m_export = exportButton;
}

void RetailStatTab::detach()
{
    // Closes the result first and then unbinds the grid's model. attach() binds the grid to the
    // result again.
    result()->close();
    grid()->setDataSetModel(nullptr);
}

void RetailStatTab::attach()
{
    grid()->setDataSet(result());
}

void RetailStatTab::clearCustomerBoxes()
{
    for (QLineEdit *box : std::as_const(m_customerBoxes))
        box->clear();
}

QString RetailStatTab::period() const
{
    // For example 2024-01-01至2024-01-31, built from the two date boxes.
    return m_startDate->date().toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral("至") + m_endDate->date().toString(QStringLiteral("yyyy-MM-dd"));
}

void RetailStatTab::addPeriodWithTimes(LabelledRows &rows, const char *startDate, const char *startTime, const char *endDate,
                                       const char *endTime, const QString &startKey, const QString &endKey)
{
    m_startDate = namedDateEdit(startDate, this);
    m_startTime = namedTimeEdit(startTime, this);
    m_endDate = namedDateEdit(endDate, this);
    m_endTime = namedTimeEdit(endTime, this);
    rows.add(QStringLiteral("开始日期"), beside({m_startDate, m_startTime}), 1);
    rows.add(QStringLiteral("结束日期"), beside({m_endDate, m_endTime}), 1);
    // Each time picker writes its time as HH:mm:ss under its own key in the System section
    // whenever it changes.
    for (const auto &[picker, key] : {std::pair(m_startTime, startKey), std::pair(m_endTime, endKey)}) {
        connect(picker, &QTimeEdit::timeChanged, this, [key](const QTime &time) {
            writeIniItem(QStringLiteral("System"), key, time.toString(QStringLiteral("HH:mm:ss")));
        });
    }
}

void RetailStatTab::setTimes(const QTime &start, const QTime &end, bool enabled)
{
    for (const auto &[picker, time] : {std::pair(m_startTime, start), std::pair(m_endTime, end)}) {
        // Tabs that never called addPeriodWithTimes have no time pickers, so those are skipped.
        if (!picker)
            continue;
        // Blocking signals keeps a time set by code from being written back to the ini file.
        const QSignalBlocker quiet(picker);
        picker->setTime(time);
        picker->setEnabled(enabled);
    }
}

void RetailStatTab::enableTimes(bool enabled)
{
    for (QTimeEdit *picker : {m_startTime, m_endTime}) {
        if (picker)
            picker->setEnabled(enabled);
    }
}

QDateTime RetailStatTab::periodStart() const
{
    // Needs addPeriodWithTimes to have run, because only it creates the time pickers read here and
    // in periodEnd.
    return QDateTime(m_startDate->date(), m_startTime->time());
}

QDateTime RetailStatTab::periodEnd() const
{
    return QDateTime(m_endDate->date(), m_endTime->time());
}

DataGrid *RetailStatTab::makeGrid(const char *name)
{
    DataGrid *made = statisticsparts::resultGrid(name, this, nullptr, ExportOrder::WorkbookFirst, QString());
    // Every result grid prints the print date in its page header.
    made->printer()->setPageHeader(QString(), QString(), QStringLiteral("打印日期:%[Today]"));
    return made;
}

// A first-level category box with its second-level box and the kind box; the first level
// refills the second.
void RetailStatTab::addCategoryBoxes(LabelledRows &rows, DrugBoxes &boxes, const char *first, const char *second, const char *kind)
{
    // The boxes are stored in the DrugBoxes structure so readDrugBoxes can read them later.
    QComboBox *top = boxes.category = combo(first, this, {kAll});
    QComboBox *below = boxes.category2 = combo(second, this, {kAll});
    boxes.kind = combo(kind, this, {kAll});
    // Registered in the shared context so its kind and category lists can reach these boxes too.
    m_shared.kindBoxes << boxes.kind;
    m_shared.categoryBoxes << qMakePair(top, below);
    // activated fires only on a user's choice, so a first-level box filled by code does not refill
    // the second level.
    connect(top, &QComboBox::activated, this, [this, top, below] {
        m_shared.categories.follow(owner(), connection(), top, below, Categories::NoneListed::EmptyBox);
    });
    rows.add(QStringLiteral("药品种类"), top);
    rows.add(QStringLiteral("二级分类"), below);
    rows.add(QStringLiteral("药品类型"), boxes.kind);
}

// A drug-number box with its button: the category picker's code becomes the box's text, and the
// tab's query runs with it.
RetailStatTab::BoxWithButton RetailStatTab::drugNumberBox(const char *name, const std::function<void()> &search)
{
    auto *box = named<QLineEdit>(name, this);
    // The button's name is the box's name with Button appended, for example EdtNo becomes
    // EdtNoButton.
    auto *pick = named<QToolButton>(QByteArray(name).append("Button").constData(), this);
    pick->setText(QStringLiteral("..."));
    connect(pick, &QToolButton::clicked, this, [this, box, search] { pickDrugNumber(box, search); });
    box->installEventFilter(this);
    return {box, pick};
}

// A customer-name box with its "..." button: the pick list, also on a double click or Enter.
RetailStatTab::BoxWithButton RetailStatTab::customerBox(const char *name)
{
    auto *box = named<QLineEdit>(name, this);
    auto *pick = named<QToolButton>(QByteArray(name).append("Button").constData(), this);
    pick->setText(QStringLiteral("..."));
    connect(pick, &QToolButton::clicked, this, [this, box] { pickCustomerInto(box); });
    box->installEventFilter(this);
    // Registering the box is what makes eventFilter react to a double click or Enter in it.
    m_customerBoxes << box;
    return {box, pick};
}

QComboBox *RetailStatTab::customerComboBox(const char *name, const char *lookUpName, const char *allName)
{
    // The look-up lies over the box, so both share one parent.
    auto *holder = new QWidget(this);
    const CustomerChoice choice = customerChoice(holder, name, lookUpName, allName, 3);
    m_customerLookUps.append({choice.box, choice.lookUp});
    choice.box->installEventFilter(this);
    // Both the combo and its editor are filtered, since either can receive the user's focus or
    // click.
    choice.box->lineEdit()->installEventFilter(this);
    auto *row = new QHBoxLayout(holder);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(choice.box, 1);
    row->addWidget(choice.all);
    return choice.box;
}

void RetailStatTab::setCustomerList(ClientDataSet *customers)
{
    // Every look-up gets the same customer list, searched by PY_Code and Name and giving back
    // Name.
    for (const auto &[box, lookUp] : std::as_const(m_customerLookUps))
        lookUp->setListSource(customers, {QStringLiteral("PY_Code"), QStringLiteral("Name")}, QStringLiteral("Name"));
}

void RetailStatTab::fillOperators(QComboBox *box, const QStringList &operators)
{
    fillBox(box, operators);
    // A shop login keeps the full list and may choose any operator.
    if (!cashierOnly())
        return;
    // A cashier sees the own sales only.
    const QString me = context().login->FUserID.trimmed();
    // The login's ID is added when the list lacks it, so the index chosen next is never -1.
    if (box->findText(me) < 0)
        box->addItem(me);
    box->setCurrentIndex(box->findText(me));
    box->setEnabled(false);
}

void RetailStatTab::pickCustomerInto(QLineEdit *box)
{
    QString name;
    // When the pick fails with a data error, the box and its tooltip stay as they were.
    if (!reportDataError(owner(), [&] { name = pickCustomer(connection(), box->text(), owner()); }))
        return;
    box->setText(name);
    QString hint;
    // An empty pick clears the receivable hint, because the tooltip is then set to an empty text.
    if (!name.isEmpty())
        reportDataError(owner(), [&] { hint = customerReceivableText(connection(), name); });
    box->setToolTip(hint);
}

void RetailStatTab::pickDrugNumber(QLineEdit *box, const std::function<void()> &search)
{
    Tfrmseletreefl picker(connection(), *context().login, owner());
    // A cancelled pick gives an empty code. That clears the box and runs no search.
    const QString code = picker.pick().value_or(CategoryNode()).code;
    box->setText(code);
    if (!code.isEmpty())
        search();
}

// Loads and previews a template with the result; a missing template is said and nothing printed.
void RetailStatTab::printTemplate(const QString &name, const QString &source, const QList<QPair<QString, QVariant>> &variables)
{
    if (!Report::templateExists(name)) {
        MessageService::notice(QStringLiteral("找不到打印模板！"), owner());
        return;
    }
    // The template's existence was checked above, so IfMissing::Fail is only a fallback.
    previewReport(owner(), name, result(), source, variables, IfMissing::Fail);
}

void RetailStatTab::printSplitPack(const QString &templateName, const QComboBox *category)
{
    // Prints when the result is open; a cashier-only login prints even with no open result.
    if (!result()->active() && !cashierOnly())
        return;
    printTemplate(templateName, QStringLiteral("UserQry"),
                  {{QStringLiteral("StartTime"), m_startDate->date().toString(QStringLiteral("yyyy-MM-dd"))},
                   {QStringLiteral("EndTime"), m_endDate->date().toString(QStringLiteral("yyyy-MM-dd"))},
                   {QStringLiteral("DrugType"), text(category)},
                   {QStringLiteral("isShopMan"), context().login->FIsAdmin}});
}

void RetailStatTab::orderedRequery(int column, const std::function<void(const QString &, bool)> &reorder)
{
    const QList<GridColumn> columns = grid()->columns();
    // A click outside the grid's known columns is ignored.
    if (column < 0 || column >= columns.size())
        return;
    // The flag is shared by every tab and flipped on each click, so clicks alternate the order. If
    // it was false, it becomes true and the query runs ascending.
    m_shared.requeryAscending = !m_shared.requeryAscending;
    reportDataError(owner(), [&] { reorder(columns.at(column).fieldName, !m_shared.requeryAscending); });
}

void RetailStatTab::exportGrid(bool needsResult)
{
    // Export is refused to anyone but an administrator, whatever the rights text enabled.
    if (!context().login->FIsAdmin) {
        MessageService::notice(QStringLiteral("对不起！权限不够，不能执行本操作"), owner());
        return;
    }
    if (needsResult && !result()->active())
        return;
    // Refreshes the shared export names before the save dialog uses them.
    m_shared.updateExportNames();
    DataGrid *shown = grid();
    shown->setFocus();
    // Every row is selected so the save writes the whole grid, and the selection is cleared
    // afterwards.
    shown->selectAllRows();
    shown->saveAs();
    shown->clearSelection();
}

// The customer look-ups come over their boxes as the user reaches them; a customer name box picks
// on a double click or Enter.
bool RetailStatTab::eventFilter(QObject *watched, QEvent *event)
{
    // A look-up box only gets its pop-up shown; its events always go on to the base.
    for (const auto &[box, lookUp] : std::as_const(m_customerLookUps)) {
        if (watched != box && watched != box->lineEdit())
            continue;
        if (reachedByUser(event))
            lookUp->showOver(box);
        return QWidget::eventFilter(watched, event);
    }
    // Any other watched widget that is not a registered customer box is passed straight to the
    // base.
    auto *box = qobject_cast<QLineEdit *>(watched);
    if (!box || !m_customerBoxes.contains(box))
        return QWidget::eventFilter(watched, event);
    if (event->type() == QEvent::MouseButtonDblClick) {
        pickCustomerInto(box);
    } else if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            // Enter is consumed after the pick, so it goes no further.
            pickCustomerInto(box);
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

GridColumn RetailStatTab::column(const char *field, const char *title, int width, const char *format)
{
    // The title is decoded from UTF-8, so Chinese titles can be written as string literals; the
    // field name and format are Latin-1.
    return GridColumn(QLatin1String(field), QString::fromUtf8(title), width, QLatin1String(format));
}

GridColumn RetailStatTab::summed(const char *field, const char *title, int width, const char *format)
{
    return column(field, title, width, format).withFooter(GridFooter::sum());
}

void RetailStatTab::countFooter(QList<GridColumn> &columns)
{
    // Assumes at least two columns: the first gets the 合计 label and the second a row count.
    columns[0] = columns[0].withFooter(GridFooter::fixed(QStringLiteral("合计")));
    columns[1] = columns[1].withFooter(GridFooter::count());
}

QComboBox *RetailStatTab::combo(const char *name, QWidget *parent, const QStringList &items)
{
    return filterBox(name, parent, 5, items);
}

QPushButton *RetailStatTab::button(const char *name, const QString &text, QWidget *parent)
{
    return namedButton(text, name, parent);
}

QHBoxLayout *RetailStatTab::beside(std::initializer_list<QWidget *> widgets)
{
    auto *row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    for (QWidget *widget : widgets)
        row->addWidget(widget, qobject_cast<QToolButton *>(widget) ? 0 : 1);
    return row;
}

} // namespace qwn
