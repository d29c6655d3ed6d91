/*
 * Checks category numbering and editing against a live account set. `TreeIdToAutoCode` turns a
 * stored id of five-digit segments into a short code using the four level widths held in a
 * `LoginState`. `CategoryTree::load` reads the `wpflset` table into a flat list whose nodes point
 * at their parent by index. `CategoryTreeEditor` adds, renumbers and removes rows and reports an
 * outcome per case. The helpers write table rows as "id|pid|name|Leve" text, so the same form
 * seeds the table and states what it must hold afterwards.
 */
#include "tests/support/AccountSetFixture.h"
#include "common/login/LoginState.h"
#include "masterdata/CategoryTree.h"
#include "masterdata/CategoryTreeEditor.h"
#include "wire/ResultSet.h"
#include "tests/support/GuardedTest.h"

#include <QTest>

using namespace qwn;

namespace {

// Builds a login whose four level widths are the digits of a rule, so "3311" gives widths 3, 3, 1
// and 1; the rule needs at least four characters.
LoginState withRule(const QString &rule)
{
    LoginState login;
    login.gLevelDigits1 = rule.at(0).digitValue();
    login.gLevelDigits2 = rule.at(1).digitValue();
    login.gLevelDigits3 = rule.at(2).digitValue();
    login.gLevelDigits4 = rule.at(3).digitValue();
    return login;
}

// Inserts one category row through the command provider; `level` is the zero-based depth written
// to `Leve`.
void addNode(SocketConnection &c, const QString &id, const QString &pid, const QString &name, int level)
{
    c.execute(QStringLiteral("CommandQry"), QStringLiteral("insert into wpflset (id,pid,name,Leve) values ('%1','%2','%3',%4)")
                                                .arg(id, pid, name)
                                                .arg(level));
}

// Each node as "key caption <parent key>" in the order the tree holds them.
QStringList describe(const QList<CategoryTreeNode> &nodes)
{
    // A node's `parent` is an index into the same list, and a negative value marks a top node,
    // which prints as "<>".
    QStringList lines;
    for (const CategoryTreeNode &node : nodes)
        lines << node.key + QLatin1Char(' ') + node.caption + QStringLiteral(" <")
                     + (node.parent < 0 ? QString() : nodes.at(node.parent).key) + QLatin1Char('>');
    return lines;
}

// Converts UTF-8 literals so rows holding Chinese names can be written inline as a `QStringList`.
QStringList texts(std::initializer_list<const char *> values)
{
    QStringList list;
    for (const char *value : values)
        list << QString::fromUtf8(value);
    return list;
}

// The table as "id|pid|name|Leve" lines in id order.
QStringList tableRows(SocketConnection &c)
{
    // Reads the four columns in id order and joins them with '|', the same form `fill` takes, so
    // `before` and `after` compare as plain text.
    const ResultSet rows = c.query(QStringLiteral("UserQry"), QStringLiteral("select id,pid,name,Leve from wpflset order by id"));
    QStringList lines;
    for (int row = 0; row < rows.rowCount(); ++row) {
        QStringList values;
        for (int column = 0; column < 4; ++column)
            values << rows.value(row, column).toString();
        lines << values.join(QLatin1Char('|'));
    }
    return lines;
}

void fill(SocketConnection &c, const QStringList &rows)
{
    for (const QString &row : rows) {
        // Each row is "id|pid|name|Leve"; the fourth field becomes the integer level.
        const QStringList v = row.split(QLatin1Char('|'));
        addNode(c, v.at(0), v.at(1), v.at(2), v.at(3).toInt());
    }
}

// Gives each addition outcome a short text; `Added` carries the new id, so a test can check both
// the case and the number chosen.
QString describe(const CategoryTreeEditor::Addition &addition)
{
    // `Failed`, and any value not listed, falls out of the switch to the shared "failed" return.
    switch (addition.outcome) {
    case CategoryTreeEditor::Addition::Added:
        return QStringLiteral("added ") + addition.id;
    case CategoryTreeEditor::Addition::FirstNode:
        return QStringLiteral("first node");
    case CategoryTreeEditor::Addition::Nothing:
        return QStringLiteral("nothing");
    case CategoryTreeEditor::Addition::TooDeep:
        return QStringLiteral("too deep");
    case CategoryTreeEditor::Addition::Failed:
        break;
    }
    return QStringLiteral("failed");
}

QString describe(CategoryTreeEditor::Renumbering outcome)
{
    // `Exists`, and any value not listed, reaches the "exists" return after the switch.
    switch (outcome) {
    case CategoryTreeEditor::Renumbering::Changed:
        return QStringLiteral("changed");
    case CategoryTreeEditor::Renumbering::NodeMissing:
        return QStringLiteral("node missing");
    case CategoryTreeEditor::Renumbering::NoAutoCode:
        return QStringLiteral("no auto code");
    case CategoryTreeEditor::Renumbering::OutsideParent:
        return QStringLiteral("outside parent");
    case CategoryTreeEditor::Renumbering::WrongLength:
        return QStringLiteral("wrong length");
    case CategoryTreeEditor::Renumbering::Exists:
        break;
    }
    return QStringLiteral("exists");
}

} // namespace

