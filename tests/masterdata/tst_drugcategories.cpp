/*
 * Tests DrugCategoryLevels, which keeps a three-level drug category tree in DrugType, DrugType1
 * and DrugType2, and DrugVocabularies, which keeps the flat kind, unit and dosage-form lists. A
 * Levels fixture gives DrugCategoryLevels one ClientDataSet per level on a fresh account set.
 * fillTree seeds a small tree and opens the first level. The tests call add, change and remove
 * with a level number and read the EditOutcome's kind, message and focus box. They then compare
 * what the lists show with the rows read straight from the tables, which shows that a code or
 * parent change reaches the lower levels and that a refusal writes nothing.
 */
#include "tests/support/AccountSetFixture.h"
#include "data/ClientDataSet.h"
#include "data/DataError.h"
#include "masterdata/DrugCategoryLevels.h"
#include "masterdata/DrugVocabularies.h"
#include "wire/ResultSet.h"
#include "tests/support/GuardedTest.h"

#include <QTest>

using namespace qwn;

// Lets EditOutcome::Box be a column type for QTest::addColumn and QFETCH.
Q_DECLARE_METATYPE(qwn::EditOutcome::Box)

namespace {

// Provider for writes; reads in this file go through "UserQry".
const QString kCommand = QStringLiteral("CommandQry");

// The category levels of a fresh account set, with their three lists.
struct Levels
{
    // levels is built from set and the three datasets, so it must stay declared after them;
    // members are constructed in declaration order.
    Levels() : levels(set.connection(), one, two, three) {}

    void run(const QString &statement) { set.connection().execute(kCommand, statement); }
    // Level 1 "01 西药" with level 2 "01 抗生素" (level 3 "01", "02") and "02 解热" (level 3 "01"),
    // and level 1 "02 中药", whose level 2 "01 丸剂" shares a code with the first one's but is not below it.
    void fillTree()
    {
        run(QStringLiteral("insert into DrugType (CodeID,Name) values ('01','西药')"));
        run(QStringLiteral("insert into DrugType (CodeID,Name) values ('02','中药')"));
        // Parent holds the position of the row above in insertion order (1 for 西药, 2 for 中药),
        // while parent_CodeID repeats that row's code.
        run(QStringLiteral("insert into DrugType1 (CodeID,Parent,Name,parent_CodeID) values ('01',1,'抗生素','01')"));
        run(QStringLiteral("insert into DrugType1 (CodeID,Parent,Name,parent_CodeID) values ('02',1,'解热','01')"));
        run(QStringLiteral("insert into DrugType1 (CodeID,Parent,Name,parent_CodeID) values ('01',2,'丸剂','02')"));
        // Parent here counts the level-2 rows in insertion order: 1 is 抗生素, 2 is 解热, 3 is 丸剂.
        // parent_CodeID is the level-1 code and Son_CodeID the level-2 code.
        run(QStringLiteral("insert into DrugType2 (CodeID,parent_CodeID,Son_CodeID,Parent,Name) values ('01','01','01',1,'青霉素')"));
        run(QStringLiteral("insert into DrugType2 (CodeID,parent_CodeID,Son_CodeID,Parent,Name) values ('02','01','01',1,'头孢')"));
        run(QStringLiteral("insert into DrugType2 (CodeID,parent_CodeID,Son_CodeID,Parent,Name) values ('01','01','02',2,'布洛芬')"));
        run(QStringLiteral("insert into DrugType2 (CodeID,parent_CodeID,Son_CodeID,Parent,Name) values ('01','02','01',3,'蜜丸')"));
        // A drug filed under code 010101; the recode test checks that this stays unchanged.
        run(QStringLiteral("insert into DrugInfo (DrugName,TypeID) values ('阿莫西林','010101')"));
        // Opened only after the inserts, so each list shows the seeded rows with its first row
        // current.
        levels.openFirstLevel();
    }

