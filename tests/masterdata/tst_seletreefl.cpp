/*
 * Qt Test suite for the category picker Tfrmseletreefl. initTestCase seeds one account set with
 * three wpflset rows and sets the login's level digits to 1, 2, 1, 1; all tests share that set.
 * Each test gets a newly built picker, shown and active, and a fresh message recorder. Tests click
 * tree nodes with the mouse and read the code box, the dialog result and picked().
 */
#include "masterdata/CategoryNode.h"
#include "masterdata/CategoryTreeView.h"
#include "masterdata/Tfrmseletreefl.h"
#include "tests/support/AccountSetFixture.h"
#include "tests/support/ScriptedAnswerer.h"
#include "tests/support/TestFiles.h"
#include "tests/support/widgets/KeyTyping.h"
#include "tests/support/widgets/WindowSnapshot.h"
#include "tests/support/GuardedTest.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

using namespace qwn;

namespace {

// Id of the seeded child row under 00003.
const QString kAntibiotics = QStringLiteral("0000300012");

// Flattens the picker's result into code, id, parent id and level, or into a single marker when
// there is no result, so one QCOMPARE covers both cases.
QStringList texts(const std::optional<CategoryNode> &node)
{
    if (!node)
        return {QStringLiteral("(nothing)")};
    return {node->code, node->id, node->parentId, node->level};
}

} // namespace

class TestSeleTreeFl : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        m_set = std::make_unique<test::AccountSetFixture>();
        // Two top-level rows and one child; the child's name has surrounding blanks, which the
        // tree shows trimmed.
        for (const char *row : {"'00003','00000','西药',0", "'0000300012','00003',' 抗生素 ',1", "'0000400','00000','坏节点',0"})
            m_set->connection().execute(QStringLiteral("UserQry"),
                                        QStringLiteral("insert into wpflset (id,pid,name,Leve) values (%1)").arg(QString::fromUtf8(row)));
        m_login = m_set->login();
        m_login.gLevelDigits1 = 1;
        m_login.gLevelDigits2 = 2;
        m_login.gLevelDigits3 = 1;
        m_login.gLevelDigits4 = 1;
    }
    void cleanupTestCase() { m_set.reset(); }
    void init()
    {
        m_messages = std::make_unique<test::ScriptedAnswerer>();
        m_picker = std::make_unique<Tfrmseletreefl>(m_set->connection(), m_login);
        m_picker->show();
        // Activating the window and waiting for it lets the focus checks on the code box hold.
        QApplication::setActiveWindow(m_picker.get());
        QVERIFY(QTest::qWaitForWindowActive(m_picker.get()));
    }
    void cleanup()
    {
        m_picker.reset();
        m_messages.reset();
    }

    void opensWithTheTreeAndNoResults();
    void typedCodeIsReturnedWithTheLastNode();
    void waysOutWithoutConfirming_data();
    void waysOutWithoutConfirming();
    void nodeWithoutACodeEmptiesTheResults();

private:
    // Presses Button4 first, then clicks the centre of the node's rectangle on the viewport, as a
    // real mouse click would, instead of setting the current item.
    void clickNode(const QString &key)
    {
        m_picker->findChild<QPushButton *>(QStringLiteral("Button4"))->click();
        QTreeWidget *tree = m_picker->tree();
        QTreeWidgetItem *node = findCategoryNode(tree, key);
        QVERIFY(node);
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(node).center());
    }

    std::unique_ptr<test::AccountSetFixture> m_set;
    LoginState m_login;
    std::unique_ptr<test::ScriptedAnswerer> m_messages;
    std::unique_ptr<Tfrmseletreefl> m_picker;
};

void TestSeleTreeFl::opensWithTheTreeAndNoResults()
{
    QCOMPARE(texts(m_picker->picked()), QStringList{QStringLiteral("(nothing)")});
    QVERIFY(m_picker->autoIdBox()->text().isEmpty());
    QCOMPARE(m_picker->tree()->topLevelItemCount(), 2);
    QCOMPARE(m_picker->tree()->topLevelItem(0)->child(0)->text(0), QStringLiteral("抗生素"));
    QVERIFY(m_picker->autoIdBox()->hasFocus());
    test::compareWithGolden(test::windowSnapshot(m_picker.get()), QStringLiteral("tests/masterdata/golden/seletreefl.txt"));
}

void TestSeleTreeFl::typedCodeIsReturnedWithTheLastNode()
{
    clickNode(kAntibiotics);
    // Clicking the node fills the code box with "312" and leaves the focus there.
    QCOMPARE(m_picker->autoIdBox()->text(), QStringLiteral("312"));
    // The mouse leaves the focus in the code box, where the user goes on typing.
    QVERIFY(m_picker->autoIdBox()->hasFocus());
    // The typed "05 " makes the code "31205"; the trailing blank is not kept.
    test::typeText(m_picker->autoIdBox(), QStringLiteral("05 "));
    m_picker->findChild<QPushButton *>(QStringLiteral("Button1"))->click();
    QCOMPARE(m_picker->result(), int(QDialog::Accepted));
    QCOMPARE(texts(m_picker->picked()), (QStringList{QStringLiteral("31205"), kAntibiotics, QStringLiteral("00003"), QStringLiteral("1")}));
}

void TestSeleTreeFl::waysOutWithoutConfirming_data()
{
    QTest::addColumn<QString>("way");
    QTest::newRow("title bar") << QStringLiteral("close");
    QTest::newRow("取 消") << QStringLiteral("Button2");
    QTest::newRow("Esc") << QStringLiteral("Esc");
}

void TestSeleTreeFl::waysOutWithoutConfirming()
{
    // None of the three ways out confirms, so the dialog hides and picked() stays empty.
    QFETCH(QString, way);
    clickNode(kAntibiotics);
    if (way == QStringLiteral("close"))
        m_picker->close();
    else if (way == QStringLiteral("Esc"))
        QTest::keyClick(m_picker->autoIdBox(), Qt::Key_Escape);
    else
        m_picker->findChild<QPushButton *>(way)->click();
    QVERIFY(!m_picker->isVisible());
    QCOMPARE(texts(m_picker->picked()), QStringList{QStringLiteral("(nothing)")});
}

void TestSeleTreeFl::nodeWithoutACodeEmptiesTheResults()
{
    clickNode(kAntibiotics);
    // Picking 0000400 after the first node clears the code box without any message.
    clickNode(QStringLiteral("0000400"));
    QVERIFY(m_picker->autoIdBox()->text().isEmpty());
    QVERIFY(m_messages->shown().isEmpty());
    // Confirmed without a code, the picker returns nothing.
    m_picker->findChild<QPushButton *>(QStringLiteral("Button1"))->click();
    // The dialog is accepted, yet picked() is empty because no code was entered.
    QCOMPARE(m_picker->result(), int(QDialog::Accepted));
    QCOMPARE(texts(m_picker->picked()), QStringList{QStringLiteral("(nothing)")});
}

QWN_TEST_MAIN(TestSeleTreeFl)
#include "tst_seletreefl.moc"
