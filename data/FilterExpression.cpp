/*
 * Parses a record filter into a tree of Or, And, Not and comparison nodes, binds that tree to a
 * result set's columns, and tests rows with three-valued logic. parse() reads the text by
 * recursive descent, with Or binding loosest and Not tightest. bind() copies the tree, turns field
 * names into column indexes and kinds, and marks star-prefix and date comparisons. matches()
 * evaluates one row and passes it only on True, so a lone comparison with a null field rejects the
 * row whatever its operator.
 */
#include "data/FilterExpression.h"
#include "data/FieldValue.h"
#include "data/DataError.h"
#include "textorder/TextOrder.h"

#include <vector>

namespace qwn {

namespace {

enum class Op { Eq, Ne, Lt, Le, Gt, Ge };
// Unknown comes from a null value or an unreadable date. matches() treats it like False, but Not
// keeps it Unknown.
enum class Truth { False, True, Unknown };

// One side of a comparison. It is either a field named in the filter, which bindOperand resolves
// to a column and kind, or a text or number literal held in literal.
struct Operand
{
    enum class Type { Field, Text, Number } type = Type::Text;
    QString name; // field name as written
    // Stays -1 until bind finds the column.
    int column = -1;
    FieldKind kind = FieldKind::Text;
    QVariant literal;
    qint64 dateKey = 0; // a text literal compared with a date field
    QByteArray utf8;    // a text literal as the stored texts are kept, for comparing bytes
};

// position is the index in the filter text where the token starts, and fail() reports it counting
// from 1.
struct Token
{
    enum class Type { End, Name, Text, Number, LParen, RParen, Op, And, Or, Not } type = Type::End;
    QString text;
    // Holds a qint64 when the text reads as an integer, otherwise a double.
    QVariant number;
    Op op = Op::Eq;
    qsizetype position = 0;
};

bool isNameStart(QChar c)
{
    return c.isLetter() || c == u'_';
}

// A name cannot start with a digit, because a digit starts a number token.
bool isNamePart(QChar c)
{
    return c.isLetterOrNumber() || c == u'_';
}

} // namespace

// Or and And nodes keep two or more children, a Not keeps exactly one, and a Compare keeps only
// its two operands and operator.
struct FilterExpression::Node
{
    enum class Type { Or, And, Not, Compare } type = Type::Compare;
    std::vector<Node> children;
    Op op = Op::Eq;
    Operand left;
    Operand right;
    // Set by bind():
    bool wildcard = false; // "field = 'abc*'" (or <>): a prefix match on the field's text
    QString prefix;
    QByteArray prefixUtf8;
    bool dates = false;    // one side is a date field: compare as date-times
};

namespace {

using Node = FilterExpression::Node;

// One-token lookahead: m_token is always the next unconsumed token, and each parse method leaves
// it on the first token after what it read. The constructor loads the first token.
class Parser
{
public:
    explicit Parser(const QString &text) : m_text(text) { advance(); }

    Node parseAll()
    {
        Node node = parseOr();
        // Text after a complete expression is an error. For "a = 1 b", parsing stops at "b" and
        // fails there.
        if (m_token.type != Token::Type::End)
            fail(QStringLiteral("unexpected '%1'").arg(m_token.text));
        return node;
    }

private:
    [[noreturn]] void fail(const QString &what) const
    {
        throw DataError(QStringLiteral("the filter is not valid at position %1: %2").arg(m_token.position + 1).arg(what),
                        m_text, DataError::Words::Engine);
    }

