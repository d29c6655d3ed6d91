/*
 * Builds the drug-category settings window as five tabs: three category levels side by side, three
 * lists (kinds, units, dosage forms), and a category tree. Each level has its own ClientDataSet
 * driven by DrugCategoryLevels. The three list tabs share m_list, driven by DrugVocabularies, so
 * each tab switch reopens m_list with the new tab's table through ReloadTypeTab. Every load or
 * statement goes through run, which raises m_loading while it works, so grid row changes caused by
 * the window's own reloads do not start follow-up queries. Edit calls return an EditOutcome, which
 * the window turns into cleared boxes, a message with focus, or a reload.
 */
#include "masterdata/TfrmBasicInfoType.h"

#include "common/login/LoginState.h"
#include "common/widgets/FormKit.h"
#include "common/widgets/TfrmWaitForm.h"
#include "common/widgets/WindowContext.h"
#include "data/ClientDataSet.h"
#include "platform/grid/DataGrid.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QScopeGuard>
#include <QTabWidget>
#include <QVBoxLayout>

namespace qwn {

namespace {

// Every dataset of the window is created with this query name.
const QString kQuery = QStringLiteral("UserQry");

// Per-level texts: the group box's object name, its title, the name box label and the grid's name
// column title.
struct LevelTexts
{
    const char *panel;
    QString title;
    QString nameLabel;
    QString nameColumn;
};

LevelTexts levelTexts(int level)
{
    // Any level other than 1 or 2 gets the third level's texts.
    switch (level) {
    case 1:
        return {"GroupBox1", QStringLiteral("父类设置"), QStringLiteral("种类名"), QStringLiteral("种类")};
    case 2:
        return {"GroupBox2", QStringLiteral("子类设置"), QStringLiteral("子分类名"), QStringLiteral("子分类")};
    default:
        return {"GroupBox3", QStringLiteral("孙类设置"), QStringLiteral("孙类名"), QStringLiteral("孙类")};
    }
}

// For example, indexed("edtName", 2) gives "edtName2".
QString indexed(const char *name, int index)
{
    return QString::fromLatin1(name) + QString::number(index);
}

// Constructor arguments come first and the parent last, matching Qt constructors such as
// QPushButton(text, parent).
template <typename T, typename... Args>
T *namedAt(const QString &name, QWidget *parent, Args &&...args)
{
    auto *control = new T(std::forward<Args>(args)..., parent);
    control->setObjectName(name);
    return control;
}

DataGrid *makeGrid(const QString &name, ClientDataSet *list, const QList<GridColumn> &columns, QWidget *parent)
{
    auto *grid = namedAt<DataGrid>(name, parent);
    grid->setDataSet(list);
    grid->setColumns(columns);
    grid->setMultiSelect(false);
    return grid;
}

} // namespace

// m_levelLists and m_list are declared before m_levels and m_lists, so the datasets exist when
// those helpers take references to them.
TfrmBasicInfoType::TfrmBasicInfoType(const WindowContext &context, QWidget *parent)
    : TMDIChild(parent),
      m_connection(*context.connection),
      m_login(*context.login),
      m_levelLists{new ClientDataSet(context.connection, kQuery, this), new ClientDataSet(context.connection, kQuery, this),
                   new ClientDataSet(context.connection, kQuery, this)},
      m_list(new ClientDataSet(context.connection, kQuery, this)),
      m_levels(m_connection, *m_levelLists[0], *m_levelLists[1], *m_levelLists[2]),
      m_lists(m_connection, *m_list),
      m_tree(m_connection, m_login)
{
    setObjectName(QStringLiteral("frmBasicInfoType"));
    setWindowTitle(QStringLiteral("药品分类信息设置"));
    m_pages = named<QTabWidget>("PageControl1", this);
    buildTypePage(addPage(m_pages, "TabSheet1", QStringLiteral("药品种类")));
    buildListPage(addPage(m_pages, "TabSheet2", QStringLiteral("药品类型")), KindTab);
    buildListPage(addPage(m_pages, "TabSheet3", QStringLiteral("药品单位")), UnitTab);
    buildListPage(addPage(m_pages, "TabSheet4", QStringLiteral("剂型")), DosageFormTab);
    buildTreePage(addPage(m_pages, "TabSheet5", QStringLiteral("树状分类")));
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_pages);

