#pragma once

#include "common/BillPosting.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace qwn {

// The out-stock bill grid's columns (0 holds the row numbers).
namespace OutStockColumn {
enum : int {
    DrugNo = 1, DrugName, Packing, Manufacturer, ProducingArea, PassNo, ManufacturerTime, ValidTime, PasselNo, Cabinet,
    Quantity, Price, Amount, TaxRate, TaxPrice, TaxAmount, Retail, Trade, Member, StockFigure, Reason, DrugId, StockId,
    Count = 24,
};
}

// One line of the bill: grid columns 1 to 23.
struct OutStockLine : BillLine
{
    OutStockLine() : BillLine(OutStockColumn::Count) {}
};

// What the window hands the posting and the draft saving.
struct OutStockBill
{
    bool purchaseReturn = false; // "采购退货单" (CT), else "其它出库单" (QT)
    QDate date;                  // 出库日期
    QString receiver;            // 接货单位
    int receiverId = 0;          // its key; 0 when no supplier has the name
    QString warehouse;           // 发货仓库 of the header
    int warehouseId = 0;
    QString memo;                // 备注
    QString handler;             // 经手人
    QString outType;             // 出库类型
    QString totalQuantity;       // 合计数量 as shown
    QString loadedDraft;         // the draft the lines came from; it goes with the posting or the next draft
    QList<OutStockLine> lines;   // the rows that hold a batch
};

// A saved draft as the window puts it back.
struct LoadedOutStock : LoadedLines
{
    QDate date;
    QString receiver;
    QString memo; // "【录单人：" + OpMan + "】" + Remark
    QList<OutStockLine> lines;
};

enum class OutStockFocus { None, Receiver, Handler };

using OutStockCheck = BillCheck<OutStockFocus>;

// What the grid computes on a line as the user types, without widgets.
namespace OutStockLineMath {
// After a key in 出库数量 or 出库单价: amount, tax-inclusive price and amount, each only when
// its operands read as numbers ("0.0000").
void recalculate(OutStockLine &line);
QString amountText(double value); // "0.0000"
} // namespace OutStockLineMath

// The other out-stock bill and the purchase return without widgets: checks, posting, drafts.
// Typed texts reach SQL only as quoted literals, numbers are read and written back in the
// general number form, keys are integers before a statement uses them.
class OutStockPosting : public BillPosting
{
public:
    OutStockPosting(SocketConnection &connection, QString userId, QString userName);

    static QString prefix(bool purchaseReturn) { return purchaseReturn ? QStringLiteral("CT") : QStringLiteral("QT"); }

    // The posting's checks 1 to 6 in their order; the first refusal wins. The stock check reads
    // each batch's quantity now.
    OutStockCheck checkPosting(const OutStockBill &bill);
    // Posts a checked bill in one transaction under a newly allocated number: the out-stock
    // lines and stock decreases, and for a purchase return the returned quantities of the
    // purchase lines, the negative purchase lines, the register row, the lowered payable and its
    // ledger row; the loaded draft goes too. A batch that holds less than the lines take of it
    // by then is refused. Returns the number; throws DataError, and then nothing of the bill is
    // written.
    QString post(const OutStockBill &bill);

    static OutStockCheck checkDraft(const OutStockBill &bill);
    // Saves a checked bill as a draft under a new number in one transaction, replacing the draft
    // it was loaded from. Returns the draft's number.
    QString saveDraft(const OutStockBill &bill);
    // The draft's lines; it stays saved until its bill is posted or saved again.
    LoadedOutStock loadDraft(const QString &number, int maxLines);

private:
    QString allocateNumber(bool purchaseReturn);
    void stageReturnLine(const OutStockBill &bill, const OutStockLine &line, const QString &number, const QString &invoiceNo);
    void bookPayable(const OutStockBill &bill, const QString &number, double taxedTotal);
};

namespace OutStockText {
QString rowNumber(int row); // "第" + row, before a line message
}

} // namespace qwn
