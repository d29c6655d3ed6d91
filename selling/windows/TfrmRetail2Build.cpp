// The till's building: its sale and lock tabs with their parts, and the settings that shape the
// lists.
#include "selling/TfrmRetail2.h"

#include "common/ServerTime.h"
#include "common/widgets/FormKit.h"
#include "data/ClientDataSet.h"
#include "platform/grid/DataGrid.h"
#include "selling/LayoutBoundary.h"
#include "selling/SplitSaleTab.h"
#include "selling/SplittingTab.h"
#include "selling/TillBillCommands.h"
#include "selling/TillButtonBar.h"
#include "selling/TillCashPanel.h"
#include "selling/TillItemEntry.h"
#include "selling/TillMemberCard.h"
#include "selling/TillReceipts.h"
#include "selling/TillSaleKeys.h"
#include "selling/TillWidgets.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QVBoxLayout>

namespace qwn {

namespace {

constexpr int kFallbackRowColour = 15399915;

// A colour stored as the old colour number: red in the low byte, blue in the third.
QColor colourNumber(int value)
{
    return QColor(value & 0xff, (value >> 8) & 0xff, (value >> 16) & 0xff);
}

} // namespace

void TfrmRetail2::buildSaleTab(QWidget *page)
{
    auto *top = new QHBoxLayout;
    top->addWidget(m_items->buildGroup(), 3);
    EdtItemNO = m_items->itemNo();
    m_bills = std::make_unique<TillBillCommands>(m_bill, m_context, static_cast<TillActions &>(*this), EdtItemNO, Timer1, this);
    m_saleOnly << m_items->saleOnly();
    top->addLayout(buildMemberAndTotals(page), 1);
    top->setAlignment(Qt::AlignTop);

    // The stock panel comes and goes with every look-up and moves the bill list below it: the
    // column of the lists is laid out apart, so that neither repaints the rest of the window.
    auto *lists = new LayoutBoundary(page);
    QWidget *stockPanel = m_items->buildStockList(lists->content());
    colourStockByExpiry();

    // The amounts as the bill booked them, before and after each line's discount: their footers are
    // the cash panel's 折前金额 and 折后金额.
    DBGridBill = listGrid("DBGridBill", lists->content(), m_bill.lines());
    DBGridBill->setColumns({GridColumn(QStringLiteral("DrugNo"), QStringLiteral("编号"), 90).withFooter(GridFooter::fixed(QStringLiteral("合 计"))),
                            GridColumn(QStringLiteral("DrugName"), QStringLiteral("通用名"), 160),
                            GridColumn(QStringLiteral("DrugSpec"), QStringLiteral("规格"), 100),
                            GridColumn(QStringLiteral("Manufacturer"), QStringLiteral("生产厂家"), 120),
                            GridColumn(QStringLiteral("PasselNo"), QStringLiteral("批次"), 100),
                            GridColumn(QStringLiteral("SaleAmount"), QStringLiteral("数量"), 70).withFooter(GridFooter::sum()),
                            GridColumn(QStringLiteral("OutPrice"), QStringLiteral("单价"), 70, kTillPriceFormat),
                            GridColumn(QStringLiteral("SaleMoney"), QStringLiteral("金额"), 80, QStringLiteral("0.00")).withFooter(GridFooter::sum()),
                            GridColumn(QStringLiteral("Discount"), QStringLiteral("折扣"), 60),
                            GridColumn(QStringLiteral("FactMoeny"), QStringLiteral("折后金额"), 80, QStringLiteral("0.00")).withFooter(GridFooter::sum())});

    QLabel *emptyStock = m_items->buildEmptyNotice(lists->content());

    auto *middle = new QHBoxLayout;
    auto *listsLayout = new QVBoxLayout(lists->content());
    listsLayout->setContentsMargins(0, 0, 0, 0);
    listsLayout->addWidget(stockPanel);
    listsLayout->addWidget(emptyStock);
    listsLayout->addWidget(DBGridBill, 1);
    middle->addWidget(lists, 1);
    middle->addWidget(buildCashPanel());

    auto *layout = new QVBoxLayout(page);
    layout->addLayout(top);
    layout->addLayout(middle, 1);
    m_receipts = std::make_unique<TillReceipts>(m_bill, m_context, *m_card, m_receiptDevice, m_receiptLayout, m_rowOut, m_return, this);
    m_bar = std::make_unique<TillButtonBar>(static_cast<TillActions &>(*this), *m_items, *m_bills, *m_receipts, *m_devices, m_entry,
                                            m_displayAfterCheckout, m_splitSale->printSwitch(), m_return, this);
    layout->addWidget(m_bar->build());
    m_saleOnly << m_bar->saleOnly();
    applyListColours();
    m_keys = std::make_unique<TillSaleKeys>(SaleTabBoxes{EdtItemNO, m_items->pyCode(), m_items->drugName(), m_items->amount(),
                                                        m_items->outPrice(), m_items->discount(), m_card->cardBox(), m_bar->addButton(), m_items->stockGrid(),
                                                        DBGridBill, m_stock, m_bill.lines(), PanelCash},
                                           *m_items, *m_card, *m_bills, static_cast<TillActions &>(*this), *m_devices, m_entry, m_return,
                                           m_selectType);
}

// Batches expiring within the warning days are fuchsia, expired ones red.
void TfrmRetail2::colourStockByExpiry()
{
    // The grid asks for the colour of every cell it paints, a row's cells one after another, and
    // reading a date text is dear (a look-up paints hundreds of cells): the colour of the last
    // expiry read is kept.
    struct Expiry
    {
        QString text;
        QDate openedDay;
        QTime openedTime;
        std::optional<int> warnDays;
        QColor colour;
    };
    m_items->stockGrid()->setRowColor([this, last = std::optional<Expiry>()](int row) mutable {
        const QString text = m_stock->text(row, m_stock->fieldIndex(QStringLiteral("ValidTime")));
        const QDateTime &opened = m_expiry.openedAt;
        if (last && last->text == text && last->openedDay == opened.date() && last->openedTime == opened.time()
            && last->warnDays == m_expiry.warnDays)
            return last->colour;
        const QDateTime valid = dateTimeFromServerValue(text);
        QColor colour;
        if (valid.isValid() && opened.isValid()) {
            if (valid < opened)
                colour = QColor(Qt::red);
            else if (m_expiry.warnDays && nearExpiry(valid, opened, *m_expiry.warnDays))
                colour = QColor(Qt::magenta);
        }
        last = Expiry{text, opened.date(), opened.time(), m_expiry.warnDays, colour};
        return colour;
    });
}

// The member box and the large totals beside the entry boxes.
QLayout *TfrmRetail2::buildMemberAndTotals(QWidget *page)
{
    m_card = std::make_unique<TillMemberCard>(m_bill, *m_context.connection, *m_devices, EdtItemNO, m_return, this);
    QGroupBox *member = m_card->buildGroup(page);
    connect(m_card->customerBox(), &QComboBox::currentTextChanged, this, [this, customers = m_card->customerBox()] {
        if (!m_closing)
            customers->setToolTip(customers->currentText().trimmed());
    });

    auto *displays = new QGridLayout;
    sumCount = totalLabel("sumCount", page, QStringLiteral("blue"));
    LblMoney = totalLabel("LblMoney", page, QStringLiteral("red"));
    lFU = totalLabel("lFU", page, QStringLiteral("green"));
    lZHAO = totalLabel("lZHAO", page, QStringLiteral("fuchsia"));
    // Two rows of two, so the entry area stays low and the lists keep their height.
    displays->addWidget(new QLabel(QStringLiteral("数量:"), page), 0, 0);
    displays->addWidget(sumCount, 0, 1);
    displays->addWidget(new QLabel(QStringLiteral("合计："), page), 0, 2);
    displays->addWidget(LblMoney, 0, 3);
    displays->addWidget(new QLabel(QStringLiteral("付:"), page), 1, 0);
    displays->addWidget(lFU, 1, 1);
    displays->addWidget(new QLabel(QStringLiteral("找:"), page), 1, 2);
    displays->addWidget(lZHAO, 1, 3);
    auto *right = new QVBoxLayout;
    right->addWidget(member);
    right->addLayout(displays);
    return right;
}

QWidget *TfrmRetail2::buildCashPanel()
{
    PanelCash = new TillCashPanel(m_bill, *m_devices, m_return, this);
    m_items->setCashPanel(PanelCash);
    connect(PanelCash, &TillCashPanel::closeClicked, this, [this] {
        hideCashPanel();
        EdtItemNO->setFocus();
    });
    EdtDiscount = PanelCash->discount();
    EdtTotalBefore = PanelCash->totalBefore();
    EdtTotalAfter = PanelCash->totalAfter();
    EdtXianjin = PanelCash->cash();
    EdtZhaohuai = PanelCash->change();
    edtPayWay = PanelCash->payWay();
    m_saleOnly << PanelCash->saleOnly();
    return PanelCash;
}

void TfrmRetail2::applyListColours()
{
    auto rowColour = [](const char *selector, const char *prefix) {
        const std::optional<int> index = wholeNumber(tillSetting("system", selector));
        std::optional<int> colour;
        if (index && *index >= 0 && *index <= 5)
            colour = wholeNumber(tillSetting("system", QStringLiteral("%1%2").arg(QLatin1String(prefix)).arg(*index + 1, 2, 10, QLatin1Char('0')).toLatin1().constData()));
        return colourNumber(colour.value_or(kFallbackRowColour));
    };
    DBGridBill->setAlternateRowColor(rowColour("setGC", "setGC"));
    m_items->stockGrid()->setAlternateRowColor(rowColour("setGC2", "setGC2"));
    m_splitSale->setRowColours(rowColour("setGC2", "setGC2"), rowColour("setGC", "setGC"));
    m_splitting->setRowColours(rowColour("setGC", "setGC"));
    if (!stockQuantityShown())
        m_items->stockGrid()->setColumnVisible(5, false);
}

void TfrmRetail2::shapeAsReturnTill()
{
    // Only whole packs are taken back here: the split-pack and lock pages stay in the layout
    // without a way to them.
    for (int page = 1; page < PageControl1->count(); ++page) {
        PageControl1->setTabVisible(page, false);
        PageControl1->setTabEnabled(page, false);
    }
    for (QWidget *widget : std::as_const(m_saleOnly))
        widget->hide();
}

} // namespace qwn
