#pragma once

#include <QString>

namespace qwn {

class ClientDataSet;
class SocketConnection;

// A warehouse as its boxes hold it: the four ranges are the texts typed.
struct WarehouseEntry
{
    QString name;
    QString type;
    QString lowTemperature;
    QString highTemperature;
    QString lowHumidity;
    QString highHumidity;
    QString remark;
};

// The warehouses (table Cabinet) and the warehouse names that stock rows carry beside the
// warehouse's key, without widgets. Failures throw DataError.
class WarehouseList
{
public:
    enum class Outcome {
        Incomplete,  // refused without a word: a name, or for a change every box, is missing
        NotANumber,  // a range box holds no number
        StockHeld,   // the warehouse still holds stock rows
        NoRow,       // the list is empty
        Done,
    };

    WarehouseList(ClientDataSet &list, SocketConnection &connection) : m_list(list), m_connection(connection) {}

    void reload();

    Outcome add(const WarehouseEntry &entry);
    // Changes the current row. A new name reaches the stock rows of this warehouse (by its key) in
    // the same transaction; an empty remark keeps the stored one.
    Outcome change(const WarehouseEntry &entry);
    // Deletes the current row unless stock rows name its key.
    Outcome removeCurrent();
    // Every stock row takes the name of the warehouse its key names; rows whose warehouse is gone
    // lose the name. One transaction.
    void repairStockNames();

    bool hasRows() const;
    // The current row, trimmed; the ranges in the general number form.
    WarehouseEntry currentEntry() const;

    static const QString kNotANumberMessage;
    static QString stockHeldMessage(const QString &name);

private:
    qint64 currentKey() const;
    bool stockNames(qint64 key) const;

    ClientDataSet &m_list;
    SocketConnection &m_connection;
};

} // namespace qwn
