// The till's splitting tab: packs of a batch opened into a pool of units.
#include "selling/SplittingTab.h"

#include "common/BatchWithdrawal.h"
#include "common/LookupLists.h"
#include "common/widgets/FormKit.h"
#include "common/widgets/TfrmWaitForm.h"
#include "data/ClientDataSet.h"
#include "data/NumberText.h"
#include "data/SocketConnection.h"
#include "money/Money.h"
#include "platform/grid/DataGrid.h"
#include "platform/services/MessageService.h"
#include "selling/TillWidgets.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <cmath>

namespace qwn {

namespace {

// The splittable batches near their expiry: this background, red text.
const QColor kWarnBackground(0xEB, 0xF3, 0xD9); // the colour number 14283755

// Gives the value back as an int only when truncation leaves it unchanged, so 3.0 gives 3 while
// 2.5 gives nothing; checkPacks uses this to refuse part of a pack.
std::optional<int> wholeUnits(double value)
{
    return std::trunc(value) == value ? std::optional<int>(int(value)) : std::nullopt;
}

} // namespace

// Both data sets are children of the tab, so they live exactly as long as it does; the split,
// connection and expiry objects are held by reference and must outlive the tab.
SplittingTab::SplittingTab(SplitPackTill &split, SocketConnection &connection, const TillExpiry &expiry, QWidget *parent)
    : QWidget(parent), m_split(split), m_connection(connection), m_expiry(expiry), m_splittable(new ClientDataSet(this)),
      m_pools(new ClientDataSet(this))
{
    setObjectName(QStringLiteral("TabSheet3"));
    build();
}

// Lays the tab out from top to bottom: the two search boxes, the splitting group with a caption
// beside each box, the list of splittable batches, then the pools' list. The two lists share the
// spare height equally, each with stretch 1.
void SplittingTab::build()
{
    EdtCPY_Code = tillEntryBox("EdtCPY_Code", this);
    edtcDrugNo = tillEntryBox("edtcDrugNo", this);
    auto *search = new QHBoxLayout;
    search->addWidget(new QLabel(QStringLiteral("药品代码"), this));
    search->addWidget(EdtCPY_Code);
    search->addWidget(new QLabel(QStringLiteral("药品编号"), this));
    search->addWidget(edtcDrugNo);
    search->addStretch();

    auto *group = named<QGroupBox>("GroupBoxSplit", this);
    auto *grid = new QGridLayout(group);
    EdtCDrugName = tillEntryBox("EdtCDrugName", group, QString(), true);
    EdtCDrugSpec = tillEntryBox("EdtCDrugSpec", group, QString(), true);
    EdtCDrugUnit = tillEntryBox("EdtCDrugUnit", group, QString(), true);
    EdtCRetailMoney = tillEntryBox("EdtCRetailMoney", group, QStringLiteral("0"), true);
    // Only the pack count and the unit price are built without the last flag, and these two are
    // the boxes boxLeft checks on leaving.
    EdtCDrugAmount = tillEntryBox("EdtCDrugAmount", group, QStringLiteral("0"));
    EdtCPartName = tillEntryBox("EdtCPartName", group, QString(), true);
    EdtCPartSpec = tillEntryBox("EdtCPartSpec", group, QString(), true);
    EdtCPartUnit = tillEntryBox("EdtCPartUnit", group, QString(), true);
    EdtCPartAmount = tillEntryBox("EdtCPartAmount", group, QStringLiteral("0"), true);
    EdtCPartPrice = tillEntryBox("EdtCPartPrice", group, QStringLiteral("0"));
    CmbCabinet = named<QComboBox>("CmbCabinet", group);
    // The batch's purchase price and units per pack travel with the chosen batch, unseen.
    EdtCInPrice = tillEntryBox("EdtCInPrice", group, QStringLiteral("0"), true);
    EdtCPartPerPack = tillEntryBox("EdtCPartPerPack", group, QStringLiteral("0"), true);
    // Hidden boxes still carry values; takeSplittableBatch fills them and clearSplittingBoxes sets
    // them back to "0".
    EdtCInPrice->hide();
    EdtCPartPerPack->hide();
    const QList<std::pair<QString, QWidget *>> boxes = {
        {QStringLiteral("通 用 名"), EdtCDrugName},    {QStringLiteral("规    格"), EdtCDrugSpec},
        {QStringLiteral("拆零前单位"), EdtCDrugUnit},  {QStringLiteral("拆零前单价"), EdtCRetailMoney},
        {QStringLiteral("拆零数量"), EdtCDrugAmount},  {QStringLiteral("拆零品名"), EdtCPartName},
        {QStringLiteral("拆零规格"), EdtCPartSpec},    {QStringLiteral("拆零单位"), EdtCPartUnit},
        {QStringLiteral("拆零后数量"), EdtCPartAmount}, {QStringLiteral("拆零后单价"), EdtCPartPrice},
        {QStringLiteral("拆零后货柜"), CmbCabinet}};
    addCaptionedBoxes(grid, group, boxes);
    auto *splitButton = namedButton(QStringLiteral("拆  零"), "Button1", group);
    // The click goes through a lambda, so Button1Click can stay private.
    connect(splitButton, &QPushButton::clicked, this, [this] { Button1Click(); });
    grid->addWidget(splitButton, 2, 6, 1, 2);

    DBGridCStock = listGrid("DBGridCStock", this, m_splittable);
    DBGridCStock->setColumns({GridColumn(QStringLiteral("DrugNo"), QStringLiteral("编号"), 90),
                              GridColumn(QStringLiteral("DrugName"), QStringLiteral("通用名"), 180),
                              GridColumn(QStringLiteral("PasselNO"), QStringLiteral("批次"), 100),
                              GridColumn(QStringLiteral("InstockTotal"), QStringLiteral("数量"), 70),
                              GridColumn(QStringLiteral("RetailMoney"), QStringLiteral("销售价格"), 80, kTillPriceFormat),
                              GridColumn(QStringLiteral("CabinetName"), QStringLiteral("仓库"), 80),
                              GridColumn(QStringLiteral("DrugSpec"), QStringLiteral("规格"), 100),
                              GridColumn(QStringLiteral("ValidTime"), QStringLiteral("有效期"), 100, QStringLiteral("yyyy-mm-dd")),
                              GridColumn(QStringLiteral("Manufacturer"), QStringLiteral("生产厂家"), 180)});
    // The expiry rule decides both colours: a warned row gets warnColour's text colour and the
    // fixed background, while an invalid QColor leaves the grid's own colours.
    DBGridCStock->setRowColor([this](int row) { return m_expiry.warnColour(m_splittable, row); });
    DBGridCStock->setRowBackground([this](int row) { return m_expiry.warnColour(m_splittable, row).isValid() ? kWarnBackground : QColor(); });
    // A click on any row copies that batch into the boxes; the row comes from the grid's current
    // row, not from the clicked index.
    connect(DBGridCStock, &QAbstractItemView::clicked, this, [this] { takeSplittableBatch(); });

    auto *poolsBox = named<QGroupBox>("GroupBoxPools", this, QStringLiteral("拆零柜"));
    // The pools' list alone sorts by its titles.
    DBGridPools = listGrid("DBGridPools", poolsBox, m_pools, true);
    DBGridPools->setColumns({GridColumn(QStringLiteral("DrugNo"), QStringLiteral("编号"), 90),
                             GridColumn(QStringLiteral("PartName"), QStringLiteral("拆零品名"), 160),
                             GridColumn(QStringLiteral("PartSpec"), QStringLiteral("规格"), 90),
                             GridColumn(QStringLiteral("PasselNO"), QStringLiteral("批号"), 100),
                             GridColumn(QStringLiteral("OutPrice"), QStringLiteral("零售价"), 70, kTillPriceFormat),
                             GridColumn(QStringLiteral("StockAmount"), QStringLiteral("库存量"), 70),
                             GridColumn(QStringLiteral("Cabinet"), QStringLiteral("货柜"), 80),
                             GridColumn(QStringLiteral("InStocktime"), QStringLiteral("入库时间"), 100, QStringLiteral("yyyy-mm-dd")),
                             GridColumn(QStringLiteral("Manufacturer"), QStringLiteral("生产厂家"), 160),
                             GridColumn(QStringLiteral("ValidTime"), QStringLiteral("有效期至"), 100, QStringLiteral("yyyy-mm-dd"))});
    auto *poolsLayout = new QVBoxLayout(poolsBox);
    poolsLayout->addWidget(DBGridPools);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(search);
    layout->addWidget(group);
    layout->addWidget(DBGridCStock, 1);
    layout->addWidget(poolsBox, 1);
}

// The wait window stays up for this scope only. A failed read goes to reportDataError, whose false
// result the other callers use to stop.
void SplittingTab::lookUp(SplittableLookUp kind, const QString &text)
{
    WaitWindowScope wait(QStringLiteral("正在加载数据......"));
    reportDataError(this, [&] { m_splittable->setData(m_split.splittable(kind, text)); });
}

// The current row is clamped to 0..rowCount-1, so with no current row (-1) in a list of 5 the
// first batch is taken. The pack count starts at 1, so the unit count shows the units per pack
// truncated: 10.5 shows 10, while the hidden per-pack box keeps 10.5. The cabinet is left unchosen
// for the user to pick.
void SplittingTab::takeSplittableBatch()
{
    if (m_splittable->isEmpty())
        return;
    const ResultSet &rows = m_splittable->data();
    const SplittableBatch batch = SplittableBatch::fromResult(rows, qBound(0, DBGridCStock->currentRow(), rows.rowCount() - 1));
    m_chosenBatch = batch;
    EdtCPY_Code->setText(batch.pyCode);
    EdtCDrugAmount->setText(QStringLiteral("1"));
    EdtCPartName->setText(batch.partName);
    EdtCPartPerPack->setText(plainNumberText(batch.partAmount));
    EdtCPartAmount->setText(QString::number(qint64(std::trunc(batch.partAmount))));
    EdtCDrugName->setText(batch.drugName);
    EdtCDrugUnit->setText(batch.drugUnit);
    EdtCPartSpec->setText(batch.partSpec);
    EdtCPartPrice->setText(money::text(batch.partInPrice));
    EdtCDrugSpec->setText(batch.drugSpec);
    EdtCRetailMoney->setText(plainNumberText(batch.retailMoney));
    EdtCPartUnit->setText(batch.partUnit);
    EdtCInPrice->setText(plainNumberText(batch.inPrice));
    CmbCabinet->setCurrentIndex(-1);
}

// A non-number or a fraction is refused and focus goes back to the pack box. Without a chosen
// batch only the format is checked. With one, a count above the stock resets the box to the stock
// total and fails. Otherwise the unit count is packs times the truncated units per pack: 3 packs
// of 12 give 36.
bool SplittingTab::checkPacks()
{
    const std::optional<double> packs = typedNumber(EdtCDrugAmount->text());
    if (!packs || !wholeUnits(*packs)) {
        MessageService::notice(QStringLiteral("输入的不是一个有效的数字，请重输!"), this);
        EdtCDrugAmount->setFocus();
        return false;
    }
    if (!m_chosenBatch)
        return true;
    if (!BatchWithdrawal::atMost(*packs, m_chosenBatch->inStockTotal)) {
        MessageService::notice(QStringLiteral("没有这么多数量可用！"), this);
        EdtCDrugAmount->setText(plainNumberText(m_chosenBatch->inStockTotal));
        return false;
    }
    // Both factors are widened to 64 bits before multiplying, so a large pack count cannot
    // overflow int.
    EdtCPartAmount->setText(QString::number(qint64(*packs) * qint64(std::trunc(m_chosenBatch->partAmount))));
    return true;
}

// The price only has to parse as a number; no range is checked.
bool SplittingTab::checkPartPrice()
{
    if (typedNumber(EdtCPartPrice->text()))
        return true;
    MessageService::notice(QStringLiteral("输入的不是一个有效的数量，请重输!"), this);
    EdtCPartPrice->setFocus();
    return false;
}

// Without a list, a chosen batch or a drug name the click does nothing and shows no message. The
// pack check runs first, and the price check runs only if it passes. Both checks run again here,
// whatever boxLeft found before.
void SplittingTab::Button1Click()
{
    if (m_splittable->isEmpty() || !m_chosenBatch || EdtCDrugName->text().trimmed().isEmpty())
        return;
    if (!checkPacks() || !checkPartPrice())
        return;
    // The split receives the boxes' texts, not parsed numbers. If it fails, the boxes keep their
    // values for another try.
    if (!reportDataError(
            this, [this] { m_split.split(*m_chosenBatch, EdtCDrugAmount->text(), EdtCPartPrice->text(), CmbCabinet->currentText()); }))
        return;
    // Only after a successful split is the look-up emptied, the pools reread and the boxes reset,
    // in that order.
    clearLookUp();
    reloadPools();
    clearSplittingBoxes();
}

void SplittingTab::clearSplittingBoxes()
{
    // Forgetting the batch means Button1Click does nothing until another row is taken.
    m_chosenBatch.reset();
    for (QLineEdit *box : {EdtCPY_Code, edtcDrugNo, EdtCDrugName, EdtCDrugSpec, EdtCDrugUnit, EdtCPartName, EdtCPartSpec, EdtCPartUnit})
        box->clear();
    for (QLineEdit *box : {EdtCRetailMoney, EdtCDrugAmount, EdtCPartAmount, EdtCPartPrice, EdtCInPrice, EdtCPartPerPack})
        box->setText(QStringLiteral("0"));
    CmbCabinet->setCurrentIndex(-1);
}

// Reads the warehouses afresh on every call and leaves no cabinet chosen.
void SplittingTab::fillCabinets()
{
    CmbCabinet->clear();
    CmbCabinet->addItems(LookupLists::trimmedNames(LookupLists(m_connection).warehouses()));
    CmbCabinet->setCurrentIndex(-1);
}

void SplittingTab::setRowColours(const QColor &rows)
{
    DBGridCStock->setAlternateRowColor(rows);
    DBGridPools->setAlternateRowColor(rows);
}

// An empty result makes takeSplittableBatch and Button1Click return early through isEmpty; the
// chosen batch is kept until the boxes are cleared.
void SplittingTab::clearLookUp()
{
    m_splittable->setData(ResultSet());
}

void SplittingTab::reloadPools()
{
    reportDataError(this, [this] { m_pools->setData(m_split.pools()); });
}

// The pinyin box searches on each key release except Return and Enter, so the list follows the
// typing; these releases are never consumed. The drug-number box searches only when Return or
// Enter is pressed, and only then is the key consumed. Blank text never starts a search.
bool SplittingTab::filterKey(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyRelease && watched == EdtCPY_Code) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key != Qt::Key_Return && key != Qt::Key_Enter && !EdtCPY_Code->text().trimmed().isEmpty())
            lookUp(SplittableLookUp::PinYin, EdtCPY_Code->text());
    } else if (event->type() == QEvent::KeyPress && watched == edtcDrugNo) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if ((key == Qt::Key_Return || key == Qt::Key_Enter) && !edtcDrugNo->text().trimmed().isEmpty()) {
            lookUp(SplittableLookUp::DrugNo, edtcDrugNo->text());
            return true;
        }
    }
    return false;
}

// A failed check shows its own notice and moves focus back, so the result is not needed here.
void SplittingTab::boxLeft(QObject *box)
{
    if (box == EdtCDrugAmount)
        checkPacks();
    else if (box == EdtCPartPrice)
        checkPartPrice();
}

} // namespace qwn