    // Every row of a table as "code|parent code[|level-2 code] name", in key order.
    QStringList rows(const QString &table)
    {
        const bool third = table == QLatin1String("DrugType2");
        // The parent and level-2 columns are filled with blanks where a table has none, so the
        // name is column 3 for every table.
        const QString columns = table == QLatin1String("DrugType") ? QStringLiteral("CodeID,'' as p,'' as s,Name")
                                : third                           ? QStringLiteral("CodeID,parent_CodeID,Son_CodeID,Name")
                                                                  : QStringLiteral("CodeID,parent_CodeID,'' as s,Name");
        const ResultSet r = set.connection().query(QStringLiteral("UserQry"),
                                                   QStringLiteral("select ") + columns + QStringLiteral(" from ") + table
                                                       + QStringLiteral(" order by Type_ID"));
        // For example, 青霉素 comes out as "01|01|01 青霉素" and 西药 as "01 西药".
        QStringList lines;
        for (int row = 0; row < r.rowCount(); ++row) {
            QString line = r.value(row, 0).toString();
            if (table != QLatin1String("DrugType"))
                line += QLatin1Char('|') + r.value(row, 1).toString();
            if (third)
                line += QLatin1Char('|') + r.value(row, 2).toString();
            lines << line + QLatin1Char(' ') + r.value(row, 3).toString();
        }
        return lines;
    }
    QStringList allRows() { return rows(QStringLiteral("DrugType")) + rows(QStringLiteral("DrugType1")) + rows(QStringLiteral("DrugType2")); }

    // An inactive list yields an empty list rather than an error, which is the case for the lower
    // levels over an empty tree.
    QStringList names(int level)
    {
        QStringList shown;
        ClientDataSet &list = levels.list(level);
        if (!list.active())
            return shown;
        for (int row = 0; row < list.recordCount(); ++row)
            shown << list.text(row, list.fieldIndex(QStringLiteral("Name")));
        return shown;
    }

    test::AccountSetFixture set;
    ClientDataSet one{&set.connection(), QStringLiteral("UserQry")};
    ClientDataSet two{&set.connection(), QStringLiteral("UserQry")};
    ClientDataSet three{&set.connection(), QStringLiteral("UserQry")};
    DrugCategoryLevels levels;
};

// Builds a QStringList from UTF-8 literals so that expected names can be written inline.
QStringList texts(std::initializer_list<const char *> values)
{
    QStringList list;
    for (const char *value : values)
        list << QString::fromUtf8(value);
    return list;
}

} // namespace

class TestDrugCategories : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void lowerLevelsFollowByCode();
    void firstLevelRecodeReachesBothLevelsBelow();
    void secondLevelRecodeStaysUnderItsParent();
    void recodeFailingHalfWayChangesNothing();
    void refusals_data();
    void refusals();
    void deletes();
    void namesUniquePerParentCodesNot();
    void smallLists_data();
    void smallLists();
};

void TestDrugCategories::lowerLevelsFollowByCode()
{
    Levels l;
    l.fillTree();
    QCOMPARE(l.names(1), texts({"西药", "中药"}));
    QCOMPARE(l.names(2), texts({"抗生素", "解热"}));
    QCOMPARE(l.names(3), texts({"青霉素", "头孢"}));
    // Moving to 解热 alone does not refresh level 3; followSecondLevel reloads it for the new
    // current row.
    l.levels.list(2).next();
    l.levels.followSecondLevel();
    QCOMPARE(l.names(3), texts({"布洛芬"}));
    // 中药's level 2 shares the code 01 with 抗生素, but only its own level 3 shows.
    l.levels.list(1).next();
    l.levels.followFirstLevel();
    QCOMPARE(l.names(2), texts({"丸剂"}));
    QCOMPARE(l.names(3), texts({"蜜丸"}));
}

void TestDrugCategories::firstLevelRecodeReachesBothLevelsBelow()
{
    Levels l;
    l.fillTree();
    // The code is trimmed: " 09 " is stored as "09", and the parent code of every row below 西药
    // becomes 09. 丸剂 and 蜜丸 keep 02, although 丸剂 shares code 01 with 抗生素.
    QCOMPARE(l.levels.change(1, QStringLiteral(" 09 "), QStringLiteral("西药类")).kind, EditOutcome::Done);
    QCOMPARE(l.rows(QStringLiteral("DrugType")), texts({"09 西药类", "02 中药"}));
    QCOMPARE(l.rows(QStringLiteral("DrugType1")), texts({"01|09 抗生素", "02|09 解热", "01|02 丸剂"}));
    QCOMPARE(l.rows(QStringLiteral("DrugType2")), texts({"01|09|01 青霉素", "02|09|01 头孢", "01|09|02 布洛芬", "01|02|01 蜜丸"}));
    // Drugs keep the code they were given.
    QCOMPARE(l.set.connection().query(QStringLiteral("UserQry"), QStringLiteral("select TypeID from DrugInfo")).value(0, 0).toString(),
             QStringLiteral("010101"));
    // The lists show the new code: 中药 sorts first now, and level 2 follows it.
    QCOMPARE(l.names(1), texts({"中药", "西药类"}));
    // After re-sorting, 中药 is current, so level 2 shows only its child.
    QCOMPARE(l.names(2), texts({"丸剂"}));
}

