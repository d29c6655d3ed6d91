/*
 * Reads Drug_ID and the chosen columns of every DrugInfo row in one query, then rewrites each text
 * with replaceAllText. Rows that changed become update statements, which are joined with
 * semicolons and sent in batches inside one transaction that commits only at the end. The progress
 * callback runs once before the first batch and once after each batch; a false answer returns
 * before the commit.
 */
#include "app/admin/SymbolReplacement.h"

#include "common/TextForms.h"
#include "data/SocketConnection.h"
#include "data/Sql.h"
#include "data/TransactionScope.h"

namespace qwn {

namespace {

// Provider for the transaction and the updates; the initial read goes through UsersQuery instead.
const QString kStatements = QStringLiteral("UserQry");

// Updates travel to the server this many at a time: one request each, and a chance to stop
// between them.
constexpr int kUpdatesPerRequest = 200;

QList<Sql> columnNames(SymbolReplacement::Columns columns)
{
    switch (columns) {
    case SymbolReplacement::Columns::NameSpecMakerUnit:
        // The column order here is the order of values after Drug_ID in the result, so value(row,
        // c + 1) pairs with names.at(c).
        return {"DrugName", "DrugSpec", "Manufacturer", "DrugUnit"};
    case SymbolReplacement::Columns::Name:
        return {"DrugName"};
    case SymbolReplacement::Columns::PinyinCode:
        break;
    }
    return {"PY_Code"};
}

} // namespace

bool SymbolReplacement::run(Columns columns, const QString &oldSymbol, const QString &newSymbol, const Progress &progress)
{
    const QString from = oldSymbol.trimmed();
    const QString to = newSymbol.trimmed();
    // With nothing to look for, the pass counts as done: no query runs and no callback is made.
    if (from.isEmpty())
        return true;
    const QList<Sql> names = columnNames(columns);
    const ResultSet drugs = m_connection.query(QStringLiteral("UsersQuery"),
                                               Sql("select Drug_ID,") + Sql::join(names, ",") + " from DrugInfo order by Drug_ID");
    const int total = drugs.rowCount();
    // A stop at this point comes before the transaction is opened.
    if (progress && !progress(0, total))
        return false;

    TransactionScope transaction(m_connection, kStatements);
    QList<Sql> updates;
    // Sends the collected updates as one request; an empty batch sends nothing but is still
    // cleared.
    auto send = [&] {
        if (!updates.isEmpty())
            m_connection.execute(kStatements, Sql::join(updates, ";"));
        updates.clear();
    };
    for (int row = 0; row < total; ++row) {
        QList<Sql> assignments;
        bool changed = false;
        for (int c = 0; c < names.size(); ++c) {
            const QString stored = drugs.value(row, c + 1).toString();
            // Stored text is trimmed before replacing but compared untrimmed, so trimming alone
            // counts as a change: " ab" with no match still becomes "ab" and is written.
            const QString replaced = replaceAllText(stored.trimmed(), from, to);
            changed = changed || replaced != stored;
            // Every chosen column is assigned, changed or not, so one statement carries the row's
            // whole set of texts.
            assignments << names.at(c) + "=" + Sql::text(replaced);
        }
        // A drug whose texts come out as they are needs no write.
        if (changed)
            updates << Sql("update DrugInfo set ") + Sql::join(assignments, ",") + " where Drug_ID=" + Sql::key(drugs.value(row, 0).toLongLong());
        // With 450 drugs, batches go out after rows 200, 400 and 450, and progress reports 200,
        // 400 and 450 of 450.
        if ((row + 1) % kUpdatesPerRequest == 0 || row + 1 == total) {
            send();
            if (progress && !progress(row + 1, total))
                return false;
        }
    }
    transaction.commit();
    return true;
}

} // namespace qwn
