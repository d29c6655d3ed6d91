/*
 * Parses template expression text into a tree of ReportExpression nodes and evaluates that tree
 * against a ReportExpressionContext. The parser is recursive descent with precedence from loosest
 * to tightest: or, and, not, comparison, plus and minus, times and divide, unary sign, then
 * primary values. Each level builds Binary or Unary nodes, folding to the left. Parse and
 * evaluation faults both travel as a thrown ReportEvaluationError: parse catches it and returns
 * nullptr with the message, while evaluate lets it propagate. Names, fields and aggregates are
 * resolved only while evaluating, through the context, and calls other than SUM, COUNT and IF go
 * to the shared function registry.
 */
#include "platform/report/ReportExpression.h"

#include "platform/report/ReportFunctionRegistry.h"
#include "platform/report/ReportValue.h"

#include <QDateTime>

namespace qwn {

ReportExpressionContext::~ReportExpressionContext() = default;

namespace {

// A name begins with a letter or underscore; digits and '#' may only follow, so PAGE# is one name,
// while in 1abc the 1 is read as a number and the rest is left over.
bool isNameStart(QChar c)
{
    return c.isLetter() || c == QLatin1Char('_');
}

// Counting '#' as part of a name also stops takeWord from matching a keyword that runs on into
// '#', such as or#.
bool isNamePart(QChar c)
{
    return c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('#');
}

// Evaluation faults use the same exception type as parse faults, so callers catch one type for
// both.
[[noreturn]] void fail(const QString &message)
{
    throw ReportEvaluationError{message};
}

} // namespace

// Recursive descent over the text; positions in messages count from 1.
class ReportExpressionParser
{
public:
    explicit ReportExpressionParser(const QString &text) : m_text(text) {}

    // Parses the whole text. Anything left after the loosest level is an error naming the 1-based
    // position and the leftover text: for "1 2" the parse stops after 1, and the message names
    // character 3 and "2".
    std::shared_ptr<ReportExpression> parseAll()
    {
        auto expression = parseOr();
        skipBlanks();
        if (m_pos < m_text.size())
            throw ReportEvaluationError{QStringLiteral("第 %1 个字符处多出了 \"%2\"").arg(m_pos + 1).arg(m_text.mid(m_pos))};
        return expression;
    }

private:
    using Node = std::shared_ptr<ReportExpression>;

    void skipBlanks()
    {
        while (m_pos < m_text.size() && m_text.at(m_pos).isSpace())
            ++m_pos;
    }

    // Matches a keyword without regard to case, and only when the next character cannot continue a
    // name, so "order" is not read as "or". On a miss m_pos stays after the skipped blanks, which
    // every later step would skip anyway.
    bool takeWord(const char *word)
    {
        skipBlanks();
        const QString w = QString::fromLatin1(word);
        if (m_text.mid(m_pos, w.size()).compare(w, Qt::CaseInsensitive) != 0)
            return false;
        const qsizetype end = m_pos + w.size();
        if (end < m_text.size() && isNamePart(m_text.at(end)))
            return false;
        m_pos = end;
        return true;
    }

    // Matches a symbol exactly; where one symbol is a prefix of another, the callers try the
    // longer one first.
    bool take(const char *symbol)
    {
        skipBlanks();
        const QString s = QString::fromLatin1(symbol);
        if (m_text.mid(m_pos, s.size()) != s)
            return false;
        m_pos += s.size();
        return true;
    }

    // At the end of the text the message says the expression is incomplete; otherwise it names the
    // 1-based position of what was found instead.
    [[noreturn]] void expected(const QString &what)
    {
        if (m_pos >= m_text.size())
            throw ReportEvaluationError{QStringLiteral("表达式不完整, 缺少%1").arg(what)};
        throw ReportEvaluationError{QStringLiteral("第 %1 个字符处应为%2").arg(m_pos + 1).arg(what)};
    }

    // The left operand is always argument 0 and the right argument 1, which is what evaluate
    // reads.
    static Node binary(const QString &op, Node left, Node right)
    {
        auto node = std::make_shared<ReportExpression>();
        node->m_kind = ReportExpression::Kind::Binary;
        node->m_op = op;
        node->m_arguments = {left, right};
        return node;
    }

    static Node unary(const QString &op, Node operand)
    {
        auto node = std::make_shared<ReportExpression>();
        node->m_kind = ReportExpression::Kind::Unary;
        node->m_op = op;
        node->m_arguments = {operand};
        return node;
    }

    // Loosest level; the loop folds to the left, so "a or b or c" becomes (a or b) or c.
    Node parseOr()
    {
        Node left = parseAnd();
        while (takeWord("or"))
            left = binary(QStringLiteral("or"), left, parseAnd());
        return left;
    }

