/*
 * Stock finder dialog shared between callers: createShared records the server time and builds the
 * instance, and shared() hands it out. pick stores the request and caller mode, and each showing
 * reloads the search type, the warehouse list and the Ziva.Ini menu marks, allows price editing
 * only for kCallerRetailpf, and opens a first list. Searches go through PickerSearchBox into
 * m_result, which m_grid shows with near-expiry rows in red. confirm checks the amount, and for
 * cash sales the price as well, then passes the current row to StockFinderPick. When the batch is
 * taken it stores the choice, accepts and emits batchPicked. The event filter wires Enter, Up/Down
 * and the checks made on leaving a box.
 */
#include "masterdata/TfrmfindDrug.h"

#include "common/IniFile.h"
#include "common/LookupLists.h"
#include "common/ServerTime.h"
#include "common/WorkstationSettings.h"
#include "common/widgets/FormKit.h"
#include "common/widgets/InputQuery.h"
#include "data/ClientDataSet.h"
#include "data/NumberText.h"
#include "masterdata/PickerSearchType.h"
#include "masterdata/PickerSql.h"
#include "masterdata/PickerSearchBox.h"
#include "masterdata/StockFinderPick.h"
#include "platform/grid/DataGrid.h"

#include <QActionGroup>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QToolButton>
#include <QVBoxLayout>

namespace qwn {

// The server time taken at createShared; it is invalid when the read failed, and then
// warnedNearExpiry colours nothing.
QDateTime gPickerToday;

namespace {

// QPointer becomes null once the dialog is destroyed, so shared() then returns nullptr.
QPointer<TfrmfindDrug> g_shared;

// The batch fields behind the price kinds of edtsele, in item order.
const char *const kPriceFields[] = {"InPrice", "RetailMoney", "TradePrice", "TradePrice2", "Retail1", "Retail2", "Retail3", "Retail4"};

// The finder's cells: near-expiry rows red and nothing more; other cells, unless selected, with a
// teal line along the bottom and a button-face line along the right edge.
class FinderCellDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // Cells whose model supplies a foreground colour, and selected cells, are drawn by the base
    // class alone; all others get the two edge lines.
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        QStyledItemDelegate::paint(painter, option, index);
        if (index.data(Qt::ForegroundRole).isValid() || (option.state & QStyle::State_Selected))
            return;
        painter->save();
        painter->setPen(QColor(0, 128, 128));
        painter->drawLine(option.rect.bottomLeft(), option.rect.bottomRight());
        painter->setPen(option.palette.color(QPalette::Button));
        painter->drawLine(option.rect.topRight(), option.rect.bottomRight());
        painter->restore();
    }
};

// A Ziva.Ini item number of a list: 0 when it is no number or outside the list.
int storedItem(const QString &section, const QString &key, int count)
{
    // For example, with count 8: "3" gives 3, while "9", "-1", "x" or a missing key each give 0.
    bool ok = false;
    const int item = readIniItem(section, key).trimmed().toInt(&ok);
    return ok && item >= 0 && item < count ? item : 0;
}

bool isEnterKey(const QEvent *event)
{
    // Only called for KeyPress events, so the cast holds.
    const auto *key = static_cast<const QKeyEvent *>(event);
    // The main Return key and the keypad Enter both count.
    return key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
}

} // namespace

TfrmfindDrug *TfrmfindDrug::createShared(SocketConnection &connection, const WorkstationSettings &settings, QWidget *owner)
{
    // A failed time read does not stop the finder from being created; it only switches off the
    // expiry warning.
    try {
        gPickerToday = serverNow(connection);
    } catch (const DataError &) {
        gPickerToday = QDateTime();
    }
    // Each call builds a new dialog, and g_shared then points to the newest one.
    g_shared = new TfrmfindDrug(connection, settings, owner);
    return g_shared;
}

TfrmfindDrug *TfrmfindDrug::shared()
{
    return g_shared;
}

