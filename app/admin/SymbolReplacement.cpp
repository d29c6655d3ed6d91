#include "app/admin/SymbolReplacement.h"

#include "common/TextRoutines.h"
#include "data/SocketConnection.h"
#include "data/TransactionScope.h"

namespace qwn {

namespace {

const QString kStatements = QStringLiteral("UserQry");

// Updates travel to the server this many at a time: one request each, and a chance to stop
// between them.
constexpr int kUpdatesPerRequest = 200;

QStringList columnNames(SymbolReplacement::Columns columns)
{
    switch (columns) {
    case SymbolReplacement::Columns::NameSpecMakerUnit:
        return {QStringLiteral("DrugName"), QStringLiteral("DrugSpec"), QStringLiteral("Manufacturer"), QStringLiteral("DrugUnit")};
    case SymbolReplacement::Columns::Name:
        return {QStringLiteral("DrugName")};
    case SymbolReplacement::Columns::PinyinCode:
        break;
    }
    return {QStringLiteral("PY_Code")};
}

} // namespace

bool SymbolReplacement::run(Columns columns, const QString &oldSymbol, const QString &newSymbol, const Progress &progress)
{
    const QString from = oldSymbol.trimmed();
    const QString to = newSymbol.trimmed();
    if (from.isEmpty())
        return true;
    const QStringList names = columnNames(columns);
    const ResultSet drugs = m_connection.query(QStringLiteral("UsersQuery"),
                                               QStringLiteral("select Drug_ID,") + names.join(QLatin1Char(','))
                                                   + QStringLiteral(" from DrugInfo order by Drug_ID"));
    const int total = drugs.rowCount();
    if (progress && !progress(0, total))
        return false;

    TransactionScope transaction(m_connection, kStatements);
    QStringList updates;
    auto send = [&] {
        if (!updates.isEmpty())
            m_connection.execute(kStatements, updates.join(QLatin1Char(';')));
        updates.clear();
    };
    for (int row = 0; row < total; ++row) {
        QStringList assignments;
        bool changed = false;
        for (int c = 0; c < names.size(); ++c) {
            const QString stored = drugs.value(row, c + 1).toString();
            const QString replaced = replaceAllText(stored.trimmed(), from, to);
            changed = changed || replaced != stored;
            assignments << names.at(c) + QStringLiteral("='") + quoteSqlText(replaced) + QLatin1Char('\'');
        }
        // A drug whose texts come out as they are needs no write.
        if (changed)
            updates << QStringLiteral("update DrugInfo set ") + assignments.join(QLatin1Char(',')) + QStringLiteral(" where Drug_ID=")
                    + QString::number(drugs.value(row, 0).toLongLong());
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
