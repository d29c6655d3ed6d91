/*
 * A modal dialog showing one stock batch of a drug, in which every field starts disabled. fillFrom
 * copies the current record of a list into the widgets and keeps the "before" values. showEvent
 * then picks the caption from the change-price mode and enables only the fields that mode may
 * change. Number fields are checked when they lose focus. Saving collects everything into a
 * BatchEdit, which batchEditRefusal may reject, asks for confirmation, writes it with
 * saveBatchEdit, then runs afterSave and closes, so fillFrom must run before the dialog is saved.
 */
#include "inventory/TfCongfigInfo.h"

#include "common/login/LoginState.h"
#include "common/widgets/FormKit.h"
#include "common/widgets/TfrmWaitForm.h"
#include "common/widgets/WindowModes.h"
#include "data/ClientDataSet.h"
#include "data/NumberText.h"
#include "inventory/StockList.h"

#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace qwn {

namespace {

// These are choices only, because the manufacturer combo is editable and fillFrom puts any text
// into it.
const QStringList kProvinces = {
    QStringLiteral("安徽省"), QStringLiteral("北京市"), QStringLiteral("福建省"), QStringLiteral("甘肃省"), QStringLiteral("广东省"),
    QStringLiteral("广西"),   QStringLiteral("贵州省"), QStringLiteral("海南省"), QStringLiteral("河北省"), QStringLiteral("河南省"),
    QStringLiteral("黑龙江省"), QStringLiteral("湖北省"), QStringLiteral("湖南省"), QStringLiteral("吉林省"), QStringLiteral("江苏省"),
    QStringLiteral("江西省"), QStringLiteral("辽宁省"), QStringLiteral("内蒙古"), QStringLiteral("宁夏"),   QStringLiteral("青海省"),
    QStringLiteral("山东省"), QStringLiteral("山西省"), QStringLiteral("陕西省"), QStringLiteral("上海市"), QStringLiteral("四川省"),
    QStringLiteral("天津市"), QStringLiteral("西藏"),   QStringLiteral("新疆"),   QStringLiteral("云南省"), QStringLiteral("浙江省"),
};

// Returns whenEmpty both when the column is absent and when its trimmed text is empty; for example
// a blank Tradeprice gives "0" when the caller passes zero.
QString textOf(ClientDataSet &list, const char *field, const QString &whenEmpty = QString())
{
    const QString name = QString::fromLatin1(field);
    if (list.fieldIndex(name) < 0)
        return whenEmpty;
    const QString text = list.fieldByName(name).asBoxText().trimmed();
    return text.isEmpty() ? whenEmpty : text;
}

// A missing column gives a null QDate rather than failing.
QDate dateOf(ClientDataSet &list, const char *field)
{
    const QString name = QString::fromLatin1(field);
    return list.fieldIndex(name) < 0 ? QDate() : list.fieldByName(name).asDateTime().date();
}

} // namespace

