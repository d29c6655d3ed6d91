/*
 * Checks how a report's text object turns bracketed expressions into printed text, using a
 * one-band template built around each case and a fixed set of variables. The printedText rows
 * load, prepare and compare the text on the single page. The evaluationFaults rows expect loading
 * to succeed but prepare to fail with a given message. The syntaxFaults rows expect loading itself
 * to fail. Each case builds a fresh Report, so no state passes between rows.
 */
#include "platform/report/Report.h"
#include "tests/support/GuardedTest.h"

#include <QDate>
#include <QTest>

using namespace qwn;

// Texts of one text object, worked out with a few variables: operators, functions and formats.
class TestReportExpression : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void printedText_data();
    void printedText();
    void evaluationFaults_data();
    void evaluationFaults();
    void syntaxFaults_data();
    void syntaxFaults();

private:
    // Builds a summary band holding one text object, with its header on the template's third line
    // and its text on the fifth; the fault tests look for these positions in error messages. The
    // extra line, such as a dateformat or numberformat setting, follows the text.
    static QString templateFor(const QString &text, const QString &extra)
    {
        return QStringLiteral("[band summary]\nheight = 10\n[text t]\nrect = 0 0 100 10\ntext = ") + text
            + QLatin1Char('\n') + extra + QLatin1Char('\n');
    }
    // The printed rows depend on these values: a is 2 and b is 3, so "[a+b*2]" gives 2+3*2 = 8 and
    // "[b/a]" gives 1.5. The flag is set as isShopMan but read as isshopman.
    static void setVariables(Report &report)
    {
        report.setVariable(QStringLiteral("a"), 2);
        report.setVariable(QStringLiteral("B"), 3.0); // names ignore case
        report.setVariable(QStringLiteral("s"), QStringLiteral("  x  "));
        report.setVariable(QStringLiteral("用户姓名"), QStringLiteral("张三"));
        report.setVariable(QStringLiteral("d"), QDate(2024, 5, 3));
        report.setVariable(QStringLiteral("isShopMan"), true);
    }
};

void TestReportExpression::printedText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("format");
    QTest::addColumn<QString>("printed");
    QTest::newRow("precedence") << QStringLiteral("[a+b*2]") << QString() << QStringLiteral("8");
    QTest::newRow("parentheses") << QStringLiteral("[(a+b)*2]") << QString() << QStringLiteral("10");
    QTest::newRow("division") << QStringLiteral("[b/a]") << QString() << QStringLiteral("1.5");
    QTest::newRow("unary minus") << QStringLiteral("[-a+1]") << QString() << QStringLiteral("-1");
    QTest::newRow("shortest decimal") << QStringLiteral("[0.1+0.2]") << QString() << QStringLiteral("0.3");
    // Numbers print as the grids show them: the one general number text.
    QTest::newRow("a third: 15 digits") << QStringLiteral("[1/3]") << QString() << QStringLiteral("0.333333333333333");
    // Small and large magnitudes switch to exponent form, as 0.00005 becomes 5E-5.
    QTest::newRow("small takes the exponent") << QStringLiteral("[0.00005]") << QString() << QStringLiteral("5E-5");
    QTest::newRow("large takes the exponent") << QStringLiteral("[123000000000000000]") << QString()
                                             << QStringLiteral("1.23E17");
    QTest::newRow("text joins number") << QStringLiteral("['共' + a + '项']") << QString() << QStringLiteral("共2项");
    QTest::newRow("literal and names") << QStringLiteral("用户:[用户姓名], [a]项") << QString() << QStringLiteral("用户:张三, 2项");
    QTest::newRow("comparison") << QStringLiteral("[a > b]") << QString() << QStringLiteral("False");
    // a<>b is true and a>=3 is false, so the and-part is true, and or-ing it with 1=0 still gives
    // True.
    QTest::newRow("logic") << QStringLiteral("[a <> b and not (a >= 3) or 1 = 0]") << QString() << QStringLiteral("True");
    QTest::newRow("IF on a flag") << QStringLiteral("[IF(isshopman, '√', '×')]") << QString() << QStringLiteral("√");
    QTest::newRow("TRIM") << QStringLiteral("[TRIM(s)]") << QString() << QStringLiteral("x");
    // An inner bracket around a name inside an expression reads as the name itself.
    QTest::newRow("nested brackets") << QStringLiteral("[TRIM([s])]") << QString() << QStringLiteral("x");
    // Two quotes inside quoted text give one quote, and brackets inside the quotes stay literal.
    QTest::newRow("quote in text") << QStringLiteral("['it''s [x]']") << QString() << QStringLiteral("it's [x]");
    QTest::newRow("date plain") << QStringLiteral("[d]") << QString() << QStringLiteral("2024-05-03");
    QTest::newRow("date format") << QStringLiteral("[d]") << QStringLiteral("dateformat = yyyy年MM月dd日") << QStringLiteral("2024年05月03日");
    QTest::newRow("date text format") << QStringLiteral("['2024-5-3']") << QStringLiteral("dateformat = yyyy/MM/dd") << QStringLiteral("2024/05/03");
    QTest::newRow("thousands") << QStringLiteral("[1234567.891]") << QStringLiteral("numberformat = #,##0.00") << QStringLiteral("1,234,567.89");
    QTest::newRow("half rounds up") << QStringLiteral("[2.5]") << QStringLiteral("numberformat = 0") << QStringLiteral("3");
    // 1.005 lies just below its decimal value in binary, yet the format is expected to round it up
    // to 1.01.
    QTest::newRow("half a cent up below in binary (1.005)") << QStringLiteral("[1.005]") << QStringLiteral("numberformat = 0.00")
                                                            << QStringLiteral("1.01");
    // 3 x 0.15 x 90 x 0.01 is 0.405, which is expected to print as 0.41.
    QTest::newRow("discounted line as the till shows it (3 x 0.15 at 90)")
        << QStringLiteral("[3 * 0.15 * 90 * 0.01]") << QStringLiteral("numberformat = 0.00") << QStringLiteral("0.41");
    QTest::newRow("thousands, half a cent up") << QStringLiteral("[1000.005]") << QStringLiteral("numberformat = #,##0.00")
                                               << QStringLiteral("1,000.01");
    // -0.001 rounds to zero and is expected to print without a sign.
    QTest::newRow("no minus zero") << QStringLiteral("[-0.001]") << QStringLiteral("numberformat = 0.00") << QStringLiteral("0.00");
    QTest::newRow("number text formatted") << QStringLiteral("['12.5']") << QStringLiteral("numberformat = 0.00") << QStringLiteral("12.50");
    QTest::newRow("format leaves words") << QStringLiteral("[用户姓名]") << QStringLiteral("numberformat = 0.00") << QStringLiteral("张三");
    QTest::newRow("page number") << QStringLiteral("[PAGE#]/[TOTALPAGES]") << QString() << QStringLiteral("1/1");
    // The backslash-n escape in the template text becomes a real line break.
    QTest::newRow("line break") << QStringLiteral("一\\n二") << QString() << QStringLiteral("一\n二");
}