    // The tab signal is connected only after this first load. The constructor therefore loads the
    // first tab once itself, without the wait window that tabChanged shows.
    m_pages->setCurrentIndex(TypeTab);
    ReloadTypeTab();
    connect(m_pages, &QTabWidget::currentChanged, this, &TfrmBasicInfoType::tabChanged);
}

TfrmBasicInfoType::~TfrmBasicInfoType() = default;

bool TfrmBasicInfoType::run(const std::function<void()> &action)
{
    // A counter rather than a flag, so nested runs keep it raised until the outermost one ends.
    // The scope guard lowers it on every exit.
    ++m_loading;
    const auto done = qScopeGuard([this] { --m_loading; });
    return reportDataError(this, action);
}

void TfrmBasicInfoType::tabChanged(int)
{
    WaitWindowScope wait(QStringLiteral("正在加载数据......"));
    ReloadTypeTab();
}

void TfrmBasicInfoType::ReloadTypeTab()
{
    // Tabs are added in the same order as the Tab enum, so the page index maps directly onto it.
    const auto tab = Tab(m_pages->currentIndex());
    if (tab == TypeTab) {
        // The reopen runs with m_loading raised, so the resulting row changes are ignored by
        // levelRowChanged. The boxes of all three levels are then cleared.
        run([this] { m_levels.openFirstLevel(); });
        clearLevelBoxes(1);
    } else if (tab == TreeTab) {
        reloadTree();
    } else {
        // List tabs share m_list. The tab's name box is cleared, m_list is reopened with the tab's
        // table, and the shared change-sale combo goes back to its first item.
        listControls().name->clear();
        run([this, tab] { m_lists.open(tableOf(tab)); });
        m_changeSale->setCurrentIndex(0);
    }
}

// --- the category levels ---------------------------------------------------------------------

void TfrmBasicInfoType::buildTypePage(QWidget *page)
{
    auto *layout = new QHBoxLayout(page);
    for (int level = 1; level <= 3; ++level)
        layout->addWidget(buildLevelPanel(level, page));
}

QWidget *TfrmBasicInfoType::buildLevelPanel(int level, QWidget *parent)
{
    const LevelTexts texts = levelTexts(level);
    auto *panel = named<QGroupBox>(texts.panel, parent, texts.title);
    // Levels run from 1 to 3, and the arrays are indexed from 0 to 2.
    LevelControls &controls = m_levelControls[level - 1];
    controls.name = namedAt<QLineEdit>(indexed("edtName", level), panel);
    controls.code = namedAt<QLineEdit>(indexed("edtCode", level), panel);
    auto *add = namedAt<QPushButton>(indexed("btnAdd", level), panel, QStringLiteral("添  加"));
    auto *change = namedAt<QPushButton>(indexed("btnChange", level), panel, QStringLiteral("修  改"));
    auto *remove = namedAt<QPushButton>(indexed("btnDelete", level), panel, QStringLiteral("删除"));
    controls.grid = makeGrid(indexed("DBGrid", level), m_levelLists[level - 1],
                             {{QStringLiteral("CodeID"), QStringLiteral("编号"), 80}, {QStringLiteral("Name"), texts.nameColumn, 160}},
                             panel);

    auto *form = new QFormLayout;
    form->addRow(texts.nameLabel, controls.name);
    form->addRow(QStringLiteral("编  号"), controls.code);
    auto *layout = new QVBoxLayout(panel);
    layout->addLayout(form);
    layout->addLayout(buttonRow({add, change, remove}, RowAlign::Spread));
    layout->addWidget(controls.grid);

    connect(add, &QPushButton::clicked, this, [this, level] { addLevel(level); });
    connect(change, &QPushButton::clicked, this, [this, level] { changeLevel(level); });
    connect(remove, &QPushButton::clicked, this, [this, level] { deleteLevel(level); });
    connect(controls.grid, &QAbstractItemView::clicked, this, [this, level] { levelClicked(level); });
    // Only levels 1 and 2 have a level below them that must follow their row, so the third grid
    // gets no row-change handler.
    if (level < 3)
        connect(controls.grid->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
                [this, level] { levelRowChanged(level); });
    return panel;
}

void TfrmBasicInfoType::levelRowChanged(int level)
{
    // Row changes caused by the window's own reloads are skipped; only the user's moves load the
    // level below.
    if (m_loading)
        return;
    run([this, level] { level == 1 ? m_levels.followFirstLevel() : m_levels.followSecondLevel(); });
    // Clears this level and every level below it. For example, a row change at level 1 clears all
    // three levels' boxes.
    clearLevelBoxes(level);
}