// hiddenFields is matched against widget tooltips in fillFrom, so the tooltips set below act as
// the field keys.
TfCongfigInfo::TfCongfigInfo(const WindowContext &context, const QString &hiddenFields, QWidget *parent)
    : QDialog(parent), m_context(context), m_hiddenFields(hiddenFields)
{
    setObjectName(QStringLiteral("fCongfigInfo"));
    setModal(true);
    auto *box = named<QGroupBox>("GroupBox1", this);
    box->setTitle(QStringLiteral("库存药品信息"));
    auto *grid = new QGridLayout(box);
    // Each field takes two grid columns: the label goes at column*2 and the widget at column*2+1.
    // For row 3, column 1 that is a label at (3,2) and an edit at (3,3). Every widget starts
    // disabled until showEvent opens it.
    const auto place = [grid, box](QWidget *w, const QString &label, const QString &hint, int row, int column) {
        auto *l = new QLabel(label, box);
        w->setToolTip(hint);
        w->setEnabled(false);
        grid->addWidget(l, row, column * 2);
        grid->addWidget(w, row, column * 2 + 1);
        return l;
    };
    const auto addField = [&place, box](const char *name, const QString &label, const QString &hint, int row, int column) {
        auto *edit = named<QLineEdit>(name, box);
        place(edit, label, hint, row, column);
        return edit;
    };
    m_edtDrugName = addField("EdtDrugName", QStringLiteral("通 用 名"), QStringLiteral("通用名"), 0, 0);
    m_edtDrugSpec = addField("EdtDrugSpec", QStringLiteral("药品规格"), QStringLiteral("规格"), 0, 1);
    m_edtDrugNo = addField("edtDrugNo", QStringLiteral("编号"), QStringLiteral("编号"), 1, 0);
    m_edtItemNo = addField("EdtItemNO", QStringLiteral("条码"), QStringLiteral("条码"), 1, 1);
    m_edtItemNo->setReadOnly(true);
    m_edtAreas = named<QComboBox>("edtAreas", box);
    m_edtAreas->setEditable(true);
    m_edtAreas->addItems(kProvinces);
    place(m_edtAreas, QStringLiteral("生产企业"), QStringLiteral("生产厂家"), 2, 0);
    m_edtSupplier = addField("edtGHS", QStringLiteral("供货商"), QStringLiteral("供应商"), 2, 1);
    m_cmbCabinet = named<QComboBox>("CmbCabinet", box);
    m_cmbCabinet->setEditable(true);
    place(m_cmbCabinet, QStringLiteral("存放仓库"), QStringLiteral("仓库"), 3, 0);
    m_edtInStockTotal = addField("EdtInStockTotal", QStringLiteral("库 存 量"), QStringLiteral("库存量"), 3, 1);
    // Fetches the label that place created for the stock field by its grid cell, so that field
    // must stay at row 3, column 1 for showEvent to relabel it.
    m_stockLabel = qobject_cast<QLabel *>(grid->itemAtPosition(3, 2)->widget());
    m_edtInPrice = addField("EdtInprice", QStringLiteral("进    价"), QStringLiteral("进货价"), 4, 0);
    m_edtRetailPrice = addField("EdtOutPrice", QStringLiteral("零 售 价"), QStringLiteral("零售价"), 4, 1);
    m_edtTradePrice = addField("edtTradePrice", QStringLiteral("批发价"), QStringLiteral("批发价"), 5, 0);
    m_edtTradePrice2 = addField("edtTradePrice2", QStringLiteral("会员价"), QStringLiteral("会员价"), 5, 1);
    m_edtRetail1 = addField("edtRetail1", QStringLiteral("预设价1"), QStringLiteral("价格1"), 6, 0);
    m_edtRetail2 = addField("edtRetail2", QStringLiteral("预设价2"), QStringLiteral("价格2"), 6, 1);
    m_edtRetail3 = addField("edtRetail3", QStringLiteral("预设价3"), QStringLiteral("价格3"), 7, 0);
    m_edtRetail4 = addField("edtRetail4", QStringLiteral("预设价4"), QStringLiteral("价格4"), 7, 1);
    m_edtMargin = addField("edtMLL", QStringLiteral("毛利率 (%)"), QStringLiteral("毛利率"), 8, 0);
    m_edtTaxRate = addField("edtSl", QStringLiteral("税 率 (%)"), QStringLiteral("税率"), 8, 1);
    m_edtDeduct = addField("edtDeduct", QStringLiteral("提成金额"), QStringLiteral("提成金"), 9, 0);
    m_edtReturn = addField("edtReturn", QStringLiteral("返利金额"), QStringLiteral("返利金"), 9, 1);
    m_edtInvoiceNo = addField("edtInVoiceNo", QStringLiteral("发票"), QStringLiteral("发票号"), 10, 0);
    m_edtPasselNo = addField("edtPasselNo", QStringLiteral("批 号"), QStringLiteral("批号"), 10, 1);
    m_edtInStockTime = named<QDateEdit>("EdtInStockTime", box);
    m_edtValidTime = named<QDateEdit>("edtValidTime", box);
    for (QDateEdit *d : {m_edtInStockTime, m_edtValidTime}) {
        d->setCalendarPopup(true);
        d->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    }
    place(m_edtInStockTime, QStringLiteral("进货日期"), QStringLiteral("入库时间"), 11, 0);
    place(m_edtValidTime, QStringLiteral("有效期"), QStringLiteral("有效期"), 11, 1);
    // These fields are the ones the event filter checks as numbers; the margin field is not among
    // them.
    m_numberFields = {m_edtInPrice,  m_edtRetailPrice, m_edtInStockTotal, m_edtTradePrice, m_edtTradePrice2, m_edtRetail1,
                      m_edtRetail2, m_edtRetail3,     m_edtRetail4,      m_edtDeduct,     m_edtReturn,      m_edtTaxRate};
    // The dialog filters their events and checks them in eventFilter.
    for (QLineEdit *edit : std::as_const(m_numberFields))
        edit->installEventFilter(this);

    m_btSave = namedButton(QStringLiteral("保 存(S)"), "btSave", this);
    auto *cancel = namedButton(QStringLiteral("取 消(&C)"), "Button2", this);
    connect(m_btSave, &QPushButton::clicked, this, &TfCongfigInfo::btSaveClick);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    // Walks the grid row by row and only the odd (widget) columns, so the left field of each row
    // comes before the right one and the labels are skipped. The list goes to entryFields in that
    // order.
    QList<QWidget *> order;
    for (int r = 0; r < grid->rowCount(); ++r)
        for (int c = 1; c < grid->columnCount(); c += 2)
            if (QLayoutItem *item = grid->itemAtPosition(r, c); item && item->widget())
                order << item->widget();
    entryFields(order);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(box);
    layout->addLayout(buttonRow({m_btSave, cancel}));
}

