/*
 * A statistics child window: filter controls collect a date and time range, drug codes and names,
 * categories, operator, payment way, customer and supplier or maker; search reads them into a
 * CommissionInput, and the SQL from CommissionStatistics::statement is opened into m_userQry,
 * which the grid shows. The constructor builds the controls, restores the time option from the
 * shared settings and applies the user's rights; the lists are filled from the server on first
 * show. Most controls are reached later by object name, so the names given in buildFilters tie the
 * methods together. An event filter opens the customer and supplier look-ups and runs searches as
 * the user types.
 */
#include "statistics/TfrmDiChengFanLi.h"

#include "common/IniFile.h"
#include "common/ModuleRights.h"
#include "common/ServerTime.h"
#include "common/WorkstationSettings.h"
#include "common/login/LoginState.h"
#include "common/widgets/FormKit.h"
#include "common/widgets/LookUpBox.h"
#include "common/widgets/TfrmWaitForm.h"
#include "data/ClientDataSet.h"
#include "data/SocketConnection.h"
#include "data/ToggleSortByField.h"
#include "platform/grid/DataGrid.h"
#include "platform/grid/GridColors.h"
#include "platform/grid/GridPrinter.h"
#include "statistics/CommissionStatistics.h"
#include "statistics/StatisticsGridColumns.h"
#include "wire/ResultSet.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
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

// First entry of most boxes; its text is passed on to the statement as the chosen value.
const QString kAll = QStringLiteral("全部");
const QString kSection = QStringLiteral("System");
const QString kProvider = QStringLiteral("UsersQuery");

QComboBox *combo(const char *name, QWidget *parent, const QStringList &items = {kAll})
{
    auto *box = named<QComboBox>(name, parent);
    box->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    box->setMinimumContentsLength(6);
    box->addItems(items);
    return box;
}

// Blocking signals keeps refilling and resetting to index 0 from reaching any slot tied to the
// box's change signals.
void fillBox(QComboBox *box, const QStringList &items)
{
    const QSignalBlocker quiet(box);
    box->clear();
    box->addItems(items);
    box->setCurrentIndex(0);
}

// Returns null when no child of that type has the name; callers use the result directly, so every
// name they pass must be one created in buildFilters.
template <typename T>
T *control(const QWidget *window, const char *name)
{
    return window->findChild<T *>(QLatin1String(name));
}

// A line edit is tried before a combo box; a name matching neither gives an empty string.
QString text(const QWidget *window, const char *name)
{
    if (auto *edit = control<QLineEdit>(window, name))
        return edit->text();
    if (auto *box = control<QComboBox>(window, name))
        return box->currentText();
    return {};
}

// The grey of a box the user cannot change, the white of one open to typing.
void setBoxColour(QWidget *box, bool open)
{
    QPalette palette = box->palette();
    // The closed look takes the box's own window colour.
    palette.setColor(QPalette::Base, open ? QColor(Qt::white) : box->palette().color(QPalette::Window));
    box->setPalette(palette);
}

} // namespace

