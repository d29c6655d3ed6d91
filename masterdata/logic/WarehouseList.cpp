/*
 * Edits the warehouse table Cabinet and the warehouse names copied into Stock rows. The list data
 * set supplies the current row and its Cabinet_ID key. add(), change() and removeCurrent() test
 * the boxes or the stock, then write through the UserQry provider. A change sends the stock names
 * and the warehouse row together in one transaction, and a delete tests for stock and deletes
 * inside one. reload() reopens the list over the whole table; none of the writes reopens it.
 */
#include "masterdata/WarehouseList.h"

#include "data/ClientDataSet.h"
#include "data/NumberText.h"
#include "data/SocketConnection.h"
#include "data/TransactionScope.h"

#include <QStringList>

#include <array>

namespace qwn {

namespace {

const QString kStatements = QStringLiteral("UserQry");

// The four ranges read as numbers and written back in the general form; false when one is none.
bool readRanges(const WarehouseEntry &entry, std::array<Sql, 4> *values)
{
    const std::array<const QString *, 4> texts = {&entry.lowTemperature, &entry.highTemperature, &entry.lowHumidity,
                                                  &entry.highHumidity};
    for (size_t i = 0; i < texts.size(); ++i) {
        double number = 0;
        // Stops at the first box that does not read as a number, so values may be only partly
        // filled when false is returned.
        if (!readNumberText(*texts[i], &number))
            return false;
        (*values)[i] = Sql::number(number);
    }
    return true;
}

bool isComplete(const WarehouseEntry &entry)
{
    // A box that is blank after trimming counts as missing. The remark is not among these boxes,
    // so it may be empty.
    for (const QString *text : {&entry.name, &entry.type, &entry.lowTemperature, &entry.highTemperature,
                                &entry.lowHumidity, &entry.highHumidity}) {
        if (text->trimmed().isEmpty())
            return false;
    }
    return true;
}

} // namespace

const QString WarehouseList::kNotANumberMessage = QStringLiteral("输入的不是一个有效的数字，请重新输入！");

QString WarehouseList::stockHeldMessage(const QString &name)
{
    return QStringLiteral("仓库[") + name + QStringLiteral("]中还有库存，不能删除！");
}

void WarehouseList::reload()
{
    m_list.close();
    m_list.setCommandText("Select * from Cabinet");
    m_list.open();
}

WarehouseList::Outcome WarehouseList::add(const WarehouseEntry &entry)
{
    // Only the name is required here; a blank range box goes on to readRanges, which decides
    // whether it reads as a number.
    if (entry.name.trimmed().isEmpty())
        return Outcome::Incomplete;
    std::array<Sql, 4> ranges;
    if (!readRanges(entry, &ranges))
        return Outcome::NotANumber;
    m_connection.execute(kStatements, Sql("insert into Cabinet (Name,CType,lowTemperature,HighTemperature,LowHumidity,highHumidity,Remark) Values (")
                                          + Sql::trimmedText(entry.name) + "," + Sql::trimmedText(entry.type) + "," + ranges[0] + "," + ranges[1]
                                          + "," + ranges[2] + "," + ranges[3] + "," + Sql::trimmedText(entry.remark) + ")");
    return Outcome::Done;
}

WarehouseList::Outcome WarehouseList::change(const WarehouseEntry &entry)
{
    if (!isComplete(entry) || !hasRows())
        return Outcome::Incomplete;
    std::array<Sql, 4> ranges;
    if (!readRanges(entry, &ranges))
        return Outcome::NotANumber;
    // The key and the old name both come from the list's current row, so the list must stand on
    // the warehouse being edited.
    const Sql key = Sql::key(currentKey());
    const QString name = entry.name.trimmed();
    QList<Sql> statements;
    // By the key, not by the old name: another warehouse of the same name keeps its stock names.
    if (name != currentEntry().name)
        statements << Sql("Update Stock Set CabinetName=") + Sql::text(name) + " where Cabinet_ID=" + key;
    Sql update = Sql("Update Cabinet Set Name=") + Sql::text(name) + ",CType=" + Sql::trimmedText(entry.type) + ",";
    if (!entry.remark.trimmed().isEmpty())
        update += Sql("Remark=") + Sql::trimmedText(entry.remark) + ",";
    update += Sql("LowTemperature=") + ranges[0] + ",HighTemperature=" + ranges[1] + ",LowHumidity=" + ranges[2] + ",HighHumidity=" + ranges[3]
              + " Where Cabinet_ID=" + key;
    statements << update;
    // Both statements go as one list to executeInTransaction, the stock names first and the
    // warehouse row second.
    m_connection.executeInTransaction(kStatements, statements);
    return Outcome::Done;
}

WarehouseList::Outcome WarehouseList::removeCurrent()
{
    if (!hasRows())
        return Outcome::NoRow;
    const qint64 key = currentKey();
    // The test and the delete in one transaction, so no stock row can arrive in between.
    TransactionScope transaction(m_connection, kStatements);
    // StockHeld returns before commit(), with nothing deleted.
    if (stockNames(key))
        return Outcome::StockHeld;
    m_connection.execute(kStatements, Sql("Delete from Cabinet Where Cabinet_ID=") + Sql::key(key));
    transaction.commit();
    return Outcome::Done;
}

void WarehouseList::repairStockNames()
{
    // The first statement copies each Cabinet name onto the stock rows with that key. The second
    // clears the name on rows whose key has no Cabinet row, so the two touch different rows.
    m_connection.executeInTransaction(
        kStatements,
        {Sql("update stock set CabinetName=B.Name from CaBinet as B where stock.Cabinet_ID=B.Cabinet_ID"),
         Sql("update stock set CabinetName=Null where Cabinet_ID not in (select Cabinet_ID from CaBinet)")});
}

bool WarehouseList::hasRows() const
{
    // False when the data set is closed or has no rows. change() and removeCurrent() test this
    // before reading the current key.
    return m_list.active() && !m_list.isEmpty();
}

WarehouseEntry WarehouseList::currentEntry() const
{
    const auto text = [this](const char *field) {
        // Every field is trimmed, so comparing a trimmed new name with this one ignores stray
        // spaces in the stored name.
        return m_list.fieldByName(QString::fromLatin1(field)).asBoxText().trimmed();
    };
    return {text("Name"),        text("CType"),        text("LowTemperature"), text("HighTemperature"),
            text("LowHumidity"), text("HighHumidity"), text("Remark")};
}

qint64 WarehouseList::currentKey() const
{
    return m_list.fieldByName(QStringLiteral("Cabinet_ID")).asInteger();
}

bool WarehouseList::stockNames(qint64 key) const
{
    const ResultSet rows = m_connection.query(
        kStatements, Sql("Select Count(*) AS N from Stock where Cabinet_ID=") + Sql::key(key));
    // The count is read from the first row's first column; an empty result counts as no stock.
    return rows.rowCount() > 0 && rows.value(0, 0).toLongLong() > 0;
}

} // namespace qwn
