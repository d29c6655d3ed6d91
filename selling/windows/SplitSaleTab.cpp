// The till's split-sale tab: units out of opened packs sold on the open bill.
#include "selling/SplitSaleTab.h"

#include "common/ServerTime.h"
#include "common/login/LoginState.h"
#include "common/widgets/FormKit.h"
#include "common/widgets/InputQuery.h"
#include "data/ClientDataSet.h"
#include "data/NumberText.h"
#include "money/Money.h"
#include "platform/devices/CustomerDisplay.h"
#include "platform/grid/DataGrid.h"
#include "platform/services/MessageService.h"
#include "selling/TillActions.h"
#include "selling/TillBill.h"
#include "selling/TillDevices.h"
#include "selling/TillEntrySettings.h"
#include "selling/TillWidgets.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace qwn {

// The collaborators are held by reference and must outlive the tab. The open-pack set is parented
// to the tab, and its rows are what lookUp fills and what currentPool reads.
SplitSaleTab::SplitSaleTab(SplitPackTill &split, TillBill &bill, const LoginState &login, TillActions &actions, TillDevices &devices,
                           const TillEntrySettings &entry, const TillExpiry &expiry, QWidget *parent)
    : QWidget(parent), m_split(split), m_bill(bill), m_login(login), m_actions(actions), m_devices(devices), m_entry(entry),
      m_expiry(expiry), m_openPacks(new ClientDataSet(this))
{
    setObjectName(QStringLiteral("TabSheet2"));
    build();
    // The totals refresh on every change to the bill's lines, including changes made from other
    // pages of the till that share this bill.
    connect(&m_bill, &TillBill::linesChanged, this, &SplitSaleTab::showTotals);
}