TfrmfindDrug::TfrmfindDrug(SocketConnection &connection, const WorkstationSettings &settings, QWidget *owner)
    : QDialog(owner), m_connection(connection), m_likePrefix(settings.gLikePrefix), m_warnDays(settings.gWarnDays)
{
    setObjectName(QStringLiteral("frmfindDrug"));
    setWindowTitle(QStringLiteral("库存药品查询"));
    resize(788, 458);

    m_result = new ClientDataSet(&connection, QStringLiteral("UserQry"), this);
    m_result->setObjectName(QStringLiteral("UserQry"));
    m_grid = named<DataGrid>("DBGrid3", this);
    m_grid->setDataSet(m_result);
    m_grid->setMultiSelect(false);
    m_grid->setColumns({{QStringLiteral("DrugNo"), QStringLiteral("编号"), 80},
                        {QStringLiteral("DrugName"), QStringLiteral("通用名"), 140},
                        {QStringLiteral("PasselNO"), QStringLiteral("批次"), 80},
                        {QStringLiteral("InstockTotal"), QStringLiteral("数量"), 55},
                        {QStringLiteral("RetailMoney"), QStringLiteral("销售价格"), 65},
                        {QStringLiteral("CabinetName"), QStringLiteral("仓库"), 60},
                        {QStringLiteral("DrugSpec"), QStringLiteral("规格"), 90},
                        {QStringLiteral("Manufacturer"), QStringLiteral("生产厂家"), 130},
                        {QStringLiteral("ValidTime"), QStringLiteral("有效期"), 80, QStringLiteral("yyyy-mm-dd")}});
    m_grid->setAlternateRowColor(QColor(255, 255, 225)); // the tooltip yellow on every second row
    m_grid->setItemDelegate(new FinderCellDelegate(m_grid));
    // An invalid QColor leaves the row in its default colour.
    m_grid->setRowColor([this](int row) { return warnedNearExpiry(row) ? QColor(Qt::red) : QColor(); });
    // Moving the current row refreshes the price, showing "0" for an empty price field.
    connect(m_grid->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this] { m_edtOutPrice->setText(priceOfCurrentRow(QStringLiteral("0"))); });
    // A click refreshes the price only for kinds 0–3, from 进价 to 会员价; with a preset price (4–7)
    // selected, the typed price stays. An empty field gives empty text here.
    connect(m_grid, &QAbstractItemView::clicked, this, [this] {
        if (m_edtsele->currentIndex() <= 3)
            m_edtOutPrice->setText(priceOfCurrentRow(QString()));
    });
    connect(m_grid, &QAbstractItemView::doubleClicked, this, &TfrmfindDrug::confirm);
    // The grid itself is watched for the Enter key, and its viewport for mouse releases.
    m_grid->installEventFilter(this);
    m_grid->viewport()->installEventFilter(this);

    m_box = new PickerSearchBox(this, m_grid, PickerSearchBox::Policy::PinyinAtOnce);
    m_box->search = [this](int type) { searchByType(type); };

    QWidget *boxes = buildBoxes();
    m_note = new QLabel(QStringLiteral("注:TAB键切换方向:代码->数量->销售价"), this);
    buildContextMenu();
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(boxes);
    layout->addWidget(m_grid, 1);
    layout->addWidget(m_note);
    // Tab runs from the code to the amount to the price, as the note says.
    const QList<QWidget *> order = {m_box->edit(),      m_edtAmount,      m_edtOutPrice, m_edtsele, m_edtDrugName, m_speedButton1,
                                    m_curStoreHouseSale, m_btnDrugInfoAdd, m_button1,     m_grid};
    // Ten widgets give nine setTabOrder pairs, from (search edit, amount) through to (m_button1,
    // grid).
    for (qsizetype i = 1; i < order.size(); ++i)
        setTabOrder(order.at(i - 1), order.at(i));
}

