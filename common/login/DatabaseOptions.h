#pragma once

namespace qwn {

class SocketConnection;
struct LoginState;

// Reads what an account set says about itself at every login into the login state: the
// company data of SysPara, and the options of PDSet, clSaleSet, ruleAutoid and NoteAddLSHset,
// each with its default when the row (or the reading) is missing. Returns false when the
// company data could not be read or the level rule is no four digits: the reading stops
// there, and the caller keeps its caption as it was.
bool readDatabaseOptions(SocketConnection &connection, LoginState &state);

} // namespace qwn
