/*
 * Checks the Sql value type through Qt Test data tables. Each row builds a fragment with one
 * factory (text, number, key, day, moment, LIKE pattern, name or typed condition) and compares its
 * text() to the one spelling expected. The joining test builds a statement with + and += and
 * compares the whole text. Names that are no plain identifier, and typed conditions that are not
 * one expression, must throw DataError: for names it carries the refused text, for conditions a
 * message in the system's words. Every test except the joining one is data-driven, so a new case
 * is one more row in its _data function.
 */
#include "data/Sql.h"
#include "data/DataError.h"
#include "tests/support/GuardedTest.h"

#include <QTest>

using namespace qwn;

// SQL text as a type: each value is written in exactly one form (the server's statement cache and
// the stored postings depend on the very text), and a name that is no plain identifier is refused
// rather than pasted into a statement.
class TestSql : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Each _data slot fills the table its namesake reads row by row with QFETCH.
    void valuesAreWrittenInTheirForm_data();
    void valuesAreWrittenInTheirForm();
    void statementsJoinLiteralsAndValues();
    void namesThatAreNoIdentifierAreRefused_data();
    void namesThatAreNoIdentifierAreRefused();
    void typedConditionsStandInParentheses_data();
    void typedConditionsStandInParentheses();
    void typedConditionsThatAreNoExpressionAreRefused_data();
    void typedConditionsThatAreNoExpressionAreRefused();
};