void TfrmBasicInfoType::levelClicked(int level)
{
    // A click copies the current row's trimmed name and code into the boxes, where change and
    // delete read them.
    if (!m_levels.hasRows(level))
        return;
    m_levelControls[level - 1].name->setText(m_levels.currentName(level).trimmed());
    m_levelControls[level - 1].code->setText(m_levels.currentCode(level).trimmed());
}

void TfrmBasicInfoType::clearLevelBoxes(int fromLevel)
{
    for (int level = fromLevel; level <= 3; ++level) {
        m_levelControls[level - 1].name->clear();
        m_levelControls[level - 1].code->clear();
    }
}

void TfrmBasicInfoType::showOutcome(const EditOutcome &outcome, int level)
{
    // Done clears the boxes from this level down. Refused shows the message and focuses the box it
    // names. Any other kind does nothing.
    if (outcome.kind == EditOutcome::Done) {
        clearLevelBoxes(level);
    } else if (outcome.kind == EditOutcome::Refused) {
        MessageService::notice(outcome.message, this);
        if (outcome.focus == EditOutcome::Box::Code)
            m_levelControls[level - 1].code->setFocus();
        else if (outcome.focus == EditOutcome::Box::Name)
            m_levelControls[level - 1].name->setFocus();
    }
}

void TfrmBasicInfoType::addLevel(int level)
{
    const LevelControls &controls = m_levelControls[level - 1];
    EditOutcome outcome;
    // The outcome is shown only if the statement ran; a reported error leaves the boxes untouched.
    if (run([&] { outcome = m_levels.add(level, controls.code->text(), controls.name->text()); }))
        showOutcome(outcome, level);
}

void TfrmBasicInfoType::changeLevel(int level)
{
    const LevelControls &controls = m_levelControls[level - 1];
    EditOutcome outcome;
    if (run([&] { outcome = m_levels.change(level, controls.code->text(), controls.name->text()); }))
        showOutcome(outcome, level);
}

void TfrmBasicInfoType::deleteLevel(int level)
{
    // Levels 2 and 3 also need a name in the box, which a click on a row fills. Level 1 only needs
    // rows.
    if (!m_levels.hasRows(level) || (level > 1 && m_levelControls[level - 1].name->text().trimmed().isEmpty()))
        return;
    if (!MessageService::confirm(deleteQuestion(m_levels.currentName(level)), QStringLiteral("警告"), MessageIcon::Warning, this)) {
        // Cancelling a level-1 delete reopens level 1 and clears every box; cancelling at levels 2
        // or 3 changes nothing.
        if (level == 1) {
            run([this] { m_levels.reopen(1); });
            clearLevelBoxes(1);
        }
        return;
    }
    EditOutcome outcome;
    if (run([&] { outcome = m_levels.remove(level); }))
        showOutcome(outcome, level);
}

// --- kinds, units, dosage forms ---------------------------------------------------------------

DrugVocabularies::Table TfrmBasicInfoType::tableOf(Tab tab) const
{
    // Any tab other than KindTab or UnitTab maps to DosageForm, including TypeTab and TreeTab.
    if (tab == KindTab)
        return DrugVocabularies::Table::Kind;
    return tab == UnitTab ? DrugVocabularies::Table::Unit : DrugVocabularies::Table::DosageForm;
}

TfrmBasicInfoType::ListControls &TfrmBasicInfoType::listControls()
{
    // Valid only while a list tab is current: page indexes 1 to 3 map to slots 0 to 2.
    return m_listControls[m_pages->currentIndex() - KindTab];
}

