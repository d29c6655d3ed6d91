/*
 * Turns spreadsheet rows into guarded INSERT statements and runs them. statements() finds each
 * configured column by its heading in the first row and skips rows whose trimmed key is blank or
 * listed. It converts every cell through value() into NULL, a quoted text or a number, and wraps
 * each row in an insert-select with a not-exists check on the key column. insertNew() sends the
 * statements in batches of kStatementsPerRequest inside one TransactionScope, committed only after
 * the last batch.
 */
#include "common/SheetImport.h"

#include "common/TextRoutines.h"
#include "data/NumberText.h"
#include "data/SocketConnection.h"
#include "data/TransactionScope.h"

#include <cmath>

namespace qwn {

namespace {

// Statements sent to the server in one request; the whole import stays one transaction.
constexpr qsizetype kStatementsPerRequest = 500;

QString withoutTrailingBlanks(const QString &text)
{
    qsizetype end = text.size();
    while (end > 0 && text.at(end - 1).isSpace())
        --end;
    return text.left(end);
}

} // namespace

SheetImport::SheetImport(const QString &table, const QList<Column> &columns, const QString &keyHeading)
    : m_table(table), m_columns(columns), m_keyHeading(keyHeading)
{
}

// Where each column's heading stands in the sheet (the first when a heading repeats).
QList<int> SheetImport::headingColumns(const QStringList &headings) const
{
    QStringList trimmed;
    for (const QString &heading : headings)
        trimmed << heading.trimmed();
    QList<int> found;
    for (const Column &column : m_columns) {
        // Only the sheet's headings are trimmed; the configured heading must match exactly, letter
        // case included.
        const int at = int(trimmed.indexOf(column.heading));
        if (at < 0)
            throw SheetImportError(QStringLiteral("表中没有[") + column.heading + QStringLiteral("]列"));
        found << at;
    }
    return found;
}

QString SheetImport::value(const QString &cell, const Column &column, int row) const
{
    // Only a truly empty cell is NULL. A cell of blanks is not empty, so in a Text column it
    // becomes a quoted text of blanks.
    if (cell.isEmpty())
        return QStringLiteral("NULL");
    if (column.kind == Kind::Text)
        return sqlTextLiteral(cell);
    double number = 0;
    const QString text = withoutTrailingBlanks(cell);
    const bool read = readNumberText(text, &number);
    // An Integer column needs a whole number within the int range. For example, 12.0 passes, while
    // 12.5 or 3000000000 throws, naming the sheet row.
    if (!read || (column.kind == Kind::Integer && (number != std::trunc(number) || std::abs(number) > 2147483647.0)))
        throw SheetImportError(QStringLiteral("第") + QString::number(row) + QStringLiteral("行[") + column.heading
                               + QStringLiteral("]的值") + cell + QStringLiteral("不是有效的数"));
    return generalNumberText(number);
}

QStringList SheetImport::statements(const QList<QStringList> &rows) const
{
    if (rows.isEmpty())
        throw SheetImportError(QStringLiteral("表中没有列标题"));
    const QList<int> at = headingColumns(rows.constFirst());
    qsizetype keyAt = -1;
    QStringList names;
    for (qsizetype k = 0; k < m_columns.size(); ++k) {
        names << m_columns.at(k).column;
        if (m_columns.at(k).heading == m_keyHeading)
            keyAt = k;
    }
    Q_ASSERT(keyAt >= 0);
    const Column &key = m_columns.at(keyAt);
    const QString head = QStringLiteral("insert into ") + m_table + QStringLiteral(" (") + names.join(QLatin1Char(','))
                         + QStringLiteral(") select ");
    QStringList result;
    for (qsizetype r = 1; r < rows.size(); ++r) {
        const QStringList &cells = rows.at(r);
        // QStringList::value gives an empty text past the end, so a row shorter than the headings
        // reads its missing cells as empty, and they become NULL instead of failing.
        const QString keyText = cells.value(at.at(keyAt));
        if (keyText.trimmed().isEmpty() || m_skippedKeys.contains(keyText.trimmed()))
            continue;
        QStringList values;
        for (qsizetype k = 0; k < m_columns.size(); ++k)
            values << value(cells.value(at.at(k)), m_columns.at(k), int(r + 1));
        result << head + values.join(QLatin1Char(',')) + QStringLiteral(" where not exists (select * from ") + m_table
                      + QStringLiteral(" where ") + key.column + QLatin1Char('=') + values.at(keyAt) + QLatin1Char(')');
    }
    return result;
}

qint64 SheetImport::insertNew(SocketConnection &connection, const QString &provider, const QList<QStringList> &rows) const
{
    const QStringList all = statements(rows);
    qint64 added = 0;
    TransactionScope transaction(connection, provider);
    // 1200 statements go as three requests of 500, 500 and 200, joined by newlines, and the row
    // counts each request reports are summed.
    for (qsizetype from = 0; from < all.size(); from += kStatementsPerRequest)
        added += connection.execute(provider, all.mid(from, kStatementsPerRequest).join(QLatin1Char('\n')));
    transaction.commit();
    return added;
}

} // namespace qwn
