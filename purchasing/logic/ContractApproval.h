#pragma once

#include "data/Sql.h"

#include <QDate>
#include <QString>

namespace qwn {

class SocketConnection;

// The statements of the contract approval window without widgets: the list of contracts with open
// lines, not approved or approved, the lines of one contract, and the approval stamp. Typed texts
// (the supplier's name, a contract number from the list) are quoted values.
namespace ContractApproval {

enum class Mode { Approve, Withdraw };

// Every not approved contract with open lines, whatever its date: the list as the window opens.
Sql openContracts();
// The list by mode within the recording dates, of one supplier when the name is not empty.
Sql contracts(Mode mode, const QDate &from, const QDate &to, const QString &supplier);
// The list by mode of one supplier (every supplier's when empty), without the dates.
Sql supplierContractsSql(Mode mode, const QString &supplier);
// Every line of a contract, done ones included.
Sql linesSql(const QString &number);
// The condition that keeps the contract lines of one supplier (" and Name=" and the name,
// trimmed); nothing when the name is empty.
Sql supplierCondition(const QString &supplier);

// Approves (or withdraws the approval of) every line of a contract, done lines included, in the
// name of the acting user. Throws DataError.
void stamp(SocketConnection &connection, Mode mode, const QString &number, const QString &userName);

} // namespace ContractApproval

} // namespace qwn
