#pragma once

#include "data/Sql.h"

#include <QList>

#include <functional>

namespace qwn {

class SocketConnection;

// The maintenance actions of the parameters window, without widgets. Failures throw DataError.
class DatabaseMaintenance
{
public:
    explicit DatabaseMaintenance(SocketConnection &connection) : m_connection(connection) {}

    // Empties the business tables (sales, stock, bills, drafts, logs and their staging tables) and
    // sets every supplier's balances to 0, in one transaction: a failure leaves every table as it
    // was. The dictionary, members, users, warehouses and settings stay; the staging tables' keys
    // continue where they were.
    void initialise();
    static QList<Sql> initialisationStatements();

    // Caps the members' count per point, gives each batch the key of the warehouse it names and
    // drops stock rows without a drug, in one transaction.
    void repairData();

    // Each drug's last purchase price and supplier from its most recently stocked batch; a drug
    // without batches keeps its own. Drugs are done in groups, one statement each, and
    // keepGoing(done, total) is asked before each group: false stops there (what is done stays).
    // Returns the number of drugs done.
    int repairDrugPrices(const std::function<bool(int done, int total)> &keepGoing, int groupSize = 500);

private:
    SocketConnection &m_connection;
};

} // namespace qwn
