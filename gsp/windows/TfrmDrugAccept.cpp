/*
 * Runs drug acceptance and stock maintenance as two tabs of one window. Each tab's filter controls
 * build a statement and reload that tab's tick list through fillList, and both lists share the one
 * m_query data set. The entry boxes supply the values that acceptTicked or maintainTicked writes
 * through m_acceptance for the ticked rows, keyed by the Stock_ID column; that tab then reloads.
 * acceptAll and maintainAll write in bulk after their questions. Loads return early while
 * m_filling is set, and firstShown clears it only after fillPickLists has run.
 */
#include "gsp/TfrmDrugAccept.h"

#include "common/LookupLists.h"
#include "common/ServerTime.h"
#include "common/login/LoginState.h"
#include "common/widgets/FormKit.h"
#include "common/widgets/TfrmWaitForm.h"
#include "data/ClientDataSet.h"
#include "data/Field.h"
#include "gsp/TickList.h"
#include "masterdata/CategoryNode.h"
#include "masterdata/Tfrmseletreefl.h"
#include "platform/services/MessageService.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace qwn {

namespace {

const QString kAll = QStringLiteral("全部");
const QString kRecordCount = QStringLiteral("当前记录数：");
// conclusionFilter casts each entry's position directly to ConclusionFilter, so this order must
// follow that enum's values.
const QStringList kConclusionFilters{QStringLiteral("全部"), QStringLiteral("合格"), QStringLiteral("不合格"), QStringLiteral("不详")};

// The list columns: caption on the acceptance tab, on the maintenance tab, the view's column, width.
struct ListColumn
{
    const char *acceptance;
    const char *maintenance;
    const char *field;
    int width;
};
// This order sets both the column order of each list and the field order passed to TickList::load,
// so column i of a row holds the field of entry i.
const ListColumn kColumns[] = {
    {"通用名", "通用名", "DrugName", 150},       {"验收方法", "养护方法", "DoWay", 80},
    {"验收结论", "养护结论", "Quality", 70},     {"序号", "序号", "Stock_ID", 60},
    {"入库时间", "入库时间", "InStockTime", 90}, {"验收日期", "养护日期", "CheckDate", 140},
    {"规  格", "规  格", "DrugSpec", 90},        {"批  号", "批  号", "PasselNO", 80},
    {"生产厂家", "生产厂家", "Manufacturer", 140}, {"药品类型", "药品类型", "DrugType", 70},
    {"药品种类", "药品种类", "DrugKind", 70},    {"单位", "单位", "DrugUnit", 40},
    {"生产日期", "生产日期", "ManufacturerTime", 90}, {"有效期", "有效期", "ValidTime", 90},
    {"数量", "数量", "InStockTotal", 60},        {"进价", "进价", "InPrice", 60},
    {"金额", "金额", "InStockMoney", 70},        {"零售价", "零售价", "RetailMoney", 60},
    {"货柜", "货柜", "CabinetName", 80},         {"剂型", "剂型", "MedicamentType", 60},
    {"供应商", "供应商", "Name", 150}};
// Position of Stock_ID in kColumns (DrugName 0, DoWay 1, Quality 2, Stock_ID 3). tickedKeys reads
// the record key from this column, so this value must move with that entry.
constexpr int kKeyColumn = 3;

QStringList listFields()
{
    QStringList fields;
    for (const ListColumn &column : kColumns)
        fields << QString::fromLatin1(column.field);
    return fields;
}

void setListColumns(TickList *list, bool acceptance)
{
    QStringList titles;
    QList<int> widths;
    for (const ListColumn &column : kColumns) {
        // Captions are UTF-8 byte literals, hence fromUtf8. The tab chooses which of the two
        // captions each column shows, while the widths are shared.
        titles << QString::fromUtf8(acceptance ? column.acceptance : column.maintenance);
        widths << column.width;
    }
    list->setColumns(titles, widths);
}

// Entry boxes are editable, so a value outside the looked-up list can be typed; filter boxes are
// fixed to their entries.
QComboBox *comboBox(const char *name, QWidget *parent, bool editable)
{
    auto *box = named<QComboBox>(name, parent);
    box->setEditable(editable);
    box->setMinimumContentsLength(8);
    return box;
}

// Replaces a box's entries; the first is chosen.
void setEntries(QComboBox *box, const QStringList &entries)
{
    box->clear();
    box->addItems(entries);
    // An empty list leaves the box with no current item.
    box->setCurrentIndex(0);
}

void addLabelled(QGridLayout *grid, int row, int column, const QString &label, QWidget *control, QWidget *parent)
{
    grid->addWidget(new QLabel(label, parent), row, column);
    grid->addWidget(control, row, column + 1);
}

ConclusionFilter conclusionFilter(const QComboBox *box)
{
    // An empty box reports index -1, which the clamp turns into 0, the first entry; indexes past 3
    // become 3.
    return ConclusionFilter(qBound(0, box->currentIndex(), 3));
}

} // namespace

