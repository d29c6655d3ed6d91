#include "masterdata/PickerSearch.h"

#include "common/IniFile.h"
#include "common/SqlValue.h"
#include "common/TextRoutines.h"

namespace qwn {

QDateTime gPickerToday;

namespace {

const QString kSection = QStringLiteral("searchF3");
const QString kKey = QStringLiteral("DrugInfoSearch");
const QString kOrderFinder = QStringLiteral(" Order by DrugName,ValidTime");
// The stock search picker lists a drug's first-expiring batch first, so the usual first pick ships
// the oldest stock; batches expiring on one day follow their batch numbers, not the stored order.
const QString kOrderStockSearch = QStringLiteral(" order by DrugName,ValidTime,PasselNO");

bool isType(int type)
{
    return type >= SearchPinyin && type <= SearchDrugName;
}

} // namespace

QString pickerSearchCaption(int type)
{
    switch (type) {
    case SearchBarCode:
        return QStringLiteral("条形码");
    case SearchDrugNo:
        return QStringLiteral("药品编号");
    case SearchDrugName:
        return QStringLiteral("通用名");
    default:
        return QStringLiteral("拼音编码");
    }
}

int nextPickerSearchType(int type)
{
    return isType(type) ? (type + 1) % 4 : SearchPinyin;
}

int storedPickerSearchType()
{
    bool ok = false;
    const int type = readIniItem(kSection, kKey).trimmed().toInt(&ok);
    return ok && isType(type) ? type : SearchPinyin;
}

void storePickerSearchType(int type)
{
    writeIniItem(kSection, kKey, QString::number(type));
}

QString pickerSearchCondition(int type, const QString &text, const QString &likePrefix)
{
    switch (type) {
    case SearchBarCode:
        return QStringLiteral("Item_Code='") + quoteSqlText(text) + QLatin1Char('\'');
    case SearchDrugNo:
        return QStringLiteral("DrugNo like ") + likeStartLiteral(text);
    case SearchDrugName:
        return QStringLiteral("DrugName like ") + likeStartLiteral(text);
    default:
        return QStringLiteral("Upper(PY_Code) like ") + likeStartLiteral(text.trimmed().toUpper(), likePrefix.trimmed());
    }
}

namespace PickerSql {

QString hiddenInvoiceCondition(const QString &invoiceNo)
{
    if (invoiceNo.isEmpty())
        return QString();
    return QStringLiteral(" and InVoiceNo<>") + sqlTextLiteral(invoiceNo);
}

QString stockSearch(int top, const QString &condition, const QString &invoiceNo)
{
    return QStringLiteral("Select Top %1 * from viewStock Where InStockTotal>0 and ").arg(top) + condition
        + hiddenInvoiceCondition(invoiceNo) + kOrderStockSearch;
}

QString stockListAll(const QStringList &fields, const QString &invoiceNo)
{
    return QStringLiteral("select ") + fields.join(QLatin1Char(',')) + QStringLiteral(" from ViewStock where InStockTotal>0 ")
        + hiddenInvoiceCondition(invoiceNo) + kOrderStockSearch;
}

QString finderSearch(int type, const QString &condition, const QString &warehouse)
{
    QString sql = type == SearchPinyin ? QStringLiteral("Select * from viewStock Where InStockTotal>0 and IsChecked='1' and ")
                                       : QStringLiteral("Select * from viewStock Where InStockTotal>0 and ");
    sql += condition;
    if (!warehouse.isEmpty() && warehouse != QStringLiteral("全部"))
        sql += QStringLiteral(" and CabinetName=") + sqlTextLiteral(warehouse);
    return sql + kOrderFinder;
}

QString finderByName(const QString &name)
{
    return QStringLiteral("Select * from viewStock Where InStockTotal>0 and IsChecked='1' and DrugName like ") + likeStartLiteral(name) + kOrderFinder;
}

QString finderFirstList(bool editLine, double pickAmount, int pickStockId)
{
    if (editLine && pickAmount > 0) {
        return QStringLiteral("Select * from viewStock Where InStockTotal>0 and IsChecked='1' and Stock_ID=%1").arg(pickStockId)
            + kOrderFinder;
    }
    return QStringLiteral("Select Top %1 * from viewStock Where InStockTotal>0 and IsChecked='1'").arg(editLine ? 50 : 100)
        + kOrderFinder;
}

QString drugSearch(int top, const QString &condition)
{
    return QStringLiteral("Select Top %1 * from DrugInfo Where ").arg(top) + condition;
}

QString drugListAll(const QStringList &fields)
{
    return QStringLiteral("select ") + fields.join(QLatin1Char(',')) + QStringLiteral(" from DrugInfo order by DrugName");
}

} // namespace PickerSql

} // namespace qwn
