#pragma once

#include <QList>
#include <QString>
#include <QVariant>

#include <memory>

namespace qwn {

class ReportExpressionContext;

// One parsed expression of a template: literals, names (report variables and the engine's
// names such as PAGE#), dataset fields (members."Name"), function calls, arithmetic,
// comparison and the words and/or/not. Parsed once when the template loads; what the names mean
// is looked up while the report is prepared.
class ReportExpression
{
public:
    enum class Kind { Literal, Name, Field, Call, Unary, Binary };

    // nullptr and a message naming the fault when the text is not an expression.
    static std::shared_ptr<const ReportExpression> parse(const QString &text, QString *error);

    // Throws ReportEvaluationError.
    QVariant evaluate(const ReportExpressionContext &context) const;

    Kind kind() const { return m_kind; }
    const QString &name() const { return m_name; }        // Name, Call (upper case), Field dataset
    const QString &field() const { return m_field; }      // Field
    const QString &op() const { return m_op; }            // Unary, Binary
    const QVariant &value() const { return m_value; }     // Literal
    const QList<std::shared_ptr<const ReportExpression>> &arguments() const { return m_arguments; }
    bool isAggregate() const;
    const QString &source() const { return m_source; }

private:
    friend class ReportExpressionParser;
    Kind m_kind = Kind::Literal;
    QString m_name;
    QString m_field;
    QString m_op;
    QVariant m_value;
    QString m_source;
    QList<std::shared_ptr<const ReportExpression>> m_arguments;
};

// Why an expression could not be evaluated; the message names the fault for the template's author.
struct ReportEvaluationError
{
    QString message;
};

// What the names of an expression mean at the moment it is evaluated.
class ReportExpressionContext
{
public:
    virtual ~ReportExpressionContext();
    // A report variable or one of the engine's names (PAGE#, TOTALPAGES, DATE, TIME).
    virtual QVariant nameValue(const QString &name) const = 0;
    virtual QVariant fieldValue(const QString &dataset, const QString &field) const = 0;
    // The running result of SUM or COUNT for the place where it is printed.
    virtual QVariant aggregateValue(const ReportExpression *aggregate) const = 0;
};

} // namespace qwn