// The three data sets share one connection; the supplier and customer look-up sets both use the
// same provider as the list queries.
TfrmDiChengFanLi::TfrmDiChengFanLi(const WindowContext &context, QWidget *parent)
    : TMDIChild(parent),
      m_context(context),
      m_userQry(new ClientDataSet(context.connection, QStringLiteral("UserQry"), this)),
      m_suppliers(new ClientDataSet(context.connection, kProvider, this)),
      m_members(new ClientDataSet(context.connection, kProvider, this))
{
    setObjectName(QStringLiteral("frmDiChengFanLi"));
    setWindowTitle(QStringLiteral("提成返利统计"));
    m_allTime = named<QCheckBox>("CheckAllTime", this, QStringLiteral("忽略具体时间"));
    auto *pages = named<QTabWidget>("PageControl1", this);
    QWidget *page = addPage(pages, "TabSheet1", QStringLiteral("统计"));

    m_grid = named<DataGrid>("DBGridEh1", page);
    m_grid->setDataSet(m_userQry);
    m_grid->setColumns({titled("DrugNo", "编号", 80), counted("DrugName", "通用名", 160), column("DrugSpec", "规格", 100),
                        summed("SaleAmount", "销售数量", 80, ""), summed("inTotalMoney", "销售成本", 90),
                        summed("TotalMoney", "销售金额", 90), summed("tc", "提成", 80), summed("fl", "返利", 80),
                        column("Manufacturer", "生产厂商", 180)});
    m_grid->setSaveItem(DataGrid::SaveItem::SaveSelectionAs);
    m_grid->setExportFormats({TableExport::Format::Xlsx, TableExport::Format::Txt, TableExport::Format::Csv,
                              TableExport::Format::Html, TableExport::Format::Rtf});
    m_grid->setExportFileName(QStringLiteral("提成返利"));
    m_grid->printer()->setBeforeGridText(QStringLiteral("%[Today]"));
    const GridColors colors = GridColors::fromSettings();
    m_grid->setFooterColor(colors.footer);
    m_grid->setAlternateRowColor(colors.alternateRow);

    auto *pageLayout = new QVBoxLayout(page);
    pageLayout->addWidget(buildFilters(page));
    pageLayout->addWidget(m_grid, 1);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->addWidget(m_allTime);
    layout->addWidget(pages, 1);

    // The server's date is used when it can be read; if reportDataError catches a failure, today
    // keeps the local date.
    QDate today = QDate::currentDate();
    reportDataError(this, [&] { today = serverNow(*m_context.connection).date(); });
    m_start->setDate(today);
    m_end->setDate(today);
    // restoreTimes needs the pickers buildFilters made, and applyRights needs the grid's columns
    // and the named buttons, so both come last.
    restoreTimes();
    applyRights();

    // These handlers are connected after restoreTimes, and clicked fires only on user action, so
    // restoring never writes the same values back.
    connect(m_allTime, &QCheckBox::clicked, this, [this](bool on) {
        writeIniItem(kSection, QStringLiteral("CheckAllTime"), on ? QStringLiteral("True") : QStringLiteral("False"));
        for (QTimeEdit *picker : {m_startTime, m_endTime}) {
            picker->setEnabled(!on);
            setBoxColour(picker, !on);
        }
    });
    // Written as HH:mm:ss; restoreTimes reads with H:mm:ss, which accepts these two-digit hours.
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
    const auto datePicker = [group](const char *name) {
        auto *picker = named<QDateEdit>(name, group);
        picker->setCalendarPopup(true);
        picker->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
        return picker;
    };
    const auto timePicker = [group](const char *name) {
        auto *picker = named<QTimeEdit>(name, group);
        picker->setDisplayFormat(QStringLiteral("HH:mm:ss"));
        return picker;
    };
    m_start = datePicker("DTP1StartTime");
    m_end = datePicker("Dtp1EndTime");
    m_startTime = timePicker("AllTimeStart1");
    m_endTime = timePicker("AllTimeEnd1");
    auto *drugNo = named<QLineEdit>("edtDrugNo", group);
    auto *star = named<QToolButton>("SpeedButton1", group);
    star->setText(QStringLiteral("★"));
    star->setContextMenuPolicy(Qt::CustomContextMenu);
    auto *menu = named<QMenu>("PopupMenu1", star);
    // Choosing a prefix from the menu sets the drug number and searches at once.
    const auto choose = [this, drugNo](const QString &prefix) {
        drugNo->setText(prefix);
        search();
    };
    // The first item clears the prefix; the others are named N11 to N91, so digit 3 gives "N31".
    connect(namedAction(menu, QStringLiteral("0(全部)"), "N01"), &QAction::triggered, this, [choose] { choose(QString()); });
    for (int digit = 1; digit <= 9; ++digit) {
        QAction *item = menu->addAction(QString::number(digit));
        item->setObjectName(QStringLiteral("N") + QString::number(digit) + QStringLiteral("1"));
        connect(item, &QAction::triggered, this, [choose, digit] { choose(QString::number(digit)); });
    }
    // The prefix menu opens with the right mouse button.
    connect(star, &QToolButton::customContextMenuRequested, menu, [star, menu](const QPoint &at) { menu->popup(star->mapToGlobal(at)); });
    auto *itemNo = named<QLineEdit>("EdtItemNO", group);
    itemNo->setToolTip(QStringLiteral("F3"));
    m_customer = combo("CbxCustomer2", group, {});
    m_customer->setEditable(true);
    m_customerLookUp = named<LookUpBox>("CustomerLookUp", group);
    // Stays hidden until openMemberLookUp shows it over the customer box.
    m_customerLookUp->hide();
    auto *allCustomers = named<QToolButton>("SpeedButton3", group);
    allCustomers->setText(kAll);
    m_cboSele = combo("cboSele", group, {QStringLiteral("供应商"), QStringLiteral("生产商")});
    m_cboSele->setMinimumContentsLength(4);
    m_cboStr = combo("cboStr", group, {});
    m_cboStr->setEditable(true);
    m_supplierLookUp = named<LookUpBox>("supplyerLookUp", group);
    m_supplierLookUp->setDropDownRows(50);
    // Shown over its box from the start, it takes the focus only when the user goes there.
    m_supplierLookUp->setFocusPolicy(Qt::ClickFocus);
    QPushButton *find = namedButton(QStringLiteral("查  询"), "BtnTotalSearch", group);
    QPushButton *printButton = namedButton(QStringLiteral("打  印"), "BtnPrint", group);
    QPushButton *exportButton = namedButton(QStringLiteral("导  出"), "Button2", group);

    // The label goes into even grid column 2c and the control into 2c+1, so column 3 uses grid
    // columns 6 and 7.
    const auto pair = [group, grid](int row, int column, const QString &label, QWidget *control) {
        grid->addWidget(new QLabel(label, group), row, column * 2, Qt::AlignRight);
        grid->addWidget(control, row, column * 2 + 1);
    };
    // The widgets are reparented into one holder row; tool buttons keep their size while the other
    // widgets share the stretch.
    const auto beside = [group](std::initializer_list<QWidget *> widgets) {
        auto *holder = new QWidget(group);
        auto *row = new QHBoxLayout(holder);
        row->setContentsMargins(0, 0, 0, 0);
        for (QWidget *widget : widgets) {
            widget->setParent(holder);
            row->addWidget(widget, qobject_cast<QToolButton *>(widget) ? 0 : 1);
        }
        return holder;
    };
    pair(0, 0, QStringLiteral("开始时间"), beside({m_start, m_startTime}));
    pair(0, 1, QStringLiteral("结束时间"), beside({m_end, m_endTime}));
    pair(0, 2, QStringLiteral("拼音代码"), named<QLineEdit>("EdtPY_Code", group));
    pair(0, 3, QStringLiteral("通用名"), named<QLineEdit>("EdtDrugName", group));
    pair(1, 0, QStringLiteral("编 号"), beside({drugNo, star}));
    pair(1, 1, QStringLiteral("条形码"), itemNo);
    pair(1, 2, QStringLiteral("药品种类"), combo("CbxDrugType", group));
    pair(1, 3, QString(), combo("CbxDrugType1", group));
    pair(2, 0, QStringLiteral("药品类型"), combo("CbxDrugkind", group));
    pair(2, 1, QStringLiteral("操 作 员"), combo("cmbUser", group));
    // The look-ups lie over their boxes, so each shares its box's parent.
    QWidget *customer = beside({m_customer, allCustomers});
    // The look-up moves into the holder so its geometry matches the box's, and is hidden again
    // after the reparenting.
    m_customerLookUp->setParent(customer);
    m_customerLookUp->hide();
    pair(2, 2, QStringLiteral("客户名称"), customer);
    pair(2, 3, QStringLiteral("付款方式"), combo("edtPayWay1", group));
    QWidget *supplier = beside({m_cboSele, m_cboStr});
    m_supplierLookUp->setParent(supplier);
    pair(3, 0, QStringLiteral("选择"), supplier);
    grid->addWidget(named<QCheckBox>("ckInprice0", group, QStringLiteral("不包括进价为零商品")), 3, 3);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(find);
    buttons->addWidget(printButton);
    buttons->addWidget(exportButton);
    buttons->addStretch();
    // The buttons span grid columns 4 to 7 of the last row, beside the check box in column 3.
    grid->addLayout(buttons, 3, 4, 1, 4);
    // Only the odd, control columns stretch; the labels keep their width.
    for (int column = 1; column < 8; column += 2)
        grid->setColumnStretch(column, 1);

    connect(find, &QPushButton::clicked, this, &TfrmDiChengFanLi::search);
    connect(printButton, &QPushButton::clicked, this, &TfrmDiChengFanLi::print);
    connect(exportButton, &QPushButton::clicked, this, &TfrmDiChengFanLi::exportGrid);
    // activated fires only on the user's choice, so fillBox refilling the box never calls
    // categoryChanged.
    connect(control<QComboBox>(group, "CbxDrugType"), &QComboBox::activated, this, &TfrmDiChengFanLi::categoryChanged);
    connect(m_cboSele, &QComboBox::activated, this, &TfrmDiChengFanLi::supplierOrMakerChanged);
    connect(allCustomers, &QToolButton::clicked, this, [this] { m_customer->setCurrentText(QString()); });
    connect(m_customerLookUp, &LookUpBox::moved, this, [this](const QString &name) { m_customer->setCurrentText(name.trimmed()); });
    connect(m_customerLookUp, &LookUpBox::closedUp, m_customerLookUp, &QWidget::hide);
    // An empty name becomes the kAll entry.
    connect(m_supplierLookUp, &LookUpBox::moved, this,
            [this](const QString &name) { m_cboStr->setCurrentText(name.trimmed().isEmpty() ? kAll : name.trimmed()); });
    // Closing the list hides the look-up; the window being hidden as a whole (the frame placing it)
    // closes the list too, and leaves it where it lay.
    connect(m_supplierLookUp, &LookUpBox::closedUp, this, [this] {
        if (isVisible())
            m_supplierLookUp->hide();
    });
    // The combo boxes and their line edits are watched for the look-ups; the three line edits are
    // watched for the typing searches in eventFilter.
    for (QObject *watched : std::initializer_list<QObject *>{m_customer, m_customer->lineEdit(), m_cboStr, m_cboStr->lineEdit(),
                                                            control<QLineEdit>(group, "EdtPY_Code"), drugNo, itemNo})
        watched->installEventFilter(this);
    return group;
}