// The grid's viewport is among the seven watched objects, since the constructor installed the
// filter on it as well.
TfrmfindDrug::~TfrmfindDrug()
{
    // The boxes lose the focus as they go; leaving them then must not check what they hold.
    for (QObject *watched : {static_cast<QObject *>(m_edtAmount), static_cast<QObject *>(m_edtDrugName),
                             static_cast<QObject *>(m_edtOutPrice), static_cast<QObject *>(m_curStoreHouseSale),
                             static_cast<QObject *>(m_edtsele), static_cast<QObject *>(m_grid),
                             static_cast<QObject *>(m_grid->viewport())})
        watched->removeEventFilter(this);
}

QWidget *TfrmfindDrug::buildBoxes()
{
    auto *group = named<QGroupBox>("GroupBox1", this);
    // The amount starts at "1".
    m_edtAmount = named<QLineEdit>("EdtAmount", group, QStringLiteral("1"));
    m_edtDrugName = named<QLineEdit>("EdtDrugName", group);
    m_speedButton1 = named<QToolButton>("SpeedButton1", group);
    m_speedButton1->setIcon(style()->standardIcon(QStyle::SP_FileDialogContentsView));
    m_speedButton1->setToolTip(QStringLiteral("按通用名查询"));
    connect(m_speedButton1, &QToolButton::clicked, this, &TfrmfindDrug::searchByName);
    m_curStoreHouseSale = named<QComboBox>("CurStoreHouseSale", group);
    m_curStoreHouseSale->setMinimumContentsLength(8);
    // activated fires only on a user's choice, so the programmatic setCurrentIndex in
    // loadMenuMarks does not write the setting back.
    connect(m_curStoreHouseSale, &QComboBox::activated, this, &TfrmfindDrug::warehouseChosen);
    m_edtOutPrice = named<QLineEdit>("edtOutPrice", group, QStringLiteral("0"));
    m_edtsele = named<QComboBox>("edtsele", group);
    // The item order matches kPriceFields: 0 → InPrice, 1 → RetailMoney, 2 → TradePrice, and so on
    // up to 7 → Retail4.
    m_edtsele->addItems({QStringLiteral("进价"), QStringLiteral("零售价"), QStringLiteral("批发价"), QStringLiteral("会员价"),
                         QStringLiteral("预设价1"), QStringLiteral("预设价2"), QStringLiteral("预设价3"), QStringLiteral("预设价4")});
    connect(m_edtsele, &QComboBox::activated, this, &TfrmfindDrug::priceKindChosen);
    m_btnDrugInfoAdd = namedButton(QStringLiteral("确 定"), "BtnDrugInfoAdd", group);
    connect(m_btnDrugInfoAdd, &QPushButton::clicked, this, &TfrmfindDrug::confirm);
    m_button1 = namedButton(QStringLiteral("取 消"), "Button1", group);
    connect(m_button1, &QPushButton::clicked, this, &QDialog::reject);

    entryFields({m_edtAmount}, EnterKey::MovesOn);
    // These boxes are filtered for Enter, Up/Down and focus loss.
    for (QWidget *box : {static_cast<QWidget *>(m_edtAmount), static_cast<QWidget *>(m_edtDrugName),
                         static_cast<QWidget *>(m_edtOutPrice), static_cast<QWidget *>(m_curStoreHouseSale),
                         static_cast<QWidget *>(m_edtsele)})
        box->installEventFilter(this);

    auto *grid = new QGridLayout(group);
    grid->addWidget(new QLabel(QStringLiteral("数    量："), group), 0, 0);
    grid->addWidget(m_edtAmount, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("通 用 名："), group), 0, 2);
    grid->addWidget(m_edtDrugName, 0, 3);
    grid->addWidget(m_speedButton1, 0, 4);
    grid->addWidget(new QLabel(QStringLiteral("销售仓:"), group), 0, 5);
    grid->addWidget(m_curStoreHouseSale, 0, 6, 1, 2);
    grid->addWidget(m_box->hint(), 1, 0);
    grid->addWidget(m_box->typeLabel(), 1, 1);
    grid->addWidget(m_box->edit(), 1, 2, 1, 2);
    grid->addWidget(m_edtOutPrice, 1, 4, 1, 2);
    grid->addWidget(m_edtsele, 1, 6, 1, 2);
    grid->addLayout(buttonRow({m_btnDrugInfoAdd, m_button1}), 2, 0, 1, 8);
    grid->setColumnStretch(3, 1);
    return group;
}

