#include "masterdata/DrugCategoryLevels.h"

#include "common/SqlValue.h"
#include "common/TextRoutines.h"
#include "data/ClientDataSet.h"
#include "data/SocketConnection.h"
#include "wire/ResultSet.h"

namespace qwn {

namespace {

const QString kQuery = QStringLiteral("UserQry");
const QString kCommand = QStringLiteral("CommandQry");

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

QString DrugCategoryLevels::rowKey(int level) const
{
    return QString::number(list(level).fieldByName(QStringLiteral("Type_ID")).asInteger());
}

QString DrugCategoryLevels::levelTwoStatement(bool ordered) const
{
    if (!ordered)
        return QStringLiteral("Select * from DrugType1 Where Parent_CodeID=") + trimmedTextLiteral(currentCode(1));
    return QStringLiteral("select * from DrugType1 where parent_CodeID=") + trimmedTextLiteral(currentCode(1)) + QStringLiteral(" order by CodeID");
}

QString DrugCategoryLevels::levelThreeStatement() const
{
    return QStringLiteral("select * from DrugType2 where son_CodeID=") + trimmedTextLiteral(currentCode(2)) + QStringLiteral(" and parent_CodeID=")
           + trimmedTextLiteral(currentCode(1)) + QStringLiteral(" order by CodeID");
}

void DrugCategoryLevels::openLevel(int level, const QString &statement)
{
    ClientDataSet &rows = list(level);
    rows.close();
    rows.setCommandText(statement);
    rows.open();
}

void DrugCategoryLevels::openFirstLevel()
{
    openLevel(1, QStringLiteral("Select * from DrugType order by CodeID"));
    followFirstLevel();
}

void DrugCategoryLevels::followFirstLevel()
{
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
    if (hasRows(1) && hasRows(2))
        openLevel(3, levelThreeStatement());
}

void DrugCategoryLevels::reopen(int level)
{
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
    if (code.trimmed().isEmpty())
        return EditOutcome::refused(QStringLiteral("编号："), EditOutcome::Box::Code);
    if (name.trimmed().isEmpty())
        return EditOutcome::refused(nameMissing(level), EditOutcome::Box::Name);
    return EditOutcome::done();
}

bool DrugCategoryLevels::exists(const QString &statement)
{
    return m_connection.query(kQuery, statement).rowCount() > 0;
}

void DrugCategoryLevels::insert(int level, const QString &code, const QString &name)
{
    QString statement;
    if (level == 1) {
        statement = QStringLiteral("insert into DrugType (Name,CodeID) Values (") + trimmedTextLiteral(name) + QLatin1Char(',') + trimmedTextLiteral(code)
                    + QLatin1Char(')');
    } else if (level == 2) {
        statement = QStringLiteral("insert into DrugType1 (CodeID,Parent,Name,parent_CodeID) Values (") + trimmedTextLiteral(code)
                    + QLatin1Char(',') + rowKey(1) + QLatin1Char(',') + trimmedTextLiteral(name) + QLatin1Char(',') + trimmedTextLiteral(currentCode(1))
                    + QLatin1Char(')');
    } else {
        statement = QStringLiteral("insert into DrugType2 (CodeID,parent_CodeID,Son_CodeID,Parent,Name) Values (") + trimmedTextLiteral(code)
                    + QLatin1Char(',') + trimmedTextLiteral(currentCode(1)) + QLatin1Char(',') + trimmedTextLiteral(currentCode(2)) + QLatin1Char(',')
                    + rowKey(2) + QLatin1Char(',') + trimmedTextLiteral(name) + QLatin1Char(')');
    }
    m_connection.execute(kCommand, statement);
}

EditOutcome DrugCategoryLevels::add(int level, const QString &code, const QString &name)
{
    const EditOutcome boxes = checkBoxes(level, code, name);
    if (boxes.kind != EditOutcome::Done)
        return boxes;
    if (level == 2 && !hasRows(1))
        return EditOutcome::refused(QStringLiteral("请选择父类!"));
    if (level == 3 && !hasRows(2))
        return EditOutcome::refused(QStringLiteral("请选择子类!"));
    // Names are unique within their parent; codes are the user's to keep apart.
    QString duplicate;
    if (level == 1)
        duplicate = QStringLiteral("Select * from DrugType Where Name=") + trimmedTextLiteral(name);
    else if (level == 2)
        duplicate = QStringLiteral("Select * from DrugType1 Where Name=") + trimmedTextLiteral(name) + QStringLiteral(" and parent_CodeID=")
                    + trimmedTextLiteral(currentCode(1));
    else
        duplicate = QStringLiteral("Select * from DrugType2 Where Name=") + trimmedTextLiteral(name) + QStringLiteral(" and son_CodeID=")
                    + trimmedTextLiteral(currentCode(2)) + QStringLiteral(" and parent_CodeID=") + trimmedTextLiteral(currentCode(1));
    if (exists(duplicate))
        return EditOutcome::duplicate(name.trimmed());
    insert(level, code, name);
    if (level == 2) {
        openLevel(2, levelTwoStatement(false));
        followSecondLevel();
    } else {
        reopen(level);
    }
    return EditOutcome::done();
}

QStringList DrugCategoryLevels::changeStatements(int level, const QString &code, const QString &name)
{
    const QString oldCode = currentCode(level);
    if (level == 1) {
        QStringList statements{QStringLiteral("Update DrugType Set  CodeID=") + trimmedTextLiteral(code) + QStringLiteral(",Name=")
                               + trimmedTextLiteral(name) + QStringLiteral(" Where Type_ID=") + rowKey(1)};
        const ResultSet below = m_connection.query(kQuery, QStringLiteral("select * from Drugtype1 where parent_CodeID=") + trimmedTextLiteral(oldCode));
        for (int row = 0; row < below.rowCount(); ++row)
            statements << QStringLiteral("update DrugType2 set parent_CodeID=") + trimmedTextLiteral(code) + QStringLiteral(" where parent_CodeID=")
                              + trimmedTextLiteral(oldCode) + QStringLiteral(" and son_CodeID=")
                              + trimmedTextLiteral(below.value(row, QStringLiteral("CodeID")).toString());
        statements << QStringLiteral("update DrugType1 set parent_CodeID=") + trimmedTextLiteral(code) + QStringLiteral(" where parent_CodeID=")
                          + trimmedTextLiteral(oldCode);
        return statements;
    }
    const QString table = level == 2 ? QStringLiteral("DrugType1") : QStringLiteral("DrugType2");
    QStringList statements{QStringLiteral("Update ") + table + QStringLiteral(" Set Name=") + trimmedTextLiteral(name) + QStringLiteral(",CodeID=")
                           + trimmedTextLiteral(code) + QStringLiteral(" Where Type_ID=") + rowKey(level)};
    if (level == 2)
        statements << QStringLiteral("update DrugType2 set son_CodeID=") + trimmedTextLiteral(code) + QStringLiteral(" where son_CodeID=")
                          + trimmedTextLiteral(oldCode) + QStringLiteral(" and parent_CodeID=") + trimmedTextLiteral(currentCode(1));
    return statements;
}

EditOutcome DrugCategoryLevels::change(int level, const QString &code, const QString &name)
{
    if (!hasRows(level))
        return EditOutcome::nothing();
    const EditOutcome boxes = checkBoxes(level, code, name);
    if (boxes.kind != EditOutcome::Done)
        return boxes;
    // The new code reaches the levels below in the same transaction, or nothing changes.
    m_connection.executeInTransaction(kCommand, changeStatements(level, code, name));
    reopen(level);
    return EditOutcome::done();
}

EditOutcome DrugCategoryLevels::remove(int level)
{
    if (!hasRows(level))
        return EditOutcome::nothing();
    if (level == 1 && exists(QStringLiteral("select * from DrugType1 where parent_CodeID=") + trimmedTextLiteral(currentCode(1))))
        return EditOutcome::refused(QStringLiteral("此父类下有子类，不能删除；只有删除其下所有内容，才能删除本项！"));
    if (level == 2
        && exists(QStringLiteral("select * from DrugType2 where son_CodeID=") + trimmedTextLiteral(currentCode(2))
                  + QStringLiteral(" and parent_CodeID=") + trimmedTextLiteral(currentCode(1))))
        return EditOutcome::refused(QStringLiteral("此子类下有孙类，不能删除；只有删除其下所有内容，才能删除本项！"));
    static const QString tables[] = {QStringLiteral("DrugType"), QStringLiteral("DrugType1"), QStringLiteral("DrugType2")};
    m_connection.execute(kCommand, QStringLiteral("Delete from ") + tables[level - 1] + QStringLiteral(" Where Type_ID=") + rowKey(level));
    reopen(level);
    return EditOutcome::done();
}

} // namespace qwn
