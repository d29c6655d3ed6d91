#pragma once

#include <QString>

#include <functional>

namespace qwn {

class SocketConnection;

// Replaces a symbol in the texts of the drug dictionary: every drug's chosen columns trimmed and
// every occurrence of the old symbol (letter case counting) replaced by the new one, an empty new
// symbol deleting it. The pass is one transaction: a failure or a stop leaves the dictionary as it
// was. Failures throw DataError.
class SymbolReplacement
{
public:
    // The columns a pass rewrites.
    enum class Columns {
        NameSpecMakerUnit, // DrugName, DrugSpec, Manufacturer, DrugUnit
        Name,              // DrugName
        PinyinCode,        // PY_Code
    };

    // Called with the number of drugs done and the number in the dictionary; false stops the pass.
    using Progress = std::function<bool(int done, int total)>;

    explicit SymbolReplacement(SocketConnection &connection) : m_connection(connection) {}

    // Runs a pass; both symbols are trimmed first and an empty old symbol changes nothing.
    // Returns false when the progress callback stopped it (nothing changed then).
    bool run(Columns columns, const QString &oldSymbol, const QString &newSymbol, const Progress &progress = {});

private:
    SocketConnection &m_connection;
};

} // namespace qwn
