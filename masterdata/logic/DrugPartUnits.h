#pragma once

#include "data/Sql.h"

#include <QString>

#include <optional>

namespace qwn {

class SocketConnection;

// A split-pack unit as the tab's fields hold it.
struct DrugPartUnit
{
    QString name;
    QString packing;
    QString unit;
    QString amount; // the pieces one whole pack holds, as typed
};

// Why a split-pack write was refused; nothing is written then.
enum class DrugPartRefusal { None, NoDrug, AmountNotPositive, UnitInStock };

// The split-pack units of the dictionary: the drug searches of their tab and the writes, without
// widgets.
class DrugPartUnits
{
public:
    enum class Search { Pinyin, Number, BarCode, Name };

    explicit DrugPartUnits(SocketConnection &connection) : m_connection(connection) {}

    // At most 200 approved drugs matching the typed text; an empty text gives no statement.
    static Sql searchStatement(Search search, const QString &typed);
    static Sql unitsStatement();

    // A new unit of the drug; the amount must be a number above zero.
    DrugPartRefusal add(std::optional<qint64> drugId, const DrugPartUnit &unit);
    // The unit's texts and amount rewritten; it keeps its drug.
    DrugPartRefusal change(qint64 partId, const DrugPartUnit &unit);
    // Refused while split stock still refers to the unit.
    DrugPartRefusal remove(qint64 partId);

    static QString message(DrugPartRefusal refusal);

private:
    SocketConnection &m_connection;
};

// The dictionary purge: deletes, in one statement, every drug that nothing else in the account set
// names: no stock-in line or batch, no split-pack unit, no sale line and no approval record (which
// copies the drug's name, packing and manufacturer rather than its key).
Sql dictionaryPurgeStatement();

} // namespace qwn
