/*
 * Shared base of the search pickers. The constructor builds the result dataset, the grid, the
 * search box and the buttons. A subclass then calls buildLayout with its columns and supplies its
 * statements through searchSql and listAllSql. Typing reaches runSearch through the box's search
 * callback, the search button runs searchNow, and showing the dialog runs the opening cascade.
 * Every search closes and reopens the one m_result dataset through openResult, and the grid shows
 * it. Choosing a row and clearing the choice are left to the subclass through confirm and
 * clearPicked.
 */
#include "masterdata/SearchPickerDialog.h"

#include "common/WorkstationSettings.h"
#include "common/widgets/FormKit.h"
#include "data/ClientDataSet.h"
#include "masterdata/PickerSearchBox.h"
#include "masterdata/PickerSearchType.h"
#include "masterdata/PickerSql.h"
#include "platform/grid/DataGrid.h"
#include "platform/grid/GridColors.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

namespace qwn {

namespace {

// Restores the cursor also when a search throws.
struct BusyCursor
{
    // Qt stacks override cursors, so each set needs one restore. Putting the restore in the
    // destructor keeps the pair matched when the statement building throws.
    BusyCursor() { QApplication::setOverrideCursor(Qt::BusyCursor); }
    ~BusyCursor() { QApplication::restoreOverrideCursor(); }
};

} // namespace

SearchPickerDialog::SearchPickerDialog(const WindowContext &context, QWidget *owner)
    : QDialog(owner), m_context(context)
{
    // Without settings the like prefix stays empty, and the grid keeps its own footer and row
    // colours.
    if (context.settings)
        m_likePrefix = context.settings->gLikePrefix;
    m_result = new ClientDataSet(context.connection, QStringLiteral("UserQry"), this);
    m_result->setObjectName(QStringLiteral("UserQry"));
    m_grid = named<DataGrid>("DBGrid2", this);
    m_grid->setDataSet(m_result);
    m_grid->setMultiSelect(false);
    if (context.settings) {
        m_grid->setFooterColor(GridColors::fromWindowsColor(context.settings->gGridFooterColor));
        m_grid->setAlternateRowColor(GridColors::fromWindowsColor(context.settings->gGridAltRowColor));
    }
    // A double click on a row does the same as 确 定.
    connect(m_grid, &QAbstractItemView::doubleClicked, this, [this] { confirm(); });

    m_box = new PickerSearchBox(this, m_grid, PickerSearchBox::Policy::PinyinAndWordsAtOnce);
    // The box decides when to search and with which type. These two callbacks tie it to this
    // dialog's result set.
    m_box->search = [this](int type) { runSearch(type); };
    // Closing the result empties the grid when the box asks for it.
    m_box->clearResult = [this] { m_result->close(); };

    m_speedButton1 = named<QToolButton>("SpeedButton1", this);
    m_speedButton1->setIcon(style()->standardIcon(QStyle::SP_FileDialogContentsView));
    m_speedButton1->setToolTip(QStringLiteral("查询"));
    connect(m_speedButton1, &QToolButton::clicked, this, &SearchPickerDialog::searchNow);
    m_button1 = named<QPushButton>("Button1", this, QStringLiteral("确 定"));
    m_button1->setDefault(true);
    connect(m_button1, &QPushButton::clicked, this, [this] { confirm(); });
    m_button2 = namedButton(QStringLiteral("退 出"), "Button2", this);
    connect(m_button2, &QPushButton::clicked, this, &SearchPickerDialog::reject);
}

void SearchPickerDialog::buildLayout(const QList<GridColumn> &columns, const QList<QWidget *> &extraButtons)
{
    m_grid->setColumns(columns);
    auto *top = new QHBoxLayout;
    top->addWidget(m_box->hint());
    top->addWidget(m_box->typeLabel());
    top->addWidget(m_box->edit(), 1);
    top->addWidget(m_speedButton1);
    for (QWidget *button : extraButtons)
        top->addWidget(button);
    top->addSpacing(12);
    top->addWidget(m_button1);
    top->addWidget(m_button2);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addLayout(top);
    layout->addWidget(m_grid, 1);
    // Tab order runs: search edit, search button, the extra buttons as given, 确 定, 退 出, then the
    // grid. Each neighbouring pair is linked, so with two extra buttons the seven widgets get six
    // setTabOrder calls.
    QList<QWidget *> order = {m_box->edit(), m_speedButton1};
    order += extraButtons;
    order += {m_button1, m_button2, m_grid};
    for (qsizetype i = 1; i < order.size(); ++i)
        setTabOrder(order.at(i - 1), order.at(i));
}

void SearchPickerDialog::setSearchText(const QString &text)
{
    m_box->edit()->setText(text);
}

bool SearchPickerDialog::openResult(const Sql &sql)
{
    // The result is closed before the new command text is set. If the open fails, the error is
    // shown and false is returned, and the opening cascade stops on that false.
    m_result->close();
    m_result->setCommandText(sql);
    return reportDataError(this, [this] { m_result->open(); });
}

void SearchPickerDialog::runSearch(int type)
{
    // The type comes from the box's callback, not from m_box->type(), so the box can search a type
    // other than the one it shows.
    openResult(searchSql(SearchUse::Typing, pickerSearchCondition(type, m_box->text(), m_likePrefix)));
}

void SearchPickerDialog::searchNow()
{
    // Text made only of spaces counts as empty, and everything is listed instead.
    if (!m_box->text().trimmed().isEmpty()) {
        openResult(searchSql(SearchUse::Button, pickerSearchCondition(m_box->type(), m_box->text(), m_likePrefix)));
        return;
    }
    // The select list is taken from the grid's own field names, so the rows listed carry exactly
    // the columns the grid shows.
    QStringList columns;
    for (const GridColumn &column : m_grid->columns())
        columns.append(column.fieldName);
    const BusyCursor busy;
    Sql sql;
    // Building the statement can fail by itself. That failure is reported and nothing is opened.
    if (reportDataError(this, [&] { sql = listAllSql(Sql::names(columns)); }))
        openResult(sql);
}

void SearchPickerDialog::runOpeningCascade()
{
    // The types are tried from SearchPinyin through SearchDrugName by their integer values. The
    // loop stops at the first failure or at the first type that finds rows, and that result stays
    // shown. If every type comes back empty, the last empty result stays open.
    for (int type = SearchPinyin; type <= SearchDrugName; ++type) {
        if (!openResult(searchSql(SearchUse::Opening, pickerSearchCondition(type, m_box->text(), m_likePrefix))) || !m_result->isEmpty())
            return;
    }
}

void SearchPickerDialog::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // The previous choice is cleared on every show, so a picker that is shown again starts with
    // nothing picked.
    clearPicked();
    m_box->loadType();
    if (!m_box->text().trimmed().isEmpty())
        runOpeningCascade();
    // The text is focused and selected, so the first key typed replaces it.
    m_box->focusWithTextSelected();
}

void SearchPickerDialog::reject()
{
    // Clearing the choice before closing lets the caller read an empty result after 退 出 or Esc.
    clearPicked();
    QDialog::reject();
}

} // namespace qwn