void TestSql::valuesAreWrittenInTheirForm_data()
{
    QTest::addColumn<QString>("built");
    QTest::addColumn<QString>("expected");

    // Turns the built Sql into its text while the table is filled, so the test function only
    // compares two QStrings and a factory that throws fails in the data step.
    const auto row = [](const char *name, const Sql &built, const char *expected) {
        QTest::newRow(name) << built.text() << QString::fromUtf8(expected);
    };
    const auto text = [&](const char *name, const QString &value, const char *expected) { row(name, Sql::text(value), expected); };
    text("text", QStringLiteral("abc"), "'abc'");
    // Only the single quote is escaped, by doubling it; the value then sits between one pair of
    // quotes.
    text("text with a quote", QStringLiteral("O'Brien"), "'O''Brien'");
    // Two quotes become four, and the delimiters add two more: six in all.
    text("text of quotes", QStringLiteral("''"), "''''''");
    // A null QString still gives the quoted empty text, never NULL; only the OrNull factories
    // write NULL.
    text("empty text", QString(), "''");
    text("blanks kept", QStringLiteral("  a b  "), "'  a b  '");
    text("Chinese", QStringLiteral("甘草片"), "'甘草片'");
    // LIKE wildcards are plain characters in a text value and are not escaped here; only the
    // likeTyped factories escape them.
    text("LIKE characters", QStringLiteral("50%_off"), "'50%_off'");
    // Backslash and line break are written as they are: they end nothing inside a quoted literal.
    text("backslash and line break", QStringLiteral("a\\b\nc"), "'a\\b\nc'");
    // The statement stays inside one literal because its quote is doubled: the text can never
    // close the string early.
    text("a statement in a text", QStringLiteral("x'; drop table Stock; --"), "'x''; drop table Stock; --'");

    // trimmedText trims first and then quotes, so the blanks never reach the quotes.
    const auto trimmed = [&](const char *name, const QString &value, const char *expected) { row(name, Sql::trimmedText(value), expected); };
    trimmed("trimmed", QStringLiteral("  O'Brien \t"), "'O''Brien'");
    trimmed("trimmed blanks", QStringLiteral("   "), "''");
    // The ideographic space U+3000 counts as a blank and is dropped like a plain space.
    trimmed("trimmed wide blanks", QStringLiteral("\u3000甘草\u3000"), "'甘草'");
    trimmed("trimmed, a statement in it", QStringLiteral(" O'Neil'; drop table x-- "), "'O''Neil''; drop table x--'");

    const auto number = [&](const char *name, double value, const char *expected) { row(name, Sql::number(value), expected); };
    number("number", 12.5, "12.5");
    number("negative", -1.3, "-1.3");
    // 0.1 + 0.2 is not exactly 0.3 as a double, yet it is written 0.3: the number goes out with
    // fewer digits than the full double, so the tail of a rounding error never shows.
    number("sum of tenths", 0.1 + 0.2, "0.3");
    // Negative zero is written without its sign.
    number("negative zero", -0.0, "0");
    // Very small values switch to the exponent form with a capital E: 1e-7 gives 1E-7, while
    // 0.0001 stays plain.
    number("tiny", 1e-7, "1E-7");
    number("smallest plain", 0.0001, "0.0001");
    // The boundary: fifteen integer digits stay plain, and 1e15, sixteen digits, already switches
    // to 1E15.
    number("large", 1e16, "1E16");
    number("largest plain", 999999999999999.0, "999999999999999");
    number("fifteen digits", 1e15, "1E15");
    // No group separator, whatever the locale: 1234567.89 stays one token the server reads as a
    // number.
    number("no thousands separator", 1234567.89, "1234567.89");

    row("integer", Sql::integer(-5), "-5");
    // 2 to the 40th, 1099511627776, shows that integer takes 64-bit values and writes all their
    // digits.
    row("wide integer", Sql::integer(Q_INT64_C(1) << 40), "1099511627776");
    row("key", Sql::key(42), "42");
    // key(0) writes 0, but keyOrNull treats zero and anything below it as no key and writes NULL.
    row("key zero", Sql::key(0), "0");
    row("key or null", Sql::keyOrNull(7), "7");
    row("key or null, zero", Sql::keyOrNull(0), "NULL");
    row("key or null, below zero", Sql::keyOrNull(-1), "NULL");
    // A bool goes out as 1 or 0.
    row("bit set", Sql::bit(true), "1");
    row("bit clear", Sql::bit(false), "0");
    row("null", Sql::null(), "NULL");

    const QDate day(2024, 5, 1);
    row("day", Sql::day(day), "'2024-05-01'");
    // An invalid date gives the empty literal from day(), NULL from dayOrNull; 2025-02-30 is no
    // valid QDate.
    row("invalid day", Sql::day(QDate()), "''");
    row("day or null", Sql::dayOrNull(day), "'2024-05-01'");
    row("day or null, invalid", Sql::dayOrNull(QDate(2025, 2, 30)), "NULL");
    // dayTextOrNull quotes the typed text without checking it is a date: only an empty text
    // becomes NULL, and a quote in it is doubled like any text.
    row("typed day", Sql::dayTextOrNull(QStringLiteral("2024-05-01")), "'2024-05-01'");
    row("typed day, empty", Sql::dayTextOrNull(QString()), "NULL");
    row("typed day, a quote doubled", Sql::dayTextOrNull(QStringLiteral("2024'")), "'2024'''");

    const auto moment = [&](const char *name, const QDateTime &value, const char *expected) { row(name, Sql::moment(value), expected); };
    // A moment exactly at midnight is written as the date alone; any other time adds hours,
    // minutes and seconds.
    moment("midnight", QDateTime(day, QTime(0, 0)), "'2024-05-01'");
    moment("a second before midnight", QDateTime(day, QTime(23, 59, 59)), "'2024-05-01 23:59:59'");
    // Half a second past midnight is not midnight, so the time is written; the milliseconds are
    // dropped.
    moment("half a second past midnight", QDateTime(day, QTime(0, 0, 0, 500)), "'2024-05-01 00:00:00'");
    moment("no moment", QDateTime(), "''");
    // momentWithTime always writes the time, midnight included.
    row("midnight with its time", Sql::momentWithTime(QDateTime(day, QTime(0, 0))), "'2024-05-01 00:00:00'");
    row("a moment with its time", Sql::momentWithTime(QDateTime(day, QTime(9, 5, 7))), "'2024-05-01 09:05:07'");

    // likeStart appends % after the text, and puts the prefix in front, before the quotes are
    // doubled.
    row("start", Sql::likeStart(QStringLiteral("ab")), "'ab%'");
    row("start after a prefix", Sql::likeStart(QStringLiteral("a'b"), QStringLiteral("%")), "'%a''b%'");
    // likeStart leaves wildcards in the text active: 5_% matches as a pattern, unlike the typed
    // forms below.
    row("start with LIKE characters", Sql::likeStart(QStringLiteral("5_%")), "'5_%%'");
    row("empty start", Sql::likeStart(QString()), "'%'");
    // No trimming: the blanks stay part of the pattern.
    row("start kept as given", Sql::likeStart(QStringLiteral(" a ")), "' a %'");
    // The prefix is quoted too: "'" + "O'N" + "%" gives 'O'N%, doubled and wrapped that is
    // '''O''N%'.
    row("start, a quote in the prefix too", Sql::likeStart(QStringLiteral("O'N"), QStringLiteral("'")), "'''O''N%'");
    // likeContains wraps the text in % on both sides; the doubled quotes keep the condition inside
    // the literal.
    row("contains, a statement in it", Sql::likeContains(QStringLiteral("x' or '1'='1")), "'%x'' or ''1''=''1%'");
    row("contains", Sql::likeContains(QStringLiteral("医'保")), "'%医''保%'");
    // likePattern takes the pattern as written, its wildcards included, and only quotes it.
    row("pattern", Sql::likePattern(QStringLiteral("HT%")), "'HT%'");
    // A typed text matches as typed: "%", "_" and "[" in brackets, the prefix as given.
    const auto typed = [&](const char *name, const char *text, const char *prefix, const char *expected) {
        // Both the text and the prefix go in from UTF-8 so the rows can be written as plain C
        // strings.
        row(name, Sql::likeTypedStart(QString::fromUtf8(text), QString::fromUtf8(prefix)), expected);
    };
    // Each wildcard of the text goes into brackets, which LIKE reads as that character itself.
    typed("typed start: a percent", "%", "", "'[%]%'");
    typed("typed start: an underscore", "_", "", "'[_]%'");
    typed("typed start: a bracket", "[", "", "'[[]%'");
    // A closing bracket alone opens no set, so it stays as it is.
    typed("typed start: a closing bracket stays", "a]", "", "'a]%'");
    typed("typed start: a percent inside", "a%b", "", "'a[%]b%'");
    // Traced: 5, then [_], [%], [[], and the quote doubled to '', then the trailing %.
    typed("typed start: all three and a quote", "5_%['", "", "'5[_][%][[]''%'");
    typed("typed start: letters", "AMX", "", "'AMX%'");
    typed("typed start: empty", "", "", "'%'");
    // The prefix is not escaped: a leading % still matches anything before the text.
    typed("typed start after the prefix %", "%", "%", "'%[%]%'");
    typed("typed start after the prefix %, an underscore", "_", "%", "'%[_]%'");
    typed("typed start after the prefix %, a bracket", "[", "%", "'%[[]%'");
    typed("typed start after the prefix %, a percent inside", "a%b", "%", "'%a[%]b%'");
    // The prefix's underscore stays a wildcard and only its quote is doubled: "_'" + "a[_]" + "%"
    // quoted gives '_''a[_]%'.
    typed("typed start, the prefix's own wildcards kept", "a_", "_'", "'_''a[_]%'");
    // likeTypedContains escapes the same three characters and puts % on both sides.
    row("typed contains", Sql::likeTypedContains(QStringLiteral("a%b_[")), "'%a[%]b[_][[]%'");
    // likeTypedEnd puts % only in front, so the text must end the value; its trailing quote is
    // doubled.
    row("typed end", Sql::likeTypedEnd(QStringLiteral("_01'")), "'%[_]01'''");

    // A valid name is written bare, without quotes or brackets.
    row("name", Sql::name(QStringLiteral("Stock_ID")), "Stock_ID");
    row("name of a leading underscore", Sql::name(QStringLiteral("_x1")), "_x1");
    // Names are joined by a comma with no blank; an empty list gives an empty text.
    row("names", Sql::names({QStringLiteral("DrugNo"), QStringLiteral("Drug_ID")}), "DrugNo,Drug_ID");
    row("no names", Sql::names({}), "");
    row("database name", Sql::databaseName(QStringLiteral("ShopSet")), "ShopSet");
    // Twenty characters is the longest database name taken; one more is refused below.
    row("longest database name", Sql::databaseName(QStringLiteral("a2345678901234567890")), "a2345678901234567890");
    // typedByUser passes the text unchanged, trailing blank and doubled quotes included.
    row("typed by a user", Sql::typedByUser(QStringLiteral("select * from d where n = 'O''B' ")), "select * from d where n = 'O''B' ");
}