void TestDrugCategories::secondLevelRecodeStaysUnderItsParent()
{
    Levels l;
    l.fillTree();
    // Only the level-3 rows below 抗生素 get Son_CodeID 07; 蜜丸 under 中药 keeps 01, although its
    // level-2 code was also 01.
    QCOMPARE(l.levels.change(2, QStringLiteral("07"), QStringLiteral("抗菌素")).kind, EditOutcome::Done);
    QCOMPARE(l.rows(QStringLiteral("DrugType1")), texts({"07|01 抗菌素", "02|01 解热", "01|02 丸剂"}));
    QCOMPARE(l.rows(QStringLiteral("DrugType2")), texts({"01|01|07 青霉素", "02|01|07 头孢", "01|01|02 布洛芬", "01|02|01 蜜丸"}));
    // Level 2 is ordered by code again: 解热 (02) before 抗菌素 (07).
    QCOMPARE(l.names(2), texts({"解热", "抗菌素"}));
    // After re-sorting, the last level-2 row is 抗菌素. Following it makes 青霉素 the current level-3
    // row, which the next change recodes.
    l.levels.list(2).last();
    l.levels.followSecondLevel();
    QCOMPARE(l.levels.change(3, QStringLiteral("05"), QStringLiteral("青霉素类")).kind, EditOutcome::Done);
    QCOMPARE(l.rows(QStringLiteral("DrugType2")).constFirst(), QStringLiteral("05|01|07 青霉素类"));
}

void TestDrugCategories::recodeFailingHalfWayChangesNothing()
{
    Levels l;
    l.fillTree();
    const QStringList before = l.rows(QStringLiteral("DrugType")) + l.rows(QStringLiteral("DrugType1"));
    // With DrugType2 gone, the recode's last step fails. The DataError escapes, and the updates
    // already made to the first two tables are undone too.
    l.run(QStringLiteral("drop table DrugType2"));
    QVERIFY_THROWS_EXCEPTION(DataError, l.levels.change(1, QStringLiteral("09"), QStringLiteral("西药类")));
    QCOMPARE(l.rows(QStringLiteral("DrugType")) + l.rows(QStringLiteral("DrugType1")), before);
}

void TestDrugCategories::refusals_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<int>("level");
    QTest::addColumn<bool>("filled");
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("message");
    QTest::addColumn<EditOutcome::Box>("focus");

    using Box = EditOutcome::Box;
    // Blank codes and names count as empty after trimming; the focus tells the caller which box to
    // return to.
    QTest::newRow("add 1, blank code") << "add" << 1 << true << "  " << "新类" << "编号：" << Box::Code;
    QTest::newRow("add 1, blank name") << "add" << 1 << true << "03" << "   " << "请输入种类名称：" << Box::Name;
    // With both code and name empty, the code is reported first.
    QTest::newRow("add 2, no code before no name") << "add" << 2 << true << "" << "" << "编号：" << Box::Code;
    QTest::newRow("add 2, blank name") << "add" << 2 << true << "03" << " " << "请输入子类名称：" << Box::Name;
    QTest::newRow("add 3, blank name") << "add" << 3 << true << "03" << " " << "请输入孙类名称：" << Box::Name;
    QTest::newRow("change 1, blank code") << "change" << 1 << true << " " << "西药" << "编号：" << Box::Code;
    QTest::newRow("change 2, blank name") << "change" << 2 << true << "01" << " " << "请输入子类名称：" << Box::Name;
    QTest::newRow("change 3, blank name") << "change" << 3 << true << "01" << " " << "请输入孙类名称：" << Box::Name;
    // Over an empty tree there is no current parent, so the refusal names the missing level and
    // sets no focus.
    QTest::newRow("add 2 without level 1") << "add" << 2 << false << "01" << "抗生素" << "请选择父类!" << Box::None;
    QTest::newRow("add 3 without level 2") << "add" << 3 << false << "01" << "青霉素" << "请选择子类!" << Box::None;
    // The name is trimmed before the duplicate check, and a duplicate is refused whatever its
    // code.
    QTest::newRow("add 1, name taken") << "add" << 1 << true << "05" << " 中药 " << "[中药]已经存在！" << Box::None;
    // 头孢 already sits under the current level-2 row, 抗生素.
    QTest::newRow("add 3, name taken") << "add" << 3 << true << "05" << "头孢" << "[头孢]已经存在！" << Box::None;
}