// Table-driven cases for code derivation and editing, plus single cases for loading and
// renumbering a subtree.
class TestCategoryTree : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void autoCode_data();
    void autoCode();
    void loaderLeavesOutRowsWithoutParent();
    void edits_data();
    void edits();
    void renumberingCarriesTheSubtree();
};

void TestCategoryTree::autoCode_data()
{
    QTest::addColumn<QString>("rule");
    QTest::addColumn<QString>("id");
    QTest::addColumn<QString>("code");
    // Rule "1211" gives level widths 1, 2, 1 and 1; segment 00001 at width one yields "1".
    QTest::newRow("top node") << "1211" << "00001" << "1";
    // Segments 00001 and 00003 become "1" and "03", because the second level is two wide: "103".
    QTest::newRow("second level padded to two") << "1211" << "0000100003" << "103";
    QTest::newRow("two digits need no padding") << "1211" << "0000100012" << "112";
    // Padding adds at most two zeros: a one-digit number stays as it is under a width of four.
    QTest::newRow("rule 4211") << "4211" << "0000100012" << "112";
    // Width three pads 7 to "007" and 12 to "012", giving "007012".
    QTest::newRow("rule 3311 pads two") << "3311" << "0000700012" << "007012";
    // The first four segments give "2", "03", "4" and "5"; the fifth level has no width in the
    // rule and adds its bare value 6.
    QTest::newRow("fifth level unpadded") << "1211" << "0000200003000040000500006" << "203456";
    // Widths 1, 2, 1 and 1 give "1", "01", "1" and "1", then the fifth segment adds "123", so the
    // code is "10111123".
    QTest::newRow("fifth level keeps its own digits") << "1211" << "0000100001000010000100123" << "10111123";
    // Every row from here on has no valid code: a length that is not a multiple of five, a
    // non-digit, nothing at all, six segments, or a blank inside a segment each yield an empty
    // code.
    QTest::newRow("seven characters") << "1211" << "0000100" << "";
    QTest::newRow("letter in a segment") << "1211" << "000a1" << "";
    QTest::newRow("empty") << "1211" << "" << "";
    QTest::newRow("thirty characters") << "1211" << "000010000100001000010000100001" << "";
    QTest::newRow("blank in a segment") << "1211" << "0000100 12" << "";
}

void TestCategoryTree::autoCode()
{
    QFETCH(QString, rule);
    QFETCH(QString, id);
    QFETCH(QString, code);
    // The rule is applied through a fresh login, so each row is independent of any fixture
    // settings.
    QCOMPARE(TreeIdToAutoCode(id, withRule(rule)), code);
}

