/*
 * Keeps three datasets owned by the caller as a cascade of category levels. Opening level 1
 * reopens level 2 for the CodeID of level 1's current row, and that in turn reopens level 3 for
 * the current rows of levels 1 and 2. Each follow step first closes the levels below it, so a
 * level whose parent is empty stays closed instead of showing stale children. pick and chosen then
 * read the current rows to build the full code and the path joined with "/".
 */
#include "masterdata/CategoryLevels.h"

#include "data/ClientDataSet.h"

#include <QStringList>

namespace qwn {

void CategoryLevels::open()
{
    m_level1.close();
    m_level1.setCommandText("Select * from DrugType order by CodeID");
    m_level1.open();
    followLevel1();
}

void CategoryLevels::followLevel1()
{
    m_level2.close();
    m_level3.close();
    if (!hasRows(m_level1))
        return;
    m_level2.setCommandText(Sql("select * from DrugType1 where parent_CodeID=") + Sql::text(m_level1.fieldByName(QStringLiteral("CodeID")).asString())
                            + " order by CodeID");
    m_level2.open();
    followLevel2();
}

void CategoryLevels::followLevel2()
{
    m_level3.close();
    if (!hasRows(m_level1) || !hasRows(m_level2))
        return;
    m_level3.setCommandText(Sql("select * from DrugType2 where son_CodeID=") + Sql::text(m_level2.fieldByName(QStringLiteral("CodeID")).asString())
                            + " and parent_CodeID=" + Sql::text(m_level1.fieldByName(QStringLiteral("CodeID")).asString()) + " order by CodeID");
    m_level3.open();
}

bool CategoryLevels::chosen(int level, QString *code, QString *path) const
{
    // Any level other than 1 or 2 is read as level 3.
    ClientDataSet &row = level == 1 ? m_level1 : level == 2 ? m_level2 : m_level3;
    if (!hasRows(row))
        return false;
    *code = currentText(row, "CodeID");
    // The full code puts the stored parent codes before the row's own. At level 3, parent_CodeID
    // "01", son_CodeID "02" and CodeID "03" give "010203".
    if (level == 2)
        *code = currentText(row, "parent_CodeID") + *code;
    else if (level == 3)
        *code = currentText(row, "parent_CodeID") + currentText(row, "son_CodeID") + *code;
    // The path always starts from level 1's current row and adds the deeper levels only up to the
    // requested one.
    QStringList names{currentText(m_level1, "Name")};
    if (level >= 2)
        names << currentText(m_level2, "Name");
    if (level == 3)
        names << currentText(m_level3, "Name");
    *path = names.join(QLatin1Char('/'));
    return true;
}

std::optional<CategoryChoice> CategoryLevels::pick(int level)
{
    CategoryChoice choice;
    if (!chosen(level, &choice.code, &choice.path))
        return std::nullopt;
    choice.level1 = currentText(m_level1, "Name");
    choice.level2 = level >= 2 ? currentText(m_level2, "Name") : QString();
    choice.level3 = level == 3 ? currentText(m_level3, "Name") : QString();
    return choice;
}

QString CategoryLevels::currentText(ClientDataSet &level, const char *field) const
{
    return level.fieldByName(QString::fromLatin1(field)).asString().trimmed();
}

bool CategoryLevels::hasRows(const ClientDataSet &level)
{
    return level.active() && !level.isEmpty();
}

} // namespace qwn
