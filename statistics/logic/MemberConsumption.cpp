/*
 * Builds the member consumption window's statements and captions; nothing here runs SQL. A search
 * uses one of three types, and the default branch covers pinyin and any other number. Bills come
 * from CustomerDetail, summed per bill and day. A bill's lines come from SaleDetail joined to its
 * batch and drug, and reprints from ViewSaleRetail.
 */
#include "statistics/MemberConsumption.h"

#include "selling/BookedLine.h"
#include "statistics/SalesStatisticsRules.h"

namespace qwn {

QString MemberConsumption::searchTypeCaption(int type)
{
    switch (type) {
    case ByCard:
        return QStringLiteral("会员卡号");
    case ByName:
        return QStringLiteral("会员名称");
    default:
        return QStringLiteral("拼音编码");
    }
}

Sql MemberConsumption::searchStatement(int type, const QString &typed, const QString &likePrefix)
{
    // The typed text is upper-cased for every type, card number and name included. A blank box
    // returns an empty Sql, so the caller has nothing to run.
    const QString text = typed.trimmed().toUpper();
    if (text.isEmpty())
        return {};
    switch (type) {
    case ByCard:
        return Sql("Select * from Customer  Where InsureID like ") + Sql::likeTypedStart(text);
    case ByName:
        return Sql("Select * from Customer  Where Name like ") + Sql::likeTypedStart(text);
    default:
        // Only the pinyin search passes likePrefix; it compares the upper-cased PY_Code and orders
        // by it.
        return Sql("Select * from Customer  Where Upper(PY_Code) like ") + Sql::likeTypedStart(text, likePrefix.trimmed()) + " Order by PY_Code";
    }
}

Sql MemberConsumption::allMembersStatement()
{
    return "Select * from Customer  Order by InsureID";
}

Sql MemberConsumption::billsStatement(int customerId)
{
    // SaleTime is cut to its day by truncating its float form (ROUND with a third argument of 1),
    // so a bill's rows of one day sum into one row. For example, detail rows of 10.00 and -3.00
    // for one bill on one day give 7.00.
    return Sql("select Sale_ID,Name,InsureID,Sum(totalMoney) as totalMoney,saleTime from("
               "SELECT  dbo.CustomerDetail.sale_ID, dbo.Customer.Name, dbo.Customer.InsureID, dbo.CustomerDetail.TotalMoney,"
               " CONVERT(DateTime, ROUND(CONVERT(float, dbo.CustomerDetail.SaleTime), 0, 1)) AS SaleTime"
               "  FROM dbo.Customer INNER JOIN dbo.CustomerDetail ON dbo.Customer.Customer_ID = dbo.CustomerDetail.Customer_ID"
               " where  dbo.Customer.Customer_ID=")
        + Sql::key(customerId) + ")ABC Group by Sale_ID,Name,InsureID,saleTime  order by saletime";
}

Sql MemberConsumption::linesStatement(const QString &saleId)
{
    // The derived table is filtered only after the joins. The inner joins drop lines whose Stock
    // or DrugInfo row is gone, while the outer joins keep lines without a user or a member.
    return Sql("select * from(SELECT dbo.DrugInfo.DrugNo, dbo.DrugInfo.DrugName, dbo.DrugInfo.DrugSpec, dbo.DrugInfo.Manufacturer,"
               " dbo.DrugInfo.MedicamentType, dbo.DrugInfo.DrugUnit, dbo.Stock.Quality, dbo.Stock.ValidTime, ")
           + SalesStatisticsRules::batchValue(Sql("RetailMoney")) + " AS RetailMoney, " + SalesStatisticsRules::batchValue(Sql("TradePrice"))
           + " AS TradePrice,"
             " dbo.SaleDetail.Sale_ID, dbo.SaleDetail.OutPrice, dbo.SaleDetail.SaleAmount, dbo.Stock.PasselNO,"
             " dbo.Stock.CabinetName, dbo.SaleDetail.SaleTime,dbo.SaleDetail.RT, dbo.Customer.Name, dbo.UserInfo.UserName, "
           + BookedLine::dueExpression("dbo.SaleDetail.")
           + " as tmoney"
             " FROM dbo.DrugInfo INNER JOIN dbo.Stock ON dbo.DrugInfo.Drug_ID = dbo.Stock.Drug_ID"
             " INNER JOIN dbo.SaleDetail ON dbo.Stock.Stock_ID = dbo.SaleDetail.Stock_ID"
             " LEFT OUTER JOIN dbo.UserInfo ON dbo.SaleDetail.Oper_ID = dbo.UserInfo.UserID"
             " LEFT OUTER JOIN dbo.Customer ON dbo.SaleDetail.Customer_ID = dbo.Customer.Customer_ID"
             ") DERIVEDTBL where Sale_ID="
           + Sql::text(saleId);
}

Sql MemberConsumption::reprintStatement(const QString &saleId)
{
    return Sql("Select * from ViewSaleRetail  where  Sale_ID=") + Sql::text(saleId.trimmed());
}

QString MemberConsumption::reprintTitle(const QString &companyName, const QString &saleId)
{
    // The XT test ignores case and surrounding spaces, so " xt001" also gets the write-off mark.
    return saleId.trimmed().startsWith(QStringLiteral("XT"), Qt::CaseInsensitive) ? companyName + QStringLiteral("【冲销】")
                                                                                   : companyName;
}

} // namespace qwn
