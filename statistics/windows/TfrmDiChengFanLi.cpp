/*
 * Sums sales cost, sale amount, commission and rebate per drug, for a date and time range narrowed
 * by the filter group. Once the window has shown, firstShown fills the supplier, pay way,
 * operator, category and kind lists and places the supplier look-up over its box. search gathers
 * every box into a CommissionInput, resolves the customer number and opens the statement into
 * m_userQry. The time-of-day option and both times are read from and written to the shared System
 * section of the ini file. Module rights and the admin flag decide whether printing and exporting
 * are allowed.
 */
#include "statistics/TfrmDiChengFanLi.h"

#include "common/IniFile.h"
#include "common/LookupLists.h"
#include "common/WorkstationSettings.h"
#include "common/login/LoginState.h"
#include "common/widgets/FormKit.h"
#include "common/widgets/LookUpBox.h"
#include "common/widgets/TfrmWaitForm.h"
#include "data/ClientDataSet.h"
#include "data/SocketConnection.h"
#include "data/ToggleSortByField.h"
#include "platform/grid/DataGrid.h"
#include "platform/grid/GridPrinter.h"
#include "statistics/CommissionStatistics.h"
#include "statistics/StatisticsGridColumns.h"
#include "statistics/ResultGrids.h"
#include "statistics/QuietOpen.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QTabWidget>
#include <QTimeEdit>
#include <QToolButton>
#include <QVBoxLayout>

