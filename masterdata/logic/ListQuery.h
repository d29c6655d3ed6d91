#pragma once

#include "data/Sql.h"

#include <QString>

#include <optional>

namespace qwn {

class ClientDataSet;

// The dataset of a master-data list and the moves every such list makes: run a statement, run
// it again, stand on the row with a key after a change, on the last row after an add.
class ListQuery
{
public:
    ListQuery(ClientDataSet &list, const QString &keyField) : m_list(list), m_keyField(keyField) {}

    bool hasRows() const;
    // Runs the list's statement again.
    void reopen();
    // The statement again, standing on the row with the key when it is listed.
    void reopenAt(const std::optional<qint64> &id);

protected:
    void run(const Sql &sql);
    // Runs the statement and stands on its last row (the one just added).
    void runToLast(const Sql &sql);
    // The current row's key; none when the row carries no key.
    std::optional<qint64> currentKey();

    ClientDataSet &m_list;

private:
    QString m_keyField;
};

} // namespace qwn
