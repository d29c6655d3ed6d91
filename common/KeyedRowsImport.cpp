#include "common/KeyedRowsImport.h"

#include "common/TextRoutines.h"
#include "data/SocketConnection.h"
#include "data/TransactionScope.h"

#include <QSet>

namespace qwn {

namespace {

// Rows (and keys asked for) per statement: a few hundred statements instead of one a row, each
// short enough that translating it stays cheap (the server's cost per row grows with longer ones).
constexpr qsizetype kRowsPerStatement = 50;
// The keys named in the closing message; the count says how many more there are.
constexpr qsizetype kKeysNamed = 20;

// A key as the database compares texts.
QString folded(QString key)
{
    while (key.endsWith(u' '))
        key.chop(1);
    return key.toCaseFolded();
}

} // namespace

QString ImportOutcome::message(const QString &keyTitle) const
{
    QString text = QStringLiteral("新的数据导入成功！共导入 %1 条记录。").arg(added);
    if (!present.isEmpty()) {
        QStringList named = present.mid(0, kKeysNamed);
        if (present.size() > kKeysNamed)
            named << QStringLiteral("……");
        text += QStringLiteral("\n另有 %1 条记录的%2已存在，未导入：%3").arg(present.size()).arg(keyTitle, named.join(QStringLiteral("、")));
    }
    return text;
}

ImportOutcome KeyedRowsImport::addNew(SocketConnection &connection, const QString &provider, const QString &table,
                                      const QStringList &columns, const QString &keyColumn, const QList<ImportRow> &rows)
{
    ImportOutcome outcome;
    if (rows.isEmpty())
        return outcome;
    TransactionScope transaction(connection, provider);
    QSet<QString> present;
    for (qsizetype from = 0; from < rows.size(); from += kRowsPerStatement) {
        QStringList keys;
        for (const ImportRow &row : rows.mid(from, kRowsPerStatement))
            keys << sqlTextLiteral(row.key);
        const ResultSet found = connection.query(provider, QStringLiteral("select %1 from %2 where %1 in (%3)")
                                                                .arg(keyColumn, table, keys.join(QLatin1Char(','))));
        for (int r = 0; r < found.rowCount(); ++r)
            present.insert(folded(found.value(r, 0).toString()));
    }
    const QString head = QStringLiteral("insert into %1 (%2) values ").arg(table, columns.join(QLatin1Char(',')));
    QStringList values;
    const auto flush = [&] {
        if (!values.isEmpty())
            outcome.added += connection.execute(provider, head + values.join(QLatin1Char(',')));
        values.clear();
    };
    for (const ImportRow &row : rows) {
        if (present.contains(folded(row.key))) {
            outcome.present << row.key.trimmed();
            continue;
        }
        values << QLatin1Char('(') + row.values + QLatin1Char(')');
        if (values.size() == kRowsPerStatement)
            flush();
    }
    flush();
    transaction.commit();
    return outcome;
}

} // namespace qwn