namespace qwn {

namespace {

using Rules = SalesStatisticsRules;
using namespace statgrid;
using namespace statisticsparts;

// The ini section that holds the time option and times shared with the sales windows.
const QString kSection = QStringLiteral("System");

// A filter box with the All item unless other items are given.
QComboBox *combo(const char *name, QWidget *parent, const QStringList &items = {kAll})
{
    return filterBox(name, parent, 6, items);
}

} // namespace

// The supplier and member lists use the shared lookup provider; the member list is read only when
// first needed.
TfrmDiChengFanLi::TfrmDiChengFanLi(const WindowContext &context, QWidget *parent)
    : StatisticsWindow(context, EnterKey::Stays, parent),
      m_userQry(new ClientDataSet(context.connection, QStringLiteral("UserQry"), this)),
      m_suppliers(new ClientDataSet(context.connection, kProvider, this)),
      m_members(new ClientDataSet(context.connection, kProvider, this))
{
    setObjectName(QStringLiteral("frmDiChengFanLi"));
    setWindowTitle(QStringLiteral("提成返利统计"));
    m_allTime = named<QCheckBox>("CheckAllTime", this, QStringLiteral("忽略具体时间"));
    auto *pages = named<QTabWidget>("PageControl1", this);
    QWidget *page = addPage(pages, "TabSheet1", QStringLiteral("统计"));

    m_grid = resultGrid("DBGridEh1", page, m_userQry, ExportOrder::WorkbookFirst, QStringLiteral("提成返利"));
    m_grid->setColumns({titled("DrugNo", "编号", 80), counted("DrugName", "通用名", 160), column("DrugSpec", "规格", 100),
                        summed("SaleAmount", "销售数量", 80, ""), summed("inTotalMoney", "销售成本", 90),
                        summed("TotalMoney", "销售金额", 90), summed("tc", "提成", 80), summed("fl", "返利", 80),
                        column("Manufacturer", "生产厂商", 180)});
    // The text printed above the grid is the printer's %[Today] placeholder.
    m_grid->printer()->setBeforeGridText(QStringLiteral("%[Today]"));

    auto *pageLayout = new QVBoxLayout(page);
    pageLayout->addWidget(buildFilters(page));
    pageLayout->addWidget(m_grid, 1);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->addWidget(m_allTime);
    layout->addWidget(pages, 1);

    // The range starts and ends on the server's date, with the times restored from the ini file.
    const QDate today = serverToday(this, *m_context.connection);
    m_start->setDate(today);
    m_end->setDate(today);
    // The time handlers are connected only after restoring, and restoreTimes blocks the pickers'
    // signals, so restoring writes nothing back.
    restoreTimes();
    applyRights();

    // clicked fires only on user toggles, so only those are saved. Ignoring the time of day
    // disables and greys both pickers.
    connect(m_allTime, &QCheckBox::clicked, this, [this](bool on) {
        writeIniItem(kSection, QStringLiteral("CheckAllTime"), on ? QStringLiteral("True") : QStringLiteral("False"));
        for (QTimeEdit *picker : {m_startTime, m_endTime}) {
            picker->setEnabled(!on);
            setBoxColour(picker, !on);
        }
    });
    // Each time change is saved at once as HH:mm:ss, which the H:mm:ss format in restoreTimes
    // reads back.
    connect(m_startTime, &QTimeEdit::timeChanged, this, [this](const QTime &time) {
        writeIniItem(kSection, QStringLiteral("CheckAllTimeStart"), time.toString(QStringLiteral("HH:mm:ss")));
    });
    connect(m_endTime, &QTimeEdit::timeChanged, this, [this](const QTime &time) {
        writeIniItem(kSection, QStringLiteral("CheckAllTimeEnd"), time.toString(QStringLiteral("HH:mm:ss")));
    });
}

QWidget *TfrmDiChengFanLi::buildFilters(QWidget *page)
{
    auto *group = new QGroupBox(page);
    auto *grid = new QGridLayout(group);
    m_start = namedDateEdit("DTP1StartTime", group);
    m_end = namedDateEdit("Dtp1EndTime", group);
    m_startTime = namedTimeEdit("AllTimeStart1", group);
    m_endTime = namedTimeEdit("AllTimeEnd1", group);
    auto *drugNo = m_drugBoxes.drugNo = named<QLineEdit>("edtDrugNo", group);
    auto *star = named<QToolButton>("SpeedButton1", group);
    star->setContextMenuPolicy(Qt::CustomContextMenu);
    // Picking a number prefix fills the number box and searches at once.
    QMenu *menu = numberPrefixMenu(star, [this, drugNo](const QString &prefix) {
        drugNo->setText(prefix);
        search();
    });
    // The prefix menu opens with the right mouse button.
    connect(star, &QToolButton::customContextMenuRequested, menu, [star, menu](const QPoint &at) { menu->popup(star->mapToGlobal(at)); });
    // The bar code box searches on Enter and then empties itself; see eventFilter.
    auto *itemNo = m_barCode = named<QLineEdit>("EdtItemNO", group);
    itemNo->setToolTip(QStringLiteral("F3"));
    const CustomerChoice customerChoice = statisticsparts::customerChoice(group, "CbxCustomer2", "CustomerLookUp", "SpeedButton3", 6);
    m_customer = customerChoice.box;
    m_customerLookUp = customerChoice.lookUp;
    QToolButton *allCustomers = customerChoice.all;
    // Index 0 means suppliers and index 1 makers; search, the look-up and the event filter all
    // rely on this order.
    m_cboSele = combo("cboSele", group, {QStringLiteral("供应商"), QStringLiteral("生产商")});
    m_cboSele->setMinimumContentsLength(4);
    // The names box stays empty until firstShown or a change of name kind fills it.
    m_cboStr = combo("cboStr", group, {});
    m_cboStr->setEditable(true);
    m_supplierLookUp = named<LookUpBox>("supplyerLookUp", group);
    m_supplierLookUp->setDropDownRows(50);
    // Shown over its box from the start, it takes the focus only when the user goes there.
    m_supplierLookUp->setFocusPolicy(Qt::ClickFocus);
    QPushButton *find = namedButton(QStringLiteral("查  询"), "BtnTotalSearch", group);
    QPushButton *printButton = m_print = namedButton(QStringLiteral("打  印"), "BtnPrint", group);
    QPushButton *exportButton = m_export = namedButton(QStringLiteral("导  出"), "Button2", group);

    // Grid rows 0 to 3 hold the boxes four pairs to a row.
    pair(grid, 0, 0, QStringLiteral("开始时间"), beside(group, {m_start, m_startTime}));
    pair(grid, 0, 1, QStringLiteral("结束时间"), beside(group, {m_end, m_endTime}));
    pair(grid, 0, 2, QStringLiteral("拼音代码"), m_drugBoxes.pinyin = named<QLineEdit>("EdtPY_Code", group));
    pair(grid, 0, 3, QStringLiteral("通用名"), m_drugBoxes.drugName = named<QLineEdit>("EdtDrugName", group));
    pair(grid, 1, 0, QStringLiteral("编 号"), beside(group, {drugNo, star}));
    pair(grid, 1, 1, QStringLiteral("条形码"), itemNo);
    pair(grid, 1, 2, QStringLiteral("药品种类"), m_drugBoxes.category = combo("CbxDrugType", group));
    pair(grid, 1, 3, QString(), m_drugBoxes.category2 = combo("CbxDrugType1", group));
    pair(grid, 2, 0, QStringLiteral("药品类型"), m_drugBoxes.kind = combo("CbxDrugkind", group));
    pair(grid, 2, 1, QStringLiteral("操 作 员"), m_drugBoxes.oper = combo("cmbUser", group));
    // The look-ups lie over their boxes, so each shares its box's parent.
    QWidget *customer = beside(group, {m_customer, allCustomers});
    // The customer look-up shares the box's parent so it can lie over the box, and stays hidden
    // until the box is reached.
    m_customerLookUp->setParent(customer);
    m_customerLookUp->hide();
    pair(grid, 2, 2, QStringLiteral("客户名称"), customer);
    pair(grid, 2, 3, QStringLiteral("付款方式"), m_payWay = combo("edtPayWay1", group));
    QWidget *supplier = beside(group, {m_cboSele, m_cboStr});
    // The supplier look-up shares the names box's parent so it can take that box's geometry in
    // firstShown.
    m_supplierLookUp->setParent(supplier);
    pair(grid, 3, 0, QStringLiteral("选择"), supplier);
    m_inPriceAboveZero = named<QCheckBox>("ckInprice0", group, QStringLiteral("不包括进价为零商品"));
    grid->addWidget(m_inPriceAboveZero, 3, 3);
    grid->addLayout(buttonRow({find, printButton, exportButton}, RowAlign::Left), 3, 4, 1, 4);
    // Columns 1, 3, 5 and 7 take the spare width.
    for (int column = 1; column < 8; column += 2)
        grid->setColumnStretch(column, 1);

    connect(find, &QPushButton::clicked, this, &TfrmDiChengFanLi::search);
    connect(printButton, &QPushButton::clicked, this, &TfrmDiChengFanLi::print);
    connect(exportButton, &QPushButton::clicked, this, &TfrmDiChengFanLi::exportGrid);
    connect(m_drugBoxes.category, &QComboBox::activated, this, &TfrmDiChengFanLi::categoryChanged);
    connect(m_cboSele, &QComboBox::activated, this, &TfrmDiChengFanLi::supplierOrMakerChanged);
    // Moving in the supplier look-up writes the name into the names box; a blank name gives All.
    connect(m_supplierLookUp, &LookUpBox::moved, this,
            [this](const QString &name) { m_cboStr->setCurrentText(name.trimmed().isEmpty() ? kAll : name.trimmed()); });
    // Closing the list hides the look-up; the window being hidden as a whole (the frame placing it)
    // closes the list too, and leaves it where it lay.
    connect(m_supplierLookUp, &LookUpBox::closedUp, this, [this] {
        if (isVisible())
            m_supplierLookUp->hide();
    });
    // Both the combo boxes and their line edits are watched, since either may receive the user's
    // focus or clicks.
    for (QObject *watched : std::initializer_list<QObject *>{m_customer, m_customer->lineEdit(), m_cboStr, m_cboStr->lineEdit(),
                                                            m_drugBoxes.pinyin, drugNo, itemNo})
        watched->installEventFilter(this);
    return group;
}

// The time option and its pickers come from the settings the sales windows share; unreadable
// times give the whole day.
void TfrmDiChengFanLi::restoreTimes()
{
    // Anything but the exact text False, a missing item included, ignores the time of day.
    m_allTime->setChecked(readIniItem(kSection, QStringLiteral("CheckAllTime")) != QStringLiteral("False"));
    QTime start = QTime::fromString(readIniItem(kSection, QStringLiteral("CheckAllTimeStart")).trimmed(), QStringLiteral("H:mm:ss"));
    QTime end = QTime::fromString(readIniItem(kSection, QStringLiteral("CheckAllTimeEnd")).trimmed(), QStringLiteral("H:mm:ss"));
    // If either time fails to parse, both fall back to the whole day.
    if (!start.isValid() || !end.isValid()) {
        start = QTime(0, 0);
        end = Rules::endOfDayTime();
    }
    const QSignalBlocker quietStart(m_startTime);
    const QSignalBlocker quietEnd(m_endTime);
    m_startTime->setTime(start);
    m_endTime->setTime(end);
    // The pickers' state and colour match the option, as the clicked handler would set them.
    for (QTimeEdit *picker : {m_startTime, m_endTime}) {
        picker->setEnabled(!m_allTime->isChecked());
        setBoxColour(picker, !m_allTime->isChecked());
    }
}

void TfrmDiChengFanLi::applyRights()
{
    // The rights text is searched for PRINT and EXP; the grid's own preview and save actions
    // follow the buttons.
    const QString rights = moduleRights(this, m_context, QStringLiteral("提成返利统计"));
    const bool print = rights.contains(QLatin1String("PRINT"));
    const bool exportable = rights.contains(QLatin1String("EXP"));
    m_print->setEnabled(print);
    m_grid->previewAction()->setEnabled(print);
    m_export->setEnabled(exportable);
    m_grid->saveAction()->setEnabled(exportable);
    hideRightsColumns(m_grid, rights);
}

void TfrmDiChengFanLi::firstShown()
{
    // The lists are read in one pass over one connection once the window is shown.
    readLists([this](SocketConnection &c) {
        const LookupLists lists(c);
        lists.openSuppliersByPinyin(*m_suppliers);
        // The supplier look-up lists by pinyin code and name, and hands back the name.
        m_supplierLookUp->setListSource(m_suppliers, {QStringLiteral("PY_Code"), QStringLiteral("Name")}, QStringLiteral("Name"));
        m_cboSele->setCurrentIndex(0);
        // The names box holds a blank first and then All before the names, so index 0 is the blank
        // entry.
        fillBox(m_cboStr, QStringList{QString(), kAll} + LookupLists::trimmedNames(lists.suppliers()));
        m_payWays = PayWays::read(c);
        fillBox(m_payWay, m_payWays.boxItems());
        fillBox(m_drugBoxes.oper, operatorIds(c));

        // A user whose figures are divided never sees one supplier's or maker's sales.
        const bool open = m_context.login->FSalesDivisor < 1;
        m_cboSele->setEnabled(open);
        m_cboStr->setEnabled(open);
        setBoxColour(m_cboStr, open);

        m_categories.refill(c, {{m_drugBoxes.category, m_drugBoxes.category2}});
        fillKinds(c, {m_drugBoxes.kind});
    });
    // The supplier look-up lies over its box when the window opens.
    if (m_cboStr->isEnabled()) {
        m_supplierLookUp->setGeometry(m_cboStr->geometry());
        m_supplierLookUp->show();
    } else {
        m_supplierLookUp->hide();
    }
}

void TfrmDiChengFanLi::categoryChanged()
{
    // When the first category has no sub-categories, the second box keeps what it held.
    m_categories.follow(this, *m_context.connection, m_drugBoxes.category, m_drugBoxes.category2, Categories::NoneListed::KeepBox);
}

void TfrmDiChengFanLi::supplierOrMakerChanged()
{
    // Choosing suppliers leaves the box with no items, and names then come through the supplier
    // look-up. Choosing makers reads the maker list afresh each time.
    m_cboStr->clear();
    if (m_cboSele->currentIndex() == 1) {
        QStringList names{QString(), kAll};
        reportDataError(this, [&] {
            // If reading fails, the box holds only the blank and All.
            names << LookupLists::trimmedNames(LookupLists(*m_context.connection).manufacturers());
        });
        m_cboStr->addItems(names);
    }
    m_cboStr->setCurrentIndex(0);
}

void TfrmDiChengFanLi::openMemberLookUp()
{
    // The member list is read on first use only; later calls show the list already open.
    if (!m_members->active()) {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        reportDataError(this, [this] {
            LookupLists(*m_context.connection).openMembersByPinyin(*m_members);
            m_customerLookUp->setListSource(m_members, {QStringLiteral("PY_Code"), QStringLiteral("Name")}, QStringLiteral("Name"));
        });
        QApplication::restoreOverrideCursor();
    }
    m_customerLookUp->showOver(m_customer);
}

void TfrmDiChengFanLi::search()
{
    try {
        // The list is ordered by drug name before searching; a closed list throws DataError.
        toggleSortByField(m_userQry, QStringLiteral("DrugName"));
    } catch (const DataError &) {
        // Nothing to order yet: the search below opens the list in its own order.
    }
    WaitWindowScope wait(QStringLiteral("正在统计中......"));
    CommissionInput input;
    input.ignoreTimeOfDay = m_allTime->isChecked();
    // Ignoring the time of day gives 00:00 on the start date up to the end-of-day time on the end
    // date.
    input.start = QDateTime(m_start->date(), input.ignoreTimeOfDay ? QTime(0, 0) : m_startTime->time());
    input.end = QDateTime(m_end->date(), input.ignoreTimeOfDay ? Rules::endOfDayTime() : m_endTime->time());
    readDrugBoxes(input, m_context, m_drugBoxes);
    input.barCode = m_barCode->text();
    // The pay code is taken by position in the pay ways read in firstShown.
    input.payCode = m_payWays.codeAt(m_payWay->currentIndex());
    input.customerName = m_customer->currentText();
    input.inPriceAboveZero = m_inPriceAboveZero->isChecked();
    input.nameKind = m_cboSele->currentIndex() == 1 ? CommissionInput::NameKind::Maker : CommissionInput::NameKind::Supplier;
    input.name = m_cboStr->currentText();
    // If the customer number cannot be resolved, no search runs and the grid keeps its rows.
    if (!reportDataError(this, [&] {
            input.customerNumber = Rules::customerNumber(*m_context.connection, QStringLiteral("UserQry"), QString(), input.customerName);
        }))
        return;
    // The grid stays as a failure leaves it.
    openQuietly(m_userQry, CommissionStatistics::statement(input));
}

void TfrmDiChengFanLi::print()
{
    // The same rights that enable the button guard the method, and a closed list has nothing to
    // print.
    if (!m_print->isEnabled() || !m_userQry->active())
        return;
    // The header joins the company name with the printer's page-number placeholder.
    m_grid->printer()->setPageHeader(m_context.login->gCompanyName + QStringLiteral("提成返利(页:&[Page])"));
    m_grid->setFocus();
    m_grid->preview();
}

void TfrmDiChengFanLi::exportGrid()
{
    // Exporting needs admin besides the EXP right that enables the button.
    if (!m_context.login->FIsAdmin) {
        MessageService::notice(QStringLiteral("对不起！权限不够，不能执行本操作"), this);
        return;
    }
    if (!m_userQry->active())
        return;
    m_grid->setFocus();
    // Every row is selected for saving, and the selection is cleared afterwards.
    m_grid->selectAllRows();
    m_grid->saveAs();
    m_grid->clearSelection();
}

bool TfrmDiChengFanLi::eventFilter(QObject *watched, QEvent *event)
{
    const bool reached = reachedByUser(event);
    if (watched == m_customer || watched == m_customer->lineEdit()) {
        if (reached)
            openMemberLookUp();
        // Events on the customer box are never consumed; reaching it only opens the member look-up
        // as well.
        return TMDIChild::eventFilter(watched, event);
    }
    if (watched == m_cboStr || watched == m_cboStr->lineEdit()) {
        // The supplier look-up opens only while suppliers are chosen and the box is enabled.
        if (reached && m_cboSele->currentIndex() == 0 && m_cboStr->isEnabled())
            m_supplierLookUp->showOver(m_cboStr);
        return TMDIChild::eventFilter(watched, event);
    }
    auto *box = qobject_cast<QLineEdit *>(watched);
    if (!box)
        return TMDIChild::eventFilter(watched, event);
    if (event->type() == QEvent::KeyRelease) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        const bool enter = key == Qt::Key_Return || key == Qt::Key_Enter;
        // Each non-Enter key release in the pinyin or number box searches, but only when the text
        // is not blank.
        if ((box == m_drugBoxes.pinyin || box == m_drugBoxes.drugNo) && !enter
            && !box->text().trimmed().isEmpty())
            search();
    } else if (event->type() == QEvent::KeyPress && box == m_barCode) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        // Enter on an empty bar code is passed on; otherwise it searches, clears the box for the
        // next scan and is consumed.
        if ((key == Qt::Key_Return || key == Qt::Key_Enter) && !box->text().isEmpty()) {
            search();
            box->clear();
            return true;
        }
    }
    return TMDIChild::eventFilter(watched, event);
}

} // namespace qwn
