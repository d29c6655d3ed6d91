/*
 * Runs the parameters window's bulk maintenance on the connection. initialise truncates the
 * business tables, repairData fixes stored inconsistencies, and repairDrugPrices copies each
 * drug's latest batch price and supplier into DrugInfo. The first two run as single transactions;
 * the price repair is a series of separate group updates driven by a progress callback.
 */
#include "masterdata/DatabaseMaintenance.h"

#include "data/SocketConnection.h"

namespace qwn {

namespace {

const QString kProvider = QStringLiteral("CommandQry");

// A column of the most recently stocked batch of the drug being updated.
Sql latestBatch(const Sql &column)
{
    return Sql("(select top 1 ") + column + " from viewStock where viewStock.Drug_ID=DrugInfo.Drug_ID order by viewStock.InStockTime DESC)";
}

} // namespace

QList<Sql> DatabaseMaintenance::initialisationStatements()
{
    QList<Sql> statements;
    for (const char *table : {"ChangePricelog", "PartSaleDetail", "PartStockinfo", "SaleDetail", "SaleDetail2", "SaleTemp",
                              "Stockinfo", "Stock"})
        statements << Sql("Truncate Table ") + Sql::name(QString::fromLatin1(table));
    statements << Sql("Truncate Table  StockinfoTemp");
    for (const char *table : {"StockOutInfo", "SupplyerDetail", "SeasonCheck", "DrugRT", "Salecf", "CustomerDetail", "OperLog",
                              "StockinfoCaoGao", "OutStockCaoGao", "LoseOverBill", "A_Instock_ID", "DrugCheck", "LowLevel",
                              "RetailInGoods", "sale_yb_head", "saveStock", "saveStock_Rec", "sjscrq", "StockTiaoBo", "UpperLevel"})
        statements << Sql("Truncate Table ") + Sql::name(QString::fromLatin1(table));
    // Supplier balances are set to zero rather than truncated, so the supplier rows themselves
    // stay.
    statements << Sql("update SupplyerInfo set pay=0,Receive=0") << Sql("Truncate Table SaleTotal ");
    for (const char *table : {"A_Instock_ID_ht", "StockinfoTemp_cght", "Stock_cght", "StockinfoCaoGao_cght"})
        statements << Sql("Truncate Table ") + Sql::name(QString::fromLatin1(table));
    return statements;
}

void DatabaseMaintenance::initialise()
{
    m_connection.executeInTransaction(kProvider, initialisationStatements());
}

void DatabaseMaintenance::repairData()
{
    m_connection.executeInTransaction(
        kProvider, {Sql("update Customer set CountPoint=1000000 where CountPoint>1000000"),
                    Sql("update stock set Cabinet_ID=B.Cabinet_ID from Cabinet as B where stock.CabinetName=B.Name"),
                    Sql("delete stock where Drug_id is Null"), Sql("delete savestock where Drug_id is Null")});
}

int DatabaseMaintenance::repairDrugPrices(const std::function<bool(int done, int total)> &keepGoing, int groupSize)
{
    const ResultSet drugs = m_connection.query(kProvider, "select drug_id from druginfo");
    const int total = drugs.rowCount();
    int done = 0;
    while (done < total) {
        // keepGoing is asked before every group, with done counting the drugs already updated.
        // With 1200 drugs and groups of 500, it is asked at 0, 500 and 1000.
        if (keepGoing && !keepGoing(done, total))
            break;
        // The last group is shortened to what remains: 1000 to 1200 in that example.
        const int end = std::min(total, done + groupSize);
        QList<Sql> keys;
        for (int row = done; row < end; ++row)
            keys << Sql::key(drugs.value(row, 0).toLongLong());
        // The exists clause leaves drugs without batches untouched, instead of setting their price
        // and supplier to null.
        m_connection.execute(kProvider, Sql("update DrugInfo set lastjj=") + latestBatch("hshj") + ",supplyer_id=" + latestBatch("Supplyer_ID")
                                            + " where Drug_ID in (" + Sql::join(keys, ",")
                                            + ") and exists (select * from viewStock where viewStock.Drug_ID=DrugInfo.Drug_ID)");
        done = end;
    }
    // A final call reports completion only when the loop ran to the end, not after a stop. With no
    // drugs at all, this is the only call, keepGoing(0, 0).
    if (keepGoing && done == total)
        keepGoing(done, total);
    return done;
}

} // namespace qwn