TfrmDrugAccept::TfrmDrugAccept(const WindowContext &context, QWidget *parent)
    : TMDIChild(parent),
      m_context(context),
      m_acceptance(*context.connection),
      m_query(new ClientDataSet(context.connection, QStringLiteral("CommandQry"), this))
{
    setObjectName(QStringLiteral("frmDrugAccept"));
    setWindowTitle(QStringLiteral("药品验收及养护"));
    m_pages = named<QTabWidget>("PageControl1", this);
    buildAcceptancePage(addPage(m_pages, "TabSheet1", QStringLiteral("药品购进验收")));
    buildMaintenancePage(addPage(m_pages, "TabSheet2", QStringLiteral("库存药品养护")));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_pages);

    // Dates come from the server clock rather than the local one. setDate may raise dateChanged,
    // which reaches loadAcceptance subject to m_filling.
    const QDate today = serverNow(*context.connection).date();
    m_from->setDate(today);
    m_to->setDate(today);
}

// An edit for a drug number with a button that picks a category, whose code the numbers begin with.
QWidget *TfrmDrugAccept::drugNoBox(const char *name, QWidget *parent, QLineEdit **edit, void (TfrmDrugAccept::*reload)())
{
    auto *box = new QWidget(parent);
    auto *row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    *edit = named<QLineEdit>(name, box);
    // The button's object name is the edit's name with Button appended, so edtDrugNo gives
    // edtDrugNoButton.
    auto *button = named<QToolButton>(QByteArray(QByteArray(name) + "Button").constData(), box);
    button->setText(QStringLiteral("..."));
    row->addWidget(*edit);
    row->addWidget(button);
    QLineEdit *target = *edit;
    // Every change to the number, whether typed or picked, reloads the list through the member
    // passed as reload.
    connect(target, &QLineEdit::textChanged, this, reload);
    connect(button, &QToolButton::clicked, this, [this, target] {
        // The picker is a local object, built and destroyed within each click.
        Tfrmseletreefl picker(*m_context.connection, *m_context.login, this);
        // A cancelled pick writes the code of a default-constructed CategoryNode.
        target->setText(picker.pick().value_or(CategoryNode()).code);
    });
    return box;
}