void TfrmBasicInfoType::buildListPage(QWidget *page, Tab tab)
{
    static const char *const prefixes[] = {"Kind", "Unit", "Form"};
    const QString prefix = QString::fromLatin1(prefixes[tab - KindTab]);
    ListControls &controls = m_listControls[tab - KindTab];
    controls.name = namedAt<QLineEdit>(QStringLiteral("edt") + prefix + QStringLiteral("Name"), page);
    if (tab == KindTab) {
        // The combo exists once, on the kind tab, but ReloadTypeTab and changeSaleText use it for
        // every list tab.
        m_changeSale = named<QComboBox>("cbChangeSale", page);
        m_changeSale->addItems({QStringLiteral("否"), QStringLiteral("是")});
    }
    auto *add = namedAt<QPushButton>(QStringLiteral("btn") + prefix + QStringLiteral("Add"), page, QStringLiteral("添  加"));
    auto *change = namedAt<QPushButton>(QStringLiteral("btn") + prefix + QStringLiteral("Change"), page, QStringLiteral("修  改"));
    auto *remove = namedAt<QPushButton>(QStringLiteral("btn") + prefix + QStringLiteral("Delete"), page, QStringLiteral("删除"));
    QList<GridColumn> columns;
    if (tab == KindTab)
        columns = {{QStringLiteral("Name"), QStringLiteral("类别"), 200}, {QStringLiteral("ChangeSale"), QStringLiteral("变价销售"), 80}};
    else
        columns = {{QStringLiteral("Name"), tab == UnitTab ? QStringLiteral("单位") : QStringLiteral("剂型"), 200}};
    // The three list grids all show m_list. Their names continue after the level grids: kinds
    // DBGrid4, units DBGrid5, dosage forms DBGrid6.
    controls.grid = makeGrid(indexed("DBGrid", 3 + tab), m_list, columns, page);

    auto *form = new QFormLayout;
    // The name box is labelled with the first column's title.
    form->addRow(columns.constFirst().title, controls.name);
    if (tab == KindTab)
        form->addRow(QStringLiteral("允许变价销售"), m_changeSale);
    auto *side = new QVBoxLayout;
    side->addLayout(form);
    side->addLayout(buttonRow({add, change, remove}, RowAlign::Spread));
    side->addStretch();
    auto *layout = new QHBoxLayout(page);
    layout->addWidget(controls.grid, 1);
    layout->addLayout(side);

    connect(add, &QPushButton::clicked, this, &TfrmBasicInfoType::addListItem);
    connect(change, &QPushButton::clicked, this, &TfrmBasicInfoType::changeListItem);
    connect(remove, &QPushButton::clicked, this, &TfrmBasicInfoType::deleteListItem);
    connect(controls.grid, &QAbstractItemView::clicked, this, &TfrmBasicInfoType::listClicked);
}

QString TfrmBasicInfoType::changeSaleText() const
{
    // Passed with every add and change, including for units and dosage forms.
    return m_changeSale->currentText().trimmed();
}

void TfrmBasicInfoType::listClicked()
{
    if (!m_lists.hasRows())
        return;
    listControls().name->setText(m_lists.currentName().trimmed());
    if (m_pages->currentIndex() == KindTab)
        m_changeSale->setCurrentIndex(m_lists.currentChangeSale().trimmed() == QStringLiteral("是") ? 1 : 0);
}

void TfrmBasicInfoType::addListItem()
{
    const auto table = tableOf(Tab(m_pages->currentIndex()));
    EditOutcome outcome;
    // Refused shows its message, Done reloads the tab, and any other outcome leaves the tab as it
    // is.
    if (!run([&] { outcome = m_lists.add(table, listControls().name->text(), changeSaleText()); }))
        return;
    if (outcome.kind == EditOutcome::Refused)
        MessageService::notice(outcome.message, this);
    else if (outcome.kind == EditOutcome::Done)
        ReloadTypeTab();
}

void TfrmBasicInfoType::changeListItem()
{
    const auto table = tableOf(Tab(m_pages->currentIndex()));
    EditOutcome outcome;
    // Only a Done outcome reloads the tab.
    if (run([&] { outcome = m_lists.change(table, listControls().name->text(), changeSaleText()); })
        && outcome.kind == EditOutcome::Done)
        ReloadTypeTab();
}

void TfrmBasicInfoType::deleteListItem()
{
    // The name box must be filled, which a click on a row does, before a delete is offered.
    if (!m_lists.hasRows() || listControls().name->text().trimmed().isEmpty())
        return;
    const auto table = tableOf(Tab(m_pages->currentIndex()));
    // The boxes are cleared only when the user confirms and the delete runs. The tab is reloaded
    // in every case past the guard, including a cancel.
    if (MessageService::confirm(deleteQuestion(m_lists.currentName()), QStringLiteral("警告"), MessageIcon::Warning, this)
        && run([&] { m_lists.remove(table); })) {
        listControls().name->clear();
        m_changeSale->setCurrentIndex(-1);
    }
    ReloadTypeTab();
}

} // namespace qwn