void TfrmfindDrug::buildContextMenu()
{
    auto *menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("PopupMenu1"));
    m_barCodeFirst = namedAction(menu, QStringLiteral("缺省条码查询"), "BarCodeFirst");
    m_codeFirst = namedAction(menu, QStringLiteral("缺省代码查询"), "CodeFirst");
    m_scanAutoAdd = namedAction(menu, QStringLiteral("扫描自动添药"), "ScanAutoAdd");
    m_scanManualAdd = namedAction(menu, QStringLiteral("扫描手动添药"), "ScanManualAdd");
    m_checkFirstDigit = namedAction(menu, QStringLiteral("检测条码首位"), "CheckFirstDigit");
    // Two exclusive pairs are built: bar code versus code first, and automatic versus manual
    // adding; QActionGroup is exclusive by default.
    for (QAction *pair : {m_barCodeFirst, m_scanAutoAdd}) {
        auto *group = new QActionGroup(menu);
        QAction *other = pair == m_barCodeFirst ? m_codeFirst : m_scanManualAdd;
        for (QAction *action : {pair, other}) {
            action->setCheckable(true);
            group->addAction(action);
        }
    }
    m_checkFirstDigit->setCheckable(true);
    // Only the first-digit mark is written back here; loadMenuMarks reads it again on the next
    // showing.
    connect(m_checkFirstDigit, &QAction::triggered, this, [](bool on) {
        writeIniItem(QStringLiteral("system"), QStringLiteral("ckFirst"), on ? QStringLiteral("1") : QStringLiteral("0"));
    });
    // The marks are only kept: searching and picking do not depend on them.
    for (QAction *action : menu->actions())
        connect(action, &QAction::triggered, this, [this] { m_box->focusWithTextSelected(); });
    m_grid->setContextMenuPolicy(Qt::CustomContextMenu);
    // customContextMenuRequested gives the position in viewport coordinates, so it is mapped from
    // the viewport.
    connect(m_grid, &QWidget::customContextMenuRequested, menu, [this, menu](const QPoint &at) {
        menu->popup(m_grid->viewport()->mapToGlobal(at));
    });
}

std::optional<FinderChoice> TfrmfindDrug::pick(const FinderRequest &request, const QString &callerMode)
{
    // The request and the mode must be set before exec(), because showEvent reads both through
    // prepareForCaller and openFirstList.
    setRequest(request);
    FCallerMode = callerMode;
    exec();
    // m_picked is cleared on each showing and set only when confirm takes a batch.
    return m_picked;
}

void TfrmfindDrug::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // The order matters: warehouses are loaded before loadMenuMarks checks the stored index
    // against them, and prepareForCaller runs after the stored price kind so that it can force
    // kind 0 for other callers.
    m_box->loadType();
    loadWarehouses();
    loadMenuMarks();
    prepareForCaller();
    m_box->edit()->clear();
    m_box->edit()->setFocus(Qt::OtherFocusReason);
    openFirstList();
}

void TfrmfindDrug::loadWarehouses()
{
    m_curStoreHouseSale->clear();
    // "全部" is always item 0; if the lookup fails it is the only item.
    m_curStoreHouseSale->addItem(QStringLiteral("全部"));
    reportDataError(this, [this] { m_curStoreHouseSale->addItems(LookupLists::trimmedNames(LookupLists(m_connection).warehouses())); });
    m_curStoreHouseSale->setCurrentIndex(0);
}