    // "and" binds tighter than "or": "a or b and c" is a or (b and c).
    Node parseAnd()
    {
        Node left = parseNot();
        while (takeWord("and"))
            left = binary(QStringLiteral("and"), left, parseNot());
        return left;
    }

    // "not" recurses on itself, so "not not x" nests two Unary nodes. It binds looser than
    // comparison, so "not a = b" negates the whole comparison.
    Node parseNot()
    {
        if (takeWord("not"))
            return unary(QStringLiteral("not"), parseNot());
        return parseComparison();
    }

    // Takes at most one comparison: "a < b < c" parses a < b and leaves "< c", which parseAll
    // rejects as extra text.
    Node parseComparison()
    {
        Node left = parseSum();
        // The two-character operators come first, so "<=" is not read as "<" followed by "=", nor
        // "<>" as "<" then ">".
        for (const char *op : {"<>", "<=", ">=", "=", "<", ">"}) {
            if (take(op))
                return binary(QString::fromLatin1(op), left, parseSum());
        }
        return left;
    }

    // Left to right: "1 - 2 - 3" gives (1 - 2) - 3 = -4.
    Node parseSum()
    {
        Node left = parseProduct();
        for (;;) {
            if (take("+"))
                left = binary(QStringLiteral("+"), left, parseProduct());
            else if (take("-"))
                left = binary(QStringLiteral("-"), left, parseProduct());
            else
                return left;
        }
    }

    // Binds tighter than sums: "1 + 2 * 3" gives 1 + (2 * 3) = 7.
    Node parseProduct()
    {
        Node left = parseUnary();
        for (;;) {
            if (take("*"))
                left = binary(QStringLiteral("*"), left, parseUnary());
            else if (take("/"))
                left = binary(QStringLiteral("/"), left, parseUnary());
            else
                return left;
        }
    }

    // Signs may repeat: "--2" is a minus of a minus of 2. A leading '+' is dropped without making
    // a node.
    Node parseUnary()
    {
        if (take("-"))
            return unary(QStringLiteral("-"), parseUnary());
        if (take("+"))
            return parseUnary();
        return parsePrimary();
    }

    // Returns the text without its quotes and leaves m_pos just after the closing quote, so
    // 'it''s' yields it's. Reaching the end first throws.
    QString quoted(QChar quote)
    {
        // m_pos is on the opening quote; a doubled quote stands for one.
        QString text;
        ++m_pos;
        for (;;) {
            if (m_pos >= m_text.size())
                throw ReportEvaluationError{QStringLiteral("引号 %1 没有结束").arg(quote)};
            const QChar c = m_text.at(m_pos++);
            if (c == quote) {
                if (m_pos < m_text.size() && m_text.at(m_pos) == quote) {
                    text.append(quote);
                    ++m_pos;
                    continue;
                }
                return text;
            }
            text.append(c);
        }
    }

    // Collects name characters from m_pos. Every caller has checked the first one with
    // isNameStart, so the result is never empty.
    QString name()
    {
        const qsizetype start = m_pos;
        while (m_pos < m_text.size() && isNamePart(m_text.at(m_pos)))
            ++m_pos;
        return m_text.mid(start, m_pos - start);
    }

