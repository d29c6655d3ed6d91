#pragma once

#include <QDate>
#include <QString>
#include <QStringList>

namespace qwn {

class ClientDataSet;
class SocketConnection;

// One row of the purchase-record list as the changes read it.
struct PurchaseRecord
{
    int stockId = 0;
    QString billNumber; // InStock_ID; its first two letters give the kind
    QString drugName;
    QString drugNo;
    int supplierId = 0; // 0: the record has no supplier
    QString supplierName;
    double quantity = 0;  // InStockTotal
    double price = 0;     // InPrice, without tax
    double taxPrice = 0;  // hshj
    double taxRate = 0;   // shlv
    QString remark;
    QString passelNo;
    QString invoiceNo;
    QDate validTime;

    // The current row of the list (the posted lines or the batches on hand).
    static PurchaseRecord fromCurrentRow(ClientDataSet &list);
};

// What a correction changes: the validity date, batch number, invoice number and quantity of the
// posted line (the batch follows, and its quantity on hand too when purchaseOnly is false), and
// the supplier of a record that had none.
struct PurchaseCorrection
{
    QDate validTime;
    QString passelNo;
    QString invoiceNo;
    double quantity = 0;
    bool purchaseOnly = true;   // "数量,仅购进记录"
    QString typedSupplier;      // taken only when the record has no supplier
};

// The administrator's changes of a purchase record. Each runs in one transaction with its
// supplier-ledger row under a new "TB" number (purchase lines only; amounts with tax, as the
// stock-in booked them) and its operation-log row; a failure rolls it back and throws DataError.
// The two guarded remark updates do not stop a change: their messages come back as notices, to
// be shown after the commit.
class PurchaseRecordChanges
{
public:
    PurchaseRecordChanges(SocketConnection &connection, const QString &userId, const QString &userName);

    enum class Deletion { Deleted, RefusedSold };
    // Deletes the batch with its purchase line, out-stock lines, opened packs and open till
    // lines; a batch that posted sales name is left alone.
    Deletion deleteRecord(const PurchaseRecord &record);

    QStringList correct(const PurchaseRecord &record, const PurchaseCorrection &correction);

    // The new price without tax (as madeUpPrice works it out) and the new price with tax; false
    // when the change is worth nothing, and nothing was changed.
    bool makeUp(const PurchaseRecord &record, double newPrice, double taxPrice, QStringList *notices);

    static QString soldRefusal();     // "此批次药品已有销售记录，不能删除！"
    static QString recordLabel(const PurchaseRecord &record); // name(number)

private:
    void book(const PurchaseRecord &record, double amount, const QString &payType, const QString &memo);
    bool hasPostedSales(int stockId);

    SocketConnection &m_connection;
    QString m_userId;
    QString m_userName;
};

// The price make-up's new price from the typed text: as typed without tax, or the price with tax
// divided by the tax factor and rounded to eight decimals, the finest a unit price is kept to.
// Returns the message that refuses the text ("价格输入错误！", "价格不能小于零！"), empty when the
// price is taken.
struct MadeUpPrice
{
    double price = 0;
    double taxPrice = 0;
};
QString madeUpPrice(const QString &typed, bool withTax, double taxRate, MadeUpPrice *result);

} // namespace qwn