void TfrmfindDrug::loadMenuMarks()
{
    // Only the exact text "是" chooses automatic adding (and bar-code first below); any other
    // value, or none, chooses the other mark.
    const bool scanAdds = readIniItem(QStringLiteral("System"), QStringLiteral("ScanAddIt")) == QStringLiteral("是");
    (scanAdds ? m_scanAutoAdd : m_scanManualAdd)->setChecked(true);
    const bool barCode = readIniItem(QStringLiteral("System"), QStringLiteral("ItemSearch")) == QStringLiteral("是");
    (barCode ? m_barCodeFirst : m_codeFirst)->setChecked(true);
    bool number = false;
    const int checkFirst = readIniItem(QStringLiteral("system"), QStringLiteral("ckFirst")).trimmed().toInt(&number);
    // A missing or non-numeric value checks the mark, as does "1"; "0" or any other number
    // unchecks it.
    m_checkFirstDigit->setChecked(!number || checkFirst == 1);
    m_edtsele->setCurrentIndex(storedItem(QStringLiteral("system"), QStringLiteral("SelePrice"), m_edtsele->count()));
    m_curStoreHouseSale->setCurrentIndex(
        storedItem(QStringLiteral("system"), QStringLiteral("SeleCabinetName"), m_curStoreHouseSale->count()));
}

void TfrmfindDrug::prepareForCaller()
{
    m_picked.reset();
    m_taken.reset();
    // Only kCallerRetailpf may choose the price kind and edit the price; every other caller is
    // forced to kind 0, 进价.
    const bool cashSale = FCallerMode == kCallerRetailpf;
    if (!cashSale)
        m_edtsele->setCurrentIndex(0);
    m_edtsele->setEnabled(cashSale);
    m_edtOutPrice->setEnabled(cashSale);
}

void TfrmfindDrug::openFirstList()
{
    // Without a request, a default FinderRequest decides the first list.
    const FinderRequest request = m_request.value_or(FinderRequest());
    openResult(PickerSql::finderFirstList(request.editLine, request.amount, request.stockId));
    // When a bill line is being edited with a positive amount, the amount and price come from the
    // request; otherwise the amount resets to "1" and the price box keeps its text.
    if (request.editLine && request.amount > 0) {
        m_edtAmount->setText(plainNumberText(request.amount));
        m_edtOutPrice->setText(plainNumberText(request.price));
    } else {
        m_edtAmount->setText(QStringLiteral("1"));
    }
}

bool TfrmfindDrug::openResult(const Sql &sql)
{
    // The result is closed before its command text changes; an open error is reported and gives
    // false.
    m_result->close();
    m_result->setCommandText(sql);
    return reportDataError(this, [this] { m_result->open(); });
}

void TfrmfindDrug::searchByType(int type)
{
    // The warehouse text goes to the SQL as shown, "全部" included.
    openResult(PickerSql::finderSearch(type, pickerSearchCondition(type, m_box->text(), m_likePrefix),
                                       m_curStoreHouseSale->currentText()));
}

void TfrmfindDrug::searchByName()
{
    // An empty name runs no search and leaves the current result in place.
    if (!m_edtDrugName->text().isEmpty())
        openResult(PickerSql::finderByName(m_edtDrugName->text()));
}

QString TfrmfindDrug::priceOfCurrentRow(const QString &emptyText) const
{
    const int kind = m_edtsele->currentIndex();
    if (!m_result->active() || m_result->isEmpty() || kind < 0)
        return QStringLiteral("0");
    const int field = m_result->fieldIndex(QString::fromLatin1(kPriceFields[kind]));
    if (field < 0)
        return QStringLiteral("0");
    // recNo() is 1-based, while value() takes a 0-based row.
    const QVariant value = m_result->value(m_result->recNo() - 1, field);
    if (value.isNull() || value.toString().trimmed().isEmpty())
        return emptyText;
    bool number = false;
    const double price = value.toDouble(&number);
    return number ? plainNumberText(price) : QStringLiteral("0");
}