// Gives mode 0 when the context carries no modes object.
int TfCongfigInfo::mode() const
{
    return m_context.modes ? m_context.modes->FChangePriceMode : 0;
}

// Reads only the list's current record. Stock_ID must be present, while other columns may be
// missing and then give empty text, the default or a null date.
void TfCongfigInfo::fillFrom(ClientDataSet &list)
{
    const QString zero = QStringLiteral("0");
    // A field withheld from the user stays hidden with the value it was given.
    for (QWidget *w : findChildren<QWidget *>()) {
        // A widget is hidden when its tooltip text occurs in the hiddenFields string. Only the
        // widget is hidden; its value is still filled below and saved.
        if ((qobject_cast<QLineEdit *>(w) || qobject_cast<QComboBox *>(w) || qobject_cast<QDateEdit *>(w)) && !w->toolTip().isEmpty()
            && m_hiddenFields.contains(w->toolTip()))
            w->hide();
    }
    m_edtDrugName->setText(textOf(list, "DrugName"));
    m_edtDrugSpec->setText(textOf(list, "DrugSpec"));
    m_edtDrugNo->setText(textOf(list, "DrugNo"));
    m_edtItemNo->setText(textOf(list, "Item_Code"));
    m_edtAreas->setEditText(textOf(list, "Manufacturer"));
    m_edtSupplier->setText(textOf(list, "Supplyer"));
    m_cmbCabinet->setEditText(textOf(list, "CabinetName"));
    m_edtInStockTotal->setText(textOf(list, "InStockTotal"));
    m_edtInPrice->setText(textOf(list, "Inprice"));
    m_edtRetailPrice->setText(textOf(list, "RetailMoney"));
    m_edtTradePrice->setText(textOf(list, "Tradeprice", zero));
    m_edtTradePrice2->setText(textOf(list, "Tradeprice2", zero));
    m_edtRetail1->setText(textOf(list, "Retail1", zero));
    m_edtRetail2->setText(textOf(list, "Retail2", zero));
    m_edtRetail3->setText(textOf(list, "Retail3", zero));
    m_edtRetail4->setText(textOf(list, "Retail4", zero));
    m_edtMargin->setText(textOf(list, "MLL"));
    // Without the column the field stays empty; with an empty column it shows "0". btSaveClick
    // turns an empty field back into "0".
    m_edtDeduct->setText(list.fieldIndex(QStringLiteral("DeDuctMoney")) < 0 ? QString() : textOf(list, "DeDuctMoney", zero));
    m_edtReturn->setText(list.fieldIndex(QStringLiteral("ReturnMoney")) < 0 ? QString() : textOf(list, "ReturnMoney", zero));
    m_edtTaxRate->setText(textOf(list, "shlv", zero));
    m_edtInvoiceNo->setText(textOf(list, "InVoiceNo"));
    m_edtPasselNo->setText(textOf(list, "PasselNo"));
    m_inStockBefore = dateOf(list, "InStockTime");
    m_validBefore = dateOf(list, "ValidTime");
    m_edtInStockTime->setDate(m_inStockBefore);
    m_edtValidTime->setDate(m_validBefore);
    m_stockId = int(list.fieldByName(QStringLiteral("Stock_ID")).asInteger());
    // Drug_ID is optional and falls back to 0.
    m_drugId = list.fieldIndex(QStringLiteral("Drug_ID")) < 0 ? 0 : int(list.fieldByName(QStringLiteral("Drug_ID")).asInteger());
    double value = 0;
    // A price that does not read as a number is kept as 0 before the edit.
    m_retailBefore = readNumberText(textOf(list, "RetailMoney"), &value) ? value : 0;
    m_tradeBefore = readNumberText(textOf(list, "TradePrice"), &value) ? value : 0;
    m_memberBefore = readNumberText(textOf(list, "TradePrice2"), &value) ? value : 0;
    // The stock amount and batch number are kept as text for BatchEdit to compare against.
    m_stockBefore = textOf(list, "InStockTotal");
    m_passelBefore = textOf(list, "PasselNo");
}

