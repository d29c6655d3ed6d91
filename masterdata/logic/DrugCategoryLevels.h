#pragma once

#include "data/Sql.h"
#include "masterdata/EditOutcome.h"

#include <QList>
#include <QString>

namespace qwn {

class ClientDataSet;
class SocketConnection;

// The three levels of drug categories (种类, 子分类, 孙类) behind the first tab of the category
// window. A lower level is found by the codes of the rows above it. Every change that reaches a
// lower level runs in one transaction. Statements the server refuses throw DataError.
class DrugCategoryLevels
{
public:
    // level is 1, 2 or 3 throughout.
    DrugCategoryLevels(SocketConnection &connection, ClientDataSet &level1, ClientDataSet &level2, ClientDataSet &level3)
        : m_connection(connection), m_lists{&level1, &level2, &level3}
    {
    }

    ClientDataSet &list(int level) const { return *m_lists[level - 1]; }
    bool hasRows(int level) const;
    QString currentName(int level) const;
    QString currentCode(int level) const;

    // Opens level 1 and the levels below it for its first row.
    void openFirstLevel();
    // The level-1 row changed: levels 2 and 3 follow it.
    void followFirstLevel();
    // The level-2 row changed: level 3 follows it.
    void followSecondLevel();

    // 添  加, 修  改: code and name as typed. Afterwards the level and those below are open again.
    EditOutcome add(int level, const QString &code, const QString &name);
    EditOutcome change(int level, const QString &code, const QString &name);
    // 删除 after the user confirmed the question for the current row (the list has rows).
    EditOutcome remove(int level);
    // Opens the level again after a delete the user declined.
    void reopen(int level);

private:
    EditOutcome checkBoxes(int level, const QString &code, const QString &name) const;
    bool exists(const Sql &statement);
    Sql rowKey(int level) const;
    Sql levelTwoStatement(bool ordered) const;
    Sql levelThreeStatement() const;
    void openLevel(int level, const Sql &statement);
    void insert(int level, const QString &code, const QString &name);
    QList<Sql> changeStatements(int level, const QString &code, const QString &name);

    SocketConnection &m_connection;
    ClientDataSet *m_lists[3];
};

} // namespace qwn