// Long but flat: the page's controls are made and laid out in the order they stand on it.
void SplitSaleTab::build()
{
    auto *group = named<QGroupBox>("GroupBoxPart", this);
    auto *grid = new QGridLayout(group);
    EdtitemNO1 = tillEntryBox("EdtitemNO1", group);
    EdtPPY_Code = tillEntryBox("EdtPPY_Code", group);
    EdtPartName = tillEntryBox("EdtPartName", group, QString(), true);
    EdtPartAmounts = tillEntryBox("EdtPartAmounts", group, QStringLiteral("1"));
    EdtPartOutPrice = tillEntryBox("EdtPartOutPrice", group, QStringLiteral("0"));
    EdtPartSpec = tillEntryBox("EdtPartSpec", group, QString(), true);
    // Split lines never take a discount: the box shows it and cannot be changed.
    EdtPartZK = tillEntryBox("EdtPartZK", group, QStringLiteral("100"), true);
    EdtPartZK->setEnabled(false);
    const QList<std::pair<QString, QWidget *>> boxes = {
        {QStringLiteral("条 型 码"), EdtitemNO1}, {QStringLiteral("药品代码"), EdtPPY_Code},    {QStringLiteral("拆零品名"), EdtPartName},
        {QStringLiteral("数量"), EdtPartAmounts}, {QStringLiteral("单    价"), EdtPartOutPrice}, {QStringLiteral("规    格"), EdtPartSpec},
        {QStringLiteral("折  扣"), EdtPartZK}};
    addCaptionedBoxes(grid, group, boxes);
    BtnPartAdd = namedButton(QStringLiteral("添 药"), "Button2", group);
    auto *remove = namedButton(QStringLiteral("退 药"), "BtnPartDel", group);
    auto *back = namedButton(QStringLiteral("返 回"), "BtnPartBack", group);
    auto *backToSale = namedButton(QStringLiteral("返回<Esc>或<Alt>+<&A>收银界面"), "SpeedButtonBack", group);
    // Only the add button among the buttons can take focus, so moving focus from the boxes with
    // Enter lands on it.
    for (QPushButton *b : {remove, back, backToSale})
        b->setFocusPolicy(Qt::NoFocus);
    connect(BtnPartAdd, &QPushButton::clicked, this, [this] { Button2Click(); });
    connect(remove, &QPushButton::clicked, this, [this] { m_actions.removeBillLine(); });
    auto toSale = [this] { m_actions.backToSale(); };
    connect(back, &QPushButton::clicked, this, toSale);
    connect(backToSale, &QPushButton::clicked, this, toSale);
    auto *buttons = new QHBoxLayout;
    for (QPushButton *b : {BtnPartAdd, remove, back, backToSale})
        buttons->addWidget(b);
    buttons->addStretch();
    grid->addLayout(buttons, 2, 0, 1, 8);

    auto *totals = new QGridLayout;
    sumCount2 = totalLabel("sumCount2", this, QStringLiteral("blue"));
    LbMoney = totalLabel("LbMoney", this, QStringLiteral("red"));
    totals->addWidget(new QLabel(QStringLiteral("数量:"), this), 0, 0);
    totals->addWidget(sumCount2, 0, 1);
    totals->addWidget(new QLabel(QStringLiteral("金额合计："), this), 1, 0);
    totals->addWidget(LbMoney, 1, 1);
    CheckBox2 = named<QCheckBox>("CheckBox2", this, QStringLiteral("收银时打印小票"));
    CheckBox2->setFocusPolicy(Qt::NoFocus);
    totals->addWidget(CheckBox2, 2, 0, 1, 2);
    auto *top = new QHBoxLayout;
    top->addWidget(group, 1);
    top->addLayout(totals);

    DBGridPart = listGrid("DBGridPart", this, m_openPacks);
    DBGridPart->setColumns({GridColumn(QStringLiteral("DrugNo"), QStringLiteral("编号"), 90),
                            GridColumn(QStringLiteral("PartName"), QStringLiteral("拆零药品名称"), 180),
                            GridColumn(QStringLiteral("PasselNO"), QStringLiteral("批次"), 100),
                            GridColumn(QStringLiteral("StockAmount"), QStringLiteral("数量"), 70),
                            GridColumn(QStringLiteral("OutPrice"), QStringLiteral("销售价格"), 80, kTillPriceFormat),
                            GridColumn(QStringLiteral("Cabinet"), QStringLiteral("仓库"), 80),
                            GridColumn(QStringLiteral("PartSpec"), QStringLiteral("规格"), 100),
                            GridColumn(QStringLiteral("Manufacturer"), QStringLiteral("生产厂家"), 180),
                            GridColumn(QStringLiteral("ValidTime"), QStringLiteral("有效期"), 100, QStringLiteral("yyyy-mm-dd"))});
    // Each row of the open packs is coloured by its expiry, as TillExpiry judges it for that row.
    DBGridPart->setRowColor([this](int row) { return m_expiry.warnColour(m_openPacks, row); });
    // A pool clicked is taken as a looked-up one, its expiry tested too.
    connect(DBGridPart, &QAbstractItemView::clicked, this, [this] {
        resetSplitBoxes();
        TakeSplitPackRow();
    });
    // This label is shown only after a lookup finds nothing, and clearLookUp hides it again.
    m_emptyPacks = emptyListLabel("LabelNoPacks", this);

    // The bill grid shows the bill's own line set, so lines added here and on the sale page appear
    // together.
    DBGridPartBill = listGrid("DBGridPartBill", this, m_bill.lines());
    DBGridPartBill->setColumns({GridColumn(QStringLiteral("DrugName"), QStringLiteral("拆零药品名称"), 240),
                                GridColumn(QStringLiteral("DrugSpec"), QStringLiteral("规格"), 100),
                                GridColumn(QStringLiteral("SaleAmount"), QStringLiteral("数量"), 70),
                                GridColumn(QStringLiteral("OutPrice"), QStringLiteral("单价"), 70, kTillPriceFormat),
                                GridColumn(QStringLiteral("PasselNo"), QStringLiteral("批次"), 100),
                                GridColumn(QStringLiteral("Manufacturer"), QStringLiteral("生产厂家"), 180)});

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(DBGridPart, 1);
    layout->addWidget(m_emptyPacks);
    layout->addWidget(DBGridPartBill, 1);
}

void SplitSaleTab::resetSplitBoxes()
{
    for (QLineEdit *box : {EdtitemNO1, EdtPPY_Code, EdtPartName, EdtPartSpec})
        box->clear();
    EdtPartAmounts->setText(QStringLiteral("1"));
    EdtPartOutPrice->setText(QStringLiteral("0"));
}

void SplitSaleTab::lookUp(PoolLookUp kind, const QString &text)
{
    // When the lookup throws, reportDataError reports it and the previous rows stay. The current
    // row and the label then follow whatever the set still holds.
    reportDataError(this, [&] { m_openPacks->setData(m_split.lookUp(kind, text)); });
    DBGridPart->setCurrentRow(m_openPacks->isEmpty() ? -1 : 0);
    m_emptyPacks->setVisible(m_openPacks->isEmpty());
}

