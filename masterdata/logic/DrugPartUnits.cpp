#include "masterdata/DrugPartUnits.h"

#include "common/SqlValue.h"
#include "common/TextRoutines.h"
#include "data/NumberText.h"
#include "data/SocketConnection.h"

namespace qwn {

namespace {

const QString kProvider = QStringLiteral("UserQry");

// The amount as the statement writes it, or none when it is no number above zero: the selling
// side divides a pack by it.
std::optional<QString> amountText(const QString &typed)
{
    double value = 0;
    if (!readNumberText(typed, &value) || !(value > 0))
        return std::nullopt;
    return generalNumberText(value);
}

} // namespace

QString DrugPartUnits::searchStatement(Search search, const QString &typed)
{
    const QString text = typed.trimmed();
    if (text.isEmpty())
        return QString();
    const QString head = QStringLiteral("Select top 200 * from Druginfo Where IsChecked<>'0' and ");
    switch (search) {
    case Search::Pinyin:
        return head + QStringLiteral("Upper(PY_Code) like ") + likeStartLiteral(text.toUpper());
    case Search::Number:
        return head + QStringLiteral("DrugNo=") + trimmedTextLiteral(text);
    case Search::BarCode:
        return head + QStringLiteral("Item_Code=") + trimmedTextLiteral(text);
    case Search::Name:
        break;
    }
    return head + QStringLiteral("DrugName like ") + likeStartLiteral(text);
}

QString DrugPartUnits::unitsStatement()
{
    return QStringLiteral("SELECT * from ViewDrugPart");
}

DrugPartRefusal DrugPartUnits::add(std::optional<qint64> drugId, const DrugPartUnit &unit)
{
    const std::optional<QString> amount = amountText(unit.amount);
    if (!amount)
        return DrugPartRefusal::AmountNotPositive;
    if (!drugId)
        return DrugPartRefusal::NoDrug;
    m_connection.execute(kProvider, QStringLiteral("Insert into DrugPart (PartName,Drug_ID,PartSpec,PartAmount,PartUnit) Values(")
                                         + trimmedTextLiteral(unit.name) + QLatin1Char(',') + QString::number(*drugId) + QLatin1Char(',')
                                         + trimmedTextLiteral(unit.packing) + QLatin1Char(',') + *amount + QLatin1Char(',') + trimmedTextLiteral(unit.unit)
                                         + QLatin1Char(')'));
    return DrugPartRefusal::None;
}

DrugPartRefusal DrugPartUnits::change(qint64 partId, const DrugPartUnit &unit)
{
    const std::optional<QString> amount = amountText(unit.amount);
    if (!amount)
        return DrugPartRefusal::AmountNotPositive;
    m_connection.execute(kProvider, QStringLiteral("Update DrugPart Set PartName=") + trimmedTextLiteral(unit.name)
                                         + QStringLiteral(",PartUnit=") + trimmedTextLiteral(unit.unit) + QStringLiteral(",PartSpec=")
                                         + trimmedTextLiteral(unit.packing) + QStringLiteral(",PartAmount=") + *amount
                                         + QStringLiteral(" Where Part_ID=") + QString::number(partId));
    return DrugPartRefusal::None;
}

DrugPartRefusal DrugPartUnits::remove(qint64 partId)
{
    const QString id = QString::number(partId);
    // The check and the delete in one statement, so stock booked in between cannot be orphaned.
    m_connection.execute(kProvider, QStringLiteral("Delete from DrugPart Where Part_ID=") + id
                                         + QStringLiteral(" and not exists (Select 1 from PartStockInfo Where Part_ID=") + id
                                         + QLatin1Char(')'));
    if (m_connection.query(kProvider, QStringLiteral("Select Part_ID from DrugPart Where Part_ID=") + id).rowCount() > 0)
        return DrugPartRefusal::UnitInStock;
    return DrugPartRefusal::None;
}

QString DrugPartUnits::message(DrugPartRefusal refusal)
{
    switch (refusal) {
    case DrugPartRefusal::AmountNotPositive:
        return QStringLiteral("必须输入大于零的数字！");
    case DrugPartRefusal::UnitInStock:
        return QStringLiteral("拆零库中还有此拆零单位的库存记录，不能删除！");
    case DrugPartRefusal::None:
    case DrugPartRefusal::NoDrug:
        break;
    }
    return QString();
}

QString dictionaryPurgeStatement()
{
    return QStringLiteral(
        "Delete from Druginfo Where (Drug_id not in (Select Drug_id from Stockinfo Where Drug_id is not null))"
        " and (Drug_ID not in (Select Drug_id from Stock Where Drug_id is not null))"
        " and (Drug_ID not in (Select Drug_id from DrugPart Where Drug_id is not null))"
        " and (Drug_ID not in (Select Drug_id from SaleDetail Where Drug_id is not null))"
        " and not exists (Select 1 from DrugCheck C Where C.DrugName=Druginfo.DrugName"
        " and IsNull(C.DrugSpec,'')=IsNull(Druginfo.DrugSpec,'') and IsNull(C.Manufacturer,'')=IsNull(Druginfo.Manufacturer,''))");
}

} // namespace qwn