void TestCategoryTree::loaderLeavesOutRowsWithoutParent()
{
    test::AccountSetFixture set;
    SocketConnection &c = set.connection();
    // The name carries blanks on both sides; the expected caption below has none.
    addNode(c, QStringLiteral("00001"), QStringLiteral("00000"), QStringLiteral(" 中药 "), 0);
    addNode(c, QStringLiteral("0000100002"), QStringLiteral("00001"), QStringLiteral("饮片"), 1);
    // The parent id has a trailing blank but the row still hangs under 00001 in the result.
    addNode(c, QStringLiteral("0000100001"), QStringLiteral("00001 "), QStringLiteral("成药"), 1);
    addNode(c, QStringLiteral("000010000100001"), QStringLiteral("0000100001"), QStringLiteral("丸剂"), 2);
    // Its parent sorts after it: it is left out with its child.
    addNode(c, QStringLiteral("00002"), QStringLiteral("00003"), QStringLiteral("迟到的父类"), 0);
    addNode(c, QStringLiteral("0000200001"), QStringLiteral("00002"), QStringLiteral("孤儿"), 1);
    addNode(c, QStringLiteral("00003"), QStringLiteral("00000"), QStringLiteral("西药"), 0);
    // Its parent does not exist.
    addNode(c, QStringLiteral("0000900001"), QStringLiteral("00009"), QStringLiteral("无父类"), 1);

    // Rows come back in id order, which places each child right after its parent because a child's
    // id starts with the parent's id; 00002 and its child are missing, along with the orphan.
    QCOMPARE(describe(CategoryTree::load(c)), (QStringList{QStringLiteral("00001 中药 <>"),
                                                          QStringLiteral("0000100001 成药 <00001>"),
                                                          QStringLiteral("000010000100001 丸剂 <0000100001>"),
                                                          QStringLiteral("0000100002 饮片 <00001>"),
                                                          QStringLiteral("00003 西药 <>")}));
}

