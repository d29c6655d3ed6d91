/*
 * Reads the text format of tables into fields, a head and blocks, writes those blocks into a
 * connection, and checks stored tables against blocks. parse walks the lines once, keeping a
 * pointer to the open block that header lines set and statement lines clear. insertRows turns each
 * row into an insert of quoted texts. compareTable selects a block's columns and hands the result
 * to compareResult, which matches each cell with cellMatches: NULL against null, numbers within
 * 1e-8, and everything else against the pattern that cellPattern builds from the expected cell's
 * placeholders.
 */
#include "tests/support/RowsText.h"

#include "data/Sql.h"
#include "data/NumberText.h"
#include "data/SocketConnection.h"

#include <QFile>
#include <QRegularExpression>

#include <cmath>

namespace qwn::test {

namespace {

// The same text stands for no value in expected cells, in cells written by insertRows and in
// stored values shown back.
const QString kNull = QStringLiteral("NULL");

// Empty pieces are kept: "a||b" gives three cells with an empty middle one, which parse rejects as
// a column name.
QStringList cells(const QString &line)
{
    QStringList result;
    for (const QString &cell : line.split(QLatin1Char('|')))
        result << cell.trimmed();
    return result;
}

// An expected cell that reads as a number is compared as one.
bool asNumber(const QString &text, double *value)
{
    // Only plain decimals count: "10" and "-4.5" compare as numbers, while "1e3", "+1" and ".5"
    // compare as text.
    static const QRegularExpression number(QStringLiteral("^-?\\d+(\\.\\d+)?$"));
    return number.match(text).hasMatch() && readNumberText(text, value);
}

// The expected cell as a pattern: literal text, placeholders as groups; the {now} groups are
// checked against the run's minute afterwards.
QRegularExpression cellPattern(const QString &expected, const CellContext &context)
{
    static const QRegularExpression placeholder(QStringLiteral("\\{(bill|today|now|\\*)\\}"));
    QString pattern = QStringLiteral("^");
    qsizetype at = 0;
    for (auto it = placeholder.globalMatch(expected); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        // Text between placeholders is escaped, so a "." or "(" in an expected cell matches only
        // itself.
        pattern += QRegularExpression::escape(expected.mid(at, m.capturedStart() - at));
        const QString name = m.captured(1);
        if (name == QLatin1String("bill"))
            pattern += QRegularExpression::escape(context.bill);
        else if (name == QLatin1String("today"))
            pattern += QRegularExpression::escape(context.to.date().toString(QStringLiteral("yyyy-MM-dd")));
        else if (name == QLatin1String("now"))
            pattern += QStringLiteral("(?<now>\\d{4}-\\d{2}-\\d{2} \\d{2}:\\d{2}:\\d{2})");
        else
            pattern += QStringLiteral(".*");
        at = m.capturedEnd();
    }
    // The pattern is anchored at both ends, so the whole stored text must match: with bill XS7,
    // "{bill}-1" matches XS7-1 and not XS7-10.
    pattern += QRegularExpression::escape(expected.mid(at)) + QStringLiteral("$");
    return QRegularExpression(pattern, QRegularExpression::DotMatchesEverythingOption);
}

} // namespace

RowsText RowsText::parse(const QString &text)
{
    RowsText result;
    TableRows *block = nullptr;
    const QStringList lines = text.split(QLatin1Char('\n'));
    static const QRegularExpression header(QStringLiteral("^\\[([A-Za-z_][A-Za-z0-9_]*)\\]\\s*(.*)$"));
    static const QRegularExpression field(QStringLiteral("^([A-Za-z][A-Za-z0-9_]*):\\s?(.*)$"));
    for (int n = 0; n < lines.size(); ++n) {
        const QString line = lines.at(n).trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        // Tested before the header and field patterns, so "sql:" is never read as a field.
        // Clearing block means a row can't follow a statement without a new header.
        if (line.startsWith(QLatin1String("sql:"))) {
            TableRows statement;
            statement.statement = line.mid(4).trimmed();
            statement.line = n + 1;
            result.blocks << statement;
            block = nullptr;
            continue;
        }
        if (const QRegularExpressionMatch m = header.match(line); m.hasMatch()) {
            TableRows table;
            table.table = m.captured(1);
            table.columns = cells(m.captured(2));
            table.line = n + 1;
            if (table.columns.contains(QString())) {
                result.error = QStringLiteral("line %1: a column without a name").arg(n + 1);
                return result;
            }
            result.blocks << table;
            // The pointer is taken after the append and is replaced or cleared at every later
            // append, so a move of the list's storage never leaves it dangling.
            block = &result.blocks.last();
            continue;
        }
        if (!block) {
            result.head += lines.at(n) + QLatin1Char('\n');
            const QRegularExpressionMatch m = field.match(line);
            // A field is allowed only before the first block or statement; after one, a line
            // outside any block is an error.
            if (!m.hasMatch() || !result.blocks.isEmpty()) {
                result.error = QStringLiteral("line %1: neither a field, a statement nor a row of a table: %2").arg(n + 1).arg(line);
                return result;
            }
            // A repeated key keeps its last value.
            result.fields.insert(m.captured(1), m.captured(2).trimmed());
            continue;
        }
        const QStringList row = cells(line);
        // For "1 | 2" under the three columns of Stock, this gives "line N: 2 cells for the 3
        // columns of Stock".
        if (row.size() != block->columns.size()) {
            result.error = QStringLiteral("line %1: %2 cells for the %3 columns of %4")
                               .arg(n + 1)
                               .arg(row.size())
                               .arg(block->columns.size())
                               .arg(block->table);
            return result;
        }
        block->rows << row;
    }
    return result;
}

RowsText RowsText::read(const QString &path)
{
    QFile file(path);
    // A missing file gives an empty text with no error, so the caller sees it as read.
    if (!file.exists())
        return {};
    if (!file.open(QIODevice::ReadOnly)) {
        RowsText failed;
        failed.error = QStringLiteral("cannot read ") + path;
        return failed;
    }
    return parse(QString::fromUtf8(file.readAll()));
}

void insertRows(SocketConnection &connection, const RowsText &rows)
{
    const QString provider = QStringLiteral("CommandQry");
    for (const TableRows &block : rows.blocks) {
        if (!block.statement.isEmpty()) {
            connection.execute(provider, block.statement);
            continue;
        }
        for (const QStringList &row : block.rows) {
            QStringList values;
            for (const QString &cell : row)
                values << (cell == kNull ? QStringLiteral("NULL") : Sql::text(cell).text());
            connection.execute(provider, QStringLiteral("insert into ") + block.table + QStringLiteral(" (") + block.columns.join(QLatin1Char(','))
                                             + QStringLiteral(") values (") + values.join(QLatin1Char(',')) + QLatin1Char(')'));
        }
    }
}

QString cellText(const QVariant &value)
{
    // An invalid value and a null value both read as NULL.
    if (!value.isValid() || value.isNull())
        return kNull;
    switch (value.typeId()) {
    case QMetaType::Double:
        return generalNumberText(value.toDouble());
    case QMetaType::LongLong:
    case QMetaType::Int:
        return QString::number(value.toLongLong());
    default:
        return value.toString();
    }
}

bool cellMatches(const QString &expected, const QVariant &actual, const CellContext &context)
{
    const bool isNull = !actual.isValid() || actual.isNull();
    // NULL matches only a null value, and a null value matches only NULL.
    if (expected == kNull || isNull)
        return expected == kNull && isNull;
    double want = 0;
    double have = 0;
    const QString stored = cellText(actual);
    // Values are compared as numbers only when both sides read as one: expected "4.5" matches a
    // stored 4.500000001, since the difference of 1e-9 is under 1e-8.
    if (asNumber(expected, &want) && readNumberText(stored, &have))
        return std::abs(want - have) < 1e-8;
    const QRegularExpressionMatch m = cellPattern(expected, context).match(stored);
    if (!m.hasMatch())
        return false;
    const QString now = m.captured(QStringLiteral("now"));
    if (now.isEmpty())
        return true;
    const QDateTime at = QDateTime::fromString(now, QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    // The time captured for {now} must fall between from and to, widened by a second on each side.
    return at.isValid() && at >= context.from.addSecs(-1) && at <= context.to.addSecs(1);
}

QString compareResult(const ResultSet &stored, const TableRows &expected, const CellContext &context)
{
    QList<int> columns;
    for (const QString &name : expected.columns) {
        const int column = stored.columnIndex(name);
        if (column < 0) {
            QStringList names;
            for (const ResultColumn &c : stored.columns)
                names << c.name;
            return QStringLiteral("%1 has no column %2, only %3").arg(expected.table, name, names.join(QStringLiteral(", ")));
        }
        columns << column;
    }
    QString difference;
    // A different row count is reported without comparing cells.
    if (stored.rowCount() != expected.rows.size()) {
        difference = QStringLiteral("%1 holds %2 rows, the case expects %3").arg(expected.table).arg(stored.rowCount()).arg(expected.rows.size());
    } else {
        for (int r = 0; r < stored.rowCount() && difference.isEmpty(); ++r) {
            for (int c = 0; c < columns.size(); ++c) {
                if (!cellMatches(expected.rows.at(r).at(c), stored.value(r, columns.at(c)), context)) {
                    difference = QStringLiteral("%1 row %2 column %3: expected \"%4\", stored \"%5\"")
                                     .arg(expected.table)
                                     .arg(r + 1)
                                     .arg(expected.columns.at(c), expected.rows.at(r).at(c), cellText(stored.value(r, columns.at(c))));
                    // The break leaves the row, and the empty-check in the outer loop then stops
                    // it, so only the first differing cell is named.
                    break;
                }
            }
        }
    }
    if (difference.isEmpty())
        return difference;
    difference += QStringLiteral("\nstored rows of [%1] %2:").arg(expected.table, expected.columns.join(QStringLiteral(" | ")));
    // Whatever differed, every stored row is listed on the block's columns, in the result's order.
    for (int r = 0; r < stored.rowCount(); ++r) {
        QStringList row;
        for (const int c : std::as_const(columns))
            row << cellText(stored.value(r, c));
        difference += QStringLiteral("\n") + row.join(QStringLiteral(" | "));
    }
    return difference;
}

QString compareTable(SocketConnection &connection, const TableRows &expected, const CellContext &context)
{
    QStringList order;
    // Rows are ordered by column positions: for columns Stock_ID | Drug_ID the query is "select
    // Stock_ID,Drug_ID from Stock order by 1,2".
    for (int c = 1; c <= expected.columns.size(); ++c)
        order << QString::number(c);
    return compareResult(connection.query(QStringLiteral("CommandQry"), QStringLiteral("select ") + expected.columns.join(QLatin1Char(','))
                                                                             + QStringLiteral(" from ") + expected.table
                                                                             + QStringLiteral(" order by ") + order.join(QLatin1Char(','))),
                         expected, context);
}

} // namespace qwn::test