    void advance()
    {
        const QString &s = m_text;
        while (m_pos < s.size() && s[m_pos].isSpace())
            ++m_pos;
        m_token = Token();
        m_token.position = m_pos;
        // At the end of the text the token stays End, which parseAll expects.
        if (m_pos >= s.size())
            return;
        const QChar c = s[m_pos];
        if (c == u'(' || c == u')') {
            m_token.type = c == u'(' ? Token::Type::LParen : Token::Type::RParen;
            m_token.text = c;
            ++m_pos;
        } else if (c == u'=' || c == u'<' || c == u'>') {
            m_token.type = Token::Type::Op;
            const QChar next = m_pos + 1 < s.size() ? s[m_pos + 1] : QChar();
            // Two-character operators are checked before one-character ones, so "<=" is not read
            // as "<" followed by "=". A '!' matches no branch and fails as unexpected.
            if (c == u'<' && next == u'>') {
                m_token.op = Op::Ne;
                m_pos += 2;
            } else if (c == u'<' && next == u'=') {
                m_token.op = Op::Le;
                m_pos += 2;
            } else if (c == u'>' && next == u'=') {
                m_token.op = Op::Ge;
                m_pos += 2;
            } else {
                m_token.op = c == u'=' ? Op::Eq : c == u'<' ? Op::Lt : Op::Gt;
                ++m_pos;
            }
            m_token.text = s.mid(m_token.position, m_pos - m_token.position);
        } else if (c == u'\'') {
            QString value;
            ++m_pos;
            for (;;) {
                if (m_pos >= s.size())
                    fail(QStringLiteral("a quoted text is not closed"));
                if (s[m_pos] == u'\'') {
                    // A doubled quote inside a quoted text stands for one quote: 'it''s' gives
                    // it's.
                    if (m_pos + 1 < s.size() && s[m_pos + 1] == u'\'') {
                        value.append(u'\'');
                        m_pos += 2;
                        continue;
                    }
                    ++m_pos;
                    break;
                }
                value.append(s[m_pos++]);
            }
            m_token.type = Token::Type::Text;
            m_token.text = value;
        } else if (c == u'[') {
            // Everything up to the first ']' is the name, spaces included, so [Order Date] names
            // "Order Date".
            const qsizetype close = s.indexOf(u']', m_pos + 1);
            if (close < 0)
                fail(QStringLiteral("a bracketed name is not closed"));
            m_token.type = Token::Type::Name;
            m_token.text = s.mid(m_pos + 1, close - m_pos - 1);
            m_pos = close + 1;
        } else if (c.isDigit() || ((c == u'-' || c == u'.') && m_pos + 1 < s.size() && (s[m_pos + 1].isDigit() || s[m_pos + 1] == u'.'))) {
            qsizetype end = m_pos + 1;
            while (end < s.size() && (s[end].isDigit() || s[end] == u'.'))
                ++end;
            // The exponent is taken only when a digit follows the 'e' and optional sign, so
            // "2.5e-3" is one number. In "1e" the number ends before the 'e'.
            if (end < s.size() && (s[end] == u'e' || s[end] == u'E')) {
                qsizetype e = end + 1;
                if (e < s.size() && (s[e] == u'+' || s[e] == u'-'))
                    ++e;
                if (e < s.size() && s[e].isDigit()) {
                    end = e;
                    while (end < s.size() && s[end].isDigit())
                        ++end;
                }
            }
            m_token.text = s.mid(m_pos, end - m_pos);
            m_pos = end;
            qint64 integer = 0;
            double number = 0;
            // "10" becomes a qint64 and "1.5" a double. "1.2.3" passes the scan but fails both
            // parses, so it is reported as not a number.
            if (FieldValue::parseInteger(m_token.text, &integer))
                m_token.number = integer;
            else if (FieldValue::parseNumber(m_token.text, &number))
                m_token.number = number;
            else
                fail(QStringLiteral("'%1' is not a number").arg(m_token.text));
            m_token.type = Token::Type::Number;
        } else if (isNameStart(c)) {
            qsizetype end = m_pos + 1;
            while (end < s.size() && isNamePart(s[end]))
                ++end;
            m_token.text = s.mid(m_pos, end - m_pos);
            m_pos = end;
            // Keywords match in any case, so a field called and, or or not must be written in
            // brackets, e.g. [and].
            if (m_token.text.compare(QLatin1String("and"), Qt::CaseInsensitive) == 0)
                m_token.type = Token::Type::And;
            else if (m_token.text.compare(QLatin1String("or"), Qt::CaseInsensitive) == 0)
                m_token.type = Token::Type::Or;
            else if (m_token.text.compare(QLatin1String("not"), Qt::CaseInsensitive) == 0)
                m_token.type = Token::Type::Not;
            else
                m_token.type = Token::Type::Name;
        } else {
            m_token.text = c;
            fail(QStringLiteral("unexpected '%1'").arg(c));
        }
    }