void TestCategoryTree::edits_data()
{
    QTest::addColumn<QStringList>("before");
    QTest::addColumn<QString>("command");
    // The three parts of the selection the editor acts on, in the order the `Selection` struct
    // takes them.
    QTest::addColumn<QStringList>("selected"); // pedit, selfedit, LeveEdit
    QTest::addColumn<QString>("argument");     // the name, or the new number of a renumbering
    QTest::addColumn<QString>("outcome");
    QTest::addColumn<QStringList>("after");

    // The first field holds the literal text "pedit", the id and level are empty, so no node is
    // selected.
    const QStringList none = {QStringLiteral("pedit"), QString(), QString()}; // as the window opens
    const QStringList two = {QStringLiteral("00001|00000|中药|0"), QStringLiteral("00002|00000|西药|0")};
    const QStringList branch = {QStringLiteral("00001|00000|中药|0"), QStringLiteral("0000100001|00001|成药|1"),
                                QStringLiteral("0000100002|00001|饮片|1")};

    // An empty table accepts a first node whatever is selected, and it gets id 00001 under 00000
    // at level 0.
    QTest::newRow("first node of an empty table") << QStringList() << "beside" << none << "中药" << "first node"
                                                  << QStringList{QStringLiteral("00001|00000|中药|0")};
    QTest::newRow("beside before a node is selected") << two << "beside" << none << "x" << "failed" << two;
    QTest::newRow("below before a node is selected") << two << "below" << none << "x" << "failed" << two;
    // With an empty table, "below" reports "nothing" rather than "failed": the empty table is
    // reported ahead of the missing selection.
    QTest::newRow("below in an empty table") << QStringList() << "below" << none << "x" << "nothing" << QStringList();
    // The tab was entered again: the number is gone, the level kept; a child would lose its parent.
    QTest::newRow("below after the number was emptied") << two << "below" << texts({"00000", "", "0"}) << "x"
                                                        << "failed" << two;
    // The new top id is the greatest sibling plus one, 00007 + 1 = 00008, not the selected 00003
    // plus one; the name is stored without its blanks.
    QTest::newRow("beside the greatest top node 00007")
        << texts({"00001|00000|a|0", "00007|00000|b|0", "00003|00000|c|0"}) << "beside" << texts({"00000", "00003", "0"})
        << " 新类 " << "added 00008"
        << texts({"00001|00000|a|0", "00003|00000|c|0", "00007|00000|b|0", "00008|00000|新类|0"});
    // The siblings under 00001 end at 0000100002, so the new one is 0000100003 at the same level.
    QTest::newRow("beside on the second level") << branch << "beside" << texts({"00001", "0000100001", "1"}) << "丸剂"
                                                << "added 0000100003" << (branch + texts({"0000100003|00001|丸剂|1"}));
    // A first child is the parent id followed by 00001; the second case shows the next child
    // taking 00002.
    QTest::newRow("first child of 00003") << texts({"00003|00000|c|0"}) << "below" << texts({"00000", "00003", "0"})
                                          << "子" << "added 0000300001"
                                          << texts({"00003|00000|c|0", "0000300001|00003|子|1"});
    QTest::newRow("second child of 00003") << texts({"00003|00000|c|0", "0000300001|00003|子|1"}) << "below"
                                           << texts({"00000", "00003", "0"}) << "二" << "added 0000300002"
                                           << texts({"00003|00000|c|0", "0000300001|00003|子|1", "0000300002|00003|二|1"});
    const QStringList deep = {QStringLiteral("0000100001000010000100001|00001000010000100001|末|4")};
    // The selected node sits at level 4, the fifth level counted from zero, so no child may be
    // added and the table is left unchanged.
    QTest::newRow("no child below level 4") << deep << "below"
                                            << texts({"00001000010000100001", "0000100001000010000100001", "4"}) << "x"
                                            << "too deep" << deep;
    // 99999 + 1 needs six digits and does not fit a segment, so nothing is written; the next case
    // hits the same limit one level down.
    QTest::newRow("beside overflows five digits") << texts({"99999|00000|a|0"}) << "beside"
                                                  << texts({"00000", "99999", "0"}) << "x" << "failed"
                                                  << texts({"99999|00000|a|0"});
    QTest::newRow("below overflows five digits") << texts({"00001|00000|a|0", "0000199999|00001|b|1"}) << "below"
                                                 << texts({"00000", "00001", "0"}) << "x" << "failed"
                                                 << texts({"00001|00000|a|0", "0000199999|00001|b|1"});

    // Renumbering to the same id only replaces the name with the fixed name `edits` passes; the
    // children keep their rows.
    QTest::newRow("rename keeps the number") << branch << "renumber" << texts({"00000", "00001", "0"}) << "00001"
                                             << "changed"
                                             << (texts({"00001|00000|中成药|0"}) + branch.mid(1));
    // The new number must yield an auto code, and a letter in a segment gives none.
    QTest::newRow("number without auto code") << branch << "renumber" << texts({"00001", "0000100001", "1"})
                                              << "0000100a01" << "no auto code" << branch;
    // The new number must start with the parent's id; 0000200001 lies under 00002, not under
    // 00001.
    QTest::newRow("number outside the parent") << (branch + texts({"00002|00000|d|0"})) << "renumber"
                                               << texts({"00001", "0000100001", "1"}) << "0000200001" << "outside parent"
                                               << (branch + texts({"00002|00000|d|0"}));
    // A top id of five characters cannot become a second-level id of ten characters.
    QTest::newRow("number of another length") << branch << "renumber" << texts({"00000", "00001", "0"}) << "0000100009"
                                              << "wrong length" << branch;
    // 0000100002 is already a row, so the renumbering is refused and the table stays as it was.
    QTest::newRow("number taken") << branch << "renumber" << texts({"00001", "0000100001", "1"}) << "0000100002"
                                  << "exists" << branch;
    // The selected id no longer exists in the table, which is checked against the rows themselves.
    QTest::newRow("node deleted meanwhile") << branch << "renumber" << texts({"00001", "0000100009", "1"}) << "0000100008"
                                            << "node missing" << branch;

    // A node without children is deleted; `mid(0, 2)` keeps the first two rows.
    QTest::newRow("delete a leaf") << branch << "remove" << texts({"00001", "0000100002", "1"}) << "" << "removed"
                                   << branch.mid(0, 2);
    // 00001 still has children, so `removeLeaf` returns false and nothing is deleted.
    QTest::newRow("delete refused above a child") << branch << "remove" << texts({"00000", "00001", "0"}) << ""
                                                  << "has children" << branch;
}

