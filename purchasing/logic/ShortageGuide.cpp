/*
 * Assembles the read-only SQL of the shortage guide window: a price comparison over ViewStockinfo,
 * a shortage list over ViewStock, and a catalogue over DrugInfo. A local Conditions builder turns
 * each filled filter box into a clause, so the filters can add boxes in any order. The shortage
 * query takes its row source from stockSource, which either uses all drugs in use or splits them
 * by recent sales. It takes its threshold from shortCondition, and with suppliers it joins each
 * drug to its cheapest batches.
 */
#include "purchasing/ShortageGuide.h"

namespace qwn {

namespace {

// Text of a category box that means no condition; addBox skips it just like an empty box.
const QString kAll = QStringLiteral("全部");

// Conditions joined as the windows write them: the first opens with " Where", the others " and".
class Conditions
{
public:
    // Chooses the joiner from whether anything was added yet, so the first condition opens the
    // clause and a builder with no conditions yields empty SQL.
    void add(const Sql &condition) { m_sql += (m_sql.isEmpty() ? Sql(" Where ") : Sql(" and ")) + condition; }
    void addPrefix(const Sql &column, const QString &value)
    {
        const QString text = value.trimmed();
        if (!text.isEmpty())
            add(column + " like " + Sql::likeTypedStart(text));
    }
    void addBox(const Sql &column, const QString &value)
    {
        const QString text = value.trimmed();
        if (!text.isEmpty() && text != kAll)
            add(column + "=" + Sql::text(text));
    }
    void addPinyin(const QString &value, const QString &likePrefix)
    {
        const QString text = value.trimmed();
        // The pinyin code is compared in upper case on both sides, so lower-case typing still
        // matches; likePrefix goes into the typed-start pattern.
        if (!text.isEmpty())
            add(Sql("Upper(PY_Code) like ") + Sql::likeTypedStart(text.toUpper(), likePrefix.trimmed()));
    }
    const Sql &sql() const { return m_sql; }

private:
    Sql m_sql;
};

Conditions drugConditions(const DrugListFilter &filter)
{
    Conditions conditions;
    conditions.addPinyin(filter.pinyin, filter.likePrefix);
    conditions.addPrefix("DrugName", filter.drugName);
    conditions.addPrefix("DrugNo", filter.drugNo);
    conditions.addBox("DrugType", filter.type1);
    conditions.addBox("DrugType1", filter.type2);
    return conditions;
}

Sql stockSource(const ShortageCheck &check, bool bottom)
{
    if (!check.splitBySales)
        return "(select * from ViewStock where DisUse=0)";
    // Drugs with a sale within check.months of the server date. For example, with months 3, a sale
    // whose month difference to that date is at most 3 counts. Only batches with non-negative
    // stock take part.
    const Sql sold = Sql(" (SELECT Stock.Drug_ID FROM SaleDetail INNER JOIN  Stock ON SaleDetail.Stock_ID = Stock.Stock_ID "
                         "WHERE DATEDIFF(Month,SaleDetail.SaleTime, ")
        + Sql::day(check.serverDate) + ") <= " + Sql::integer(check.months) + " AND Stock.InstockTotal >=0) ";
    // bottom selects the complement: the top list takes the drugs in that sold set, and the bottom
    // list takes those not in it.
    return (bottom ? Sql("(select * from viewstock where Drug_ID not IN ") : Sql("(select * from viewstock where Drug_ID IN ")) + sold
        + " and DisUse=0 )";
}

Sql shortCondition(const ShortageCheck &check)
{
    // A custom level replaces each drug's LowLevel; for example, level 5 lists summed stock from 0
    // to 4. Negative totals never appear in either case.
    return check.customLevel ? Sql(" Where InstockTotal<") + Sql::integer(check.level) + " and InstockTotal>=0"
                             : Sql(" Where InstockTotal<LowLevel and InstockTotal>=0");
}

} // namespace

namespace ShortageGuide {

Sql priceComparisonSql(const Sql &columns, const DrugListFilter &filter, const QString &invoiceNo, int top)
{
    Conditions conditions = drugConditions(filter);
    conditions.addBox("DrugKind", filter.kind);
    if (!invoiceNo.trimmed().isEmpty())
        conditions.add(Sql("InVoiceNo<>") + Sql::trimmedText(invoiceNo));
    return Sql("SELECT top ") + Sql::integer(top) + " " + columns + "  FROM ViewStockinfo" + conditions.sql()
        + " order by Drug_ID,inprice,instocktime";
}

Sql shortageSql(const ShortageCheck &check, bool bottom)
{
    const Sql source = stockSource(check, bottom);
    if (!check.withSupplier) {
        return Sql("SELECT * FROM (SELECT DrugNo,Drug_ID, DrugName, DrugUnit, SUM(InstockTotal) AS InstockTotal,MedicamentType,"
                   "LowLevel, DrugSpec, Manufacturer FROM  ")
            + source + " ViewStock GROUP BY DrugNo,Drug_ID, LowLevel, DrugName, DrugSpec, Manufacturer, DrugUnit,MedicamentType) Stock"
            + shortCondition(check) + " order by DrugName";
    }
    // The bottom list joins every supplier, and the top list joins only those with DisUse=0. The
    // alias makes the column references below work in both cases.
    const Sql suppliers = bottom ? Sql("dbo.SupplyerInfo") : Sql("(select * from dbo.SupplyerInfo where DisUse=0) SupplyerInfo_2");
    const Sql supplier = bottom ? Sql("dbo.SupplyerInfo") : Sql("SupplyerInfo_2");
    // BBB holds, per drug, the batches whose purchase price equals the drug's minimum, together
    // with their supplier. A drug whose cheapest price comes from several suppliers gets one row
    // per supplier after DISTINCT, and a drug without a match keeps null Name and InPrice. The
    // price shown is that minimum raised by shlv; for example, 10 at shlv 13 gives 11.3.
    return Sql("select DISTINCT AAA.DrugNo,AAA.Drug_ID,AAA.DrugName,AAA.DrugUnit,AAA.InstockTotal,AAA.LowLevel,AAA.DrugSpec,"
               "AAA.Manufacturer,BBB.Name,BBB.Inprice*(100+AAA.shlv)*0.01 as InPrice  from (SELECT * FROM (SELECT DrugNo,Drug_ID, "
               "DrugName, DrugUnit, SUM(InstockTotal) AS InstockTotal,MedicamentType,LowLevel, DrugSpec, Manufacturer,ShlV FROM ")
        + source + " ViewStock GROUP BY DrugNo,Drug_ID, LowLevel, DrugName, DrugSpec, Manufacturer, DrugUnit,MedicamentType,shlv) Stock"
        + shortCondition(check) + " ) AAA LEFT OUTER JOIN (SELECT a.Stock_ID, a.Drug_ID, a.InPrice, " + supplier
        + ".Name FROM dbo.Stock a INNER JOIN " + suppliers + "  ON a.Supplyer_ID = " + supplier
        + ".Supplyer_ID INNER JOIN (SELECT Drug_Id, MIN(inprice) AS inprice FROM stock GROUP BY drug_id) b ON a.InPrice = "
          "b.inprice AND a.Drug_ID = b.Drug_Id) BBB ON AAA.Drug_ID=BBB.Drug_ID";
}

Sql catalogueSql(const DrugListFilter &filter)
{
    Conditions conditions = drugConditions(filter);
    // Only the catalogue adds the third category box.
    conditions.addBox("DrugType2", filter.type3);
    conditions.addBox("DrugKind", filter.kind);
    return Sql("SELECT DrugNo,DrugName,DrugSpec,DrugType,DrugKind,MedicamentType,DrugUnit,Manufacturer  FROM DrugInfo") + conditions.sql()
        + " order by DrugNo,DrugName";
}

} // namespace ShortageGuide

} // namespace qwn