std::optional<PoolRow> SplitSaleTab::currentPool() const
{
    if (m_openPacks->isEmpty())
        return std::nullopt;
    const ResultSet &rows = m_openPacks->data();
    // The current row is clamped into range, so no current row (-1) reads row 0. With 3 rows, a
    // current row of 5 reads row 2.
    return PoolRow::fromResult(rows, qBound(0, DBGridPart->currentRow(), rows.rowCount() - 1));
}

int SplitSaleTab::TakeSplitPackRow()
{
    const std::optional<PoolRow> pool = currentPool();
    if (!pool)
        return -1;
    QString refusal;
    // The pool is tested against the server's time, not the client's. A data error or a refusal
    // leaves the boxes untouched and returns -1.
    if (!reportDataError(this, [&] { refusal = m_split.refusePool(*pool, serverNow(m_bill.till().connection())); }))
        return -1;
    if (!refusal.isEmpty()) {
        MessageService::notice(refusal, this);
        return -1;
    }
    EdtPPY_Code->setText(pool->pyCode);
    EdtPartName->setText(pool->partName);
    EdtPartAmounts->setText(QStringLiteral("1"));
    // The quantity is checked after the name is set, because checkSplitQuantity passes without
    // checking while the name box is empty.
    checkSplitQuantity();
    EdtPartOutPrice->setText(plainNumberText(pool->outPrice));
    EdtPartSpec->setText(pool->partSpec);
    // The customer display shows the unit price just taken from the pool.
    m_devices.display(CustomerDisplay::kUnitPrice, EdtPartOutPrice->text());
    return 0;
}

bool SplitSaleTab::checkSplitQuantity()
{
    const std::optional<PoolRow> pool = currentPool();
    // With nothing taken, there is nothing to check, so the check passes.
    if (EdtPartName->text().trimmed().isEmpty() || !pool)
        return true;
    AmountCheck check;
    // A data error fails the check. A failing check writes the quantity it proposes back into the
    // box.
    if (!reportDataError(this, [&] { check = m_split.checkQuantity(*pool, EdtPartAmounts->text(), stockQuantityShown()); }))
        return false;
    if (check.ok)
        return true;
    MessageService::notice(check.message, this);
    EdtPartAmounts->setText(check.quantity);
    // With the rest named the quantity becomes it and the cashier goes on; otherwise the box
    // keeps the cursor.
    const bool capped = check.message.startsWith(QStringLiteral("这批药品最多只有"));
    if (!capped) {
        EdtPartAmounts->setFocus();
        EdtPartAmounts->selectAll();
    }
    return capped;
}

bool SplitSaleTab::checkSplitPrice()
{
    // A read-only price always passes, since the cashier cannot change it there.
    if (EdtPartOutPrice->isReadOnly() || typedNumber(EdtPartOutPrice->text()))
        return true;
    MessageService::notice(QStringLiteral("输入的不是一个有效数量，请重输!"), this);
    EdtPartOutPrice->setFocus();
    EdtPartOutPrice->selectAll();
    return false;
}

void SplitSaleTab::updateSplitPriceEditable()
{
    const std::optional<PoolRow> pool = currentPool();
    // The price is editable when the login may change sale prices, or when the current pool allows
    // it by 是. With neither, and also with no pool, it is read-only.
    EdtPartOutPrice->setReadOnly(!(m_login.FMayChangeSalePrice || (pool && pool->changeSale == QStringLiteral("是"))));
}

