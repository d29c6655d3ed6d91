#include "masterdata/WarehouseList.h"

#include "common/TextRoutines.h"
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
bool readRanges(const WarehouseEntry &entry, std::array<QString, 4> *values)
{
    const std::array<const QString *, 4> texts = {&entry.lowTemperature, &entry.highTemperature, &entry.lowHumidity,
                                                  &entry.highHumidity};
    for (size_t i = 0; i < texts.size(); ++i) {
        double number = 0;
        if (!readNumberText(*texts[i], &number))
            return false;
        (*values)[i] = generalNumberText(number);
    }
    return true;
}

bool isComplete(const WarehouseEntry &entry)
{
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
    m_list.setCommandText(QStringLiteral("Select * from Cabinet"));
    m_list.open();
}

WarehouseList::Outcome WarehouseList::add(const WarehouseEntry &entry)
{
    if (entry.name.trimmed().isEmpty())
        return Outcome::Incomplete;
    std::array<QString, 4> ranges;
    if (!readRanges(entry, &ranges))
        return Outcome::NotANumber;
    m_connection.execute(kStatements,
                         QStringLiteral("insert into Cabinet (Name,CType,lowTemperature,HighTemperature,LowHumidity,"
                                        "highHumidity,Remark) Values (")
                             + sqlTextLiteral(entry.name.trimmed()) + QLatin1Char(',') + sqlTextLiteral(entry.type.trimmed())
                             + QLatin1Char(',') + ranges[0] + QLatin1Char(',') + ranges[1] + QLatin1Char(',') + ranges[2]
                             + QLatin1Char(',') + ranges[3] + QLatin1Char(',') + sqlTextLiteral(entry.remark.trimmed())
                             + QLatin1Char(')'));
    return Outcome::Done;
}

WarehouseList::Outcome WarehouseList::change(const WarehouseEntry &entry)
{
    if (!isComplete(entry) || !hasRows())
        return Outcome::Incomplete;
    std::array<QString, 4> ranges;
    if (!readRanges(entry, &ranges))
        return Outcome::NotANumber;
    const QString key = QString::number(currentKey());
    const QString name = entry.name.trimmed();
    QStringList statements;
    // By the key, not by the old name: another warehouse of the same name keeps its stock names.
    if (name != currentEntry().name)
        statements << QStringLiteral("Update Stock Set CabinetName=") + sqlTextLiteral(name)
                          + QStringLiteral(" where Cabinet_ID=") + key;
    QString update = QStringLiteral("Update Cabinet Set Name=") + sqlTextLiteral(name) + QStringLiteral(",CType=")
                     + sqlTextLiteral(entry.type.trimmed()) + QLatin1Char(',');
    if (!entry.remark.trimmed().isEmpty())
        update += QStringLiteral("Remark=") + sqlTextLiteral(entry.remark.trimmed()) + QLatin1Char(',');
    update += QStringLiteral("LowTemperature=") + ranges[0] + QStringLiteral(",HighTemperature=") + ranges[1]
              + QStringLiteral(",LowHumidity=") + ranges[2] + QStringLiteral(",HighHumidity=") + ranges[3]
              + QStringLiteral(" Where Cabinet_ID=") + key;
    statements << update;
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
    if (stockNames(key))
        return Outcome::StockHeld;
    m_connection.execute(kStatements, QStringLiteral("Delete from Cabinet Where Cabinet_ID=") + QString::number(key));
    transaction.commit();
    return Outcome::Done;
}

void WarehouseList::repairStockNames()
{
    m_connection.executeInTransaction(
        kStatements,
        {QStringLiteral("update stock set CabinetName=B.Name from CaBinet as B where stock.Cabinet_ID=B.Cabinet_ID"),
         QStringLiteral("update stock set CabinetName=Null where Cabinet_ID not in (select Cabinet_ID from CaBinet)")});
}

bool WarehouseList::hasRows() const
{
    return m_list.active() && !m_list.isEmpty();
}

WarehouseEntry WarehouseList::currentEntry() const
{
    const auto text = [this](const char *field) {
        return m_list.fieldByName(QString::fromLatin1(field)).asString().trimmed();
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
        kStatements, QStringLiteral("Select Count(*) AS N from Stock where Cabinet_ID=") + QString::number(key));
    return rows.rowCount() > 0 && rows.value(0, 0).toLongLong() > 0;
}

} // namespace qwn
