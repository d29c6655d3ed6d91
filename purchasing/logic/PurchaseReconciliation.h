#pragma once

#include <QString>

namespace qwn {

class SocketConnection;

// How the quantity of one batch came about, each figure from a statement of its own; an empty
// sum is an empty text. Reading it changes nothing.
struct PurchaseReconciliation
{
    QString purchased;    // 采购入库
    QString returned;     // 采购退货
    QString changed;      // 采购或库存有更改
    QString otherOut;     // 其它出库(采购入库量不变)
    QString sold;         // 销售出库
    QString onHand;       // 当前库存

    static PurchaseReconciliation read(SocketConnection &connection, int stockId, const QString &passelNo,
                                       const QString &validTime, int drugId);
};

} // namespace qwn