// The time option and its pickers come from the settings the sales windows share; unreadable
// times give the whole day.
void TfrmDiChengFanLi::restoreTimes()
{
    // Any stored value other than "False", a missing entry among them, checks the box.
    m_allTime->setChecked(readIniItem(kSection, QStringLiteral("CheckAllTime")) != QStringLiteral("False"));
    QTime start = QTime::fromString(readIniItem(kSection, QStringLiteral("CheckAllTimeStart")).trimmed(), QStringLiteral("H:mm:ss"));
    QTime end = QTime::fromString(readIniItem(kSection, QStringLiteral("CheckAllTimeEnd")).trimmed(), QStringLiteral("H:mm:ss"));
    // If either time fails to parse, both are reset: a valid start of "8:00:00" with an empty end
    // still gives 00:00 to endOfDayTime.
    if (!start.isValid() || !end.isValid()) {
        start = QTime(0, 0);
        end = Rules::endOfDayTime();
    }
    // The blockers keep the timeChanged handlers from writing the restored values back.
    const QSignalBlocker quietStart(m_startTime);
    const QSignalBlocker quietEnd(m_endTime);
    m_startTime->setTime(start);
    m_endTime->setTime(end);
    for (QTimeEdit *picker : {m_startTime, m_endTime}) {
        picker->setEnabled(!m_allTime->isChecked());
        setBoxColour(picker, !m_allTime->isChecked());
    }
}

