#pragma once

#include <QByteArray>
#include <QByteArrayView>

#include <optional>
#include <vector>

namespace qwn {

// One SQLite statement with the literals that are only values taken out as parameters, so that the
// statement prepared once serves every text of the same shape: a till's lookups differ only in the
// key they compare with. A literal stays in the text wherever its text or its value could change
// what the statement does or answers beyond the value itself:
// - in a select list (SQLite names an unnamed column by the text of its expression), ORDER BY and
//   GROUP BY (a number there names a column), LIMIT and OFFSET (the planner reads them), anywhere
//   outside the conditions (WHERE, ON, HAVING), the VALUES of an insert and the values of an
//   update's SET;
// - as a name (before or after a dot, an update's target column);
// - numbers other than plain integers (a decimal's binary value is SQLite's reading of it), and
//   texts longer than kLongestLiteral (SQLite's length limit stops those while the statement is read);
// - the integers 0 and 1 in a condition: the planner guesses that an equality with -1, 0 or 1 (a
//   flag) holds for half the rows, and with any other value or a parameter for a quarter. On a
//   large table the smaller guess can turn a walk of one index in the order asked for into
//   reading every row and sorting them, so these few values stay in the text, and each has its
//   own statement.
// Parameters take no affinity and no collation, as literals take none, and the planner of this
// SQLite reads no other value of a parameter but a LIKE pattern's (for which it prepares the
// statement again). What it would read are the indexes on expressions and the partial indexes,
// whose terms match only literals: where a schema has either, the caller keeps every literal
// (literals false).
struct ParameterizedStatement
{
    QByteArray text; // with the literals taken out as :l1, :l2, ... in order
    struct Value
    {
        bool isText = true;
        QByteArray text;  // undoubled quotes
        qint64 integer = 0;
    };
    std::vector<Value> values; // :l1 first
};

constexpr qsizetype kLongestLiteral = 4096;

// The statement as the cache keeps it, or nothing when it keeps none of its kind: not a single
// SELECT, WITH, INSERT, REPLACE, UPDATE or DELETE, or naming parameters of SQLite's own forms (?,
// :x, $x), which the client's text cannot have meant. With literals false, or none to take out,
// the text is the statement's own.
std::optional<ParameterizedStatement> parameterizeLiterals(QByteArrayView sql, bool literals);

// Whether the text of an index (sqlite_master's sql) makes an index on expressions or a partial one.
bool indexMatchesLiterals(QByteArrayView createIndex);

} // namespace qwn
