#pragma once

#include "data/Sql.h"
#include "purchasing/StockInPosting.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

namespace qwn {

class SocketConnection;

// The look-ups of the stock-in window without widgets: its lists, the stock figure and the drug
// of a cell, and the filling of a bill line from the drug picker or a contract line. Typed texts
// go into SQL as quoted values, keys as integers. Every function throws DataError.
class StockInLookups
{
public:
    explicit StockInLookups(SocketConnection &connection) : m_connection(connection) {}

    // Name and key of every supplier in table order, the names of the areas of origin.
    QList<QPair<QString, int>> suppliers();
    QStringList areas();
    bool supplierExists(const QString &name);

    // "当前库存余量：" of a drug: its stock in batches holding some, "0" for none.
    QString stockFigure(int drugId);

    // The key of the drug of the dictionary whose number (column 1) or name (column 2) is the
    // text; 0 when no drug has it.
    int drugByNumber(const QString &number);
    int drugByName(const QString &name);
    // The shelf life in months of a drug (DrugInfo.ValidTime, "0" when empty); empty when the
    // drug is gone.
    QString shelfLife(int drugId);

    // Fills a line from a drug of the dictionary: its texts and prices, quantity 1, quality
    // "合格", the bill's warehouse, no contract line, and the price of its newest batch. False
    // when the drug is gone.
    bool fillFromDrug(StockInLine &line, int drugId, const QString &warehouse);
    // Fills a line from an open contract line: the quantity still to receive, the line's warehouse
    // (or the bill's), price and dates (neither of them made on the line). contractNo receives the
    // line's contract number.
    bool fillFromContractLine(StockInLine &line, int stockId, const QString &warehouse, QString *contractNo);

    // Gives each imported line the key of the drug its number names; lines whose number is no
    // drug lose their key. Returns the rows of those lines.
    QList<int> resolveImportedKeys(QList<StockInLine> &lines);

private:
    int drugWhere(const Sql &condition);

    SocketConnection &m_connection;
};

} // namespace qwn