    // A single child is returned unwrapped. "a=1 or b=2 and c=3" becomes Or(a=1, And(b=2, c=3)).
    Node parseOr()
    {
        Node first = parseAnd();
        if (m_token.type != Token::Type::Or)
            return first;
        Node node;
        node.type = Node::Type::Or;
        node.children.push_back(std::move(first));
        while (m_token.type == Token::Type::Or) {
            advance();
            node.children.push_back(parseAnd());
        }
        return node;
    }

    Node parseAnd()
    {
        Node first = parseNot();
        if (m_token.type != Token::Type::And)
            return first;
        Node node;
        node.type = Node::Type::And;
        node.children.push_back(std::move(first));
        while (m_token.type == Token::Type::And) {
            advance();
            node.children.push_back(parseNot());
        }
        return node;
    }

    Node parseNot()
    {
        // Not takes only the next Not, parenthesis or comparison, so "not a=1 and b=2" is
        // And(Not(a=1), b=2).
        if (m_token.type == Token::Type::Not) {
            advance();
            Node node;
            node.type = Node::Type::Not;
            node.children.push_back(parseNot());
            return node;
        }
        if (m_token.type == Token::Type::LParen) {
            advance();
            Node node = parseOr();
            if (m_token.type != Token::Type::RParen)
                fail(QStringLiteral("')' expected"));
            advance();
            return node;
        }
        // Either side may be a field or a literal, so even '1' = 1 parses. Whether the names exist
        // is checked only by bind().
        Node node;
        node.type = Node::Type::Compare;
        node.left = parseOperand();
        if (m_token.type != Token::Type::Op)
            fail(QStringLiteral("a comparison (=, <>, <, <=, >, >=) expected"));
        node.op = m_token.op;
        advance();
        node.right = parseOperand();
        return node;
    }

    Operand parseOperand()
    {
        Operand operand;
        switch (m_token.type) {
        case Token::Type::Name:
            operand.type = Operand::Type::Field;
            operand.name = m_token.text;
            break;
        case Token::Type::Text:
            operand.type = Operand::Type::Text;
            operand.literal = m_token.text;
            break;
        case Token::Type::Number:
            operand.type = Operand::Type::Number;
            operand.literal = m_token.number;
            break;
        default:
            fail(QStringLiteral("a field, a quoted text or a number expected"));
        }
        advance();
        return operand;
    }