void TfrmfindDrug::priceKindChosen()
{
    // The stored index is restored through storedItem on the next showing.
    writeIniItem(QStringLiteral("system"), QStringLiteral("SelePrice"), QString::number(m_edtsele->currentIndex()));
    m_edtOutPrice->setText(priceOfCurrentRow(QString()));
    m_edtOutPrice->setFocus(Qt::OtherFocusReason);
}

void TfrmfindDrug::warehouseChosen()
{
    writeIniItem(QStringLiteral("system"), QStringLiteral("SeleCabinetName"), QString::number(m_curStoreHouseSale->currentIndex()));
}

void TfrmfindDrug::amountLeft()
{
    double amount = 0;
    // Unreadable text falls back to "1"; a readable zero or negative amount is kept here and
    // refused later by amountRefused.
    if (!readNumberText(m_edtAmount->text(), &amount))
        m_edtAmount->setText(QStringLiteral("1"));
}

void TfrmfindDrug::priceLeft()
{
    double price = 0;
    // The price may have any sign here; text that is not a number gets a notice and resets to "0".
    if (readPlainNumberText(m_edtOutPrice->text(), &price, NumberSign::Any))
        return;
    MessageService::notice(QStringLiteral("单价输入的不是一个有效数，请重输!"), this);
    m_edtOutPrice->setText(QStringLiteral("0"));
}

bool TfrmfindDrug::warnedNearExpiry(int row) const
{
    bool whole = false;
    // The warning day count must be a whole number; otherwise no row is warned.
    const int warnDays = m_warnDays.trimmed().toInt(&whole);
    const int field = m_result->fieldIndex(QStringLiteral("ValidTime"));
    if (!whole || field < 0 || !gPickerToday.isValid())
        return false;
    const QDateTime valid = dateTimeFromServerValue(m_result->value(row, field));
    // Days are counted with fractions: with warnDays 30, a batch valid for 10.5 more days is red,
    // and a batch already expired (negative days) is red as well.
    return valid.isValid() && gPickerToday.msecsTo(valid) / 86400000.0 < warnDays;
}

bool TfrmfindDrug::amountRefused()
{
    double amount = 0;
    // Only a plain, positive number passes.
    if (readPlainNumberText(m_edtAmount->text(), &amount, NumberSign::Positive))
        return false;
    // A readable amount of zero or less gets kAmountNotPositive; anything unreadable gets the
    // general message.
    const bool notAboveZero = readNumberText(m_edtAmount->text(), &amount) && amount <= 0;
    MessageService::notice(notAboveZero ? kAmountNotPositive : QStringLiteral("数量输入的不是一个有效数量，请重输！"), this);
    m_edtAmount->setFocus(Qt::OtherFocusReason);
    m_edtAmount->selectAll();
    return true;
}

bool TfrmfindDrug::returnPickedBatch()
{
    // A request, at least one result row and an acceptable amount are all required before
    // StockFinderPick is asked.
    if (!m_request || !m_result->active() || m_result->isEmpty() || amountRefused())
        return false;
    // Defaults of 1 and 0 are used when the text cannot be read.
    double amount = 1;
    readNumberText(m_edtAmount->text(), &amount);
    double price = 0;
    readNumberText(m_edtOutPrice->text(), &price);
    StockFinderPick::Outcome outcome;
    if (!reportDataError(this, [&] {
            // StockFinderPick decides whether the batch is taken; its message is shown either way,
            // but m_taken changes only when the batch is taken.
            outcome = StockFinderPick(m_connection).returnPickedBatch(FinderBatch::fromCurrentRow(*m_result), FCallerMode,
                                                                      *m_request, amount, price);
        }))
        return false;
    if (!outcome.message.isEmpty())
        MessageService::notice(outcome.message, this);
    if (outcome.taken)
        m_taken = outcome.choice;
    return outcome.taken;
}

