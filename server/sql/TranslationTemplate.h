#pragma once

#include "server/sql/TsqlStatement.h"
#include "server/sql/TsqlTranslator.h"

#include <QString>
#include <QStringView>
#include <QVarLengthArray>

#include <optional>
#include <vector>

namespace qwn {

// One statement's literals (texts and numbers) and its text with them taken out: statements of
// one shape differ only in their literals, as a till's look-ups of different keys do.
struct StatementShape
{
    QString key;
    // Each literal as written, in order: a text's body between its quotes (quotes doubled in
    // it), a number's characters.
    QVarLengthArray<QStringView, 16> literals;
    QVarLengthArray<bool, 16> isText;
};

// The shape of a statement, or nothing for one no translation is shared for: a text left open at
// its end, a character of the literals' marks outside a literal, more literals than a statement
// written by hand has (a bulk insert of thousands of rows is seldom sent twice in one shape).
std::optional<StatementShape> statementShape(const TsqlStatement &statement);

// How the translator marks the literals of a statement that it translates for a template: each
// literal's text is a mark that names it (in a text's quotes), which the passes copy wherever the
// literal goes; a pass that writes something computed from a literal's value writes the mark of
// that computation instead (see TsqlLiteralForms.h). The marks are Unicode's noncharacters, which
// statementShape() refuses outside literals.
namespace literalmark {
enum class Form : quint8 { Written = 0, Date = 1, Number = 2, PrefixLow = 3, PrefixHigh = 4 };
constexpr char16_t kOpen = 0xFDD0;
constexpr char16_t kClose = 0xFDD1;
QString mark(int literal, Form form);
// The next mark in text from `from` on: where it begins and ends, the literal it names (-1: none
// further, or one broken) and its form.
struct Found
{
    qsizetype at = 0;
    qsizetype end = 0;
    int literal = -1;
    Form form = Form::Written;
};
Found find(QStringView text, qsizetype from);
// The body of a text literal between its quotes, as written.
QStringView body(QStringView text);
// What goes in a mark's place for a literal written so (a text's body, or a number): the literal
// as written, or what its form computes from its value (the facts say it can).
QString hole(Form form, QStringView written, bool isText);
} // namespace literalmark

// What the translation of a statement read of a literal's value, and so of every statement of
// its shape it holds for: the literal's exact text, or only whether it reads as a date or a
// number, or is a plain prefix pattern.
struct LiteralFact
{
    enum class Kind : quint8 { Written, Date, Number, Prefix };
    int literal = 0;
    Kind kind = Kind::Written;
    bool holds = false; // Date, Number, Prefix: whether the literal has that form
    QString written;    // Written: the literal as written
    bool operator==(const LiteralFact &) const = default;
};

// A translation shared by the statements of one shape whose literals give the same facts: the
// translation with holes where the literals go, each filled with a literal as written or with
// what is computed from its value.
class TranslationTemplate
{
public:
    // From the translation of a statement whose literals were marked, the facts it read and the
    // statement's shape; nothing when a mark did not come through whole.
    static std::optional<TranslationTemplate> make(const TsqlTranslator::Result &marked, std::vector<LiteralFact> facts,
                                                   const StatementShape &shape);
    // Whether the statement's literals give the facts this translation read.
    bool holdsFor(const StatementShape &shape) const;
    // The translation of a statement of this shape for which it holds.
    TsqlTranslator::Result fill(const StatementShape &shape) const;
    // What it holds of memory, about.
    qint64 bytes() const;

private:
    // Fixed text, then the hole of a literal (none when literal is -1).
    struct Piece
    {
        QString fixed;
        int literal = -1;
        literalmark::Form form = literalmark::Form::Written;
    };
    using Pieces = std::vector<Piece>;
    static std::optional<Pieces> pieces(const QString &marked, const std::vector<LiteralFact> &facts, const StatementShape &shape);
    static QString filled(const Pieces &pieces, const StatementShape &shape);

    std::vector<Pieces> m_sql;
    std::vector<std::pair<QString, Pieces>> m_declared;
    TsqlTranslator::Result m_rest; // the parts of the translation that hold no literal
    std::vector<LiteralFact> m_facts;
};

} // namespace qwn