// Print and export follow the "PRINT" and "EXP" substrings of the rights text, and any grid column
// whose title appears in that text is hidden; if the rights cannot be read, the text stays empty,
// so both are disabled and no column is hidden. The text is also stored in the shared login state.
void TfrmDiChengFanLi::applyRights()
{
    QString rights;
    reportDataError(this, [&] { rights = getFormRights(*m_context.connection, m_context.login->FUserID, QStringLiteral("提成返利统计")); });
    m_context.login->gModuleRights = rights;
    const bool print = rights.contains(QLatin1String("PRINT"));
    const bool exportable = rights.contains(QLatin1String("EXP"));
    control<QPushButton>(this, "BtnPrint")->setEnabled(print);
    m_grid->previewAction()->setEnabled(print);
    control<QPushButton>(this, "Button2")->setEnabled(exportable);
    m_grid->saveAction()->setEnabled(exportable);
    const QList<GridColumn> columns = m_grid->columns();
    for (int k = 0; k < columns.size(); ++k) {
        if (rights.contains(columns.at(k).title))
            m_grid->setColumnVisible(k, false);
    }
}

void TfrmDiChengFanLi::showEvent(QShowEvent *event)
{
    TMDIChild::showEvent(event);
    // The lists are filled on the first show only; later shows leave them as the user set them.
    if (m_shown)
        return;
    m_shown = true;
    fillLists();
}