    QString m_text;
    qsizetype m_pos = 0;
    Token m_token;
};

// Gives a text literal its UTF-8 bytes, which compareStored checks against stored texts. A field
// name is matched to the first column with the same name ignoring case, and an unknown name
// throws.
void bindOperand(Operand &operand, const QList<ResultColumn> &columns, const QList<FieldKind> &kinds,
                 const QString &filterText)
{
    if (operand.type == Operand::Type::Text)
        operand.utf8 = operand.literal.toString().toUtf8();
    if (operand.type != Operand::Type::Field)
        return;
    operand.column = -1;
    for (int i = 0; i < columns.size(); ++i) {
        if (columns.at(i).name.compare(operand.name, Qt::CaseInsensitive) == 0) {
            operand.column = i;
            break;
        }
    }
    if (operand.column < 0)
        throw DataError(QStringLiteral("the filter names the field '%1', which the dataset does not have").arg(operand.name),
                        filterText, DataError::Words::Engine);
    operand.kind = kinds.at(operand.column);
}

void bindNode(Node &node, const QList<ResultColumn> &columns, const QList<FieldKind> &kinds, const QString &filterText)
{
    // Children are bound first, so every comparison in the tree gets its columns even under Or,
    // And and Not.
    for (Node &child : node.children)
        bindNode(child, columns, kinds, filterText);
    if (node.type != Node::Type::Compare)
        return;
    bindOperand(node.left, columns, kinds, filterText);
    bindOperand(node.right, columns, kinds, filterText);
    // Both marks are reset before being worked out again, so binding an already bound tree gives
    // the same result.
    node.wildcard = false;
    node.dates = false;
    if (node.op == Op::Eq || node.op == Op::Ne) {
        // The pattern may stand on either side; the field's text is matched against it.
        if (node.left.type == Operand::Type::Text && node.right.type == Operand::Type::Field)
            std::swap(node.left, node.right);
        const QString pattern = node.right.type == Operand::Type::Text ? node.right.literal.toString() : QString();
        // Only = and <> with a text literal ending in '*' make a prefix match: name = 'Ab*'
        // matches texts starting "Ab". A '*' anywhere else, or with <, >, <= or >=, is an ordinary
        // character.
        if (node.left.type == Operand::Type::Field && pattern.endsWith(u'*')) {
            node.wildcard = true;
            node.prefix = pattern.chopped(1);
            node.prefixUtf8 = node.prefix.toUtf8();
            return;
        }
    }
    // A date field on either side makes the comparison use date-times, so each literal must parse
    // as a date. A number such as "d > 5" throws at bind time, not per row.
    const bool leftDate = node.left.type == Operand::Type::Field && node.left.kind == FieldKind::DateTime;
    const bool rightDate = node.right.type == Operand::Type::Field && node.right.kind == FieldKind::DateTime;
    if (!leftDate && !rightDate)
        return;
    node.dates = true;
    for (Operand *operand : {&node.left, &node.right}) {
        if (operand->type == Operand::Type::Field)
            continue;
        if (operand->type == Operand::Type::Number
            || !FieldValue::dateTimeKey(operand->literal.toString(), &operand->dateKey))
            throw DataError(QStringLiteral("'%1' is not a valid date").arg(operand->literal.toString()), filterText,
                            DataError::Words::Engine);
    }
}


template<typename T>
int threeWay(T a, T b)
{
    return a < b ? -1 : (b < a ? 1 : 0);
}

Truth fromBool(bool b)
{
    return b ? Truth::True : Truth::False;
}

// Turns a three-way order of -1, 0 or 1 into the operator's truth. Only the two outcomes True and
// False arise here.
Truth apply(Op op, int order)
{
    switch (op) {
    case Op::Eq: return fromBool(order == 0);
    case Op::Ne: return fromBool(order != 0);
    case Op::Lt: return fromBool(order < 0);
    case Op::Le: return fromBool(order <= 0);
    case Op::Gt: return fromBool(order > 0);
    case Op::Ge: return fromBool(order >= 0);
    }
    return Truth::Unknown;
}

// A literal's key was computed by bind. A field value needs its text parsed or its QDateTime
// converted. Any other stored type gives false, which compare() turns into Unknown.
bool dateKeyOf(const Operand &operand, const QVariant &value, qint64 *key)
{
    if (operand.type != Operand::Type::Field) {
        *key = operand.dateKey;
        return true;
    }
    if (value.typeId() == QMetaType::QString)
        return FieldValue::dateTimeKey(*static_cast<const QString *>(value.constData()), key);
    if (value.typeId() == QMetaType::QDateTime) {
        const QDateTime dt = value.toDateTime();
        *key = dt.date().toJulianDay() * 86400000 + dt.time().msecsSinceStartOfDay();
        return true;
    }
    return false;
}

QVariant operandValue(const Operand &operand, const ResultSet &data, int row)
{
    return operand.type == Operand::Type::Field ? data.value(row, operand.column) : operand.literal;
}

// Up to this many characters, a stored date is read into a buffer on the stack.
constexpr qsizetype kShortText = 40;

// A stored text of ASCII characters (all dates are) as UTF-16 in a buffer; false for others.
bool asciiText(QByteArrayView bytes, char16_t *buffer, QStringView *text)
{
    // Longer texts, and any byte of 0x80 or above, send the comparison to the general path. The
    // buffer must hold kShortText characters.
    if (bytes.size() > kShortText)
        return false;
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const auto c = static_cast<unsigned char>(bytes[i]);
        if (c >= 0x80)
            return false;
        buffer[i] = c;
    }
    *text = QStringView(buffer, bytes.size());
    return true;
}

// A field compared with a literal, read straight from the column: numbers as numbers, texts as
// their stored bytes where bytes decide (equality, a prefix), dates parsed in place. Filtering
// hundreds of thousands of rows must not build a variant or a string for each compared value.
// Returns false where the general comparison must decide.
bool compareStored(const Node &node, const ResultSet &data, int row, Truth *truth)
{
    // Handles only a field on the left against a literal on the right. bind() swaps sides only for
    // = and <>, so "'a' < name" takes the general path.
    if (node.left.type != Operand::Type::Field || node.right.type == Operand::Type::Field)
        return false;
    const ValueColumn &column = data.column(node.left.column);
    const CellType type = column.type(row);
    if (type == CellType::Null) {
        *truth = Truth::Unknown;
        return true;
    }
    const bool dateKind = node.left.kind == FieldKind::DateTime;
    if (node.wildcard) {
        // A date column's text must first be normalized by toText, as in the general path, so a
        // date stored with slashes is matched after being rewritten with dashes.
        if (type != CellType::Text || dateKind)
            return false;
        const bool match = column.bytes(row).startsWith(node.prefixUtf8);
        *truth = fromBool(node.op == Op::Eq ? match : !match);
        return true;
    }
    if (node.dates) {
        if (type != CellType::Text)
            return false;
        char16_t buffer[kShortText];
        QStringView text;
        if (!asciiText(column.bytes(row), buffer, &text))
            return false;
        qint64 key = 0;
        *truth = FieldValue::dateTimeKey(text, &key) ? apply(node.op, threeWay(key, node.right.dateKey)) : Truth::Unknown;
        return true;
    }
    const Operand &literal = node.right;
    if (literal.type == Operand::Type::Number) {
        const bool integerLiteral = isIntegerType(literal.literal.typeId());
        // An integer cell against an integer literal compares exactly in 64 bits. Any other
        // pairing with a float compares as doubles.
        if (type == CellType::Integer && integerLiteral)
            *truth = apply(node.op, threeWay(column.integer(row), literal.literal.toLongLong()));
        else if (type == CellType::Integer)
            *truth = apply(node.op, threeWay(double(column.integer(row)), literal.literal.toDouble()));
        else if (type == CellType::Float)
            *truth = apply(node.op, threeWay(column.real(row), literal.literal.toDouble()));
        else
            return false;
        return true;
    }
    // Stored bytes decide only equality of plain texts. An ordering needs TextOrder, a date text
    // needs normalizing, and a number literal against a text cell needs parsing, so all of these
    // fall through.
    if (type != CellType::Text || dateKind || (node.op != Op::Eq && node.op != Op::Ne))
        return false;
    *truth = apply(node.op, column.bytes(row) == QByteArrayView(literal.utf8) ? 0 : 1);
    return true;
}

Truth compare(const Node &node, const ResultSet &data, int row)
{
    Truth stored = Truth::Unknown;
    if (compareStored(node, data, row, &stored))
        return stored;
    const QVariant a = operandValue(node.left, data, row);
    const QVariant b = operandValue(node.right, data, row);
    // A null operand makes the comparison Unknown, which suits the row-filter rule that only True
    // passes.
    if (a.isNull() || b.isNull())
        return Truth::Unknown;
    if (node.wildcard) {
        const bool match = FieldValue::toText(a, node.left.kind).startsWith(node.prefix);
        return fromBool(node.op == Op::Eq ? match : !match);
    }
    if (node.dates) {
        qint64 ka = 0, kb = 0;
        if (!dateKeyOf(node.left, a, &ka) || !dateKeyOf(node.right, b, &kb))
            return Truth::Unknown;
        return apply(node.op, threeWay(ka, kb));
    }
    const int ta = a.typeId();
    const int tb = b.typeId();
    if (isNumberType(ta) && isNumberType(tb)) {
        if (isIntegerType(ta) && isIntegerType(tb))
            return apply(node.op, threeWay(a.toLongLong(), b.toLongLong()));
        return apply(node.op, threeWay(a.toDouble(), b.toDouble()));
    }
    // A text operand that reads as a number is compared numerically: text "10" against the number
    // 9 gives 10 > 9. When the number is the right operand, the order is negated to keep
    // left-against-right meaning.
    if (isNumberType(ta) != isNumberType(tb)) {
        // A number against a text: as numbers when the text is one, else as texts.
        const QVariant &number = isNumberType(ta) ? a : b;
        const QVariant &other = isNumberType(ta) ? b : a;
        double x = 0;
        if (other.typeId() == QMetaType::QString && FieldValue::parseNumber(other.toString(), &x)) {
            const int order = threeWay(number.toDouble(), x);
            return apply(node.op, isNumberType(ta) ? order : -order);
        }
    }
    // Anything else compares as text. Equality is exact and case-sensitive, and ordering goes
    // through TextOrder, also case-sensitive.
    const QString sa = FieldValue::toText(a, node.left.kind);
    const QString sb = FieldValue::toText(b, node.right.kind);
    if (node.op == Op::Eq || node.op == Op::Ne)
        return apply(node.op, sa == sb ? 0 : 1);
    return apply(node.op, TextOrder::compare(sa, sb, Qt::CaseSensitive));
}

Truth evaluate(const Node &node, const ResultSet &data, int row)
{
    switch (node.type) {
    case Node::Type::Or: {
        // Or returns True as soon as one child is True. Otherwise it is Unknown if any child was
        // Unknown, else False. And below mirrors this, with False deciding.
        Truth result = Truth::False;
        for (const Node &child : node.children) {
            const Truth t = evaluate(child, data, row);
            if (t == Truth::True)
                return Truth::True;
            if (t == Truth::Unknown)
                result = Truth::Unknown;
        }
        return result;
    }
    case Node::Type::And: {
        Truth result = Truth::True;
        for (const Node &child : node.children) {
            const Truth t = evaluate(child, data, row);
            if (t == Truth::False)
                return Truth::False;
            if (t == Truth::Unknown)
                result = Truth::Unknown;
        }
        return result;
    }
    case Node::Type::Not: {
        const Truth t = evaluate(node.children.front(), data, row);
        return t == Truth::Unknown ? t : (t == Truth::True ? Truth::False : Truth::True);
    }
    case Node::Type::Compare:
        return compare(node, data, row);
    }
    return Truth::Unknown;
}

} // namespace

FilterExpression::FilterExpression() = default;
FilterExpression::~FilterExpression() = default;
FilterExpression::FilterExpression(const FilterExpression &) = default;
FilterExpression &FilterExpression::operator=(const FilterExpression &) = default;

FilterExpression FilterExpression::parse(const QString &text)
{
    FilterExpression expression;
    expression.m_text = text;
    // A blank filter leaves no tree, so matches() accepts every row.
    if (text.trimmed().isEmpty())
        return expression;
    // A syntax error throws DataError from the parser, and the expression is not returned.
    Parser parser(text);
    expression.m_root = std::make_shared<Node>(parser.parseAll());
    return expression;
}

void FilterExpression::bind(const QList<ResultColumn> &columns, const QList<FieldKind> &kinds)
{
    if (!m_root)
        return;
    // Copies share the parsed tree: bind a copy of it.
    auto bound = std::make_shared<Node>(*m_root);
    bindNode(*bound, columns, kinds, m_text);
    m_root = std::move(bound);
}

bool FilterExpression::matches(const ResultSet &data, int row) const
{
    // With no tree every row matches. Otherwise only True passes, so Unknown rejects the row like
    // False.
    return !m_root || evaluate(*m_root, data, row) == Truth::True;
}

} // namespace qwn