QWidget *TfrmDrugAccept::buildAcceptancePage(QWidget *page)
{
    auto *filters = new QGroupBox(page);
    auto *filterRow = new QGridLayout(filters);
    m_from = named<QDateEdit>("d1", filters);
    m_to = named<QDateEdit>("d2", filters);
    for (QDateEdit *day : {m_from, m_to}) {
        day->setCalendarPopup(true);
        day->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    }
    m_acceptPinyin = named<QLineEdit>("EdtPY_Code", filters);
    QWidget *drugNo = drugNoBox("edtDrugNo", filters, &m_acceptDrugNo, &TfrmDrugAccept::loadAcceptance);
    m_acceptConclusionFilter = comboBox("edtQualitys", filters, false);
    m_acceptConclusionFilter->addItems(kConclusionFilters);
    addLabelled(filterRow, 0, 0, QStringLiteral("从"), m_from, filters);
    addLabelled(filterRow, 0, 2, QStringLiteral("到"), m_to, filters);
    addLabelled(filterRow, 0, 4, QStringLiteral("代码"), m_acceptPinyin, filters);
    addLabelled(filterRow, 0, 6, QStringLiteral("编号"), drugNo, filters);
    addLabelled(filterRow, 0, 8, QStringLiteral("验收结论"), m_acceptConclusionFilter, filters);
    // The stretch column after the last pair keeps the controls packed to the left.
    filterRow->setColumnStretch(10, 1);

    auto *entry = new QGroupBox(page);
    auto *entryRow = new QGridLayout(entry);
    m_acceptMethod = comboBox("edtDoWay", entry, true);
    m_acceptConclusion = comboBox("edtLast", entry, true);
    m_certificate = named<QLineEdit>("edtYs_zczhm", entry);
    m_report = named<QLineEdit>("edtYs_jybgs", entry);
    m_acceptor = comboBox("edtysr", entry, true);
    addLabelled(entryRow, 0, 0, QStringLiteral("验收方法"), m_acceptMethod, entry);
    addLabelled(entryRow, 0, 2, QStringLiteral("验收结论"), m_acceptConclusion, entry);
    addLabelled(entryRow, 0, 4, QStringLiteral("注册证号"), m_certificate, entry);
    addLabelled(entryRow, 0, 6, QStringLiteral("检验报告书"), m_report, entry);
    addLabelled(entryRow, 0, 8, QStringLiteral("验收人"), m_acceptor, entry);
    entryRow->setColumnStretch(10, 1);

    auto *tickAll = named<QRadioButton>("RBCheckAll", page, QStringLiteral("全选"));
    auto *tickNone = named<QRadioButton>("RBCheckNO", page, QStringLiteral("取消全选"));
    m_acceptCount = named<QLabel>("Label1", page, kRecordCount + QLatin1Char('0'));
    auto *accept = namedButton(QStringLiteral("验  收"), "Button1", page);
    auto *acceptAll = namedButton(QStringLiteral("验收二"), "Button5", page);
    auto *close = namedButton(QStringLiteral("关  闭"), "Button2", page);
    auto *actions = new QHBoxLayout;
    // The element type is spelled out because a radio button pointer and a label pointer cannot be
    // deduced to one type.
    for (QWidget *control : std::initializer_list<QWidget *>{tickAll, tickNone, m_acceptCount})
        actions->addWidget(control);
    actions->addStretch(1);
    for (QPushButton *button : {accept, acceptAll, close})
        actions->addWidget(button);

    m_acceptList = named<TickList>("List", page);
    setListColumns(m_acceptList, true);

    auto *layout = new QVBoxLayout(page);
    layout->addWidget(filters);
    layout->addWidget(entry);
    layout->addLayout(actions);
    layout->addWidget(m_acceptList, 1);

    connect(m_from, &QDateEdit::dateChanged, this, &TfrmDrugAccept::loadAcceptance);
    connect(m_to, &QDateEdit::dateChanged, this, &TfrmDrugAccept::loadAcceptance);
    connect(m_acceptPinyin, &QLineEdit::textChanged, this, &TfrmDrugAccept::loadAcceptance);
    connect(m_acceptConclusionFilter, &QComboBox::currentIndexChanged, this, &TfrmDrugAccept::loadAcceptance);
    m_acceptList->tickBy(tickAll, tickNone);
    connect(accept, &QPushButton::clicked, this, &TfrmDrugAccept::acceptTicked);
    connect(acceptAll, &QPushButton::clicked, this, &TfrmDrugAccept::acceptAll);
    connect(close, &QPushButton::clicked, this, &QWidget::close);
    return page;
}