void TestSql::valuesAreWrittenInTheirForm()
{
    QFETCH(QString, built);
    QFETCH(QString, expected);
    QCOMPARE(built, expected);
}

void TestSql::statementsJoinLiteralsAndValues()
{
    // A C string on either side of + joins as SQL text as it stands; only the factories quote or
    // check what they write.
    Sql sql = Sql("select * from d where name=") + Sql::text(QStringLiteral("O'Brien")) + " and id in ("
              + Sql::join({Sql::key(1), Sql::key(2), Sql::keyOrNull(0)}, ", ") + ")";
    // += appends a literal the same way + does.
    sql += " and memo='合格'";
    QCOMPARE(sql.text(), QStringLiteral("select * from d where name='O''Brien' and id in (1, 2, NULL) and memo='合格'"));
    // Joining nothing gives a null text, not an empty pair of parentheses or a separator.
    QCOMPARE(Sql::join({}, ", ").text(), QString());
    QVERIFY(Sql().isEmpty());
    QVERIFY(Sql("").isEmpty());
    // The empty literal '' is text, so it is not empty.
    QVERIFY(!Sql::text(QString()).isEmpty());
    // Two Sql values compare equal when their texts do, however they were built.
    QVERIFY(Sql("a") + Sql::key(1) == Sql("a1"));
    // A negative value after a minus must not make "--", which begins a comment.
    QCOMPARE((Sql("set x=x-") + Sql::number(-18) + " where k=1").text(), QStringLiteral("set x=x- -18 where k=1"));
    // After a plus no blank is needed: +-18 starts no comment.
    QCOMPARE((Sql("set x=x+") + Sql::number(-18)).text(), QStringLiteral("set x=x+-18"));
}

