/*
 * Splits a template text into literal runs and bracketed expressions parsed by
 * ReportExpression::parse, and walks the resulting expression trees. parse() scans left to right,
 * and forEachExpression() hands every expression, nested arguments included, to a callback.
 */
#include "platform/report/ReportText.h"

namespace qwn {

namespace {

// Pre-order and depth first: the callback sees an expression before any of its arguments.
void visitTree(const ReportExpression &expression, const std::function<void(const ReportExpression &)> &visit)
{
    visit(expression);
    for (const auto &argument : expression.arguments())
        visitTree(*argument, visit);
}

} // namespace

bool ReportText::parse(const QString &text, ReportText *out, QString *error)
{
    ReportText result;
    result.m_source = text;
    QString literal;
    qsizetype i = 0;
    while (i < text.size()) {
        const QChar c = text.at(i);
        if (c != QLatin1Char('[')) {
            literal.append(c);
            ++i;
            continue;
        }
        // Find the matching "]", skipping quoted texts.
        int depth = 0;
        QChar quote;
        qsizetype end = i;
        // The scan starts at the "[" itself, so depth becomes 1 at once; in "[a[b]c]" depth goes
        // 1, 2, 1, 0 and the source is "a[b]c".
        for (; end < text.size(); ++end) {
            const QChar d = text.at(end);
            if (!quote.isNull()) {
                if (d == quote)
                    quote = QChar();
            } else if (d == QLatin1Char('\'') || d == QLatin1Char('"')) {
                quote = d;
            } else if (d == QLatin1Char('[')) {
                ++depth;
            } else if (d == QLatin1Char(']') && --depth == 0) {
                break;
            }
        }
        // Ending the scan without depth 0 means the bracket is unclosed; *out is left untouched on
        // this and every other error path.
        if (end >= text.size()) {
            *error = QStringLiteral("\"%1\" 中的 \"[\" 没有对应的 \"]\"").arg(text.mid(i));
            return false;
        }
        const QString source = text.mid(i + 1, end - i - 1);
        QString message;
        auto expression = ReportExpression::parse(source, &message);
        if (!expression) {
            *error = QStringLiteral("表达式 [%1] 有误: %2").arg(source, message);
            return false;
        }
        // A literal run is flushed only when an expression follows it, so "a[b]c" gives literal
        // "a", expression b, literal "c", and two adjacent expressions get no empty literal
        // between them.
        if (!literal.isEmpty())
            result.m_parts.append({literal, nullptr});
        literal.clear();
        result.m_parts.append({QString(), expression});
        i = end + 1;
    }
    if (!literal.isEmpty())
        result.m_parts.append({literal, nullptr});
    *out = result;
    return true;
}

void ReportText::forEachExpression(const std::function<void(const ReportExpression &)> &visit) const
{
    for (const Part &part : m_parts) {
        if (part.expression)
            visitTree(*part.expression, visit);
    }
}

} // namespace qwn