void TestDrugCategories::refusals()
{
    QFETCH(QString, action);
    QFETCH(int, level);
    QFETCH(bool, filled);
    QFETCH(QString, code);
    QFETCH(QString, name);
    QFETCH(QString, message);
    QFETCH(EditOutcome::Box, focus);
    Levels l;
    if (filled)
        l.fillTree();
    else
        l.levels.openFirstLevel();
    // Snapshot of all three tables; a refusal must leave it unchanged.
    const QStringList before = l.allRows();
    const EditOutcome outcome = action == QLatin1String("add") ? l.levels.add(level, code, name) : l.levels.change(level, code, name);
    QCOMPARE(outcome.kind, EditOutcome::Refused);
    QCOMPARE(outcome.message, message);
    QCOMPARE(outcome.focus, focus);
    QCOMPARE(l.allRows(), before);
}

void TestDrugCategories::deletes()
{
    Levels l;
    l.fillTree();
    const QStringList before = l.allRows();
    // Removal is blocked while lower rows exist: 西药 still has level-2 rows, and 抗生素 still has
    // level-3 rows.
    const EditOutcome first = l.levels.remove(1);
    QCOMPARE(first.message, QStringLiteral("此父类下有子类，不能删除；只有删除其下所有内容，才能删除本项！"));
    const EditOutcome second = l.levels.remove(2);
    QCOMPARE(second.message, QStringLiteral("此子类下有孙类，不能删除；只有删除其下所有内容，才能删除本项！"));
    QCOMPARE(l.allRows(), before);

    // Once its level-3 rows are gone, the level-2 row goes too; level 3 follows the next row.
    QCOMPARE(l.levels.remove(3).kind, EditOutcome::Done);
    QCOMPARE(l.names(3), texts({"头孢"}));
    QCOMPARE(l.levels.remove(3).kind, EditOutcome::Done);
    QCOMPARE(l.levels.remove(3).kind, EditOutcome::Nothing);
    // With its level-3 rows gone, 抗生素 can go. 解热 becomes current and level 3 reloads to its only
    // child.
    QCOMPARE(l.levels.remove(2).kind, EditOutcome::Done);
    QCOMPARE(l.names(2), texts({"解热"}));
    QCOMPARE(l.names(3), texts({"布洛芬"}));
    QCOMPARE(l.rows(QStringLiteral("DrugType1")), texts({"02|01 解热", "01|02 丸剂"}));
}

void TestDrugCategories::namesUniquePerParentCodesNot()
{
    Levels l;
    l.fillTree();
    // The same code as 西药, a new name: accepted.
    QCOMPARE(l.levels.add(1, QStringLiteral("01"), QStringLiteral("器械")).kind, EditOutcome::Done);
    // 丸剂 exists under 中药 only: under 西药 it is new.
    l.levels.list(1).locate(QStringLiteral("Name"), QStringLiteral("西药"));
    l.levels.followFirstLevel();
    QCOMPARE(l.levels.add(2, QStringLiteral("01"), QStringLiteral("丸剂")).kind, EditOutcome::Done);
    QCOMPARE(l.names(2), texts({"抗生素", "解热", "丸剂"}));
    // Same name under the same parent is refused even with a new code.
    QCOMPARE(l.levels.add(2, QStringLiteral("09"), QStringLiteral("丸剂")).message, QStringLiteral("[丸剂]已经存在！"));
    // 蜜丸 so far exists only under 中药's 丸剂, so it is new on this branch.
    QCOMPARE(l.levels.add(3, QStringLiteral("01"), QStringLiteral("蜜丸")).kind, EditOutcome::Done);
    QCOMPARE(l.rows(QStringLiteral("DrugType")), texts({"01 西药", "02 中药", "01 器械"}));
    QCOMPARE(l.rows(QStringLiteral("DrugType2")).constLast(), QStringLiteral("01|01|01 蜜丸"));
}

