#pragma once

#include "data/FieldValue.h"
#include "wire/ResultSet.h"

#include <QList>
#include <QString>
#include <QVariant>

#include <memory>

namespace qwn {

// A dataset's filter: comparisons of fields with quoted texts, numbers or other fields
// (=, <>, <, <=, >, >=), joined with and, or, not and parentheses. A text ending in "*" compared
// with = or <> matches every value that begins with the text before it. A comparison with a
// null value is neither true nor false, so a row whose field is null passes neither
// "X = 'a'" nor "X <> 'a'". Date fields compare as dates, numbers as numbers, texts by case.
class FilterExpression
{
public:
    FilterExpression();
    ~FilterExpression();
    FilterExpression(const FilterExpression &);
    FilterExpression &operator=(const FilterExpression &);

    // Throws DataError naming the expression when its syntax is wrong.
    static FilterExpression parse(const QString &text);

    QString text() const { return m_text; }
    bool isEmpty() const { return !m_root; }

    // Resolves the field names against the columns of a result; throws DataError for an unknown
    // field or a literal that cannot be compared with its date field.
    void bind(const QList<ResultColumn> &columns, const QList<FieldKind> &kinds);
    // Whether a row of the result passes; the expression must be bound to its columns.
    bool matches(const ResultSet &data, int row) const;

    struct Node;

private:
    QString m_text;
    std::shared_ptr<Node> m_root;
};

} // namespace qwn
