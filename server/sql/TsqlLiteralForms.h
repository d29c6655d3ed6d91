#pragma once

#include <QString>

#include <optional>

namespace qwn {

// What the translation writes in place of a literal whose value it reads: a text compared with or
// written to a date or number column, and a LIKE pattern that begins with a plain prefix. Each is
// a function of the literal's value alone, so a translation kept for one text of a statement's
// shape writes it again for another (TranslationTemplate).

// A text as SQL Server converts it to a date: the stored form, quoted; nothing when it is no date.
std::optional<QString> dateLiteral(const QString &value);
// A text as SQL Server converts it to a number, as SQLite reads one; nothing when it is none.
std::optional<QString> numberLiteral(const QString &value);
// The texts, quoted, that bound every text in the column's order that begins as the LIKE pattern
// says (its prefix with ASCII letters in capitals, and the same with the last character one
// higher in that order); nothing for a pattern that is not a plain prefix of one character or more
// followed by % (a set of one character, such as "[%]", counts as that character), or whose
// prefix holds a character that LIKE matches beyond what the order puts beside it.
struct PrefixRange
{
    QString low;
    QString high;
};
std::optional<PrefixRange> prefixRange(const QString &pattern);

} // namespace qwn