void TestDrugCategories::smallLists_data()
{
    QTest::addColumn<int>("table");
    QTest::addColumn<QString>("statement");
    QTest::newRow("kinds") << int(DrugVocabularies::Table::Kind) << "select Name,ChangeSale from DrugKind order by Type_ID";
    // Units and dosage forms have no second column, so an empty one is selected to keep the
    // "name|value" shape.
    QTest::newRow("units") << int(DrugVocabularies::Table::Unit) << "select Name,'' from DrugUnit order by Unit_ID";
    QTest::newRow("dosage forms") << int(DrugVocabularies::Table::DosageForm)
                                  << "select Name,'' from MedicamentType order by MedicamentType_ID";
}

void TestDrugCategories::smallLists()
{
    QFETCH(int, table);
    QFETCH(QString, statement);
    const auto which = DrugVocabularies::Table(table);
    const bool kinds = which == DrugVocabularies::Table::Kind;
    test::AccountSetFixture set;
    SocketConnection &c = set.connection();
    // Reads the table straight from the database as "name|second column" lines in key order.
    auto contents = [&] {
        const ResultSet r = c.query(QStringLiteral("UserQry"), statement);
        QStringList lines;
        for (int row = 0; row < r.rowCount(); ++row)
            lines << r.value(row, 0).toString() + QLatin1Char('|') + r.value(row, 1).toString();
        return lines;
    };
    // Another list's name does not count as taken.
    c.execute(kCommand, kinds ? QStringLiteral("insert into DrugUnit (Name) values ('片')")
                              : QStringLiteral("insert into DrugKind (Name) values ('片')"));
    ClientDataSet dataset(&c, QStringLiteral("UserQry"));
    DrugVocabularies list(c, dataset);
    list.open(which);
    // On the empty list, change and remove have no current row and return Nothing; a blank name
    // also gives Nothing rather than a refusal.
    QCOMPARE(list.change(which, QStringLiteral("x"), QString()).kind, EditOutcome::Nothing);
    QCOMPARE(list.remove(which).kind, EditOutcome::Nothing);
    QCOMPARE(list.add(which, QStringLiteral("   "), QStringLiteral("是")).kind, EditOutcome::Nothing);
    // Name and value are trimmed before storing; a second 片 is then refused.
    QCOMPARE(list.add(which, QStringLiteral(" 片 "), QStringLiteral(" 是 ")).kind, EditOutcome::Done);
    QCOMPARE(list.add(which, QStringLiteral("盒"), QStringLiteral("否")).kind, EditOutcome::Done);
    QCOMPARE(list.add(which, QStringLiteral("片"), QStringLiteral("否")).message, QStringLiteral("[片]已经存在！"));
    // Only the kind list keeps the second value; the other lists store an empty one.
    const QString yes = kinds ? QStringLiteral("是") : QString();
    const QString no = kinds ? QStringLiteral("否") : QString();
    QCOMPARE(contents(), (QStringList{QStringLiteral("片|") + yes, QStringLiteral("盒|") + no}));

    // Change and delete act on the current row by its key.
    list.open(which);
    list.list().last();
    QCOMPARE(list.change(which, QStringLiteral(" "), QStringLiteral("是")).kind, EditOutcome::Nothing);
    QCOMPARE(list.change(which, QStringLiteral("盒装"), QStringLiteral("是")).kind, EditOutcome::Done);
    QCOMPARE(contents(), (QStringList{QStringLiteral("片|") + yes, QStringLiteral("盒装|") + yes}));
    // After reopening, the first row, 片, is current again, and remove deletes that row by its key.
    list.open(which);
    QCOMPARE(list.currentName(), QStringLiteral("片"));
    QCOMPARE(list.remove(which).kind, EditOutcome::Done);
    QCOMPARE(contents(), (QStringList{QStringLiteral("盒装|") + yes}));
}

QWN_TEST_GUILESS_MAIN(TestDrugCategories)
#include "tst_drugcategories.moc"