QWidget *TfrmDrugAccept::buildMaintenancePage(QWidget *page)
{
    auto *filters = new QGroupBox(page);
    auto *filterGrid = new QGridLayout(filters);
    m_maintainPinyin = named<QLineEdit>("edtPyCode", filters);
    QWidget *drugNo = drugNoBox("edtDrugNo2", filters, &m_maintainDrugNo, &TfrmDrugAccept::loadMaintenance);
    m_maintainConclusionFilter = comboBox("edtQualityh", filters, false);
    m_maintainConclusionFilter->addItems(kConclusionFilters);
    // The three type boxes start with 全部 alone; fillPickLists replaces that only when its lookup
    // returns names.
    m_drugType = comboBox("CbxDrugType", filters, true);
    m_drugType1 = comboBox("CbxDrugType1", filters, true);
    m_drugKind = comboBox("CbxDrugkind", filters, true);
    for (QComboBox *box : {m_drugType, m_drugType1, m_drugKind})
        box->addItem(kAll);
    m_imported = comboBox("CmbDrugNation", filters, false);
    m_imported->addItems({kAll, QStringLiteral("进口药"), QStringLiteral("非进口药")});
    m_cabinet = comboBox("CmbCabinet", filters, false);
    addLabelled(filterGrid, 0, 0, QStringLiteral("拼音编码"), m_maintainPinyin, filters);
    addLabelled(filterGrid, 0, 2, QStringLiteral("编号"), drugNo, filters);
    addLabelled(filterGrid, 0, 4, QStringLiteral("养护结论"), m_maintainConclusionFilter, filters);
    addLabelled(filterGrid, 0, 6, QStringLiteral("进口药"), m_imported, filters);
    addLabelled(filterGrid, 1, 0, QStringLiteral("药品种类"), m_drugType, filters);
    // The second type box has no label of its own and spans the two columns beside the first.
    filterGrid->addWidget(m_drugType1, 1, 2, 1, 2);
    addLabelled(filterGrid, 1, 4, QStringLiteral("药品种类"), m_drugKind, filters);
    addLabelled(filterGrid, 1, 6, QStringLiteral("存放仓库"), m_cabinet, filters);
    filterGrid->setColumnStretch(8, 1);

    auto *entry = new QGroupBox(page);
    auto *entryRow = new QGridLayout(entry);
    m_maintainMethod = comboBox("edtDoWay2", entry, true);
    m_maintainConclusion = comboBox("edtLast2", entry, true);
    m_maintainer = comboBox("edtyhr", entry, true);
    addLabelled(entryRow, 0, 0, QStringLiteral("养护方法"), m_maintainMethod, entry);
    addLabelled(entryRow, 0, 2, QStringLiteral("养护结论"), m_maintainConclusion, entry);
    addLabelled(entryRow, 0, 4, QStringLiteral("养护人"), m_maintainer, entry);
    entryRow->setColumnStretch(6, 1);

    auto *tickAll = named<QRadioButton>("RadioButton1", page, QStringLiteral("全选"));
    auto *tickNone = named<QRadioButton>("RadioButton2", page, QStringLiteral("取消全选"));
    m_maintainCount = named<QLabel>("Label7", page, kRecordCount + QLatin1Char('0'));
    auto *maintain = namedButton(QStringLiteral("养 护"), "Button3", page);
    auto *maintainAll = namedButton(QStringLiteral("养护二"), "Button6", page);
    auto *close = namedButton(QStringLiteral("关  闭"), "Button4", page);
    auto *actions = new QHBoxLayout;
    for (QWidget *control : std::initializer_list<QWidget *>{tickAll, tickNone, m_maintainCount})
        actions->addWidget(control);
    actions->addStretch(1);
    for (QPushButton *button : {maintain, maintainAll, close})
        actions->addWidget(button);

    m_maintainList = named<TickList>("ListView1", page);
    setListColumns(m_maintainList, false);

    auto *layout = new QVBoxLayout(page);
    layout->addWidget(filters);
    layout->addWidget(entry);
    layout->addLayout(actions);
    layout->addWidget(m_maintainList, 1);

    connect(m_maintainPinyin, &QLineEdit::textChanged, this, &TfrmDrugAccept::loadMaintenance);
    // The editable type boxes reload on text change, so typing in them filters too; the fixed
    // boxes reload on index change.
    for (QComboBox *box : {m_drugType, m_drugType1, m_drugKind})
        connect(box, &QComboBox::currentTextChanged, this, &TfrmDrugAccept::loadMaintenance);
    for (QComboBox *box : {m_imported, m_cabinet, m_maintainConclusionFilter})
        connect(box, &QComboBox::currentIndexChanged, this, &TfrmDrugAccept::loadMaintenance);
    m_maintainList->tickBy(tickAll, tickNone);
    connect(maintain, &QPushButton::clicked, this, &TfrmDrugAccept::maintainTicked);
    connect(maintainAll, &QPushButton::clicked, this, &TfrmDrugAccept::maintainAll);
    connect(close, &QPushButton::clicked, this, &QWidget::close);
    return page;
}

void TfrmDrugAccept::firstShown()
{
    // The boxes are filled as the window shows; only the acceptance list loads then.
    reportDataError(this, [this] { fillPickLists(); });
    m_filling = false;
    // This load runs after the flag is cleared, so it is not skipped.
    loadAcceptance();
    m_pages->setCurrentIndex(0);
}