    // Chooses the kind of value by its first character: a bracket, a single-quoted text, a number,
    // or a name that may turn out to be a call or a dataset field.
    Node parsePrimary()
    {
        skipBlanks();
        if (m_pos >= m_text.size())
            expected(QStringLiteral("一个值"));
        const QChar c = m_text.at(m_pos);
        auto node = std::make_shared<ReportExpression>();
        // Round and square brackets group alike, but each must be closed by its own kind. No node
        // is made for the brackets themselves.
        if (c == QLatin1Char('(') || c == QLatin1Char('[')) {
            const char *closing = c == QLatin1Char('(') ? ")" : "]";
            ++m_pos;
            Node inner = parseOr();
            if (!take(closing))
                expected(QStringLiteral(" \"%1\"").arg(QLatin1String(closing)));
            return inner;
        }
        // Single quotes give a text Literal; the node keeps the default Literal kind.
        if (c == QLatin1Char('\'')) {
            node->m_value = quoted(c);
            return node;
        }
        if (c.isDigit() || (c == QLatin1Char('.') && m_pos + 1 < m_text.size() && m_text.at(m_pos + 1).isDigit())) {
            const qsizetype start = m_pos;
            while (m_pos < m_text.size() && (m_text.at(m_pos).isDigit() || m_text.at(m_pos) == QLatin1Char('.')))
                ++m_pos;
            bool ok = false;
            const double number = m_text.mid(start, m_pos - start).toDouble(&ok);
            if (!ok)
                throw ReportEvaluationError{QStringLiteral("\"%1\" 不是数字").arg(m_text.mid(start, m_pos - start))};
            node->m_value = number;
            return node;
        }
        if (!isNameStart(c))
            expected(QStringLiteral("一个值"));
        const QString word = name();
        // Blanks may separate a name from '(' or '.', so "TRIM (x)" is still a call.
        skipBlanks();
        if (take("(")) {
            node->m_kind = ReportExpression::Kind::Call;
            // Call names are stored in upper case; isAggregate and the IF check compare against
            // upper-case names.
            node->m_name = word.toUpper();
            // Empty parentheses give a call with no arguments, as in COUNT(). Otherwise the
            // arguments are full expressions separated by commas.
            if (!take(")")) {
                do {
                    node->m_arguments.append(parseOr());
                } while (take(","));
                if (!take(")"))
                    expected(QStringLiteral(" \")\""));
            }
            return node;
        }
        // A dot after the name makes a field of the dataset by that name, with blanks allowed
        // after the dot. The field is either a double-quoted name, which may hold any characters,
        // or a plain name. The dataset name keeps the case it was written in.
        if (m_pos < m_text.size() && m_text.at(m_pos) == QLatin1Char('.')) {
            ++m_pos;
            skipBlanks();
            node->m_kind = ReportExpression::Kind::Field;
            node->m_name = word;
            if (m_pos < m_text.size() && m_text.at(m_pos) == QLatin1Char('"'))
                node->m_field = quoted(QLatin1Char('"'));
            else if (m_pos < m_text.size() && isNameStart(m_text.at(m_pos)))
                node->m_field = name();
            else
                expected(QStringLiteral("字段名"));
            return node;
        }
        // Anything else is a Name for the context to resolve, such as a report variable or PAGE#,
        // kept in the case it was written in.
        node->m_kind = ReportExpression::Kind::Name;
        node->m_name = word;
        return node;
    }

