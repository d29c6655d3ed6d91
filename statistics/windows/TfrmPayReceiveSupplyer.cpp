/*
 * A supplier payables window with two tabs. The entry tab lists suppliers and what is owed to
 * them. F3 switches its search between pinyin code and name, and clicking a row or releasing a key
 * on the grid picks a supplier for 付款, which posts a PayableEntry through m_logic. The ledger tab
 * runs a filtered query over payment records, colours rows by type, and its popup edits memos,
 * shows vouchers, restores a blank supplier name and prints. m_mode decides which tabs and the
 * entry group are visible. The constructor builds the tabs, then fills the lists into them, then
 * applies the mode.
 */
#include "statistics/TfrmPayReceiveSupplyer.h"

#include "common/LookupLists.h"
#include "common/ServerTime.h"
#include "common/WorkstationSettings.h"
#include "common/login/LoginState.h"
#include "common/widgets/FormKit.h"
#include "common/widgets/InputQuery.h"
#include "common/widgets/LookUpBox.h"
#include "common/widgets/TfrmWaitForm.h"
#include "common/widgets/WindowModes.h"
#include "data/ClientDataSet.h"
#include "data/SocketConnection.h"
#include "inventory/TfrmSupplyerBillOutDisp.h"
#include "platform/grid/DataGrid.h"
#include "platform/grid/GridColors.h"
#include "platform/report/DataSetReportSource.h"
#include "platform/report/Report.h"
#include "purchasing/PurchaseBillQuery.h"
#include "purchasing/TfrmSupplyerBillDisp.h"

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
#include <QVBoxLayout>