// Loads and prepares the report, and passes the message from any failed step into the check.
void TestReportExpression::printedText()
{
    QFETCH(QString, text);
    QFETCH(QString, format);
    QFETCH(QString, printed);
    Report report;
    setVariables(report);
    const ReportResult loaded = report.loadFromText(templateFor(text, format));
    QVERIFY2(loaded, qPrintable(loaded.error()));
    const ReportResult prepared = report.prepare();
    QVERIFY2(prepared, qPrintable(prepared.error()));
    // Exactly one page is expected, and only its first item, the single text object, is compared.
    QCOMPARE(report.prepared().pages.size(), 1);
    QCOMPARE(report.prepared().pages.at(0).at(0).text, printed);
}

void TestReportExpression::evaluationFaults_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("message");
    QTest::newRow("unknown variable") << QStringLiteral("[nosuch]") << QStringLiteral("没有变量 nosuch");
    QTest::newRow("division by zero") << QStringLiteral("[a/0]") << QStringLiteral("除数为零");
    QTest::newRow("word times number") << QStringLiteral("[用户姓名*2]") << QStringLiteral("\"张三\" 不是数字");
    QTest::newRow("unknown function") << QStringLiteral("[NOFUNC(1)]") << QStringLiteral("未知的函数 NOFUNC");
    // A dataset field reference fails at prepare when no dataset of that name was handed over.
    QTest::newRow("dataset not handed over") << QStringLiteral("[lines.\"Name\"]") << QStringLiteral("没有提供数据集 lines");
    QTest::newRow("IF without three arguments") << QStringLiteral("[IF(a)]") << QStringLiteral("IF 需要三个参数");
}

// Loading must succeed here, because the fault only appears when prepare evaluates the text.
void TestReportExpression::evaluationFaults()
{
    QFETCH(QString, text);
    QFETCH(QString, message);
    Report report;
    setVariables(report);
    QVERIFY(report.loadFromText(templateFor(text, QString())));
    const ReportResult prepared = report.prepare();
    QVERIFY(!prepared);
    QVERIFY2(prepared.error().contains(message), qPrintable(prepared.error()));
    // The message must point at the text object's header on the third template line, not at its
    // text line.
    QVERIFY2(prepared.error().contains(QStringLiteral("第 3 行")), qPrintable(prepared.error())); // the object's line
}

void TestReportExpression::syntaxFaults_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("operator without operand") << QStringLiteral("[a+]");
    QTest::newRow("parenthesis not closed") << QStringLiteral("[(a]");
    QTest::newRow("bracket not closed") << QStringLiteral("合计 [a");
    QTest::newRow("quote not closed") << QStringLiteral("['abc]");
    QTest::newRow("two points") << QStringLiteral("[1.2.3]");
    QTest::newRow("two names") << QStringLiteral("[a b]");
    QTest::newRow("field without name") << QStringLiteral("[lines.]");
}

void TestReportExpression::syntaxFaults()
{
    QFETCH(QString, text);
    Report report;
    // No variables are set, since these faults must be caught while parsing during load, before
    // any value is needed.
    const ReportResult loaded = report.loadFromText(templateFor(text, QString()));
    QVERIFY(!loaded);
    // Syntax errors point at the fifth template line, where the text itself stands.
    QVERIFY2(loaded.error().contains(QStringLiteral("第 5 行")), qPrintable(loaded.error())); // the text's line
}

QWN_TEST_MAIN(TestReportExpression)
#include "tst_reportexpression.moc"