void TfCongfigInfo::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    static const QStringList captions = {QStringLiteral("药品信息查询"),   QStringLiteral("成本价调价"),    QStringLiteral("销售价格调价"),
                                         QStringLiteral("批次等更改"),     QStringLiteral("更改查询"),      QStringLiteral("提成返利调设置"),
                                         QStringLiteral("库存量盘点(自动盘盈盘亏)")};
    // Clamps the mode to the seven captions: mode 9 shows caption 6, and -1 shows caption 0.
    const int m = qBound(0, mode(), 6);
    setWindowTitle(captions.at(m));
    // Mode 0 is a read-only view, so it has no save button.
    m_btSave->setVisible(m != 0);
    if (m == 6 && m_stockLabel)
        m_stockLabel->setText(QStringLiteral("实际库存"));
    // The purchase price and date open only to a user who may change them.
    const bool inPrice = m_context.login->FEditInPrice == 1;
    QList<QWidget *> open;
    if (m == 1)
        open << m_edtTaxRate << (inPrice ? QList<QWidget *>{m_edtInPrice} : QList<QWidget *>{});
    // Mode 2 opens all seven selling prices. With in-price rights it also opens cost, tax, batch,
    // dates, invoice and the two amounts.
    if (m == 2) {
        open << m_edtRetailPrice << m_edtTradePrice << m_edtTradePrice2 << m_edtRetail1 << m_edtRetail2
             << m_edtRetail3 << m_edtRetail4;
        if (inPrice)
            open << m_edtInPrice << m_edtTaxRate << m_edtPasselNo << m_edtInStockTime << m_edtValidTime << m_edtInvoiceNo
                 << m_edtDeduct << m_edtReturn;
    }
    if (m == 3)
        open << m_edtPasselNo << m_edtValidTime << (inPrice ? QList<QWidget *>{m_edtInStockTime} : QList<QWidget *>{});
    if (m == 5)
        open << m_edtInvoiceNo << m_edtDeduct << m_edtReturn;
    for (QWidget *w : std::as_const(open))
        w->setEnabled(true);
}