void TestCategoryTree::edits()
{
    QFETCH(QStringList, before);
    QFETCH(QString, command);
    QFETCH(QStringList, selected);
    QFETCH(QString, argument);
    QFETCH(QString, outcome);
    QFETCH(QStringList, after);

    test::AccountSetFixture set;
    SocketConnection &c = set.connection();
    // Only the first two level widths are set here: top ids code to one digit and second-level ids
    // to two.
    set.login().gLevelDigits1 = 1;
    set.login().gLevelDigits2 = 2;
    fill(c, before);
    CategoryTreeEditor editor(c, set.login());
    // Built from the `selected` column in the order pid, id, level.
    const CategoryTreeEditor::Selection selection{selected.at(0), selected.at(1), selected.at(2)};
    QString result;
    // Any command not named here is treated as a removal; renumbering always renames to the same
    // fixed name and keeps the selection's parent.
    if (command == QLatin1String("beside"))
        result = describe(editor.addBesideSelected(selection, argument));
    else if (command == QLatin1String("below"))
        result = describe(editor.addBelowSelected(selection, argument));
    else if (command == QLatin1String("renumber"))
        result = describe(editor.renumber(selection.id, argument, QStringLiteral("中成药"), selection.pid));
    else
        result = editor.removeLeaf(selection.id) ? QStringLiteral("removed") : QStringLiteral("has children");
    QCOMPARE(result, outcome);
    // The table is read back after every command, so refused edits must leave the rows exactly as
    // they were seeded.
    QCOMPARE(tableRows(c), after);
}

void TestCategoryTree::renumberingCarriesTheSubtree()
{
    test::AccountSetFixture set;
    SocketConnection &c = set.connection();
    set.login().gLevelDigits1 = 1;
    set.login().gLevelDigits2 = 2;
    fill(c, {QStringLiteral("00001|00000|中药|0"), QStringLiteral("0000100001|00001|成药|1"),
             QStringLiteral("000010000100001|0000100001|丸剂|2"), QStringLiteral("000010000100002|0000100001|片剂|2"),
             QStringLiteral("0000100002|00001|饮片|1"), QStringLiteral("00002|00000|西药|0"),
             QStringLiteral("0000200001|00002|针剂|1")});
    // A drug is filed under the old id 000010000100001 before any renumbering, so the last check
    // can show it is not moved.
    c.execute(QStringLiteral("CommandQry"),
              QStringLiteral("insert into DrugInfo (DrugName,id,pid,Leve) values ('六味地黄丸','000010000100001','0000100001',2)"));
    CategoryTreeEditor editor(c, set.login());
    // Renaming and renumbering the top node 00001 to 00005 rewrites every id and pid below it with
    // the new prefix.
    QCOMPARE(editor.renumber(QStringLiteral("00001"), QStringLiteral("00005"), QStringLiteral("中药材"), QStringLiteral("00000")),
             CategoryTreeEditor::Renumbering::Changed);
    // In id order 00002 now comes first, and its branch is untouched.
    QCOMPARE(describe(CategoryTree::load(c)), (QStringList{QStringLiteral("00002 西药 <>"),
                                                          QStringLiteral("0000200001 针剂 <00002>"),
                                                          QStringLiteral("00005 中药材 <>"),
                                                          QStringLiteral("0000500001 成药 <00005>"),
                                                          QStringLiteral("000050000100001 丸剂 <0000500001>"),
                                                          QStringLiteral("000050000100002 片剂 <0000500001>"),
                                                          QStringLiteral("0000500002 饮片 <00005>")}));
    // A node below the top level keeps its parent's prefix; its own subtree follows it.
    QCOMPARE(editor.renumber(QStringLiteral("0000500001"), QStringLiteral("0000500009"), QStringLiteral("成药"),
                             QStringLiteral("00005")),
             CategoryTreeEditor::Renumbering::Changed);
    // The filter keeps rows whose pid is the new id, which are exactly the two children moved from
    // 0000500001.
    QCOMPARE(tableRows(c).filter(QStringLiteral("|0000500009|")),
             (QStringList{QStringLiteral("000050000900001|0000500009|丸剂|2"), QStringLiteral("000050000900002|0000500009|片剂|2")}));
    // Drugs keep the node they were numbered under.
    const ResultSet drug = c.query(QStringLiteral("UserQry"), QStringLiteral("select id,pid from DrugInfo"));
    // The drug row still holds the ids it had before both renumberings, so renumbering touches
    // only the category table.
    QCOMPARE(drug.value(0, 0).toString() + QLatin1Char('|') + drug.value(0, 1).toString(), QStringLiteral("000010000100001|0000100001"));
}

QWN_TEST_GUILESS_MAIN(TestCategoryTree)
#include "tst_categorytree.moc"