// Every row here must be refused; the test function fails as soon as one is taken.
void TestSql::namesThatAreNoIdentifierAreRefused_data()
{
    QTest::addColumn<bool>("database");
    QTest::addColumn<QString>("name");
    const auto refused = [](const QByteArray &row, bool database, const QString &name) {
        QTest::newRow(row.constData()) << database << name;
    };
    // Both kinds of name refuse the same set of texts, so each row is added once for names and
    // once for database names.
    for (const bool database : {false, true}) {
        // The row's name carries its kind, so the two passes give distinct row names.
        const QByteArray of = database ? "database name " : "name ";
        refused(of + "empty", database, QString());
        refused(of + "with a semicolon", database, QStringLiteral("Stock;drop table Stock"));
        refused(of + "in brackets", database, QStringLiteral("[Stock]"));
        refused(of + "closing a bracket", database, QStringLiteral("Stock]"));
        refused(of + "with a blank", database, QStringLiteral("Stock ID"));
        refused(of + "with a leading digit", database, QStringLiteral("1Stock"));
        // A line break after the name counts: the whole text must be the identifier, not only its
        // start.
        refused(of + "with a line break after it", database, QStringLiteral("Stock\n"));
        refused(of + "with a quote", database, QStringLiteral("a'b"));
        // Letters outside plain identifiers are refused, Chinese characters included.
        refused(of + "in Chinese", database, QStringLiteral("库存"));
    }
    // Twenty-one characters: one past the longest database name taken.
    refused("database name of 21 characters", true, QStringLiteral("a23456789012345678901"));
    // A leading underscore is fine for a column name but refused for a database name.
    refused("database name with a leading underscore", true, QStringLiteral("_set"));
}

void TestSql::namesThatAreNoIdentifierAreRefused()
{
    QFETCH(bool, database);
    QFETCH(QString, name);
    try {
        // The factory is expected to throw before an Sql exists; reaching the next line means the
        // name was taken.
        const Sql sql = database ? Sql::databaseName(name) : Sql::name(name);
        QFAIL(qPrintable(QStringLiteral("taken: ") + sql.text()));
    } catch (const DataError &e) {
        // The error's statement is the refused name itself, so a message can say which name it
        // was.
        QCOMPARE(e.statement(), name);
    }
    // Database names have no list form, so only column names are tried in a list too.
    if (database)
        return;
    try { // one bad name refuses the whole column list
        // A valid name first shows that the list is refused for its one bad member.
        const Sql sql = Sql::names({QStringLiteral("DrugNo"), name});
        QFAIL(qPrintable(QStringLiteral("taken in a list: ") + sql.text()));
    } catch (const DataError &e) {
        QCOMPARE(e.statement(), name);
    }
}