// Runs only when an enabled number field loses focus. Empty text passes. Other text must read as a
// plain number of either sign, otherwise a notice appears and focus is put back on the next
// event-loop pass, after the current focus change has finished. The event is always passed on.
bool TfCongfigInfo::eventFilter(QObject *watched, QEvent *event)
{
    auto *edit = qobject_cast<QLineEdit *>(watched);
    if (edit && event->type() == QEvent::FocusOut && edit->isEnabled() && m_numberFields.contains(edit)) {
        double value = 0;
        if (!edit->text().trimmed().isEmpty() && !readPlainNumberText(edit->text(), &value, NumberSign::Any)) {
            MessageService::notice(QStringLiteral("输入的不是一个有效的数字,请重输！"), this);
            QTimer::singleShot(0, edit, [edit] { edit->setFocus(); });
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TfCongfigInfo::btSaveClick()
{
    // The "before" values come from fillFrom and the rest from the widgets as they now stand,
    // including fields that are hidden or disabled.
    BatchEdit e;
    e.stockId = m_stockId;
    e.drugId = m_drugId;
    e.retailBefore = m_retailBefore;
    e.tradeBefore = m_tradeBefore;
    e.memberBefore = m_memberBefore;
    e.stockBefore = m_stockBefore;
    e.passelBefore = m_passelBefore;
    e.validBefore = m_validBefore;
    e.inStockBefore = m_inStockBefore;
    e.drugName = m_edtDrugName->text();
    e.stockAmount = m_edtInStockTotal->text();
    e.inPrice = m_edtInPrice->text();
    e.retail = m_edtRetailPrice->text();
    e.trade = m_edtTradePrice->text();
    e.member = m_edtTradePrice2->text();
    e.retail1 = m_edtRetail1->text();
    e.retail2 = m_edtRetail2->text();
    e.retail3 = m_edtRetail3->text();
    e.retail4 = m_edtRetail4->text();
    // An empty deduct or rebate is saved as "0".
    e.deduct = m_edtDeduct->text().isEmpty() ? QStringLiteral("0") : m_edtDeduct->text();
    e.rebate = m_edtReturn->text().isEmpty() ? QStringLiteral("0") : m_edtReturn->text();
    e.taxRate = m_edtTaxRate->text();
    e.invoice = m_edtInvoiceNo->text();
    e.passelNo = m_edtPasselNo->text();
    e.inStockTime = m_edtInStockTime->date();
    e.validTime = m_edtValidTime->date();
    e.cabinetName = m_cmbCabinet->currentText();
    e.editInPrice = m_context.login->FEditInPrice == 1;
    e.userId = m_context.login->FUserID;
    // A refusal message stops the save and leaves the dialog open for correction.
    if (const auto refusal = batchEditRefusal(e)) {
        MessageService::notice(*refusal, this);
        return;
    }
    const QString name = e.drugName.trimmed();
    if (mode() == 2) {
        // The confirmation lists the seven prices joined by '/', for example "12/10/11/0/0/0/0",
        // and marks the edit as changeCase 2. Every other mode asks yes/no and uses changeCase 1.
        const QStringList prices{e.retail, e.trade, e.member, e.retail1, e.retail2, e.retail3, e.retail4};
        if (!MessageService::confirm(QStringLiteral("确定调整[") + name + QStringLiteral("]药品的零售价/批发价/会员价/预价1/预价2/预价3/预价1为：\r")
                                         + prices.join(QLatin1Char('/')),
                                     QStringLiteral("提示"), MessageIcon::Question, this))
            return;
        e.changeCase = 2;
    } else {
        if (MessageService::box(QStringLiteral("确定修改选中的[") + name + QStringLiteral("]药品？"), QStringLiteral("信息"), MessageButtons::YesNo,
                                MessageIcon::Warning, this)
            != MsgYes)
            return;
        e.changeCase = 1;
    }
    // If the write fails, the error is reported and the dialog stays open without calling
    // afterSave.
    if (!reportDataError(this, [&] { saveBatchEdit(*m_context.connection, e); }))
        return;
    {
        // The wait window lasts only while afterSave reloads with the saved stock ID; accept then
        // closes the dialog.
        WaitWindowScope wait(QStringLiteral("正在加载数据......"));
        if (afterSave)
            afterSave(m_stockId);
    }
    accept();
}

} // namespace qwn
