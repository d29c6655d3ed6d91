/*
 * Keeps three linked category lists in step and edits them with statements built from their
 * current rows. A level-2 row belongs to the level-1 row whose CodeID its parent_CodeID holds; a
 * level-3 row must match both the level-2 code in son_CodeID and the level-1 code in
 * parent_CodeID. Opening cascades downward: openFirstLevel, followFirstLevel and followSecondLevel
 * each close the lists below before reopening them for the new current row. add, change and remove
 * check the boxes or the rows that depend on the current one, run their statements, then reopen
 * the edited level and the levels it feeds.
 */
#include "masterdata/DrugCategoryLevels.h"

#include "common/LookupLists.h"
#include "data/ClientDataSet.h"
#include "data/SocketConnection.h"
#include "wire/ResultSet.h"

namespace qwn {

namespace {

// Reads go through kQuery; inserts, updates and deletes go through kCommand.
const QString kQuery = QStringLiteral("UserQry");
const QString kCommand = QStringLiteral("CommandQry");

// Any level other than 1 or 2 gets the third prompt.
QString nameMissing(int level)
{
    switch (level) {
    case 1:
        return QStringLiteral("请输入种类名称：");
    case 2:
        return QStringLiteral("请输入子类名称：");
    default:
        return QStringLiteral("请输入孙类名称：");
    }
}

} // namespace

// An inactive list counts as empty. currentName and currentCode then give an empty text, so
// statements built from them compare with an empty code.
bool DrugCategoryLevels::hasRows(int level) const
{
    return list(level).active() && !list(level).isEmpty();
}

QString DrugCategoryLevels::currentName(int level) const
{
    return hasRows(level) ? list(level).fieldByName(QStringLiteral("Name")).asString() : QString();
}

QString DrugCategoryLevels::currentCode(int level) const
{
    return hasRows(level) ? list(level).fieldByName(QStringLiteral("CodeID")).asString() : QString();
}

// Reads Type_ID without checking hasRows; every caller has already checked that this level has
// rows.
Sql DrugCategoryLevels::rowKey(int level) const
{
    return Sql::key(list(level).fieldByName(QStringLiteral("Type_ID")).asInteger());
}

// An add at level 2 reopens with the unordered form; every other caller asks for order by CodeID.
Sql DrugCategoryLevels::levelTwoStatement(bool ordered) const
{
    if (!ordered)
        return Sql("Select * from DrugType1 Where Parent_CodeID=") + Sql::trimmedText(currentCode(1));
    return Sql("select * from DrugType1 where parent_CodeID=") + Sql::trimmedText(currentCode(1)) + " order by CodeID";
}

Sql DrugCategoryLevels::levelThreeStatement() const
{
    // Both codes are matched, so level-3 rows whose son code equals the current level-2 code but
    // which hang under another level-1 row stay out.
    return Sql("select * from DrugType2 where son_CodeID=") + Sql::trimmedText(currentCode(2)) + " and parent_CodeID="
           + Sql::trimmedText(currentCode(1)) + " order by CodeID";
}

void DrugCategoryLevels::openLevel(int level, const Sql &statement)
{
    ClientDataSet &rows = list(level);
    // The list is closed before its statement is replaced and then opened again.
    rows.close();
    rows.setCommandText(statement);
    rows.open();
}

void DrugCategoryLevels::openFirstLevel()
{
    openLevel(1, "Select * from DrugType order by CodeID");
    followFirstLevel();
}

void DrugCategoryLevels::followFirstLevel()
{
    // The lower lists are closed first, so an empty level 1 leaves them closed instead of showing
    // rows of the previous parent.
    list(2).close();
    list(3).close();
    if (!hasRows(1))
        return;
    openLevel(2, levelTwoStatement(true));
    followSecondLevel();
}

void DrugCategoryLevels::followSecondLevel()
{
    list(3).close();
    // Level 3 opens only when both levels above it have a current row.
    if (hasRows(1) && hasRows(2))
        openLevel(3, levelThreeStatement());
}

void DrugCategoryLevels::reopen(int level)
{
    // Level 1 reopens all three lists, level 2 reopens itself and level 3, and any other level
    // reopens only level 3.
    if (level == 1) {
        openFirstLevel();
    } else if (level == 2) {
        openLevel(2, levelTwoStatement(true));
        followSecondLevel();
    } else {
        openLevel(3, levelThreeStatement());
    }
}

EditOutcome DrugCategoryLevels::checkBoxes(int level, const QString &code, const QString &name) const
{
    // The code is checked before the name, so a form with both boxes blank reports the code box.
    if (code.trimmed().isEmpty())
        return EditOutcome::refused(QStringLiteral("编号："), EditOutcome::Box::Code);
    if (name.trimmed().isEmpty())
        return EditOutcome::refused(nameMissing(level), EditOutcome::Box::Name);
    return EditOutcome::done();
}

bool DrugCategoryLevels::exists(const Sql &statement)
{
    // Any row at all counts as existing.
    return m_connection.query(kQuery, statement).rowCount() > 0;
}

void DrugCategoryLevels::insert(int level, const QString &code, const QString &name)
{
    // Level 2 stores the level-1 row's Type_ID as Parent and its code as parent_CodeID; level 3
    // stores both upper codes and the level-2 Type_ID. Example: adding 0103 under level-1 code 01
    // and level-2 code 0101 writes parent_CodeID 01 and Son_CodeID 0101.
    Sql statement;
    if (level == 1) {
        statement = Sql("insert into DrugType (Name,CodeID) Values (") + Sql::trimmedText(name) + "," + Sql::trimmedText(code) + ")";
    } else if (level == 2) {
        statement = Sql("insert into DrugType1 (CodeID,Parent,Name,parent_CodeID) Values (") + Sql::trimmedText(code) + "," + rowKey(1) + ","
                    + Sql::trimmedText(name) + "," + Sql::trimmedText(currentCode(1)) + ")";
    } else {
        statement = Sql("insert into DrugType2 (CodeID,parent_CodeID,Son_CodeID,Parent,Name) Values (") + Sql::trimmedText(code) + ","
                    + Sql::trimmedText(currentCode(1)) + "," + Sql::trimmedText(currentCode(2)) + "," + rowKey(2) + ","
                    + Sql::trimmedText(name) + ")";
    }
    m_connection.execute(kCommand, statement);
}

EditOutcome DrugCategoryLevels::add(int level, const QString &code, const QString &name)
{
    const EditOutcome boxes = checkBoxes(level, code, name);
    if (boxes.kind != EditOutcome::Done)
        return boxes;
    // A lower row needs a current row above it to take its codes from.
    if (level == 2 && !hasRows(1))
        return EditOutcome::refused(QStringLiteral("请选择父类!"));
    if (level == 3 && !hasRows(2))
        return EditOutcome::refused(QStringLiteral("请选择子类!"));
    // Names are unique within their parent; codes are the user's to keep apart.
    Sql duplicate;
    // Example: a level-2 name X is refused only when a DrugType1 row under the same level-1 code
    // already has that name.
    if (level == 1)
        duplicate = Sql("Select * from DrugType Where Name=") + Sql::trimmedText(name);
    else if (level == 2)
        duplicate = Sql("Select * from DrugType1 Where Name=") + Sql::trimmedText(name) + " and parent_CodeID=" + Sql::trimmedText(currentCode(1));
    else
        duplicate = Sql("Select * from DrugType2 Where Name=") + Sql::trimmedText(name) + " and son_CodeID=" + Sql::trimmedText(currentCode(2))
                    + " and parent_CodeID=" + Sql::trimmedText(currentCode(1));
    // The duplicate outcome carries the trimmed name.
    if (exists(duplicate))
        return EditOutcome::duplicate(name.trimmed());
    insert(level, code, name);
    if (level == 2) {
        // After a level-2 insert, levels 2 and 3 reopen; levels 1 and 3 go through reopen.
        openLevel(2, levelTwoStatement(false));
        followSecondLevel();
    } else {
        reopen(level);
    }
    return EditOutcome::done();
}

QList<Sql> DrugCategoryLevels::changeStatements(int level, const QString &code, const QString &name)
{
    // oldCode is read from the current row before any statement runs, and the subcategory lookup
    // below also runs now, so both see the codes as they were before the change.
    const QString oldCode = currentCode(level);
    if (level == 1) {
        QList<Sql> statements{Sql("Update DrugType Set  CodeID=") + Sql::trimmedText(code) + ",Name=" + Sql::trimmedText(name) + " Where Type_ID="
                              + rowKey(1)};
        // For each level-2 code under the old level-1 code, the level-3 rows under that pair take
        // the new level-1 code. Example: renaming 01 to 05 with subcategory 0101 turns rows
        // (parent 01, son 0101) into (parent 05, son 0101).
        for (const LookupEntry &below : LookupLists(m_connection).subcategories(oldCode.trimmed()))
            statements << Sql("update DrugType2 set parent_CodeID=") + Sql::trimmedText(code) + " where parent_CodeID=" + Sql::trimmedText(oldCode)
                              + " and son_CodeID=" + Sql::trimmedText(below.key);
        statements << Sql("update DrugType1 set parent_CodeID=") + Sql::trimmedText(code) + " where parent_CodeID=" + Sql::trimmedText(oldCode);
        return statements;
    }
    // Levels 2 and 3 update their own row by Type_ID; a level-3 change touches nothing else.
    const Sql table = level == 2 ? Sql("DrugType1") : Sql("DrugType2");
    QList<Sql> statements{Sql("Update ") + table + " Set Name=" + Sql::trimmedText(name) + ",CodeID=" + Sql::trimmedText(code) + " Where Type_ID="
                          + rowKey(level)};
    // A level-2 code change moves its level-3 rows, matched under the current level-1 code.
    if (level == 2)
        statements << Sql("update DrugType2 set son_CodeID=") + Sql::trimmedText(code) + " where son_CodeID=" + Sql::trimmedText(oldCode)
                          + " and parent_CodeID=" + Sql::trimmedText(currentCode(1));
    return statements;
}

EditOutcome DrugCategoryLevels::change(int level, const QString &code, const QString &name)
{
    // An empty level gives nothing, without the boxes being checked.
    if (!hasRows(level))
        return EditOutcome::nothing();
    const EditOutcome boxes = checkBoxes(level, code, name);
    if (boxes.kind != EditOutcome::Done)
        return boxes;
    // The new code reaches the levels below in the same transaction, or nothing changes.
    m_connection.executeInTransaction(kCommand, changeStatements(level, code, name));
    // Reopening shows the new codes in this level and in those below it.
    reopen(level);
    return EditOutcome::done();
}

EditOutcome DrugCategoryLevels::remove(int level)
{
    if (!hasRows(level))
        return EditOutcome::nothing();
    // Deletion is refused while lower rows depend on the current one: at level 1 when any
    // subcategory exists, at level 2 when any level-3 row sits under its pair of codes. Level 3
    // has no such check.
    if (level == 1 && !LookupLists(m_connection).subcategories(currentCode(1).trimmed()).isEmpty())
        return EditOutcome::refused(QStringLiteral("此父类下有子类，不能删除；只有删除其下所有内容，才能删除本项！"));
    if (level == 2
        && exists(Sql("select * from DrugType2 where son_CodeID=") + Sql::trimmedText(currentCode(2)) + " and parent_CodeID="
                  + Sql::trimmedText(currentCode(1))))
        return EditOutcome::refused(QStringLiteral("此子类下有孙类，不能删除；只有删除其下所有内容，才能删除本项！"));
    // Indexed by level - 1.
    static const Sql tables[] = {"DrugType", "DrugType1", "DrugType2"};
    m_connection.execute(kCommand, Sql("Delete from ") + tables[level - 1] + " Where Type_ID=" + rowKey(level));
    // The deleted row leaves the list, and for levels 1 and 2 the lower lists follow the new
    // current row.
    reopen(level);
    return EditOutcome::done();
}

} // namespace qwn