// A line is added only after every check passes. Unlike checkSplitQuantity, any failed quantity
// check stops it, even a capped one. It returns true only when the line was added.
bool SplitSaleTab::Button2Click()
{
    const std::optional<PoolRow> pool = currentPool();
    if (!pool || EdtPartName->text().trimmed().isEmpty())
        return false;
    // The boxes are read again here: a number typed and never left is checked before it is written.
    if (!typedNumber(EdtPartOutPrice->text())) {
        MessageService::notice(QStringLiteral("输入的不是一个有效数量，请重输!"), this);
        EdtPartOutPrice->setFocus();
        return false;
    }
    AmountCheck check;
    if (!reportDataError(this, [&] { check = m_split.checkQuantity(*pool, EdtPartAmounts->text(), stockQuantityShown()); }))
        return false;
    if (!check.ok) {
        MessageService::notice(check.message, this);
        EdtPartAmounts->setText(check.quantity);
        EdtPartAmounts->setFocus();
        return false;
    }
    // The price was parsed above, so it has a value here. For example, an in-price of 5 against a
    // price of 4.5 asks to continue, and Cancel returns focus to the price.
    if (pool->inPrince > *typedNumber(EdtPartOutPrice->text())
        && MessageService::box(QStringLiteral("零销价低于进价，要继续销售按确定？"), QStringLiteral("警告"), MessageButtons::OkCancel,
                               MessageIcon::Warning, this)
            != MsgOk) {
        EdtPartOutPrice->setFocus();
        return false;
    }
    if (!reportDataError(this, [&] { m_bill.addSplitLine(*pool, EdtPartAmounts->text(), EdtPartOutPrice->text()); }))
        return false;
    // After a line is added, the lookup and the boxes are cleared so the next scan starts afresh.
    clearLookUp();
    resetSplitBoxes();
    EdtitemNO1->setFocus();
    return true;
}

void SplitSaleTab::barCodeEntered()
{
    const QString code = EdtitemNO1->text().trimmed();
    // Focus moves to the quantity first. A rejected code moves it back to the barcode box.
    EdtPartAmounts->setFocus();
    // With codeFirst set, a code that does not start with a digit is not looked up as a barcode;
    // keyRelease sends letters to the pinyin box.
    if (code.isEmpty() || (m_entry.codeFirst && !code.at(0).isDigit())) {
        EdtitemNO1->setFocus();
        return;
    }
    lookUp(PoolLookUp::BarCode, code);
    // Only when the barcode finds no pack is the text tried as a drug number, and only when
    // drugNoFallback is set.
    if (m_openPacks->isEmpty() && m_entry.drugNoFallback)
        lookUp(PoolLookUp::DrugNo, code);
    const bool taken = TakeSplitPackRow() == 0;
    // The line is added at once only when the pack was taken, so a refused pool is never added by
    // a scan.
    if (m_entry.autoAddOnScan && taken)
        Button2Click();
    // The barcode box is cleared and refocused whatever the scan gave, ready for the next code.
    EdtitemNO1->clear();
    EdtitemNO1->setFocus();
}

bool SplitSaleTab::keyPress(QWidget *focus, QKeyEvent *event)
{
    // Returns true when the key is consumed here. Escape goes back to the sale from any box.
    const int key = event->key();
    const bool enter = key == Qt::Key_Return || key == Qt::Key_Enter;
    if (key == Qt::Key_Escape) {
        m_actions.backToSale();
        return true;
    }
    // Keypad plus in the barcode box adds the line. The plus it types there is removed on release
    // by keyRelease.
    if (focus == EdtitemNO1 && key == Qt::Key_Plus && (event->modifiers() & Qt::KeypadModifier)) {
        Button2Click();
        return true;
    }
    if ((focus == EdtitemNO1 || focus == EdtPPY_Code) && (key == Qt::Key_Up || key == Qt::Key_Down) && !m_openPacks->isEmpty()) {
        // Up and Down move through the open packs from the search boxes, clamped to the first and
        // last row.
        DBGridPart->setCurrentRow(qBound(0, DBGridPart->currentRow() + (key == Qt::Key_Up ? -1 : 1), m_openPacks->recordCount() - 1));
        return true;
    }
    if (!enter)
        return false;
    if (focus == EdtitemNO1) {
        barCodeEntered();
        return true;
    }
    if (focus == EdtPPY_Code) {
        // A pack that cannot be taken leaves focus where it is.
        if (TakeSplitPackRow() != 0)
            return true;
        if (m_entry.manualEnter) {
            EdtPartAmounts->setFocus();
            EdtPartAmounts->selectAll();
            return true;
        }
        // Without manual entry, a zero or unreadable price is asked for, and an answer that is not
        // a number becomes 0 before the add is tried.
        if (typedNumber(EdtPartOutPrice->text()).value_or(0) == 0) {
            QString answer = QStringLiteral("0");
            inputQueryEx(QStringLiteral("输入"), QStringLiteral("请输入单价:"), answer);
            EdtPartOutPrice->setText(typedNumber(answer) ? answer.trimmed() : QStringLiteral("0"));
        }
        Button2Click();
        return true;
    }
    if (focus == EdtPartName) {
        if (!EdtPartName->text().trimmed().isEmpty())
            lookUp(PoolLookUp::PartName, EdtPartName->text());
        return true;
    }
    if (focus == EdtPartAmounts) {
        // With manual entry and a fixed price, Enter on the quantity adds the line directly. With
        // an editable price, it moves on to the price; without manual entry, it moves to the add
        // button.
        if (m_entry.manualEnter && EdtPartOutPrice->isReadOnly()) {
            Button2Click();
        } else if (m_entry.manualEnter) {
            EdtPartOutPrice->setFocus();
            EdtPartOutPrice->selectAll();
        } else {
            BtnPartAdd->setFocus();
        }
        return true;
    }
    if (focus == EdtPartOutPrice || focus == BtnPartAdd) {
        Button2Click();
        return true;
    }
    return false;
}