// A condition a user typed or stored joins a statement in parentheses, as one expression, whatever
// its strings, quoted names and comments hold.
void TestSql::typedConditionsStandInParentheses_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("expected");
    // Both texts come from UTF-8 so the rows can hold Chinese and line breaks as written.
    const auto row = [](const char *name, const char *typed, const char *expected) {
        QTest::newRow(name) << QString::fromUtf8(typed) << QString::fromUtf8(expected);
    };
    row("comparison", "InstockTotal>0", "(InstockTotal>0)");
    // Blanks and line breaks around the condition are dropped before it is wrapped.
    row("blanks around it dropped", " \t InstockTotal>0 \n", "(InstockTotal>0)");
    // A condition of blanks only gives an empty text, not empty parentheses.
    row("blank: no condition", " \n ", "");
    // The parentheses keep the or together, so an and the statement puts after it cannot bind to
    // one side only.
    row("alternatives kept together", "DrugType='西药'  or DrugType='中''成药'", "(DrugType='西药'  or DrugType='中''成药')");
    // Semicolons and statement words inside a string literal are part of the value, not of the
    // statement, and are accepted.
    row("a string holding a statement", "Memo like '%; update UserInfo set ShopMan=''是''%'",
        "(Memo like '%; update UserInfo set ShopMan=''是''%')");
    row("a national string holding a statement", "Name=N'x); drop table SaleTotal; --'", "(Name=N'x); drop table SaleTotal; --')");
    // Names in brackets or double quotes may be statement words; they are names, not statements.
    row("quoted names that are statement words", "[update]=1 and \"delete\"=2", "([update]=1 and \"delete\"=2)");
    // Statement words are looked for as whole words: UpdateTime, IsDelete, Settled and Into_No
    // only contain them.
    row("statement words inside names", "UpdateTime>'2026-01-01' and IsDelete=0 and Settled=1 and Into_No<>''",
        "(UpdateTime>'2026-01-01' and IsDelete=0 and Settled=1 and Into_No<>'')");
    // A select inside parentheses is a subquery and is taken; a select at the top level is
    // refused.
    row("subquery", "Drug_ID in (select Drug_ID from DrugInfo where DrugType='西药')",
        "(Drug_ID in (select Drug_ID from DrugInfo where DrugType='西药'))");
    row("exists with a nested subquery", "exists (select 1 from SaleDetail s where s.Stock_ID=abc.Stock_ID and s.Sale_ID in (select Sale_ID from Salecf))",
        "(exists (select 1 from SaleDetail s where s.Stock_ID=abc.Stock_ID and s.Sale_ID in (select Sale_ID from Salecf)))");
    row("case expression", "(case when shlv>0 then 1 else 0 end)=1", "((case when shlv>0 then 1 else 0 end)=1)");
    // A block comment may hold anything: it is skipped when the text is checked.
    row("block comment holding a statement", "/* 冷库; drop table x */ CabinetName='冷库'", "(/* 冷库; drop table x */ CabinetName='冷库')");
    row("line comment inside", "a=1 -- 甲\nor b=2", "(a=1 -- 甲\nor b=2)");
    // A line comment at the end would swallow the closing parenthesis, so a line break is put
    // before it.
    row("line comment at the end ends before the parenthesis", "a=1 -- ); update UserInfo set ShopMan='是'",
        "(a=1 -- ); update UserInfo set ShopMan='是'\n)");
    // An exponent and a leading dot are read as parts of numbers, not as names.
    row("number with an exponent", "InPrice<1e5 and InPrice>.5", "(InPrice<1e5 and InPrice>.5)");
}

void TestSql::typedConditionsStandInParentheses()
{
    QFETCH(QString, typed);
    QFETCH(QString, expected);
    QCOMPARE(Sql::typedCondition(typed).text(), expected);
}