namespace qwn {

namespace {

// The first item of the ledger's handler, maker and type combos.
const QString kAll = QStringLiteral("全部");
const QString kLoading = QStringLiteral("正在加载数据......");

GridColumn column(const char *field, const char *title, int width, const char *format = "")
{
    return GridColumn(QLatin1String(field), QString::fromUtf8(title), width, QLatin1String(format));
}

} // namespace

TfrmPayReceiveSupplyer::TfrmPayReceiveSupplyer(const WindowContext &context, QWidget *parent)
    : TMDIChild(parent), m_context(context), m_logic(*context.connection)
{
    setObjectName(QStringLiteral("frmPayReceiveSupplyer"));
    setWindowTitle(QStringLiteral("供应商应收应付管理"));
    // Without window modes the mode is 4, which shows both tabs but hides the entry group.
    m_mode = context.modes ? context.modes->FPayableMode : 4;
    setProperty("FPayableMode", m_mode);
    // A display is shown modally and goes once it is closed.
    showDisplay = [](QDialog *display) {
        display->exec();
        display->deleteLater();
    };
    m_suppliers = new ClientDataSet(context.connection, QStringLiteral("UsersQuery"), this);
    m_ledger = new ClientDataSet(context.connection, QStringLiteral("TempQry"), this);
    // The lookup uses its own data set, so searches on the supplier grid never move or refilter
    // it.
    m_lookUpList = new ClientDataSet(context.connection, QStringLiteral("UsersQuery"), this);

    m_pages = named<QTabWidget>("PageControl1", this);
    m_pages->addTab(buildEntryTab(), QStringLiteral("供应商应收应付"));
    m_pages->addTab(buildLedgerTab(), QStringLiteral("供应商付款记录"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->addWidget(m_pages);
    if (context.settings) {
        for (DataGrid *grid : {m_supplierGrid, m_ledgerGrid}) {
            grid->setFooterColor(GridColors::fromWindowsColor(context.settings->gGridFooterColor));
            grid->setAlternateRowColor(GridColors::fromWindowsColor(context.settings->gGridAltRowColor));
        }
    }
    {
        // The wait window lasts only for this block, while the lists load.
        WaitWindowScope wait(kLoading);
        fillLists();
    }
    // This runs after fillLists so that the focus and tab it sets are the final ones.
    applyMode();
    connect(m_pages, &QTabWidget::tabBarClicked, this, [this](int index) {
        WaitWindowScope wait(kLoading);
        // tabBarClicked fires before the switch, so this tests the old index. Only a return to tab
        // 0 from another tab resets the entry boxes and reloads the suppliers; clicking tab 1
        // leaves the ledger as it was last queried.
        if (index == 0 && m_pages->currentIndex() != 0) {
            m_pages->setCurrentIndex(0);
            resetEntryTab();
        }
    });
}

TfrmPayReceiveSupplyer::~TfrmPayReceiveSupplyer() = default;

QWidget *TfrmPayReceiveSupplyer::buildEntryTab()
{
    auto *page = named<QWidget>("TabSheet1", this);
    m_entryGroup = named<QGroupBox>("GroupBox2", page, QStringLiteral("付款情况"));
    m_supplier = named<QLineEdit>("EdtSupplyer", m_entryGroup);
    m_supplier->setReadOnly(true);
    m_payDate = namedDateEdit("DtpPayTime", m_entryGroup);
    m_pay = named<QLineEdit>("edtPay", m_entryGroup, QStringLiteral("0"));
    auto *payLabel = named<QLabel>("lfkType", m_entryGroup, QStringLiteral("付款金额"));
    m_payMan = named<QComboBox>("edtPayMan", m_entryGroup);
    m_payMan->setEditable(true);
    m_opMan = named<QLineEdit>("edtOpMan", m_entryGroup);
    m_opMan->setReadOnly(true);
    m_memo = named<QLineEdit>("EdtPayMemo", m_entryGroup);
    auto *post = namedButton(QStringLiteral("付  款"), "Button2", m_entryGroup);
    auto *close = namedButton(QStringLiteral("退 出"), "Button1", m_entryGroup);
    auto *boxes = new QGridLayout(m_entryGroup);
    // Six pairs are laid three per row: pair k goes to row k/3 and columns (k%3)*2 and +1. For
    // example, 制单人 (k=4) lands in row 1, columns 2 and 3. The buttons take column 6 across both
    // rows.
    const QList<QPair<QWidget *, QWidget *>> cells = {{new QLabel(QStringLiteral("收款单位"), m_entryGroup), m_supplier},
                                                       {new QLabel(QStringLiteral("付款时间"), m_entryGroup), m_payDate},
                                                       {payLabel, m_pay},
                                                       {new QLabel(QStringLiteral("经手人"), m_entryGroup), m_payMan},
                                                       {new QLabel(QStringLiteral("制单人"), m_entryGroup), m_opMan},
                                                       {new QLabel(QStringLiteral("备注"), m_entryGroup), m_memo}};
    for (int k = 0; k < cells.size(); ++k) {
        boxes->addWidget(cells.at(k).first, k / 3, (k % 3) * 2, Qt::AlignRight);
        boxes->addWidget(cells.at(k).second, k / 3, (k % 3) * 2 + 1);
    }
    boxes->addLayout(buttonRow({post, close}), 0, 6, 2, 1);

    m_searchType = named<QLabel>("SearchType", page, QStringLiteral("拼音编码"));
    m_search = named<QLineEdit>("EdtPY_Code", page);
    m_search->setMaximumWidth(240);
    auto *print = namedButton(QStringLiteral("打 印"), "btprn1", page);
    auto *all = namedButton(QStringLiteral("显示全部"), "BitBtn1", page);
    entryFields({m_payDate, m_memo, m_payMan, m_pay, m_search}, EnterKey::Stays);
    m_search->installEventFilter(this);
    m_pay->installEventFilter(this);

    m_supplierGrid = named<DataGrid>("DBGrid2", page);
    m_supplierGrid->setDataSet(m_suppliers);
    m_supplierGrid->setMultiSelect(false);
    m_supplierGrid->setColumns({column("Name", "供应商", 200).withFooter(GridFooter::fixed(QStringLiteral("合计"))),
                                column("Address", "地址", 220), column("Tel", "电话", 110), column("Zip_code", "邮编", 70),
                                column("Pay", "应付款", 150, "0.00").styled(Qt::red, false).withCurrencyDigits().withFooter(GridFooter::sum()),
                                column("C_ManMemo", "备注", 200)});
    // A mouse release on the viewport and a key release on the grid both pick the current
    // supplier, so moving with the arrow keys also selects.
    m_supplierGrid->viewport()->installEventFilter(this);
    m_supplierGrid->installEventFilter(this);

    auto *bar = new QHBoxLayout;
    bar->addWidget(new QLabel(QStringLiteral("(F3切换)"), page));
    bar->addWidget(m_searchType);
    bar->addWidget(m_search);
    bar->addWidget(print);
    bar->addWidget(all);
    bar->addStretch();
    auto *layout = new QVBoxLayout(page);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->addWidget(m_entryGroup);
    layout->addLayout(bar);
    layout->addWidget(m_supplierGrid, 1);

    connect(post, &QPushButton::clicked, this, &TfrmPayReceiveSupplyer::post);
    connect(close, &QPushButton::clicked, this, &QWidget::close);
    connect(print, &QPushButton::clicked, this, &TfrmPayReceiveSupplyer::printSuppliers);
    connect(all, &QPushButton::clicked, this, &TfrmPayReceiveSupplyer::showAllSuppliers);
    connect(m_supplierGrid, &QAbstractItemView::doubleClicked, this, &TfrmPayReceiveSupplyer::drillDown);
    return page;
}

// Long but flat: the page's controls are made and laid out in the order they stand on it.
QWidget *TfrmPayReceiveSupplyer::buildLedgerTab()
{
    auto *page = named<QWidget>("TabSheet2", this);
    auto *group = named<QGroupBox>("GroupBox3", page, QStringLiteral("查询条件"));
    m_ledgerPinyin = named<QLineEdit>("EdtsPYCode", group);
    m_byDate = named<QCheckBox>("CheckBox1", group, QStringLiteral("付款时间"));
    m_from = namedDateEdit("DtpStartPayTime", group);
    m_to = namedDateEdit("DtpEndPayTime", group);
    // The dates stay disabled until the 付款时间 box is checked; the toggled connections below enable
    // them.
    m_from->setEnabled(false);
    m_to->setEnabled(false);
    m_ledgerSupplier = named<QLineEdit>("edtsSupplyer", group);
    // The lookup stays hidden until the supplier name box is pressed or gains focus, as
    // eventFilter handles, and it hides again when it closes up.
    m_lookUp = named<LookUpBox>("supplyerLookUp", group);
    m_lookUp->setDropDownRows(30);
    m_lookUp->hide();
    m_ledgerPayMan = named<QComboBox>("edtsPayMan", group);
    m_ledgerOpMan = named<QComboBox>("edtsOpman", group);
    m_payType = named<QComboBox>("edtsPayType", group);
    auto *find = namedButton(QStringLiteral("查询"), "BtnFind", group);
    auto *close = namedButton(QStringLiteral("退 出"), "Button3", group);
    auto *boxes = new QGridLayout(group);
    // Seven pairs are laid four per row: pair k goes to row k/4 and columns (k%4)*2 and +1. For
    // example, 单据类型 (k=6) lands in row 1, columns 4 and 5. The buttons fill row 1 from column 6.
    const QList<QPair<QWidget *, QWidget *>> cells = {{new QLabel(QStringLiteral("拼音编码"), group), m_ledgerPinyin},
                                                       {m_byDate, m_from},
                                                       {new QLabel(QStringLiteral("至"), group), m_to},
                                                       {new QLabel(QStringLiteral("单位名称"), group), m_ledgerSupplier},
                                                       {new QLabel(QStringLiteral("经手人"), group), m_ledgerPayMan},
                                                       {new QLabel(QStringLiteral("制单人"), group), m_ledgerOpMan},
                                                       {new QLabel(QStringLiteral("单据类型"), group), m_payType}};
    for (int k = 0; k < cells.size(); ++k) {
        boxes->addWidget(cells.at(k).first, k / 4, (k % 4) * 2, Qt::AlignRight);
        boxes->addWidget(cells.at(k).second, k / 4, (k % 4) * 2 + 1);
    }
    boxes->addLayout(buttonRow({find, close}), 1, 6, 1, 2);
    entryFields({m_ledgerPinyin}, EnterKey::Stays);
    m_ledgerPinyin->installEventFilter(this);
    m_ledgerSupplier->installEventFilter(this);

    m_ledgerGrid = named<DataGrid>("DBGrid3", page);
    m_ledgerGrid->setDataSet(m_ledger);
    m_ledgerGrid->setMultiSelect(false);
    m_ledgerGrid->setColumns({column("AutoIndex", "序号", 60).withFooter(GridFooter::fixed(QStringLiteral("合计"))),
                              column("PayTime", "付款时间", 90, "yyyy-mm-dd"), column("Name", "供货商", 180),
                              column("Pay_Items", "单据号", 150), column("Pay_Type", "单据类型", 80),
                              column("IncPay", "应付增加", 150, "0.00").withCurrencyDigits().withFooter(GridFooter::sum()),
                              column("DecPay", "应付减少", 150, "0.00").withCurrencyDigits().withFooter(GridFooter::sum()),
                              column("NeedPay", "应付余款", 150, "0.00").withCurrencyDigits(), column("OpMan", "制单人", 70),
                              column("PayMan", "经手人", 70), column("Memo", "备注", 200)});
    // The rules apply in order and a later match overrides an earlier one. A 采购退货 row is red, a
    // bill number starting TB turns the row dark red even if it is a return, and a 应付减少, 应付增加 or
    // 付款 row is blue. Any other row gets an invalid colour.
    m_ledgerGrid->setRowColor([this](int row) {
        const QString type = m_ledger->text(row, m_ledger->fieldIndex(QStringLiteral("Pay_Type"))).trimmed();
        QColor colour;
        if (type == QStringLiteral("采购退货"))
            colour = Qt::red;
        if (m_ledger->text(row, m_ledger->fieldIndex(QStringLiteral("Pay_Items"))).trimmed().startsWith(QStringLiteral("TB")))
            colour = QColor(0x80, 0, 0);
        if (type == QStringLiteral("应付减少") || type == QStringLiteral("应付增加") || type == QStringLiteral("付款"))
            colour = Qt::blue;
        return colour;
    });
    // 应付减少, 应付增加 and 付款 rows get a white background; all other rows get an invalid colour.
    m_ledgerGrid->setRowBackground([this](int row) {
        const QString type = m_ledger->text(row, m_ledger->fieldIndex(QStringLiteral("Pay_Type"))).trimmed();
        const bool own = type == QStringLiteral("应付减少") || type == QStringLiteral("应付增加") || type == QStringLiteral("付款");
        return own ? QColor(Qt::white) : QColor();
    });
    // The ledger's popup has the window's own items in place of the grid's.
    QMenu *popup = m_ledgerGrid->popupMenu();
    for (QAction *action : {m_ledgerGrid->selectAllAction(), m_ledgerGrid->previewAction(), m_ledgerGrid->saveAction()})
        action->setVisible(false);
    connect(namedAction(popup, QStringLiteral("修改备注"), "N1"), &QAction::triggered, this, &TfrmPayReceiveSupplyer::changeMemo);
    popup->addSeparator();
    connect(namedAction(popup, QStringLiteral("查看凭证"), "N2"), &QAction::triggered, this, &TfrmPayReceiveSupplyer::viewVoucher);
    popup->addSeparator();
    // This action is kept so that ledgerRowChanged can show it only for rows with no supplier
    // name.
    m_recreate = namedAction(popup, QStringLiteral("供货商"), "N_supplyer");
    connect(m_recreate, &QAction::triggered, this, &TfrmPayReceiveSupplyer::recreateSupplier);
    popup->addSeparator();
    connect(namedAction(popup, QStringLiteral("打印"), "N6"), &QAction::triggered, this, &TfrmPayReceiveSupplyer::printLedger);
    m_ledgerGrid->installEventFilter(this);
    connect(m_ledgerGrid, &QAbstractItemView::doubleClicked, this, &TfrmPayReceiveSupplyer::viewVoucher);
    connect(popup, &QMenu::aboutToShow, this, &TfrmPayReceiveSupplyer::ledgerRowChanged);

    auto *layout = new QVBoxLayout(page);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->addWidget(group);
    layout->addWidget(m_ledgerGrid, 1);

    connect(m_byDate, &QCheckBox::toggled, m_from, &QWidget::setEnabled);
    connect(m_byDate, &QCheckBox::toggled, m_to, &QWidget::setEnabled);
    connect(find, &QPushButton::clicked, this, &TfrmPayReceiveSupplyer::queryLedger);
    connect(close, &QPushButton::clicked, this, &QWidget::close);
    // When the lookup's text is empty the name box is cleared; otherwise it takes the trimmed
    // name.
    connect(m_lookUp, &LookUpBox::moved, this, [this](const QString &name) {
        m_ledgerSupplier->setText(m_lookUp->currentText().isEmpty() ? QString() : name.trimmed());
    });
    connect(m_lookUp, &LookUpBox::closedUp, m_lookUp, &QWidget::hide);
    return page;
}

// All database reads run in one reportDataError call, so one failure skips the steps after it,
// such as setting the dates. The settings after the call run in every case.
void TfrmPayReceiveSupplyer::fillLists()
{
    reportDataError(this, [this] {
        const LookupLists lists(*m_context.connection);
        const QStringList employees = LookupLists::trimmedNames(lists.employees());
        m_payMan->addItems(employees);
        m_ledgerPayMan->addItem(kAll);
        m_ledgerPayMan->addItems(employees);
        m_ledgerOpMan->addItem(kAll);
        m_ledgerOpMan->addItems(LookupLists::trimmedNames(lists.users()));
        lists.openSuppliersByPinyin(*m_lookUpList);
        m_lookUp->setListSource(m_lookUpList, {QStringLiteral("PY_Code"), QStringLiteral("Name")}, QStringLiteral("Name"));
        const QDate today = serverNow(*m_context.connection).date();
        for (QDateEdit *date : {m_payDate, m_from, m_to})
            date->setDate(today);
    });
    // With no handler preselected, post() stops with 请选经手人 until the user picks or types one.
    m_payMan->setCurrentIndex(-1);
    m_payMan->setEditText(QString());
    m_opMan->setText(m_context.login->FUserName);
    m_payType->addItems({kAll, QStringLiteral("付款"), QStringLiteral("采购入库"), QStringLiteral("采购退货"), QStringLiteral("应付减少"),
                         QStringLiteral("应付增加"), QStringLiteral("采购退补"), QStringLiteral("其它")});
}

// A mode of 2 or lower shows only the entry tab, and 3 shows only the ledger tab. Any other mode
// shows both tabs but hides the entry group, so nothing can be posted. drillDown works only when
// the mode is exactly 4.
void TfrmPayReceiveSupplyer::applyMode()
{
    if (m_mode <= 2) {
        m_pages->setTabVisible(1, false);
        m_pages->setCurrentIndex(0);
        m_search->setFocus();
    } else if (m_mode == 3) {
        // The ledger becomes current before the entry tab is hidden, so the hidden tab is never
        // the current one.
        m_pages->setCurrentIndex(1);
        m_pages->setTabVisible(0, false);
    } else {
        m_entryGroup->hide();
        m_pages->setCurrentIndex(0);
    }
}

// Forgets the chosen supplier and the typed amount, then reloads every supplier with
// allSuppliersSql. showAllSuppliers builds its list with supplierListStatement instead.
void TfrmPayReceiveSupplyer::resetEntryTab()
{
    m_search->clear();
    m_supplier->clear();
    m_supplierId = 0;
    m_memo->clear();
    m_pay->setText(QStringLiteral("0"));
    openList(m_suppliers, SupplierPayables::allSuppliersSql());
}

// Replaces the list's query and reopens it. The returned value is what reportDataError returns for
// the open.
bool TfrmPayReceiveSupplyer::openList(ClientDataSet *list, const Sql &sql)
{
    list->close();
    list->setCommandText(sql);
    return reportDataError(this, [list] { list->open(); });
}

// Runs on each key release other than F3, with no need for Enter. An empty box keeps the rows
// already shown. m_searchKind is 0 or 1.
void TfrmPayReceiveSupplyer::searchSuppliers()
{
    if (m_search->text().trimmed().isEmpty())
        return;
    openList(m_suppliers, SupplierPayables::supplierListStatement(m_searchKind, m_search->text(),
                                                                  m_context.settings ? m_context.settings->gLikePrefix : QString()));
}

void TfrmPayReceiveSupplyer::showAllSuppliers()
{
    openList(m_suppliers, SupplierPayables::supplierListStatement(0, QString(), QString()));
}

void TfrmPayReceiveSupplyer::takeSupplier()
{
    if (!m_suppliers->active() || m_suppliers->isEmpty())
        return;
    // The key goes with the name, so a later search does not change whom a posting is for.
    m_supplierId = int(m_suppliers->fieldByName(QStringLiteral("Supplyer_ID")).asInteger());
    m_supplier->setText(m_suppliers->fieldByName(QStringLiteral("Name")).asString().trimmed());
}

// Checks the amount on focus-out. Text that is not a number is reset to 0. Zero passes here and is
// rejected only by post(). eventFilter ignores the returned value.
bool TfrmPayReceiveSupplyer::amountLeft()
{
    switch (SupplierPayables::checkAmount(m_mode, m_pay->text(), nullptr)) {
    case SupplierPayables::Amount::NotANumber:
        MessageService::notice(QStringLiteral("输入的不是一个有效有金额数，请重输!"), this);
        m_pay->setText(QStringLiteral("0"));
        m_pay->setFocus();
        return false;
    case SupplierPayables::Amount::Negative:
        MessageService::notice(QStringLiteral("输入的金额必须大于零，请重输!"), this);
        m_pay->setFocus();
        return false;
    default:
        return true;
    }
}

// The checks run in order: a supplier list with rows, a chosen supplier with a non-zero id, a
// handler, an amount accepted under the current mode, then confirmation.
void TfrmPayReceiveSupplyer::post()
{
    if (!m_suppliers->active() || m_suppliers->isEmpty())
        return;
    if (m_supplier->text().trimmed().isEmpty() || m_supplierId == 0) {
        MessageService::notice(QStringLiteral("请选择供货商!"), this);
        return;
    }
    if (m_payMan->currentText().trimmed().isEmpty()) {
        MessageService::notice(QStringLiteral("请选经手人!"), this);
        m_payMan->setFocus();
        return;
    }
    double amount = 0;
    switch (SupplierPayables::checkAmount(m_mode, m_pay->text(), &amount)) {
    case SupplierPayables::Amount::Negative:
        MessageService::notice(QStringLiteral("输入付款金额必须大于零!"), this);
        m_pay->setFocus();
        return;
    case SupplierPayables::Amount::Zero:
        MessageService::notice(QStringLiteral("请输入付款金额!"), this);
        m_pay->setFocus();
        return;
    case SupplierPayables::Amount::NotANumber:
        MessageService::notice(QStringLiteral("输入的不是一个有效有数量，请重输!"), this);
        m_pay->setText(QStringLiteral("0"));
        m_pay->setFocus();
        return;
    case SupplierPayables::Amount::Valid:
        break;
    }
    if (!MessageService::confirm(QStringLiteral("确定此次付款吗？"), QStringLiteral("信息"), MessageIcon::Warning, this))
        return;
    PayableEntry entry;
    // The mode is clamped to 0..2: for example, mode 4 or 3 becomes 2, and -1 becomes 0.
    entry.mode = qBound(0, m_mode, 2);
    entry.supplierId = m_supplierId;
    entry.amount = amount;
    entry.payDate = m_payDate->date();
    entry.payMan = m_payMan->currentText();
    entry.opMan = m_opMan->text();
    entry.memo = m_memo->text();
    entry.userId = m_context.login->FUserID;
    if (!reportDataError(this, [&] { m_logic.post(entry); }))
        return;
    // The id is kept because it is cleared next. The list reopens with its own last command, which
    // keeps any search, and the cursor returns to the paid supplier's row.
    const int posted = m_supplierId;
    m_supplier->clear();
    m_supplierId = 0;
    m_memo->clear();
    m_pay->setText(QStringLiteral("0"));
    if (openList(m_suppliers, m_suppliers->command()))
        m_suppliers->locate(QStringLiteral("Supplyer_ID"), posted);
}

// Every ledger box goes into the filter. The dates are copied even when 付款时间 is unchecked,
// together with byDate.
void TfrmPayReceiveSupplyer::queryLedger()
{
    PayableLedgerFilter filter;
    filter.pinyin = m_ledgerPinyin->text();
    filter.byDate = m_byDate->isChecked();
    filter.from = m_from->date();
    filter.to = m_to->date();
    filter.supplier = m_ledgerSupplier->text();
    filter.payMan = m_ledgerPayMan->currentText();
    filter.opMan = m_ledgerOpMan->currentText();
    filter.payType = m_payType->currentText();
    filter.likePrefix = m_context.settings ? m_context.settings->gLikePrefix : QString();
    openList(m_ledger, SupplierPayables::ledgerStatement(filter));
}

// Runs as the ledger popup opens. The 供货商 item shows only when the ledger has rows and the current
// row's name is blank.
void TfrmPayReceiveSupplyer::ledgerRowChanged()
{
    m_recreate->setVisible(m_ledger->active() && !m_ledger->isEmpty()
                           && m_ledger->fieldByName(QStringLiteral("Name")).asString().trimmed().isEmpty());
}

// Cancelling, or leaving the trimmed text unchanged, does nothing. The server is updated first;
// only on success is the local row edited and posted, so the grid shows the new memo without a
// requery.
void TfrmPayReceiveSupplyer::changeMemo()
{
    if (!m_ledger->active() || m_ledger->isEmpty())
        return;
    const QString memo = m_ledger->fieldByName(QStringLiteral("Memo")).asString().trimmed();
    QString answer = memo;
    if (!inputQueryEx(QStringLiteral("备注"), QStringLiteral("请输入备注内容：   "), answer) || answer.trimmed() == memo)
        return;
    const int autoIndex = int(m_ledger->fieldByName(QStringLiteral("AutoIndex")).asInteger());
    if (!reportDataError(this, [&] { m_logic.changeMemo(autoIndex, answer.trimmed()); }))
        return;
    m_ledger->edit();
    m_ledger->fieldByName(QStringLiteral("Memo")).setAsString(answer.trimmed());
    m_ledger->post();
}

// 采购入库 rows open the supplier bill display and 采购退货 rows open the return display. Any other type
// only shows its bill number in an input box, and returns without calling showDisplay.
void TfrmPayReceiveSupplyer::viewVoucher()
{
    if (!m_ledger->active() || m_ledger->isEmpty())
        return;
    const auto field = [this](const char *name) { return m_ledger->fieldByName(QLatin1String(name)).asString().trimmed(); };
    const QString type = field("Pay_Type");
    const QString billNo = field("Pay_Items");
    const QDate date = m_ledger->fieldByName(QStringLiteral("PayTime")).asDateTime().date();
    QDialog *display = nullptr;
    if (type == QStringLiteral("采购入库")) {
        auto *bill = new TfrmSupplyerBillDisp(*m_context.connection, *m_context.login, m_context.settings, this);
        bill->resize(798, bill->height());
        TfrmSupplyerBillDisp::Bill header;
        header.title = QStringLiteral("采购入库单");
        header.date = date;
        header.number = billNo;
        header.supplier = field("Name");
        header.maker = field("OpMan");
        header.handler = field("PayMan");
        header.remark = field("Memo");
        header.linesSql = PurchaseBillQuery::billLinesSql(PurchaseBillSource::Accepted, billNo);
        bill->load(header);
        display = bill;
    } else if (type == QStringLiteral("采购退货")) {
        auto *bill = new TfrmSupplyerBillOutDisp(m_context, this);
        bill->openBill({QStringLiteral("采购退货单"), date, type, billNo, field("Name"), field("OpMan"), field("PayMan"), field("Memo")});
        display = bill;
    } else {
        // The bill number, to be read and copied.
        QString number = billNo;
        inputQueryEx(QStringLiteral("信息"), QStringLiteral("单据号:  "), number);
        return;
    }
    showDisplay(display);
}

// Works only on a ledger row whose name is blank and needs a non-blank answer. After a successful
// restore, the ledger reruns its last query so that the name shows.
void TfrmPayReceiveSupplyer::recreateSupplier()
{
    if (!m_ledger->active() || m_ledger->isEmpty()
        || !m_ledger->fieldByName(QStringLiteral("Name")).asString().trimmed().isEmpty())
        return;
    QString name;
    if (!inputQueryEx(QStringLiteral("供货商"), QStringLiteral("请输入供货商   :  "), name) || name.trimmed().isEmpty())
        return;
    const int autoIndex = int(m_ledger->fieldByName(QStringLiteral("AutoIndex")).asInteger());
    if (!reportDataError(this, [&] { m_logic.recreateSupplier(autoIndex, name); }, QStringLiteral("供货商恢复失败：")))
        return;
    openList(m_ledger, m_ledger->command());
}

// Checks that the template exists before building a report. The data set is offered as
// DBUserQuery, and an error from loading or previewing is shown in a dialog.
void TfrmPayReceiveSupplyer::printTemplate(ClientDataSet *data, const QString &name)
{
    if (!Report::templateExists(name)) {
        MessageService::notice(QStringLiteral("找不到打印模板！"), this);
        return;
    }
    DataSetReportSource source(*data);
    Report report;
    report.setDataSource(QStringLiteral("DBUserQuery"), &source);
    ReportResult result = report.loadTemplate(name, Report::MissingTemplate::Fail);
    if (result)
        result = report.previewModal(this);
    if (!result)
        MessageService::error(result.error(), QStringLiteral("错误"), this);
}

// Prints only when the supplier list is open and has rows.
void TfrmPayReceiveSupplyer::printSuppliers()
{
    if (m_suppliers->active() && !m_suppliers->isEmpty())
        printTemplate(m_suppliers, QStringLiteral("应付账查询.frf"));
}

// Prints only when the ledger is open and has rows.
void TfrmPayReceiveSupplyer::printLedger()
{
    if (m_ledger->active() && !m_ledger->isEmpty())
        printTemplate(m_ledger, QStringLiteral("应付明细帐输出.frf"));
}

// Works only in mode 4. The supplier's name goes into the ledger's name box, and the query also
// keeps every other ledger filter box as it stands.
void TfrmPayReceiveSupplyer::drillDown()
{
    if (m_mode != 4 || !m_suppliers->active() || m_suppliers->isEmpty())
        return;
    m_pages->setCurrentIndex(1);
    m_ledgerSupplier->setText(m_suppliers->fieldByName(QStringLiteral("Name")).asString().trimmed());
    queryLedger();
}

void TfrmPayReceiveSupplyer::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_F3 && m_pages->currentIndex() == 0) {
        // Toggles between 0 and 1, and the label follows the new kind.
        m_searchKind = 1 - m_searchKind;
        m_searchType->setText(m_searchKind == 0 ? QStringLiteral("拼音编码") : QStringLiteral("中文件名"));
        m_search->setFocus();
        m_search->selectAll();
        return;
    }
    TMDIChild::keyPressEvent(event);
}

bool TfrmPayReceiveSupplyer::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type type = event->type();
    if (type == QEvent::KeyRelease && (watched == m_search || watched == m_ledgerPinyin)) {
        const auto *key = static_cast<QKeyEvent *>(event);
        // An F3 release is skipped so that switching the search kind does not requery. The ledger
        // pinyin box queries only when it holds text.
        if (!key->isAutoRepeat() && key->key() != Qt::Key_F3) {
            if (watched == m_search)
                searchSuppliers();
            else if (!m_ledgerPinyin->text().trimmed().isEmpty())
                queryLedger();
        }
    } else if (watched == m_pay && type == QEvent::FocusOut) {
        amountLeft();
    } else if ((watched == m_supplierGrid->viewport() && type == QEvent::MouseButtonRelease)
               || (watched == m_supplierGrid && type == QEvent::KeyRelease)) {
        takeSupplier();
    } else if (watched == m_ledgerGrid && type == QEvent::KeyPress
               && (static_cast<QKeyEvent *>(event)->key() == Qt::Key_Return || static_cast<QKeyEvent *>(event)->key() == Qt::Key_Enter)) {
        viewVoucher();
        return true;
    } else if (watched == m_ledgerSupplier && (type == QEvent::MouseButtonPress || type == QEvent::FocusIn) && !m_lookUp->isVisible()) {
        m_lookUp->showOver(m_ledgerSupplier);
    }
    return TMDIChild::eventFilter(watched, event);
}

} // namespace qwn