    const QString m_text;
    qsizetype m_pos = 0;
};

// Only ReportEvaluationError is caught, and error is written only when it is non-null. The source
// text is stored on the root node alone; inner nodes keep an empty source.
std::shared_ptr<const ReportExpression> ReportExpression::parse(const QString &text, QString *error)
{
    try {
        auto expression = ReportExpressionParser(text).parseAll();
        expression->m_source = text;
        return expression;
    } catch (const ReportEvaluationError &e) {
        if (error)
            *error = e.message;
        return nullptr;
    }
}

// Only SUM and COUNT are aggregates. IF is evaluated by the engine too, but it is not one.
bool ReportExpression::isAggregate() const
{
    return m_kind == Kind::Call && (m_name == QLatin1String("SUM") || m_name == QLatin1String("COUNT"));
}

namespace {

// Converts an operand for arithmetic, throwing a message with the value's text and the operator
// when the value is not a number.
double number(const QVariant &value, const QString &op)
{
    bool ok = false;
    const double result = ReportValue::toNumber(value, &ok);
    if (!ok)
        fail(QStringLiteral("\"%1\" 不是数字, 不能用于 %2").arg(ReportValue::toText(value), op));
    return result;
}

// A bool counts as it is and a number when it is non-zero. Any other value is true only when,
// after trimming, it is "true" in any case, "1", or one further fixed word. An empty text is
// false.
bool truth(const QVariant &value)
{
    if (value.typeId() == QMetaType::Bool)
        return value.toBool();
    if (ReportValue::isNumber(value))
        return value.toDouble() != 0;
    const QString text = value.toString().trimmed();
    return text.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0 || text == QLatin1String("1")
        || text == QStringLiteral("是");
}

bool isDate(const QVariant &value)
{
    return value.typeId() == QMetaType::QDate || value.typeId() == QMetaType::QDateTime;
}

// Both sides are compared as numbers when both are numbers or bools, with a null right side
// counting as 0. A null left side against a number also counts as 0, so null = 0 is true. Two
// dates or date-times compare by time. Anything else compares as text, case-sensitively.
int compare(const QVariant &left, const QVariant &right)
{
    if ((ReportValue::isNumber(left) || left.typeId() == QMetaType::Bool)
        && (ReportValue::isNumber(right) || right.typeId() == QMetaType::Bool || right.isNull())) {
        const double a = ReportValue::toNumber(left), b = ReportValue::toNumber(right);
        return a < b ? -1 : (a > b ? 1 : 0);
    }
    if ((ReportValue::isNumber(right) || right.typeId() == QMetaType::Bool) && left.isNull()) {
        const double b = ReportValue::toNumber(right);
        return 0 < b ? -1 : (0 > b ? 1 : 0);
    }
    if (isDate(left) && isDate(right)) {
        const QDateTime a = left.toDateTime(), b = right.toDateTime();
        return a < b ? -1 : (a > b ? 1 : 0);
    }
    // QString::compare may return any negative or positive value, not just -1 or 1; the callers
    // test only the sign.
    return ReportValue::toText(left).compare(ReportValue::toText(right));
}

} // namespace

// Evaluates the tree recursively, asking the context for names, fields and aggregates on every
// call. A fault at any depth propagates as ReportEvaluationError.
QVariant ReportExpression::evaluate(const ReportExpressionContext &context) const
{
    switch (m_kind) {
    case Kind::Literal:
        return m_value;
    case Kind::Name:
        return context.nameValue(m_name);
    case Kind::Field:
        return context.fieldValue(m_name, m_field);
    case Kind::Unary: {
        const QVariant operand = m_arguments.at(0)->evaluate(context);
        // "not" inverts the truth of its operand; the only other Unary op is minus, which needs a
        // number.
        if (m_op == QLatin1String("not"))
            return !truth(operand);
        return -number(operand, m_op);
    }
    case Kind::Binary: {
        // "and" and "or" short-circuit, so the right side is not evaluated once the left decides.
        // With x = 0, "x <> 0 and 10 / x > 1" never divides.
        if (m_op == QLatin1String("and"))
            return truth(m_arguments.at(0)->evaluate(context)) && truth(m_arguments.at(1)->evaluate(context));
        if (m_op == QLatin1String("or"))
            return truth(m_arguments.at(0)->evaluate(context)) || truth(m_arguments.at(1)->evaluate(context));
        // Every other operator evaluates both sides, left first.
        const QVariant left = m_arguments.at(0)->evaluate(context);
        const QVariant right = m_arguments.at(1)->evaluate(context);
        if (m_op == QLatin1String("+")) {
            // Text joins text; numbers add up.
            if (left.typeId() == QMetaType::QString || right.typeId() == QMetaType::QString)
                return QVariant(ReportValue::toText(left) + ReportValue::toText(right));
            // Both sides must be numbers only when neither is a QString, so 1 + 2 gives the double
            // 3. A text plus a number joins the text with the number's text form.
            return number(left, m_op) + number(right, m_op);
        }
        if (m_op == QLatin1String("-"))
            return number(left, m_op) - number(right, m_op);
        if (m_op == QLatin1String("*"))
            return number(left, m_op) * number(right, m_op);
        // The divisor is converted and checked before the dividend, so a zero divisor is reported
        // even when the left side is not a number.
        if (m_op == QLatin1String("/")) {
            const double divisor = number(right, m_op);
            if (divisor == 0)
                fail(QStringLiteral("除数为零"));
            return number(left, m_op) / divisor;
        }
        // Every op left here is a comparison; the final return covers ">=", the only one
        // remaining.
        const int order = compare(left, right);
        if (m_op == QLatin1String("="))
            return order == 0;
        if (m_op == QLatin1String("<>"))
            return order != 0;
        if (m_op == QLatin1String("<"))
            return order < 0;
        if (m_op == QLatin1String(">"))
            return order > 0;
        if (m_op == QLatin1String("<="))
            return order <= 0;
        return order >= 0;
    }
    case Kind::Call: {
        // SUM must have exactly one argument, while COUNT's arguments are passed on unchecked. The
        // context receives this node rather than a value.
        if (isAggregate()) {
            if (m_name == QLatin1String("SUM") && m_arguments.size() != 1)
                fail(QStringLiteral("SUM 需要一个参数"));
            return context.aggregateValue(this);
        }
        // Only the chosen branch is evaluated, so the other branch may hold something that would
        // fail, as in IF(x = 0, 0, 1 / x).
        if (m_name == QLatin1String("IF")) {
            if (m_arguments.size() != 3)
                fail(QStringLiteral("IF 需要三个参数"));
            return truth(m_arguments.at(0)->evaluate(context)) ? m_arguments.at(1)->evaluate(context)
                                                               : m_arguments.at(2)->evaluate(context);
        }
        // Any other call goes to the registry, where an entry without call counts as unknown. All
        // arguments are evaluated left to right before the function runs.
        const ReportFunction *function = ReportFunctionRegistry::instance().find(m_name);
        if (!function || !function->call)
            fail(QStringLiteral("未知的函数 %1").arg(m_name));
        QVariantList values;
        for (const auto &argument : m_arguments)
            values.append(argument->evaluate(context));
        return function->call(values);
    }
    }
    // Reached only when m_kind holds a value outside the enum.
    return QVariant();
}

} // namespace qwn
