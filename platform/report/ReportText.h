#pragma once

#include "platform/report/ReportExpression.h"

#include <QList>
#include <QString>

#include <functional>
#include <memory>

namespace qwn {

// The text of a text object: literal parts and [expression] parts. Inside an expression,
// brackets may nest and quoted texts may hold brackets; an ASCII "[" always opens an expression.
class ReportText
{
public:
    struct Part
    {
        QString literal;
        std::shared_ptr<const ReportExpression> expression; // null for a literal part
    };

    // Returns false with a message when an expression is malformed or a bracket is not closed.
    static bool parse(const QString &text, ReportText *out, QString *error);

    const QString &source() const { return m_source; }
    const QList<Part> &parts() const { return m_parts; }
    bool isEmpty() const { return m_parts.isEmpty(); }
    // Calls visit for every expression, and for every expression nested in it.
    void forEachExpression(const std::function<void(const ReportExpression &)> &visit) const;

private:
    QString m_source;
    QList<Part> m_parts;
};

} // namespace qwn
