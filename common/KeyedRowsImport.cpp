/*
 * Adds sheet rows to a table only when their key is new, and records every row it leaves out.
 * addNew first drops blank and repeated keys. It then asks the table, 50 keys at a time, which
 * keys exist, and inserts the rest 50 rows a statement, all in one transaction.
 * ImportOutcome::message and detail turn the skipped rows into the closing text and the per-row
 * list. Keys are compared after folded, on both the sheet's side and the table's.
 */
#include "common/KeyedRowsImport.h"

#include "data/SocketConnection.h"
#include "data/TransactionScope.h"

#include <QHash>
#include <QSet>

#include <algorithm>

namespace qwn {

namespace {

// Rows (and keys asked for) per statement: a few hundred statements instead of one a row, each
// short enough that translating it stays cheap (the server's cost per row grows with longer ones).
constexpr qsizetype kRowsPerStatement = 50;
// A key as the database compares texts.
QString folded(QString key)
{
    // Only trailing spaces are removed, so leading spaces still count. For example, "Ab  " and
    // "aB" both fold to "ab".
    while (key.endsWith(u' '))
        key.chop(1);
    return key.toCaseFolded();
}

} // namespace

QString ImportOutcome::message(const QString &keyTitle) const
{
    QString text = QStringLiteral("新的数据导入成功！共导入 %1 条记录。").arg(added);
    if (skipped.isEmpty())
        return text;
    // One counter per Reason, indexed by its value; the five slots cover the five reasons.
    QList<qsizetype> counts(5, 0);
    for (const SkippedRow &row : skipped)
        ++counts[int(row.reason)];
    QStringList reasons;
    if (counts.at(int(SkippedRow::Reason::Present)))
        reasons << QStringLiteral("%1 行的%2已存在").arg(counts.at(int(SkippedRow::Reason::Present))).arg(keyTitle);
    if (counts.at(int(SkippedRow::Reason::Repeated)))
        reasons << QStringLiteral("%1 行的%2在表中重复").arg(counts.at(int(SkippedRow::Reason::Repeated))).arg(keyTitle);
    if (counts.at(int(SkippedRow::Reason::NoKey)))
        reasons << QStringLiteral("%1 行没有%2").arg(counts.at(int(SkippedRow::Reason::NoKey))).arg(keyTitle);
    if (counts.at(int(SkippedRow::Reason::Total)))
        reasons << QStringLiteral("%1 行是合计行").arg(counts.at(int(SkippedRow::Reason::Total)));
    if (counts.at(int(SkippedRow::Reason::Refused)))
        reasons << QStringLiteral("%1 行的内容有误").arg(counts.at(int(SkippedRow::Reason::Refused)));
    return text + QStringLiteral("\n另有 %1 行未导入：%2。每一行见“详细>>>”。").arg(skipped.size()).arg(reasons.join(QStringLiteral("，")));
}

QString ImportOutcome::detail(const QString &keyTitle) const
{
    QStringList lines;
    for (const SkippedRow &row : skipped) {
        const QString head = QStringLiteral("第%1行：").arg(row.sheetRow);
        switch (row.reason) {
        case SkippedRow::Reason::Present:
            lines << head + QStringLiteral("%1“%2”已存在").arg(keyTitle, row.key);
            break;
        case SkippedRow::Reason::Repeated:
            // firstRow is set only for Repeated rows; every other reason leaves it 0.
            lines << head + QStringLiteral("%1“%2”与第%3行重复").arg(keyTitle, row.key).arg(row.firstRow);
            break;
        case SkippedRow::Reason::NoKey:
            lines << head + QStringLiteral("没有%1").arg(keyTitle);
            break;
        case SkippedRow::Reason::Total:
            lines << head + QStringLiteral("合计行");
            break;
        case SkippedRow::Reason::Refused:
            lines << head + row.why;
            break;
        }
    }
    return lines.join(QLatin1Char('\n'));
}

ImportOutcome KeyedRowsImport::addNew(SocketConnection &connection, const QString &provider, const QString &table,
                                      const QStringList &columns, const QString &keyColumn, const CheckedSheet &sheet)
{
    ImportOutcome outcome;
    // Rows the sheet check already left out are carried over, so the outcome lists both kinds.
    outcome.skipped = sheet.skipped;
    // Rows without a key and repeats of an earlier row's key are left out before the table is asked.
    QList<ImportRow> rows;
    QHash<QString, qsizetype> firstRowOf;
    for (const ImportRow &row : sheet.rows) {
        const QString key = folded(row.key);
        // trimmed also catches blanks other than trailing spaces, which folded keeps.
        if (key.trimmed().isEmpty()) {
            outcome.skipped.append({row.sheetRow, QString(), SkippedRow::Reason::NoKey, 0, QString()});
        } else if (const auto first = firstRowOf.constFind(key); first != firstRowOf.cend()) {
            outcome.skipped.append({row.sheetRow, row.key.trimmed(), SkippedRow::Reason::Repeated, first.value(), QString()});
        } else {
            firstRowOf.insert(key, row.sheetRow);
            rows.append(row);
        }
    }
    // Skipped rows arrive in three batches: the sheet's own, blank or repeated keys, and keys
    // already present. A stable sort by sheet row restores sheet order and keeps the order of
    // entries that share a row.
    const auto bySheetRow = [&outcome] {
        std::stable_sort(outcome.skipped.begin(), outcome.skipped.end(),
                         [](const SkippedRow &a, const SkippedRow &b) { return a.sheetRow < b.sheetRow; });
    };
    // With nothing to ask or insert, no transaction is opened.
    if (rows.isEmpty()) {
        bySheetRow();
        return outcome;
    }
    const Sql tableName = Sql::name(table);
    const Sql keyName = Sql::name(keyColumn);
    // Opened before the first question, so the presence check and the inserts share one
    // transaction. commit below is reached only after every statement has returned.
    TransactionScope transaction(connection, provider);
    QSet<QString> present;
    for (qsizetype from = 0; from < rows.size(); from += kRowsPerStatement) {
        QList<Sql> keys;
        // mid gives at most 50 rows, so 120 rows make three questions of 50, 50 and 20 keys.
        for (const ImportRow &row : rows.mid(from, kRowsPerStatement))
            keys << Sql::text(row.key);
        const ResultSet found = connection.query(provider, Sql("select ") + keyName + " from " + tableName + " where " + keyName
                                                               + " in (" + Sql::join(keys, ",") + ")");
        for (int r = 0; r < found.rowCount(); ++r)
            present.insert(folded(found.value(r, 0).toString()));
    }
    const Sql head = Sql("insert into ") + tableName + " (" + Sql::names(columns) + ") values ";
    QList<Sql> values;
    const auto flush = [&] {
        if (!values.isEmpty())
            outcome.added += connection.execute(provider, head + Sql::join(values, ","));
        values.clear();
    };
    for (const ImportRow &row : rows) {
        if (present.contains(folded(row.key))) {
            outcome.skipped.append({row.sheetRow, row.key.trimmed(), SkippedRow::Reason::Present, 0, QString()});
            continue;
        }
        values << Sql("(") + row.values + ")";
        // A full batch of 50 is sent at once; the flush after the loop sends the rest.
        if (values.size() == kRowsPerStatement)
            flush();
    }
    flush();
    transaction.commit();
    bySheetRow();
    return outcome;
}

} // namespace qwn
