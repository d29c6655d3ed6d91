/*
 * Tests the FormKit helpers on real widgets: forceCase on a QLineEdit, reportDataError around a
 * callable that may throw DataError, and entryFields, which colours focused entry fields and
 * decides where Enter sends the focus. The message tests keep a test::ScriptedAnswerer alive, so
 * the texts and captions shown can be checked afterwards. entryFieldsColourAndEnter shows its
 * window and waits until it is active, because it checks colours and Enter against the real focus
 * widget.
 */
#include "common/widgets/FormKit.h"
#include "tests/support/ScriptedAnswerer.h"
#include "tests/support/GuardedTest.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QTest>
#include <QVBoxLayout>

using namespace qwn;

class TestFormKit : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void forcedCaseKeepsTheCursor_data();
    void forcedCaseKeepsTheCursor();
    void dataErrorsAreToldOnce_data();
    void dataErrorsAreToldOnce();
    void entryFieldsColourAndEnter_data();
    void entryFieldsColourAndEnter();
};

void TestFormKit::forcedCaseKeepsTheCursor_data()
{
    QTest::addColumn<bool>("upper");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("shown");
    QTest::newRow("upper") << true << QStringLiteral("ab1c") << QStringLiteral("AB1C");
    // The lower-case row includes Ä, so forced case must also work on letters beyond ASCII.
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
    // In the upper case, AB1C with an x typed at position 1 becomes AXB1C, and the cursor must
    // stand at 2, right after the new letter, not at the end.
    edit.setCursorPosition(1);
    QTest::keyClicks(&edit, upper ? QStringLiteral("x") : QStringLiteral("X"));
    QCOMPARE(edit.text(), shown.left(1) + (upper ? QStringLiteral("X") : QStringLiteral("x")) + shown.mid(1));
    QCOMPARE(edit.cursorPosition(), 2);
}

void TestFormKit::dataErrorsAreToldOnce_data()
{
    QTest::addColumn<QString>("message");
    QTest::addColumn<bool>("engine"); // the server's words, not the system's
    QTest::addColumn<QString>("firstLine");
    QTest::addColumn<QString>("shown");
    // The engine's words get the system's failure line above them. A given firstLine takes that
    // line's place, and a line end is added when firstLine lacks one. The system's own words are
    // shown alone.
    QTest::newRow("the engine's words under the system's line")
        << "UNIQUE constraint failed: BillNumbers.BillNo" << true << QString() << "数据库操作失败！\nUNIQUE constraint failed: BillNumbers.BillNo";
    QTest::newRow("the window's own first line") << "no such table: X" << true << "读取失败:\n" << "读取失败:\nno such table: X";
    QTest::newRow("the window's line without a line end") << "no such table: X" << true << "删除失败：" << "删除失败：\nno such table: X";
    QTest::newRow("a refusal of the system's stands as it is") << "单据编号已存在，请稍后再确认！" << false << QString()
                                                               << "单据编号已存在，请稍后再确认！";
}

void TestFormKit::dataErrorsAreToldOnce()
{
    QFETCH(QString, message);
    QFETCH(bool, engine);
    QFETCH(QString, firstLine);
    QFETCH(QString, shown);
    test::ScriptedAnswerer answerer;
    int runs = 0;
    // A callable that does not throw makes reportDataError return true and show nothing.
    QVERIFY(reportDataError(nullptr, [&] { ++runs; }));
    QVERIFY(answerer.shown().isEmpty());
    // A throwing callable makes it return false. runs reaching 2 shows that each callable ran
    // exactly once.
    QVERIFY(!reportDataError(nullptr, [&] {
        ++runs;
        throw DataError(message, QStringLiteral("select * from X"), engine ? DataError::Words::Engine : DataError::Words::System);
    }, firstLine));
    QCOMPARE(runs, 2);
    // A single entry in texts means the error is told once, with no second message from the
    // handler.
    QCOMPARE(answerer.texts(), QStringList{shown});
    QCOMPARE(answerer.last().caption(), QStringLiteral("错误"));
}

void TestFormKit::entryFieldsColourAndEnter_data()
{
    QTest::addColumn<bool>("movesOn");
    QTest::addColumn<bool>("afterLast");
    QTest::addColumn<QStringList>("focusAfterEachEnter");
    // A disabled box between them is passed over; after the last box Enter goes to the named
    // control, or on in tab order without one.
    QTest::newRow("moves on, to the button") << true << true
                                             << QStringList{QStringLiteral("second"), QStringLiteral("third"), QStringLiteral("save")};
    QTest::newRow("moves on in tab order") << true << false
                                           << QStringList{QStringLiteral("second"), QStringLiteral("third"), QStringLiteral("outside")};
    // With Stays, the focus never leaves first, whatever control is named for after the last
    // field.
    QTest::newRow("stays") << false << false
                           << QStringList{QStringLiteral("first"), QStringLiteral("first"), QStringLiteral("first")};
}

void TestFormKit::entryFieldsColourAndEnter()
{
    QFETCH(bool, movesOn);
    QFETCH(bool, afterLast);
    QFETCH(QStringList, focusAfterEachEnter);
    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    // named gives each widget its object name, and the expected focus lists compare against these
    // names.
    auto *first = named<QLineEdit>("first", &window);
    auto *disabled = named<QLineEdit>("disabled", &window);
    auto *second = named<QComboBox>("second", &window);
    auto *third = named<QDateEdit>("third", &window);
    auto *outside = named<QLineEdit>("outside", &window);
    auto *save = named<QPushButton>("save", &window, QStringLiteral("保存"));
    for (QWidget *w : std::initializer_list<QWidget *>{first, disabled, second, third, outside, save})
        layout->addWidget(w);
    second->setEditable(true);
    // disabled lies between first and second in creation order, and so in the default tab order.
    // It is not passed to entryFields, and Enter must skip it.
    disabled->setEnabled(false);
    // The Base colour before any field has focus, for comparing once the fields lose focus.
    const QColor normal = first->palette().color(QPalette::Base);
    entryFields({first, second, third}, movesOn ? EnterKey::MovesOn : EnterKey::Stays, afterLast ? save : nullptr);
    window.show();
    QVERIFY(QTest::qWaitForWindowActive(&window));

    first->setFocus();
    // A focused entry field takes entryFieldColor as its Base colour.
    QCOMPARE(first->palette().color(QPalette::Base), entryFieldColor());
    for (const QString &expected : focusAfterEachEnter) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QWidget *focused = QApplication::focusWidget();
        // An editable QComboBox passes focus to its inner line edit, whose parent is the combo, so
        // that focus counts as the combo's.
        if (focused && focused->parentWidget() == second)
            focused = second;
        QCOMPARE(focused ? focused->objectName() : QString(), expected);
    }
    // Only when Enter moves on does the focus leave all three fields, so only then must each be
    // back to the normal colour. With Stays, first keeps the focus and its colour.
    if (movesOn) {
        QCOMPARE(first->palette().color(QPalette::Base), normal);
        QCOMPARE(second->palette().color(QPalette::Base), normal);
        QCOMPARE(third->palette().color(QPalette::Base), normal);
    }
    // outside was never given to entryFields, so even when the focus lands on it, its colour stays
    // normal.
    QCOMPARE(outside->palette().color(QPalette::Base), normal);
}

QWN_TEST_MAIN(TestFormKit)
#include "tst_formkit.moc"
