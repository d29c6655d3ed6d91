#pragma once

#include "data/Sql.h"
#include "inventory/OutStockPosting.h"

#include <QString>
#include <QStringList>

namespace qwn {

class SocketConnection;

// The out-stock window's own look-ups without widgets (its warehouse, supplier, area and
// employee lists are the stock-in's): the reasons, whether a typed cell names a drug in stock,
// and the filling of a line from a picked batch. Every function throws DataError.
class OutStockLookups
{
public:
    explicit OutStockLookups(SocketConnection &connection) : m_connection(connection) {}

    // The names of OtherInfo, the out-stock reasons.
    QStringList reasons();
    // Whether a batch in ViewStock has exactly this drug number (column 1) or name (column 2).
    bool stockHasDrugNo(const QString &number);
    bool stockHasDrugName(const QString &name);
    // Fills the line from the batch: its texts, the whole stock as quantity and the purchase price
    // as price with the amounts, or "0" in the four money cells when the batch cost nothing.
    // False when the batch is gone.
    bool fillFromBatch(OutStockLine &line, int stockId);

private:
    SocketConnection &m_connection;
};

// The statement of a bill's posted lines, for the reprint and the bill display.
Sql outStockBillLinesSql(const QString &number);

} // namespace qwn