void SplitSaleTab::keyRelease(QWidget *focus, QKeyEvent *event)
{
    // Works on key release, after the box's text already holds the key.
    const int key = event->key();
    const bool arrow = key == Qt::Key_Up || key == Qt::Key_Down || key == Qt::Key_Left || key == Qt::Key_Right;
    if (focus == EdtitemNO1) {
        const QString text = EdtitemNO1->text();
        // A lone plus left by the keypad add is cleared so it is never looked up.
        if (text.trimmed() == QLatin1String("+")) {
            EdtitemNO1->clear();
            return;
        }
        // With codeFirst set, an ASCII letter first means a pinyin code, not a barcode. The text
        // moves to the pinyin box and is searched there.
        if (m_entry.codeFirst && !text.isEmpty() && text.at(0).isLetter() && text.at(0).unicode() < 128) {
            EdtPPY_Code->setText(text);
            EdtitemNO1->clear();
            EdtPPY_Code->setFocus();
            EdtPPY_Code->setCursorPosition(EdtPPY_Code->text().size());
            lookUp(PoolLookUp::PinYin, EdtPPY_Code->text());
        }
        return;
    }
    // Every other key released in the pinyin box searches again, so the list follows the typing.
    // Arrows and Enter are skipped because keyPress handles them.
    if (focus == EdtPPY_Code && !arrow && key != Qt::Key_Return && key != Qt::Key_Enter && !EdtPPY_Code->text().trimmed().isEmpty())
        lookUp(PoolLookUp::PinYin, EdtPPY_Code->text());
}

void SplitSaleTab::setRowColours(const QColor &packs, const QColor &bill)
{
    DBGridPart->setAlternateRowColor(packs);
    DBGridPartBill->setAlternateRowColor(bill);
}

void SplitSaleTab::enter()
{
    resetSplitBoxes();
    EdtitemNO1->setFocus();
}

void SplitSaleTab::lineRemoved()
{
    EdtitemNO1->clear();
    EdtPPY_Code->clear();
    EdtitemNO1->setFocus();
}

void SplitSaleTab::clearLookUp()
{
    // An empty set here means the lookup was cleared, not that it failed, so the empty label is
    // hidden.
    m_openPacks->setData(ResultSet());
    m_emptyPacks->hide();
}

void SplitSaleTab::showLastLine()
{
    // With no lines this sets row -1, which selects nothing.
    DBGridPartBill->setCurrentRow(m_bill.lineCount() - 1);
}

void SplitSaleTab::showTotals()
{
    const BillTotals &totals = m_bill.totals();
    sumCount2->setText(money::text(totals.itemCount));
    LbMoney->setText(money::text(totals.totalAfter));
}

void SplitSaleTab::boxLeft(QObject *box)
{
    // The quantity and the price are checked when their box is left, so a bad value is met before
    // the add.
    if (box == EdtPartAmounts)
        checkSplitQuantity();
    else if (box == EdtPartOutPrice)
        checkSplitPrice();
}

void SplitSaleTab::boxEntered(QObject *box)
{
    // The price's editability is refreshed on entering these boxes, since the current pool may
    // have changed since it was last set.
    if (box == EdtitemNO1 || box == EdtPPY_Code || box == EdtPartAmounts || box == EdtPartOutPrice)
        updateSplitPriceEditable();
}

} // namespace qwn