// Anything that is not one expression is refused before a statement holds it, with a message in
// the system's words that names the text and what is wrong with it.
void TestSql::typedConditionsThatAreNoExpressionAreRefused_data()
{
    // why is the second part of the message, after the condition's own text.
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("why");
    const auto row = [](const char *name, const QString &typed, const char *why) {
        QTest::newRow(name) << typed << QString::fromUtf8(why);
    };
    const auto text = [](const char *utf8) { return QString::fromUtf8(utf8); };
    // A closing parenthesis that would end the wrapping parentheses early is refused, so nothing
    // can follow the condition as statements.
    row("escaping the parentheses into statements", text("1=1); update UserInfo set ShopMan='是' where UserID='u1'; select 1 where (1=1"),
        "右括号“)”多于左括号");
    row("escaping the parentheses into alternatives", text("1=1) or (1=1"), "右括号“)”多于左括号");
    row("a separator", text("InstockTotal>0;"), "含有分号“;”");
    // A semicolon is refused inside parentheses too; only strings, quoted names and comments may
    // hold one.
    row("a separator inside parentheses", text("(1=1; drop table SaleTotal)"), "含有分号“;”");
    row("a statement without a separator", text("1=1 update UserInfo set ShopMan='是' where UserID='u1'"), "含有语句“update”");
    // Statement words are found in any case, and the message quotes the word as it was typed.
    row("a statement in capitals", text("1=1 DROP TABLE SaleTotal"), "含有语句“DROP”");
    row("a statement inside parentheses", text("x in (delete from Stock)"), "含有语句“delete”");
    // A statement word right after a number is found even with no blank between them.
    row("a statement right after a number", text("x=1e5truncate table Stock"), "含有语句“truncate”");
    row("a procedure call", text("1=1 exec killspid 'Shop'"), "含有语句“exec”");
    row("a wait", text("1=1 waitfor delay '0:0:9'"), "含有语句“waitfor”");
    // go on a line of its own is refused as a statement word like the others.
    row("a batch line", text("1=1\ngo\n1=1"), "含有语句“go”");
    row("a subquery writing a table", text("exists (select * into Copy from UserInfo)"), "含有语句“into”");
    // A top-level select gets a hint that a subquery belongs in parentheses.
    row("a query of its own", text("1=1 union select UserPsw from UserInfo"), "含有语句“select”（子查询要放在括号里）");
    row("an open string", text("Name='abc"), "单引号没有结束");
    // The last two quotes are one escaped quote, so the string is still open at the end.
    row("an open national string", text("Name=N'abc''"), "单引号没有结束");
    row("an open quoted name", text("[Name=1"), "方括号“[”没有结束");
    row("an open double-quoted name", text("\"Name=1"), "双引号没有结束");
    row("an open comment", text("a=1 /* ) or (1=1"), "注释“/*”没有结束");
    // One character opens these at the very end: its closing character is not there yet.
    row("a double quote at the end", text("Name=\""), "双引号没有结束");
    row("a bracket at the end", text("Name=["), "方括号“[”没有结束");
    row("a comment whose opening star closes nothing", text("a=1 /*/"), "注释“/*”没有结束");
    row("an open parenthesis", text("(a=1"), "左括号“(”没有配对的右括号");
    // The database reads these otherwise than the server: what the server takes for a string
    // could hide a separator from it.
    row("a variable against a parenthesis", text("a=1 or x@v(')) ; drop table SaleTotal ; select ((')"), "含有不能用在条件中的“x@v(”");
    row("a temporary name against a parenthesis", text("#v(')=1"), "含有不能用在条件中的“#v(”");
    row("a back-quoted name", text("`'` = 1"), "含有不能用在条件中的“`”");
    row("a dollar variable", text("$v(')=1"), "含有不能用在条件中的“$”");
    row("a colon variable", text("a=:v"), "含有不能用在条件中的“:”");
    // A NUL character is refused on its own, whatever follows it.
    row("a nul character", QStringLiteral("a=1") + QChar(u'\0') + QStringLiteral(" or 1=1"), "含有空字符");
}

void TestSql::typedConditionsThatAreNoExpressionAreRefused()
{
    QFETCH(QString, typed);
    QFETCH(QString, why);
    try {
        // Blanks around the text show that the message names the condition without them.
        const Sql sql = Sql::typedCondition(QStringLiteral("  ") + typed + QStringLiteral(" \n"));
        QFAIL(qPrintable(QStringLiteral("taken: ") + sql.text()));
    } catch (const DataError &e) {
        // The message wraps the typed text and the reason in one fixed sentence.
        QCOMPARE(e.message(), QStringLiteral("条件“%1”不能执行：%2。").arg(typed, why));
        // The message is in the system's words, not the database's.
        QCOMPARE(e.words(), DataError::Words::System);
    }
}

QWN_TEST_GUILESS_MAIN(TestSql)
#include "tst_sql.moc"
