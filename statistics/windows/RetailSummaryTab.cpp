/*
 * Builds the 药品销售统计 tab: its filter rows, buttons and result grid are made once in the
 * constructor, and the lists behind the boxes are filled later by fillLists. search reads every
 * filter into a SalesSummaryInput through input(), resolves the customer, retitles the grid's
 * columns and opens the query through m_search, whose data result() hands out. The cashier's
 * window and the shop's window build different boxes; the boxes a window lacks stay null, and
 * input(), fillLists and resetChoices test for them or read them through null-tolerant text
 * helpers. Key, click and focus events on the boxes come through eventFilter, which opens the
 * supplier look-up or starts a query.
 */
#include "statistics/RetailSummaryTab.h"

#include "common/DataErrorText.h"
#include "common/LookupLists.h"
#include "common/login/LoginState.h"
#include "common/widgets/FormKit.h"
#include "common/widgets/LookUpBox.h"
#include "common/widgets/TfrmWaitForm.h"
#include "data/ClientDataSet.h"
#include "data/SocketConnection.h"
#include "platform/grid/DataGrid.h"
#include "statistics/FilterBoxes.h"
#include "statistics/LabelledRows.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTimeEdit>
#include <QToolButton>
#include <QVBoxLayout>

namespace qwn {

using namespace statisticsparts;

// The shop's eleven columns, costs and margin included. The gain column's title and the last
// column's title and field are parameters, so setColumns can retitle them for each query.
QList<GridColumn> RetailSummaryTab::shopColumns(const QString &gainTitle, const QString &lastTitle, const QString &lastField)
{
    QList<GridColumn> columns = {column("DrugNo", "编号", 80),
                                 column("DrugName", "通用名", 150),
                                 column("DrugSpec", "规格", 90),
                                 summed("SaleAmount", "销售数量", 70, ""),
                                 summed("inTotalMoney", "销售成本", 80),
                                 summed("hshj", "含税成本", 80),
                                 summed("TotalMoney", "销售金额", 80),
                                 GridColumn(QStringLiteral("gain"), gainTitle, 80, QStringLiteral("0.00")).withFooter(GridFooter::sum()),
                                 summed("gain2", "含税利润", 80),
                                 column("MLL", "毛利率", 60, "0.00"),
                                 GridColumn(lastField, lastTitle, 180)};
    // Runs on the finished list, since it writes into its first two columns.
    countFooter(columns);
    return columns;
}

// The cashier's seven columns: the same drug, amount, money and gain columns without the cost,
// tax-inclusive and margin columns.
QList<GridColumn> RetailSummaryTab::cashierColumns(const QString &gainTitle, const QString &lastTitle, const QString &lastField)
{
    QList<GridColumn> columns = {column("DrugNo", "编号", 80),
                                 column("DrugName", "通用名", 150),
                                 column("DrugSpec", "规格", 90),
                                 summed("SaleAmount", "销售数量", 70, ""),
                                 summed("TotalMoney", "销售金额", 80),
                                 GridColumn(QStringLiteral("gain"), gainTitle, 80, QStringLiteral("0.00")).withFooter(GridFooter::sum()),
                                 GridColumn(lastField, lastTitle, 180)};
    countFooter(columns);
    return columns;
}

// m_search's scope follows the window variant, CashierOwn or Shop. m_supplierList is owned by the
// tab and stays empty until fillLists reads it. buildFilters runs here, so every box exists before
// fillLists or search touches it.
RetailSummaryTab::RetailSummaryTab(SalesQueryContext &shared, QWidget *parent)
    : RetailStatTab(shared, "TabSheet1", parent),
      m_search(*shared.context.connection, shared.cashierOnly ? SalesScope::CashierOwn : SalesScope::Shop, this),
      m_supplierList(new ClientDataSet(shared.context.connection, QStringLiteral("UsersQuery"), this))
{
    buildFilters();
}

// Long but flat: the page's controls are made and laid out in the order they stand on it.
void RetailSummaryTab::buildFilters()
{
    LabelledRows rows(this, 5);
    addPeriodWithTimes(rows, "DTP1StartTime", "AllTimeStart1", "Dtp1EndTime", "AllTimeEnd1", QStringLiteral("CheckAllTimeStart"),
                       QStringLiteral("CheckAllTimeEnd"));
    m_drugBoxes.pinyin = named<QLineEdit>("EdtPY_Code", this);
    rows.add(QStringLiteral("拼音代码"), m_drugBoxes.pinyin);
    m_drugBoxes.drugName = named<QLineEdit>("EdtDrugName", this);
    rows.add(QStringLiteral("通用名"), m_drugBoxes.drugName);
    // Only 全部 until fillLists adds the operators.
    m_drugBoxes.oper = combo("cmbUser", this, {kAll});
    rows.add(QStringLiteral("操作员"), m_drugBoxes.oper);
    addCategoryBoxes(rows, m_drugBoxes, "CbxDrugType", "CbxDrugType1", "CbxDrugkind");
    // Replaced by 全部, 会员 and 非会员 in fillLists; choosing any of them empties the card box (see the
    // activated connection below).
    m_memberClass = combo("cmbCustomer", this, {kAll});
    rows.add(QStringLiteral("会员"), m_memberClass);
    // The cashier gets the ★ prefix menu beside the drug number instead of the "..." search
    // button.
    if (cashierOnly()) {
        m_drugBoxes.drugNo = named<QLineEdit>("edtDrugNo", this);
        rows.add(QStringLiteral("编号"), beside({m_drugBoxes.drugNo, drugNumberPrefixMenu()}), 1);
    } else {
        // The "..." button picks a drug number and then runs search through this callback.
        const BoxWithButton drugNo = drugNumberBox("edtDrugNo", [this] { search(); });
        m_drugBoxes.drugNo = drugNo.box;
        rows.add(QStringLiteral("编号"), beside({drugNo.box, drugNo.button}), 1);
    }
    // Index 0 is 供应商 and index 1 is 生产商: input() and supplierOrMakerChanged treat index 1 as
    // makers, and showSupplierLookUp opens only at index 0.
    m_cboSele = combo("cboSele", this, {QStringLiteral("供应商"), QStringLiteral("生产商")});
    m_cboSele->setMinimumContentsLength(4);
    // Holds an empty first item, then 全部, then the supplier or maker names.
    m_cboStr = combo("cboStr", this);
    // The name box takes any name the look-up puts there, also one added after the window opened.
    m_cboStr->setEditable(true);
    // Clicks and focus can land on the combo or on its line edit, so both are watched; eventFilter
    // tests both.
    m_cboStr->installEventFilter(this);
    m_cboStr->lineEdit()->installEventFilter(this);
    // Hidden until showSupplierLookUp places it over m_cboStr; moving in it writes the name into
    // m_cboStr, with 全部 for an empty name, and closing it hides it again.
    m_supplierLookUp = named<LookUpBox>("supplyerLookUp", this);
    m_supplierLookUp->setDropDownRows(50);
    m_supplierLookUp->hide();
    connect(m_supplierLookUp, &LookUpBox::moved, this,
            [this](const QString &name) { m_cboStr->setCurrentText(name.isEmpty() ? kAll : name); });
    connect(m_supplierLookUp, &LookUpBox::closedUp, m_supplierLookUp, &QWidget::hide);
    rows.add(QString(), beside({m_cboSele, m_cboStr}), 1);
    m_barCode = named<QLineEdit>("EdtItemNO", this);
    rows.add(QStringLiteral("条形码"), m_barCode);
    m_card = named<QLineEdit>("edtInSureID", this);
    rows.add(QStringLiteral("会员卡号"), m_card);
    // input() turns this box's index straight into SalesSummaryInput::Mode, so the items' order
    // must match that enum; index 0 is 选择方式.
    m_mode = combo("seleDeDuctOrReturn", this, {QStringLiteral("选择方式"), QStringLiteral("提成药品"), QStringLiteral("返利药品")});
    rows.add(QStringLiteral("方式"), m_mode);
    // The cashier's window has no in-price check, insurance, zone or shelf box: those members stay
    // null.
    if (cashierOnly()) {
        m_customerCombo = customerComboBox("CbxCustomer2", "CustomerLookUp", "SpeedButton3");
        // customerComboBox puts the box in a holder of its own, so the holder is what goes on the
        // row.
        rows.add(QStringLiteral("客户名称"), m_customerCombo->parentWidget());
        m_payWay = combo("edtPayWay1", this, {kAll});
        rows.add(QStringLiteral("付款方式"), m_payWay);
    } else {
        const BoxWithButton customer = customerBox("CbxCustomer2");
        m_customerEdit = customer.box;
        rows.add(QStringLiteral("客户名称"), beside({customer.box, customer.button}), 1);
        m_inPriceAboveZero = named<QCheckBox>("ckInprice0", this, QStringLiteral("进价大于零"));
        rows.add(QString(), m_inPriceAboveZero);
        m_payWay = combo("edtPayWay1", this, {kAll});
        rows.add(QStringLiteral("付款方式"), m_payWay);
        m_insurance = combo("isYBSele", this, {kAll, QStringLiteral("医保"), QStringLiteral("非医保")});
        rows.add(QStringLiteral("医保"), m_insurance);
        m_zone = combo("cmbquyu", this, {kAll});
        rows.add(QStringLiteral("区域"), m_zone);
        m_shelf = named<QLineEdit>("edtShelfNumber", this);
        rows.add(QStringLiteral("货架号"), m_shelf);
    }
    QPushButton *searchButton = button("BtnTotalSearch", QStringLiteral("查  询"), this);
    QPushButton *printButton = button("BtnPrint", QStringLiteral("打  印"), this);
    QPushButton *exportButton = button("Button2", QStringLiteral("导  出"), this);
    // Kept so that applyRights can enable or hide print and export by the module's rights.
    setRightsButtons(printButton, exportButton);
    rows.newRow();
    rows.add(buttonRow({searchButton, printButton, exportButton}, RowAlign::Left), 5);

    m_grid = makeGrid("DBGridEh1");
    // The initial titles are 利润 and 生产商 over Manufacturer; setColumns replaces them on each
    // search.
    m_grid->setColumns(cashierOnly() ? cashierColumns(QStringLiteral("利润"), QStringLiteral("生产商"), QStringLiteral("Manufacturer"))
                                     : shopColumns(QStringLiteral("利润"), QStringLiteral("生产商"), QStringLiteral("Manufacturer")));
    if (cashierOnly())
        m_grid->setFrozenColumns(context().login->FIsAdmin ? 6 : 5);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(rows.layout());
    layout->addWidget(m_grid, 1);

    connect(searchButton, &QPushButton::clicked, this, &RetailSummaryTab::search);
    connect(printButton, &QPushButton::clicked, this, &RetailSummaryTab::print);
    // Exporting asks for an open result first.
    connect(exportButton, &QPushButton::clicked, this, [this] { exportGrid(true); });
    // activated fires only on a user's choice, so setting the index in fillLists does not refill
    // m_cboStr.
    connect(m_cboSele, &QComboBox::activated, this, &RetailSummaryTab::supplierOrMakerChanged);
    connect(m_memberClass, &QComboBox::activated, this, [this] { m_card->clear(); });
    // Enter in the bar-code or card box queries, and key releases in the pinyin and drug-number
    // boxes query as they are typed (see eventFilter).
    for (QLineEdit *box : {m_drugBoxes.pinyin, m_barCode, m_card, m_drugBoxes.drugNo})
        box->installEventFilter(this);
    // The save dialog proposes the period shown, so the names follow the dates.
    for (QDateEdit *picker : {m_startDate, m_endDate})
        connect(picker, &QDateEdit::dateChanged, this, &RetailSummaryTab::periodChanged);
}

// "★": a one-digit prefix into the drug-number box (0 for every number), then the summary.
QToolButton *RetailSummaryTab::drugNumberPrefixMenu()
{
    // The menu's 0(全部) item sets an empty prefix; items 1 to 9 set that digit, replacing anything
    // typed before the query runs.
    auto *star = named<QToolButton>("SpeedButton1", this);
    QMenu *menu = numberPrefixMenu(star, [this](const QString &prefix) {
        m_drugBoxes.drugNo->setText(prefix);
        search();
    });
    // Pops the menu up just under the button's lower-left corner.
    connect(star, &QToolButton::clicked, this, [star, menu] { menu->popup(star->mapToGlobal(QPoint(0, star->height()))); });
    return star;
}

// The lists are read once the window shows. Long but flat: one list after the other.
void RetailSummaryTab::fillLists(SocketConnection &c, const QStringList &operators)
{
    const LookupLists lists(c);
    // The look-up lists PY_Code and Name and hands back the Name it moves to.
    lists.openSuppliersByPinyin(*m_supplierList);
    m_supplierLookUp->setListSource(m_supplierList, {QStringLiteral("PY_Code"), QStringLiteral("Name")}, QStringLiteral("Name"));

    m_suppliers = SupplierChoices::read(c);
    // The supplier names are put in m_cboStr, so the kind box goes back to 供应商 to match them; the
    // empty first item is chosen.
    m_cboSele->setCurrentIndex(0);
    m_cboStr->clear();
    m_cboStr->addItems(QStringList{QString(), kAll} + m_suppliers.names());
    m_cboStr->setCurrentIndex(0);

    // input() maps this box's index through PayWays::codeAt, which takes index 0 (全部) as no code.
    fillBox(m_payWay, m_shared.payWays.boxItems());
    // Only the shop's window has the zone box.
    if (m_zone) {
        const QStringList zones = LookupLists::names(lists.zones());
        m_zone->clear();
        m_zone->addItem(kAll);
        m_zone->addItems(zones);
    }
    fillOperators(m_drugBoxes.oper, operators);
    m_memberClass->clear();
    m_memberClass->addItems({kAll, QStringLiteral("会员"), QStringLiteral("非会员")});

    // A user whose figures are divided never sees one supplier's or maker's sales.
    const bool divided = divisor() > 0;
    // With the boxes disabled, showSupplierLookUp also refuses to open the look-up.
    m_cboSele->setEnabled(!divided);
    m_cboStr->setEnabled(!divided);
}

// Only the shop's insurance box is reset, to 全部; the cashier's window has none.
void RetailSummaryTab::resetChoices()
{
    if (m_insurance)
        m_insurance->setCurrentIndex(0);
}

SalesSummaryInput RetailSummaryTab::input()
{
    SalesSummaryInput input;
    // Checked: whole days from the start date's first moment to the end date's last, ignoring the
    // times of day; unchecked: the times of day given.
    const bool allTime = m_shared.allTime->isChecked();
    if (allTime) {
        input.start = SalesStatisticsRules::dayStart(m_startDate->date());
        input.end = SalesStatisticsRules::dayEnd(m_endDate->date());
    } else {
        input.start = periodStart();
        input.end = periodEnd();
    }
    input.ignoreTimeOfDay = allTime;
    readDrugBoxes(input, context(), m_drugBoxes);
    input.barCode = m_barCode->text();
    input.payCode = m_shared.payWays.codeAt(m_payWay->currentIndex());
    // text() gives an empty string for a null box, so the cashier's missing zone, shelf and
    // insurance boxes read as no filter.
    input.zone = text(m_zone);
    input.shelf = text(m_shelf);
    input.memberClass = m_memberClass->currentText();
    // Exactly one of the two customer boxes exists, depending on the window.
    input.customerName = m_customerCombo ? m_customerCombo->currentText() : m_customerEdit->text();
    input.card = m_card->text();
    // An empty box's index of -1 is clamped to the first mode.
    input.mode = SalesSummaryInput::Mode(std::max(0, m_mode->currentIndex()));
    input.nameKind = m_cboSele->currentIndex() == 1 ? SalesSummaryInput::NameKind::Maker : SalesSummaryInput::NameKind::Supplier;
    input.name = m_cboStr->currentText();
    input.supplierId = m_suppliers.keyOf(input.name);
    input.writeOff = m_shared.writeOff->currentIndex();
    input.userInvoiceNo = context().login->FUserInvoiceNo;
    input.salesDivisor = divisor();
    // A missing box counts as unchecked.
    input.inPriceAboveZero = m_inPriceAboveZero && m_inPriceAboveZero->isChecked();
    input.insurance = text(m_insurance);
    return input;
}

void RetailSummaryTab::setColumns(const SalesSummaryInput &input)
{
    QList<GridColumn> columns;
    // The cashier's gain title follows the mode except when the summary is by supplier or maker.
    if (cashierOnly()) {
        // The supplier and maker summary keeps the title 利润 whatever it sums.
        const QString gain = SalesSummaryQuery::bySupplierOrMaker(input) ? QStringLiteral("利润")
                                                                         : SalesSummaryQuery::gainTitle(input.mode);
        columns = cashierColumns(gain, SalesSummaryQuery::lastColumnTitle(input), SalesSummaryQuery::lastColumnField(input));
    } else {
        columns = shopColumns(SalesSummaryQuery::gainTitle(input.mode), SalesSummaryQuery::lastColumnTitle(input),
                              SalesSummaryQuery::lastColumnField(input));
    }
    // Carries each column's visibility over by position, so columns hidden by rights or by the
    // user stay hidden; both lists come from the same builder for a given window, so positions
    // match.
    const QList<GridColumn> shown = m_grid->columns();
    for (int k = 0; k < columns.size() && k < shown.size(); ++k)
        columns[k].visible = shown.at(k).visible;
    m_grid->setColumns(columns);
}

void RetailSummaryTab::search()
{
    // The wait window stays up until search returns, the query's opening included.
    WaitWindowScope wait(QStringLiteral("正在统计中......"));
    SalesSummaryInput input = this->input();
    // A card or a name typed resolves to one customer before the statement is built; the
    // look-up's errors end the query with the server's message.
    if (!reportDataError(owner(), [&] { input.customerNumber = m_search.customerNumber(input); }))
        return;
    // The columns' titles go first: a long summary's first screen is painted before the rest.
    setColumns(input);
    m_search.open(input, [this] { m_grid->repaint(); });
}

// Printing does nothing until a query has opened a result.
void RetailSummaryTab::print()
{
    if (!result()->active())
        return;
    const QString endText
        = SalesSummaryQuery::printEndTime(m_endDate->date(), m_cboStr->currentText(), m_shared.writeOff->currentText());
    printTemplate(QStringLiteral("销售统计表.frf"), QStringLiteral("UserQry"),
                  {{QStringLiteral("StartTime"), m_startDate->date().toString(QStringLiteral("yyyy-MM-dd"))},
                   {QStringLiteral("EndTime"), endText},
                   {QStringLiteral("DrugType"), m_drugBoxes.category->currentText()},
                   {QStringLiteral("isShopMan"), context().login->FIsAdmin}});
}

void RetailSummaryTab::supplierOrMakerChanged()
{
    m_cboStr->clear();
    // The makers are read from the server at each switch; on a data error the box keeps only its
    // empty item and 全部.
    if (m_cboSele->currentIndex() == 1) {
        QStringList names{QString(), kAll};
        reportDataError(owner(), [&] { names << LookupLists::names(LookupLists(connection()).manufacturers()); });
        m_cboStr->addItems(names);
    } else {
        // The shop's window reuses the suppliers fillLists read.
        if (cashierOnly()) {
            // The cashier's window reads the suppliers again, so one added meanwhile has its key.
            reportDataError(owner(), [&] { m_suppliers = SupplierChoices::read(connection()); });
        }
        m_cboStr->addItems(QStringList{QString(), kAll} + m_suppliers.names());
    }
    // Chooses the empty first item, whichever list was filled.
    m_cboStr->setCurrentIndex(0);
}

void RetailSummaryTab::showSupplierLookUp()
{
    // The look-up lists suppliers only, so it stays shut while makers are chosen or the name box
    // is disabled.
    if (m_cboSele->currentIndex() != 0 || !m_cboStr->isEnabled())
        return;
    m_supplierLookUp->showOver(m_cboStr);
}

// Enter in the bar-code box (with a code) or the card box queries; true when the key was taken.
bool RetailSummaryTab::keyPressed(QLineEdit *box, int key)
{
    if (key != Qt::Key_Return && key != Qt::Key_Enter)
        return false;
    // A bar code with text queries and is then emptied, so the next code typed starts in an empty
    // box; an empty bar-code box lets Enter pass.
    if (box == m_barCode && !box->text().isEmpty()) {
        search();
        box->clear();
        return true;
    }
    if (box == m_card) {
        // The card query first sets the member class back to 全部; Enter is taken even when the card
        // box is empty.
        m_memberClass->setCurrentIndex(0);
        search();
        return true;
    }
    return false;
}

bool RetailSummaryTab::eventFilter(QObject *watched, QEvent *event)
{
    // A click in the name box, or entering it by the keyboard, brings the look-up over it.
    if (watched == m_cboStr || watched == m_cboStr->lineEdit()) {
        if (reachedByUser(event))
            showSupplierLookUp();
        // The name box's events are watched and never swallowed.
        return QWidget::eventFilter(watched, event);
    }
    auto *box = qobject_cast<QLineEdit *>(watched);
    // A taken Enter stops here, so the key-release branch below never sees its press.
    if (box && event->type() == QEvent::KeyPress && keyPressed(box, static_cast<QKeyEvent *>(event)->key()))
        return true;
    // Key released: the pinyin box and the drug number query as they are typed.
    if (box && event->type() == QEvent::KeyRelease
        && (box == m_drugBoxes.pinyin || box == m_drugBoxes.drugNo)) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        // Each released key except Enter runs a query while the box has text, so typing "abc"
        // queries three times; Enter in these two boxes queries neither on press nor on release.
        if (!box->text().isEmpty() && key != Qt::Key_Return && key != Qt::Key_Enter)
            search();
    }
    // Everything not taken here goes on to the base tab's filter.
    return RetailStatTab::eventFilter(watched, event);
}

} // namespace qwn