void TfrmDrugAccept::fillPickLists()
{
    m_imported->setCurrentIndex(0);
    const LookupLists lists(*m_context.connection);
    const QStringList types = LookupLists::trimmedNames(lists.categories());
    // When a lookup returns no names, the box keeps the 全部 entry added while the page was built.
    // m_drugType1 is reset to 全部 alone only when categories exist.
    if (!types.isEmpty()) {
        setEntries(m_drugType, QStringList{kAll} + types);
        setEntries(m_drugType1, {kAll});
    }
    const QStringList kinds = LookupLists::trimmedNames(lists.kinds());
    if (!kinds.isEmpty())
        setEntries(m_drugKind, QStringList{kAll} + kinds);
    // The warehouse box gets a blank first entry, which becomes its current choice.
    setEntries(m_cabinet, QStringList{QStringLiteral(" ")} + LookupLists::trimmedNames(lists.warehouses()));
    const QStringList methods = LookupLists::trimmedNames(lists.acceptanceMethods());
    // The acceptance boxes lead with a single space and the maintenance boxes with an empty
    // string. chosen trims the text, so either one as the current conclusion is refused.
    setEntries(m_acceptMethod, QStringList{QStringLiteral(" ")} + methods);
    setEntries(m_maintainMethod, QStringList{QString()} + methods);
    const QStringList conclusions = LookupLists::trimmedNames(lists.conclusions());
    setEntries(m_acceptConclusion, QStringList{QStringLiteral(" ")} + conclusions);
    setEntries(m_maintainConclusion, QStringList{QString()} + conclusions);
    const QStringList users = LookupLists::trimmedNames(lists.users());
    setEntries(m_acceptor, users);
    setEntries(m_maintainer, users);
    // The login's user name is put into the editable text even when it is not among the listed
    // users.
    m_acceptor->setEditText(m_context.login->FUserName);
    m_maintainer->setEditText(m_context.login->FUserName);
    // These boxes already received kConclusionFilters while the page was built; setEntries clears
    // first, so the list is not doubled.
    setEntries(m_acceptConclusionFilter, kConclusionFilters);
    setEntries(m_maintainConclusionFilter, kConclusionFilters);
}

void TfrmDrugAccept::fillList(TickList *list, QLabel *count, const Sql &sql)
{
    // The wait window stays up until the function returns, covering both the load and any error
    // report.
    WaitWindowScope wait(QStringLiteral("正在加载数据......"));
    reportDataError(this, [&] {
        // Columns are loaded from the shared m_query in listFields order.
        list->load(*m_query, sql, listFields());
        // The count is read from the shared data set after the load, so it reflects this
        // statement's rows.
        count->setText(kRecordCount + QString::number(m_query->recordCount()));
    });
}

void TfrmDrugAccept::loadAcceptance()
{
    if (m_filling)
        return;
    AcceptanceFilter filter;
    filter.from = m_from->date();
    filter.to = m_to->date();
    filter.pinyinCode = m_acceptPinyin->text();
    filter.drugNo = m_acceptDrugNo->text();
    filter.conclusion = conclusionFilter(m_acceptConclusionFilter);
    // DrugAcceptance builds the statement from the filter.
    fillList(m_acceptList, m_acceptCount, DrugAcceptance::acceptanceListStatement(filter));
}

void TfrmDrugAccept::loadMaintenance()
{
    if (m_filling)
        return;
    MaintenanceFilter filter;
    filter.pinyinCode = m_maintainPinyin->text();
    filter.drugNo = m_maintainDrugNo->text();
    filter.conclusion = conclusionFilter(m_maintainConclusionFilter);
    filter.drugType = m_drugType->currentText();
    filter.drugType1 = m_drugType1->currentText();
    filter.drugKind = m_drugKind->currentText();
    // The import box has three entries; the clamp maps -1 to 0 (全部) and anything past 2 to 2.
    filter.imported = ImportFilter(qBound(0, m_imported->currentIndex(), 2));
    filter.cabinet = m_cabinet->currentText();
    fillList(m_maintainList, m_maintainCount, DrugAcceptance::maintenanceListStatement(filter));
}

QList<qint64> TfrmDrugAccept::tickedKeys(const TickList *list) const
{
    QList<qint64> keys;
    // Keys come from the Stock_ID column of each ticked row, in the order tickedRows returns them.
    for (int row : list->tickedRows())
        keys << list->cell(row, kKeyColumn).toLongLong();
    return keys;
}

bool TfrmDrugAccept::chosen(const QComboBox *box, const QString &refusal)
{
    // Whitespace-only text counts as nothing chosen, so a current entry of a single space is
    // refused with the given message.
    if (!box->currentText().trimmed().isEmpty())
        return true;
    MessageService::notice(refusal, this);
    return false;
}

