/*
 * Keeps the regulator export's side tables through the "CommandQry" provider: named condition
 * memos in sqlSetStr, the enterprise code read from FDAEnterprise, the hand-chosen stock in
 * ztc_ypkc, check-date resets that withdraw records, and the generation log in sjscrq. Values
 * enter the SQL through the Sql quoting helpers. Each method sends one query or statement, except
 * saveMemo, which looks before it writes, and chooseAll, which empties and refills ztc_ypkc inside
 * one transaction. The two open methods close a caller's data set, set its command text and reopen
 * it, so the same data set can be reopened any number of times.
 */
#include "gsp/RegulatorUpload.h"

#include "common/ServerTime.h"
#include "data/ClientDataSet.h"
#include "data/Sql.h"
#include "data/SocketConnection.h"
#include "data/TransactionScope.h"

namespace qwn {

namespace {

const QString kProvider = QStringLiteral("CommandQry");

} // namespace

QString RegulatorUpload::memo(const QString &name) const
{
    const ResultSet rows = m_connection.query(kProvider, Sql("select * from sqlSetStr where name=") + Sql::text(name));
    // Only the first matching row is read, and its text is trimmed, so a memo stored with trailing
    // blanks comes back without them.
    return rows.rowCount() > 0 ? rows.value(0, QStringLiteral("sstring")).toString().trimmed() : QString();
}

void RegulatorUpload::saveMemo(const QString &name, const QString &text)
{
    // Looks first and then updates or inserts. When the name already has several rows, the update
    // rewrites every one of them.
    const bool stored = m_connection.query(kProvider, Sql("select * from sqlSetStr where Name=") + Sql::text(name)).rowCount() > 0;
    if (stored)
        m_connection.execute(kProvider, Sql("update sqlSetStr set sstring=") + Sql::text(text) + " where name=" + Sql::text(name));
    else
        m_connection.execute(kProvider, Sql("insert into sqlSetStr (Name,sstring) values (") + Sql::text(name) + "," + Sql::text(text) + ")");
}

QString RegulatorUpload::enterpriseCode() const
{
    const ResultSet rows = m_connection.query(kProvider, "select * from FDAEnterprise");
    // The table is read without a condition, and only its first row supplies the code.
    return rows.rowCount() > 0 ? rows.value(0, QStringLiteral("cEnterpriseCode")).toString().trimmed() : QString();
}

void RegulatorUpload::chooseAll(const ExportConditions &conditions)
{
    // Built first: a condition it refuses leaves the chosen rows as they are.
    const Sql chooseAll = RegulatorExportStatements::chooseAllStatement(conditions);
    // Both statements share the transaction, so the choice is never seen empty between them. The
    // truncate must come first, so that the new rows replace the old choice rather than add to it.
    TransactionScope transaction(m_connection, kProvider);
    m_connection.execute(kProvider, "TrunCate Table ztc_ypkc");
    m_connection.execute(kProvider, chooseAll);
    transaction.commit();
}

void RegulatorUpload::chooseOne(const StockCandidate &c)
{
    const auto text = [](const QString &value) { return Sql::trimmedText(value); };
    // The values' order must match the column list below: spm gets an empty string and clsl gets 0
    // on every hand-chosen row.
    const QList<Sql> values{text(c.name),      "''",        text(c.packing),   text(c.unit),      Sql::number(c.quantity), "0",
                            text(c.manufacturer), text(c.batch), text(c.approval), text(c.validTime), text(c.kind),
                            Sql::key(c.stockId)};
    m_connection.execute(kProvider, Sql("insert into ztc_ypkc (tym,spm,gg,dw,kcsl,clsl,scqy,scph,pzwh,yxq,cflb,Stock_ID) values (")
                                        + Sql::join(values, ",") + ")");
}

void RegulatorUpload::unchoose(qint64 stockId)
{
    // Removes every row carrying the stock id, so a batch chosen twice leaves the choice in a
    // single call.
    m_connection.execute(kProvider, Sql("delete from ztc_ypkc where stock_id=") + Sql::key(stockId));
}

void RegulatorUpload::clearChosen()
{
    m_connection.execute(kProvider, "TrunCate Table ztc_ypkc");
}

void RegulatorUpload::openChosen(ClientDataSet &chosen) const
{
    chosen.close();
    chosen.setCommandText(RegulatorExportStatements::chosenStockStatement());
    chosen.open();
}

void RegulatorUpload::withdraw(RegulatorExportStatements::Page page, qint64 stockId)
{
    using Page = RegulatorExportStatements::Page;
    // Acceptance pages clear StockInfo and the maintenance page clears Stock; any other page
    // leaves both tables untouched.
    if (page == Page::DrugAcceptance || page == Page::DeviceAcceptance)
        m_connection.execute(kProvider, Sql("update StockInfo set CheckDate=Null where Stock_id=") + Sql::key(stockId));
    else if (page == Page::DrugMaintenance)
        m_connection.execute(kProvider, Sql("update Stock set CheckDate=Null where Stock_id=") + Sql::key(stockId));
}

QDateTime RegulatorUpload::lastGeneration() const
{
    // Rows come back ordered by aid, so the last row, the one with the highest aid, counts as the
    // latest generation.
    const ResultSet log = m_connection.query(kProvider, "select * from sjscrq order by aid");
    if (log.rowCount() == 0)
        return {};
    return dateTimeFromServerValue(log.value(log.rowCount() - 1, QStringLiteral("sj_scrq")));
}

void RegulatorUpload::logGeneration(const QDateTime &at, const QDateTime &from, const QDateTime &to, const QString &user)
{
    // The three moments keep their time of day. The user's name is trimmed before it is quoted.
    m_connection.execute(kProvider, Sql("Insert into sjscrq(sj_scrq,sj_ksrq,sj_jsrq,sj_czr) values (") + Sql::momentWithTime(at) + ","
                                        + Sql::momentWithTime(from) + "," + Sql::momentWithTime(to) + "," + Sql::trimmedText(user) + ")");
}

void RegulatorUpload::openLog(ClientDataSet &log) const
{
    log.close();
    // The data set runs this text itself rather than through m_connection, in the same aid order
    // that lastGeneration reads.
    log.setCommandText("Select * from sjscrq Order by aid");
    log.open();
}

void RegulatorUpload::clearLog()
{
    m_connection.execute(kProvider, "Delete from sjscrq");
}

} // namespace qwn
