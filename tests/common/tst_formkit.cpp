#include "common/widgets/FormKit.h"
#include "tests/support/ScriptedAnswerer.h"

#include <QTest>

using namespace qwn;

class TestFormKit : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void forcedCaseKeepsTheCursor_data();
    void forcedCaseKeepsTheCursor();
    void dataErrorsAreToldOnce();
};

void TestFormKit::forcedCaseKeepsTheCursor_data()
{
    QTest::addColumn<bool>("upper");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("shown");
    QTest::newRow("upper") << true << QStringLiteral("ab1c") << QStringLiteral("AB1C");
    QTest::newRow("lower") << false << QStringLiteral("SaÄ") << QStringLiteral("saä");
}

// Typing into the middle of the text goes on where the cursor was.
void TestFormKit::forcedCaseKeepsTheCursor()
{
    QFETCH(bool, upper);
    QFETCH(QString, typed);
    QFETCH(QString, shown);
    QLineEdit edit;
    forceCase(&edit, upper ? LetterCase::Upper : LetterCase::Lower);
    QTest::keyClicks(&edit, typed);
    QCOMPARE(edit.text(), shown);
    edit.setCursorPosition(1);
    QTest::keyClicks(&edit, upper ? QStringLiteral("x") : QStringLiteral("X"));
    QCOMPARE(edit.text(), shown.left(1) + (upper ? QStringLiteral("X") : QStringLiteral("x")) + shown.mid(1));
    QCOMPARE(edit.cursorPosition(), 2);
}

void TestFormKit::dataErrorsAreToldOnce()
{
    test::ScriptedAnswerer answerer;
    int runs = 0;
    QVERIFY(reportDataError(nullptr, [&] { ++runs; }));
    QVERIFY(answerer.shown().isEmpty());
    QVERIFY(!reportDataError(nullptr, [&] {
        ++runs;
        throw DataError(QStringLiteral("no such table: X"), QStringLiteral("select * from X"));
    }, QStringLiteral("读取失败:\n")));
    QCOMPARE(runs, 2);
    QCOMPARE(answerer.texts(), QStringList{QStringLiteral("读取失败:\nno such table: X")});
    QCOMPARE(answerer.last().caption(), QStringLiteral("错误"));
}

QTEST_MAIN(TestFormKit)
#include "tst_formkit.moc"
