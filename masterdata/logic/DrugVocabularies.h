#pragma once

#include "masterdata/EditOutcome.h"

namespace qwn {

class ClientDataSet;
class SocketConnection;

// The drug kinds, units and dosage forms: three small name lists shown one at a time in one
// dataset (tabs 药品类型, 药品单位 and 剂型 of the category window). Kinds also carry whether their
// sale price may be changed at the till (ChangeSale "是"/"否"). Statements the server refuses
// throw DataError.
class DrugVocabularies
{
public:
    enum class Table { Kind, Unit, DosageForm };

    DrugVocabularies(SocketConnection &connection, ClientDataSet &list) : m_connection(connection), m_list(list) {}

    ClientDataSet &list() const { return m_list; }
    bool hasRows() const;
    QString currentName() const;
    QString currentChangeSale() const;

    void open(Table table);
    // 添  加: nothing for an empty name; an existing name is refused.
    EditOutcome add(Table table, const QString &name, const QString &changeSale);
    // 修  改 of the current row: nothing on an empty list or an empty name.
    EditOutcome change(Table table, const QString &name, const QString &changeSale);
    // 删除 of the current row, after the user confirmed; nothing on an empty list.
    EditOutcome remove(Table table);

private:
    SocketConnection &m_connection;
    ClientDataSet &m_list;
};

} // namespace qwn