void TfrmfindDrug::confirm()
{
    // A quantity the bill cannot take keeps the finder open with the quantity as typed.
    if (amountRefused())
        return;
    if (FCallerMode == kCallerRetailpf) {
        // Only the exact text "0" asks for a price; other zero spellings reach the check below.
        if (m_edtOutPrice->text().trimmed() == QStringLiteral("0")) {
            QString answer = QStringLiteral("0");
            inputBoxEx(QStringLiteral("输入"), QStringLiteral("请输入单价:      "), QStringLiteral("0"), answer);
            m_edtOutPrice->setText(answer);
        }
        double price = 0;
        // Text that is not a number resets to "0", and the price stays 0, so the check below
        // refuses the sale.
        if (!readPlainNumberText(m_edtOutPrice->text(), &price, NumberSign::Any))
            m_edtOutPrice->setText(QStringLiteral("0"));
        // A sale at no price is never taken, however the zero is written ("0.00" too), nor one
        // below nothing.
        if (price <= 0) {
            MessageService::box(price == 0 ? QStringLiteral("销售价不能为零或空？") : QStringLiteral("销售价不能为负数！"),
                                QStringLiteral("警告"), MessageButtons::Ok, MessageIcon::Warning, this);
            m_edtOutPrice->setFocus(Qt::OtherFocusReason);
            return;
        }
        // The warning compares the current row's inprice with the typed price, for example 8.0 >
        // 7.5; cancelling returns focus to the price.
        if (m_result->active() && !m_result->isEmpty()
            && m_result->fieldByName(QStringLiteral("inprice")).asFloat() > price
            && MessageService::box(QStringLiteral("零销价低于进价，要继续销售按确定？"), QStringLiteral("警告"),
                                   MessageButtons::OkCancel, MessageIcon::Warning, this) != MsgOk) {
            m_edtOutPrice->setFocus(Qt::OtherFocusReason);
            return;
        }
    }
    // Callers other than kCallerRetailpf skip every price check and go straight to
    // StockFinderPick.
    const bool taken = returnPickedBatch();
    if (taken)
        m_picked = m_taken;
    // A batch that is not taken also closes the finder, as Rejected. The result is set before
    // batchPicked is emitted, so receivers see the dialog already finished.
    done(taken ? Accepted : Rejected);
    if (taken)
        Q_EMIT batchPicked(*m_picked);
}

bool TfrmfindDrug::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::KeyPress: {
        const int key = static_cast<QKeyEvent *>(event)->key();
        // Enter in the price box checks the price first and then confirms; Enter in the grid
        // confirms at once. The event is consumed so that it goes no further.
        if ((watched == m_edtOutPrice || watched == m_grid) && isEnterKey(event)) {
            if (watched == m_edtOutPrice)
                priceLeft();
            confirm();
            return true;
        }
        // Up and Down move the result from every box; the grid moves itself.
        if ((key == Qt::Key_Up || key == Qt::Key_Down) && qobject_cast<QLineEdit *>(watched)) {
            m_box->moveResult(key == Qt::Key_Up ? -1 : 1);
            return true;
        }
        break;
    }
    case QEvent::FocusOut: {
        // A list dropping down or another window in front does not leave the box.
        const Qt::FocusReason reason = static_cast<QFocusEvent *>(event)->reason();
        // Focus lost to a popup or to another active window is not treated as leaving the box.
        if (reason == Qt::PopupFocusReason || reason == Qt::ActiveWindowFocusReason)
            break;
        if (watched == m_edtAmount)
            amountLeft();
        else if (watched == m_edtOutPrice)
            priceLeft();
        break;
    }
    case QEvent::MouseButtonRelease:
        // A release over the grid passes the current row to StockFinderPick without closing; a
        // taken batch is held only in m_taken until confirm.
        if (watched == m_grid->viewport())
            returnPickedBatch();
        break;
    default:
        break;
    }
    return QDialog::eventFilter(watched, event);
}

} // namespace qwn