void TfrmDiChengFanLi::fillLists()
{
    // All queries run inside one reportDataError, so a failure stops the remaining lists from
    // being filled.
    reportDataError(this, [this] {
        WaitWindowScope wait(QStringLiteral("正在打开窗口......"));
        SocketConnection &c = *m_context.connection;
        m_suppliers->close();
        m_suppliers->setCommandText(QStringLiteral("Select PY_Code,Name from SupplyerInfo order by Py_Code"));
        m_suppliers->open();
        m_supplierLookUp->setListSource(m_suppliers, {QStringLiteral("PY_Code"), QStringLiteral("Name")}, QStringLiteral("Name"));
        m_cboSele->setCurrentIndex(0);
        // Index 0 is a blank entry and index 1 is kAll, ahead of the supplier names.
        QStringList names{QString(), kAll};
        const ResultSet suppliers = c.query(kProvider, QStringLiteral("Select Supplyer_ID,Name from SupplyerInfo"));
        for (int row = 0; row < suppliers.rowCount(); ++row)
            names << suppliers.value(row, 1).toString().trimmed();
        fillBox(m_cboStr, names);

        const ResultSet payWays = c.query(kProvider, QStringLiteral("Select * from PayWay"));
        // m_payCodes runs parallel to the payment box: entry 0 stands for the kAll item, so row r
        // of PayWay sits at index r+1, the index search uses.
        m_payCodes = {{QStringLiteral(" "), QString()}};
        QStringList payNames{kAll};
        for (int row = 0; row < payWays.rowCount(); ++row) {
            const QString name = payWays.value(row, payWays.columnIndex(QStringLiteral("PayName"))).toString().trimmed();
            m_payCodes.append({name, payWays.value(row, payWays.columnIndex(QStringLiteral("PayCode"))).toString().trimmed()});
            payNames << name;
        }
        fillBox(control<QComboBox>(this, "edtPayWay1"), payNames);
        QStringList users{kAll};
        const ResultSet userRows = c.query(kProvider, QStringLiteral("Select UserID from UserInfo"));
        for (int row = 0; row < userRows.rowCount(); ++row)
            users << userRows.value(row, 0).toString().trimmed();
        fillBox(control<QComboBox>(this, "cmbUser"), users);

        // A user whose figures are divided never sees one supplier's or maker's sales.
        const bool open = m_context.login->FSalesDivisor < 1;
        m_cboSele->setEnabled(open);
        m_cboStr->setEnabled(open);
        setBoxColour(m_cboStr, open);

        const ResultSet types = c.query(kProvider, QStringLiteral("Select CodeID,Name from DrugType"));
        // The category lists are replaced only when rows come back; otherwise the boxes keep what
        // they had.
        if (types.rowCount() > 0) {
            m_categoryCodes.clear();
            QStringList categories{kAll};
            for (int row = 0; row < types.rowCount(); ++row) {
                categories << types.value(row, 1).toString().trimmed();
                m_categoryCodes.append({types.value(row, 1).toString().trimmed(), types.value(row, 0).toString().trimmed()});
            }
            fillBox(control<QComboBox>(this, "CbxDrugType"), categories);
            fillBox(control<QComboBox>(this, "CbxDrugType1"), {kAll});
        }
        const ResultSet kinds = c.query(kProvider, QStringLiteral("Select Name from DrugKind"));
        if (kinds.rowCount() > 0) {
            QStringList kindNames{kAll};
            for (int row = 0; row < kinds.rowCount(); ++row)
                kindNames << kinds.value(row, 0).toString();
            fillBox(control<QComboBox>(this, "CbxDrugkind"), kindNames);
        }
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
    auto *first = control<QComboBox>(this, "CbxDrugType");
    auto *second = control<QComboBox>(this, "CbxDrugType1");
    // With the kAll entry chosen, the second level collapses to kAll alone.
    if (first->currentText() == kAll) {
        fillBox(second, {kAll});
        return;
    }
    QString code;
    // The code of the last category with the chosen name is used; a name with no match leaves the
    // code empty.
    for (const auto &[name, codeId] : std::as_const(m_categoryCodes)) {
        if (name == first->currentText())
            code = codeId;
    }
    QStringList names;
    // The second box is replaced only when the query succeeds and returns more than one name;
    // otherwise it keeps its contents.
    if (reportDataError(this, [&] { names = Rules::secondLevelCategories(*m_context.connection, kProvider, code); }) && names.size() > 1)
        fillBox(second, names);
}

void TfrmDiChengFanLi::supplierOrMakerChanged()
{
    m_cboStr->clear();
    // For the maker choice the box is refilled with a blank entry, kAll and the makers' names; for
    // the supplier choice it is left empty, and the supplier look-up puts a name in it.
    if (m_cboSele->currentIndex() == 1) {
        QStringList names{QString(), kAll};
        reportDataError(this, [&] {
            const ResultSet makers = m_context.connection->query(kProvider, QStringLiteral("Select * from ManufactureInfo"));
            const int column = makers.columnIndex(QStringLiteral("manu_Name"));
            for (int row = 0; row < makers.rowCount(); ++row)
                names << makers.value(row, column).toString().trimmed();
        });
        m_cboStr->addItems(names);
    }
    m_cboStr->setCurrentIndex(0);
}

void TfrmDiChengFanLi::openMemberLookUp()
{
    // The customer list is loaded once; if opening fails the set stays inactive, so the next visit
    // tries again.
    if (!m_members->active()) {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        reportDataError(this, [this] {
            m_members->setCommandText(QStringLiteral("Select PY_Code,Name from Customer order by Py_Code"));
            m_members->open();
            m_customerLookUp->setListSource(m_members, {QStringLiteral("PY_Code"), QStringLiteral("Name")}, QStringLiteral("Name"));
        });
        // The cursor is restored in every case, as reportDataError catches the data error.
        QApplication::restoreOverrideCursor();
    }
    m_customerLookUp->showOver(m_customer);
}

void TfrmDiChengFanLi::search()
{
    try {
        // A failed sort toggle is ignored, so the search still runs.
        toggleSortByField(m_userQry, QStringLiteral("DrugName"));
    } catch (const DataError &) {
    }
    WaitWindowScope wait(QStringLiteral("正在统计中......"));
    CommissionInput input;
    input.ignoreTimeOfDay = m_allTime->isChecked();
    // With the time option checked, the range covers whole days: a start of 3 May and an end of 4
    // May give 3 May 00:00 to 4 May at endOfDayTime.
    input.start = QDateTime(m_start->date(), input.ignoreTimeOfDay ? QTime(0, 0) : m_startTime->time());
    input.end = QDateTime(m_end->date(), input.ignoreTimeOfDay ? Rules::endOfDayTime() : m_endTime->time());
    input.likePrefix = m_context.settings ? m_context.settings->gLikePrefix : QString();
    input.pinyin = text(this, "EdtPY_Code");
    input.barCode = text(this, "EdtItemNO");
    input.drugNo = text(this, "edtDrugNo");
    input.drugName = text(this, "EdtDrugName");
    input.category = text(this, "CbxDrugType");
    input.category2 = text(this, "CbxDrugType1");
    input.kind = text(this, "CbxDrugkind");
    input.oper = text(this, "cmbUser");
    const int pay = control<QComboBox>(this, "edtPayWay1")->currentIndex();
    // Index 0, the kAll item, or any index past m_payCodes gives an empty pay code.
    input.payCode = pay > 0 && pay < m_payCodes.size() ? m_payCodes.at(pay).second : QString();
    input.customerName = m_customer->currentText();
    input.inPriceAboveZero = control<QCheckBox>(this, "ckInprice0")->isChecked();
    input.nameKind = m_cboSele->currentIndex() == 1 ? CommissionInput::NameKind::Maker : CommissionInput::NameKind::Supplier;
    input.name = m_cboStr->currentText();
    // If the customer number cannot be found, the search stops before m_userQry is closed, so the
    // previous results stay in the grid.
    if (!reportDataError(this, [&] {
            input.customerNumber = Rules::customerNumber(*m_context.connection, QStringLiteral("UserQry"), QString(), input.customerName);
        }))
        return;
    m_userQry->close();
    m_userQry->setCommandText(CommissionStatistics::statement(input));
    try {
        m_userQry->open();
    } catch (const DataError &) {
        // The grid stays as the failure leaves it.
    }
}

void TfrmDiChengFanLi::print()
{
    // The button's enabled state carries the print right; with no open result there is nothing to
    // preview.
    if (!control<QPushButton>(this, "BtnPrint")->isEnabled() || !m_userQry->active())
        return;
    m_grid->printer()->setPageHeader(m_context.login->gCompanyName + QStringLiteral("提成返利(页:&[Page])"));
    m_grid->setFocus();
    m_grid->preview();
}

void TfrmDiChengFanLi::exportGrid()
{
    // Export needs an administrator besides the export right that enables the button.
    if (!m_context.login->FIsAdmin) {
        MessageService::notice(QStringLiteral("对不起！权限不够，不能执行本操作"), this);
        return;
    }
    if (!m_userQry->active())
        return;
    m_grid->setFocus();
    // All rows are selected so the save covers the whole result; the selection is cleared
    // afterwards.
    m_grid->selectAllRows();
    m_grid->saveAs();
    m_grid->clearSelection();
}

bool TfrmDiChengFanLi::eventFilter(QObject *watched, QEvent *event)
{
    // Reaching a box means a Tab or Backtab focus, or a mouse press; focus by other means does not
    // open a look-up.
    const bool entered = event->type() == QEvent::FocusIn
                         && (static_cast<QFocusEvent *>(event)->reason() == Qt::TabFocusReason
                             || static_cast<QFocusEvent *>(event)->reason() == Qt::BacktabFocusReason);
    const bool reached = entered || event->type() == QEvent::MouseButtonPress;
    if (watched == m_customer || watched == m_customer->lineEdit()) {
        if (reached)
            openMemberLookUp();
        return TMDIChild::eventFilter(watched, event);
    }
    if (watched == m_cboStr || watched == m_cboStr->lineEdit()) {
        // The supplier look-up opens only for the supplier choice, and only when the box is
        // enabled for this user.
        if (reached && m_cboSele->currentIndex() == 0 && m_cboStr->isEnabled())
            m_supplierLookUp->showOver(m_cboStr);
        return TMDIChild::eventFilter(watched, event);
    }
    auto *box = qobject_cast<QLineEdit *>(watched);
    if (!box)
        return TMDIChild::eventFilter(watched, event);
    const QString name = box->objectName();
    if (event->type() == QEvent::KeyRelease) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        const bool enter = key == Qt::Key_Return || key == Qt::Key_Enter;
        // The pinyin and drug number boxes search on every key release other than Enter while they
        // hold text.
        if ((name == QLatin1String("EdtPY_Code") || name == QLatin1String("edtDrugNo")) && !enter
            && !box->text().trimmed().isEmpty())
            search();
    } else if (event->type() == QEvent::KeyPress && name == QLatin1String("EdtItemNO")) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        // Enter in the bar code box searches, clears the box and consumes the key, so no one else
        // sees that Enter.
        if ((key == Qt::Key_Return || key == Qt::Key_Enter) && !box->text().isEmpty()) {
            search();
            box->clear();
            return true;
        }
    }
    return TMDIChild::eventFilter(watched, event);
}

} // namespace qwn
