#include "purchasing/ShortageGuide.h"

#include "common/SqlValue.h"
#include "common/TextRoutines.h"

namespace qwn {

namespace {

const QString kAll = QStringLiteral("全部");

// Conditions joined as the windows write them: the first opens with " Where", the others " and".
class Conditions
{
public:
    void add(const QString &condition)
    {
        m_text += (m_text.isEmpty() ? QStringLiteral(" Where ") : QStringLiteral(" and ")) + condition;
    }
    void addPrefix(const QString &column, const QString &value)
    {
        const QString text = value.trimmed();
        if (!text.isEmpty())
            add(column + QStringLiteral(" like ") + likeStartLiteral(text));
    }
    void addBox(const QString &column, const QString &value)
    {
        const QString text = value.trimmed();
        if (!text.isEmpty() && text != kAll)
            add(column + QLatin1Char('=') + sqlTextLiteral(text));
    }
    void addPinyin(const QString &value, const QString &likePrefix)
    {
        const QString text = value.trimmed();
        if (!text.isEmpty())
            add(QStringLiteral("Upper(PY_Code) like ") + likeStartLiteral(text.toUpper(), likePrefix.trimmed()));
    }
    QString text() const { return m_text; }

private:
    QString m_text;
};

Conditions drugConditions(const DrugListFilter &filter)
{
    Conditions conditions;
    conditions.addPinyin(filter.pinyin, filter.likePrefix);
    conditions.addPrefix(QStringLiteral("DrugName"), filter.drugName);
    conditions.addPrefix(QStringLiteral("DrugNo"), filter.drugNo);
    conditions.addBox(QStringLiteral("DrugType"), filter.type1);
    conditions.addBox(QStringLiteral("DrugType1"), filter.type2);
    return conditions;
}

QString stockSource(const ShortageCheck &check, bool bottom)
{
    if (!check.splitBySales)
        return QStringLiteral("(select * from ViewStock where DisUse=0)");
    const QString sold = QStringLiteral(" (SELECT Stock.Drug_ID FROM SaleDetail INNER JOIN  Stock ON SaleDetail.Stock_ID = Stock.Stock_ID "
                                        "WHERE DATEDIFF(Month,SaleDetail.SaleTime, '")
        + check.serverDate.toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral("') <= ") + QString::number(check.months)
        + QStringLiteral(" AND Stock.InstockTotal >=0) ");
    return (bottom ? QStringLiteral("(select * from viewstock where Drug_ID not IN ") : QStringLiteral("(select * from viewstock where Drug_ID IN "))
        + sold + QStringLiteral(" and DisUse=0 )");
}

QString shortCondition(const ShortageCheck &check)
{
    return check.customLevel ? QStringLiteral(" Where InstockTotal<") + QString::number(check.level) + QStringLiteral(" and InstockTotal>=0")
                             : QStringLiteral(" Where InstockTotal<LowLevel and InstockTotal>=0");
}

} // namespace

namespace ShortageGuide {

QString priceComparisonSql(const QStringList &fields, const DrugListFilter &filter, const QString &invoiceNo, int top)
{
    Conditions conditions = drugConditions(filter);
    conditions.addBox(QStringLiteral("DrugKind"), filter.kind);
    if (!invoiceNo.trimmed().isEmpty())
        conditions.add(QStringLiteral("InVoiceNo<>") + sqlTextLiteral(invoiceNo.trimmed()));
    return QStringLiteral("SELECT top %1 ").arg(top) + fields.join(QLatin1Char(',')) + QStringLiteral("  FROM ViewStockinfo")
        + conditions.text() + QStringLiteral(" order by Drug_ID,inprice,instocktime");
}

QString shortageSql(const ShortageCheck &check, bool bottom)
{
    const QString source = stockSource(check, bottom);
    if (!check.withSupplier) {
        return QStringLiteral("SELECT * FROM (SELECT DrugNo,Drug_ID, DrugName, DrugUnit, SUM(InstockTotal) AS InstockTotal,MedicamentType,"
                              "LowLevel, DrugSpec, Manufacturer FROM  ")
            + source
            + QStringLiteral(" ViewStock GROUP BY DrugNo,Drug_ID, LowLevel, DrugName, DrugSpec, Manufacturer, DrugUnit,MedicamentType) Stock")
            + shortCondition(check) + QStringLiteral(" order by DrugName");
    }
    const QString suppliers = bottom ? QStringLiteral("dbo.SupplyerInfo") : QStringLiteral("(select * from dbo.SupplyerInfo where DisUse=0) SupplyerInfo_2");
    const QString supplier = bottom ? QStringLiteral("dbo.SupplyerInfo") : QStringLiteral("SupplyerInfo_2");
    return QStringLiteral("select DISTINCT AAA.DrugNo,AAA.Drug_ID,AAA.DrugName,AAA.DrugUnit,AAA.InstockTotal,AAA.LowLevel,AAA.DrugSpec,"
                          "AAA.Manufacturer,BBB.Name,BBB.Inprice*(100+AAA.shlv)*0.01 as InPrice  from (SELECT * FROM (SELECT DrugNo,Drug_ID, "
                          "DrugName, DrugUnit, SUM(InstockTotal) AS InstockTotal,MedicamentType,LowLevel, DrugSpec, Manufacturer,ShlV FROM ")
        + source
        + QStringLiteral(" ViewStock GROUP BY DrugNo,Drug_ID, LowLevel, DrugName, DrugSpec, Manufacturer, DrugUnit,MedicamentType,shlv) Stock")
        + shortCondition(check) + QStringLiteral(" ) AAA LEFT OUTER JOIN (SELECT a.Stock_ID, a.Drug_ID, a.InPrice, ") + supplier
        + QStringLiteral(".Name FROM dbo.Stock a INNER JOIN ") + suppliers + QStringLiteral("  ON a.Supplyer_ID = ") + supplier
        + QStringLiteral(".Supplyer_ID INNER JOIN (SELECT Drug_Id, MIN(inprice) AS inprice FROM stock GROUP BY drug_id) b ON a.InPrice = "
                         "b.inprice AND a.Drug_ID = b.Drug_Id) BBB ON AAA.Drug_ID=BBB.Drug_ID");
}

QString catalogueSql(const DrugListFilter &filter)
{
    Conditions conditions = drugConditions(filter);
    conditions.addBox(QStringLiteral("DrugType2"), filter.type3);
    conditions.addBox(QStringLiteral("DrugKind"), filter.kind);
    return QStringLiteral("SELECT DrugNo,DrugName,DrugSpec,DrugType,DrugKind,MedicamentType,DrugUnit,Manufacturer  FROM DrugInfo")
        + conditions.text() + QStringLiteral(" order by DrugNo,DrugName");
}

} // namespace ShortageGuide

} // namespace qwn