bool TfrmDrugAccept::writeTicked(const QString &question, const std::function<void()> &write)
{
    // Any answer but OK ends here and returns false, so the caller does not reload.
    if (MessageService::box(question, QStringLiteral("信息"), MessageButtons::OkCancel, MessageIcon::Warning, this) != MsgOk)
        return false;
    WaitWindowScope wait(QStringLiteral("正在更新数据......"));
    // Returns whether the write ran without a data error; callers reload only then.
    return reportDataError(this, write);
}

bool TfrmDrugAccept::ask(const QString &question)
{
    return MessageService::box(question, QStringLiteral("询问"), MessageButtons::YesNo, MessageIcon::Question, this) == MsgYes;
}

void TfrmDrugAccept::acceptTicked()
{
    // The conclusion is checked before the acceptor, so only the first missing value is reported;
    // maintainTicked checks the person first.
    if (!chosen(m_acceptConclusion, QStringLiteral("验收结论不能为空!,请选择!")) || !chosen(m_acceptor, QStringLiteral("验收人不能为空!,请选择!")))
        return;
    const bool written = writeTicked(QStringLiteral("确定对所选的药品进行验收操作吗？"), [this] {
        // The method, certificate and report are not checked, so they may be written blank.
        const AcceptanceEntry entry{m_acceptor->currentText(), m_acceptConclusion->currentText(), m_acceptMethod->currentText(),
                                    m_certificate->text(), m_report->text()};
        m_acceptance.accept(tickedKeys(m_acceptList), entry);
    });
    if (written)
        loadAcceptance();
}

void TfrmDrugAccept::maintainTicked()
{
    if (!chosen(m_maintainer, QStringLiteral("养护人不能为空!,请选择!")) || !chosen(m_maintainConclusion, QStringLiteral("养护结论不能为空!,请选择!")))
        return;
    const bool written = writeTicked(QStringLiteral("确定对所选的药品进行养护操作吗？"), [this] {
        // As with acceptance, only the maintainer and the conclusion are required; the method may
        // be blank.
        const MaintenanceEntry entry{m_maintainer->currentText(), m_maintainConclusion->currentText(), m_maintainMethod->currentText()};
        m_acceptance.maintain(tickedKeys(m_maintainList), entry);
    });
    if (written)
        loadMaintenance();
}

void TfrmDrugAccept::acceptAll()
{
    // The trimmed login name is both shown in the second question and passed as the acceptor.
    const QString user = m_context.login->FUserName.trimmed();
    // Two questions guard the bulk write. A No to either one stops it, and the second lists the
    // defaults that will be written.
    if (!ask(QStringLiteral("本步骤是简化验收,批量验收所有未验收的记录,要继续?"))
        || !ask(QStringList{QStringLiteral("缺省验收人:") + user, QStringLiteral("验收结论:合格"),
                            QStringLiteral("缺省验收日期为数据录入当日!"), QStringLiteral("你确定继续?")}
                    .join(QLatin1Char('\n'))))
        return;
    // Completion is reported only when the write raised no data error.
    if (reportDataError(this, [&] { m_acceptance.acceptAllUnaccepted(user); }))
        MessageService::notice(QStringLiteral("批量验收完成!"), this);
}

void TfrmDrugAccept::maintainAll()
{
    const QString user = m_context.login->FUserName.trimmed();
    // Only one question comes before the server date is read, so answering No here makes no server
    // call.
    if (!ask(QStringLiteral("本步骤是简化养护,批量养护所有库存记录,要继续?")))
        return;
    QDate today;
    // The server date is read between the two questions, so the second question can show the exact
    // day passed to maintainAllBatches; if the date cannot be read, nothing is written.
    if (!reportDataError(this, [&] { today = serverNow(*m_context.connection).date(); }))
        return;
    if (!ask(QStringList{QStringLiteral("缺省养护人:") + user, QStringLiteral("养护结论:合格"),
                         QStringLiteral("缺省养护日期:") + today.toString(QStringLiteral("yyyy-MM-dd")), QStringLiteral("你确定继续?")}
                 .join(QLatin1Char('\n'))))
        return;
    if (reportDataError(this, [&] { m_acceptance.maintainAllBatches(user, today); }))
        MessageService::notice(QStringLiteral("批量养护完成!"), this);
}

} // namespace qwn
