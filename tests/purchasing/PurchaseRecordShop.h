/*
 * Builds a purchasing fixture on a fresh account set: the cabinets are replaced by two, and two
 * suppliers and three drugs are inserted, their ids kept in public fields. Tests then call addLine
 * to write a posted purchase line, which puts the same row into StockInfo and Stock and registers
 * a CR bill number. run, scalar and text send raw SQL through the set's connection.
 */
#pragma once

#include "data/Sql.h"
#include "data/NumberText.h"
#include "tests/support/AccountSetFixture.h"
#include "wire/ResultSet.h"

#include <QDate>
#include <QString>

#include <memory>

namespace qwn::test {

// A small shop with posted purchase lines: two suppliers (康达医药 owing 100, 华北医药 owing 0),
// two warehouses and three drugs, 阿莫西林 at a tax rate of 13, 板蓝根 (imported, GSP type 2)
// without tax and 康's胶囊 with a quote in its name. Lines are added with their batches.
class PurchaseRecordShop
{
public:
    PurchaseRecordShop() : m_set(std::make_unique<AccountSetFixture>())
    {
        // The Cabinet table is emptied first, so only the two cabinets below exist.
        run(QStringLiteral("delete Cabinet"));
        run(QStringLiteral("insert into Cabinet (Name) values ('药房')"));
        run(QStringLiteral("insert into Cabinet (Name) values ('仓库二')"));
        run(QStringLiteral("insert into SupplyerInfo (Name, Pay, InvoiceNo) values ('康达医药', 100, '0')"));
        // Each id is read back as the column's maximum right after its insert.
        kangda = int(scalar(QStringLiteral("select max(Supplyer_ID) from SupplyerInfo")));
        run(QStringLiteral("insert into SupplyerInfo (Name, Pay, InvoiceNo) values ('华北医药', 0, '0')"));
        huabei = int(scalar(QStringLiteral("select max(Supplyer_ID) from SupplyerInfo")));
        amoxicillin = addDrug(QStringLiteral("0101001"), QStringLiteral("阿莫西林"), QStringLiteral("AMXL"), 13, QStringLiteral("西药"),
                              QStringLiteral("处方药"), QStringLiteral("0"), QStringLiteral("0"));
        banlangen = addDrug(QStringLiteral("0202001"), QStringLiteral("板蓝根"), QStringLiteral("BLG"), 0, QStringLiteral("中成药"),
                            QStringLiteral("非处方药"), QStringLiteral("1"), QStringLiteral("2"));
        quoted = addDrug(QStringLiteral("0303001"), QStringLiteral("康's胶囊"), QStringLiteral("KSJN"), 0, QStringLiteral("西药"),
                         QStringLiteral("非处方药"), QStringLiteral("0"), QStringLiteral("0"));
    }

    SocketConnection &connection() { return m_set->connection(); }
    AccountSetFixture &set() { return *m_set; }

    void run(const QString &sql) { connection().execute(QStringLiteral("CommandQry"), sql); }
    double scalar(const QString &sql) { return connection().query(QStringLiteral("UserQry"), sql).value(0, 0).toDouble(); }
    QString text(const QString &sql)
    {
        const ResultSet r = connection().query(QStringLiteral("UserQry"), sql);
        // No rows gives a null QString.
        return r.rowCount() ? r.value(0, 0).toString() : QString();
    }

    int addDrug(const QString &no, const QString &name, const QString &pinyin, double rate, const QString &type,
                const QString &kind, const QString &nation, const QString &gsp)
    {
        // Every drug gets the same spec, unit, manufacturer and retail price of 20, with isChecked
        // '1'. Text values go through Sql::text, so a name holding a quote, such as 康's胶囊, is
        // inserted as written.
        run(QStringLiteral("insert into DrugInfo (DrugNo, DrugName, PY_Code, DrugSpec, DrugUnit, Manufacturer, RetailMoney, ShlV, DrugType,"
                           " DrugKind, DrugNation, gspys, isChecked) values (")
            + Sql::text(no).text() + QLatin1Char(',') + Sql::text(name).text() + QLatin1Char(',') + Sql::text(pinyin).text()
            + QStringLiteral(",'10片','盒','某药厂',20,") + generalNumberText(rate) + QLatin1Char(',') + Sql::text(type).text()
            + QLatin1Char(',') + Sql::text(kind).text() + QLatin1Char(',') + Sql::text(nation).text() + QLatin1Char(',')
            + Sql::text(gsp).text() + QStringLiteral(",'1')"));
        return int(scalar(QStringLiteral("select max(Drug_ID) from DrugInfo")));
    }

    // A posted line and its batch (on hand as received unless told otherwise).
    void addLine(int stockId, const QString &bill, int drug, int supplier, double quantity, double price,
                 const QString &cabinet = QStringLiteral("药房"), const QDate &day = QDate::currentDate(),
                 const QString &invoice = QStringLiteral("0"), double onHand = -1e9)
    {
        // The shared leading values of both inserts. A supplier of 0 or less is written as NULL,
        // and every line gets batch B01 valid until 2030-01-01.
        const QString values = QString::number(stockId) + QLatin1Char(',') + Sql::text(bill).text() + QLatin1Char(',') + QString::number(drug)
            + QLatin1Char(',') + (supplier > 0 ? QString::number(supplier) : QStringLiteral("NULL")) + QLatin1Char(',')
            + Sql::text(day.toString(QStringLiteral("yyyy-MM-dd"))).text() + QStringLiteral(",'B01','2030-01-01',");
        // InStockMoney is price times quantity: 10 at 2.5 gives 25.
        const QString tail = QLatin1Char(',') + generalNumberText(price) + QLatin1Char(',') + generalNumberText(price * quantity)
            + QLatin1Char(',') + Sql::text(invoice).text() + QLatin1Char(',') + Sql::text(cabinet).text() + QStringLiteral(",'合格','741'");
        // StockInfo always holds the received quantity and a retail price of 20.
        run(QStringLiteral("insert into StockInfo (Stock_ID,InStock_ID,Drug_ID,Supplyer_ID,InStockTime,PasselNO,ValidTime,InStockTotal,"
                           "InPrice,InStockMoney,InVoiceNo,CabinetName,Quality,Oper_ID,RetailMoney) values (")
            + values + generalNumberText(quantity) + tail + QStringLiteral(",20)"));
        run(QStringLiteral("insert into Stock (Stock_ID,InStock_ID,Drug_ID,Supplyer_ID,InStockTime,PasselNO,ValidTime,InStockTotal,"
                           "InPrice,InStockMoney,InVoiceNo,CabinetName,Quality,Oper_ID) values (")
            + values + generalNumberText(onHand > -1e8 ? onHand : quantity) + tail + QLatin1Char(')'));
        // A CR bill is registered in A_Instock_ID once, however many lines it gets.
        if (bill.startsWith(QLatin1String("CR")))
            run(QStringLiteral("insert into A_Instock_ID (InStock_ID) select ") + Sql::text(bill).text()
                + QStringLiteral(" where not exists (select 1 from A_Instock_ID where InStock_ID=") + Sql::text(bill).text() + QLatin1Char(')'));
    }

    // Filled by the constructor with the ids its inserts produced.
    int kangda = 0;
    int huabei = 0;
    int amoxicillin = 0;
    int banlangen = 0;
    int quoted = 0;

private:
    std::unique_ptr<AccountSetFixture> m_set;
};

} // namespace qwn::test
