/*
 * Stores the monthly quality check sheet in RunCheckNote as rows keyed by the month text in ADate
 * and by item number ID from 1 to 20. newMonth seeds the standard item texts. load lays the stored
 * rows over that seed by ID, and save writes all 20 rows in one transaction. printStatement gives
 * the ordered select for the report. Every key must come from monthKey, so that load, save and
 * print all address the same rows.
 */
#include "gsp/RunCheckSheet.h"

#include "data/SocketConnection.h"
#include "data/Sql.h"
#include "data/TransactionScope.h"

namespace qwn {

namespace {

const QString kProvider = QStringLiteral("CommandQry");

// Shared by load, save and printStatement. The key is quoted as text, so it matches ADate exactly
// as monthKey formed it.
Sql monthCondition(const QString &key)
{
    return Sql(" Where ADate=") + Sql::text(key);
}

} // namespace

const QStringList &RunCheckSheet::standardItems()
{
    // The list's position decides the item number: index i becomes ID i + 1 in newMonth and in
    // save. The list holds exactly kItems entries, so at(i) stays in range.
    static const QStringList items{
        QStringLiteral("药品购进和验收管理"), QStringLiteral("药品陈列、贮存、养护管理"), QStringLiteral("首营企业和首营品种审核"),
        QStringLiteral("拆零药品和药品销售管理"), QStringLiteral("处方药与非处方药分类管理"), QStringLiteral("二类精神药品及贵细药品管理"),
        QStringLiteral("不合格药品管理和质量事故处理报告"), QStringLiteral("药品不良反应报告制度"), QStringLiteral("卫生管理和人员健康档案管理"),
        QStringLiteral("质量信息管理"), QStringLiteral("服务质量管理和经营人员业务学习"), QStringLiteral("药品购进、验收记灵台帐"),
        QStringLiteral("不合格商品处理情况记录"), QStringLiteral("退调药品处理情况表"), QStringLiteral("温湿度记录表"),
        QStringLiteral("效期药品一览表"), QStringLiteral("效期药品催销表"), QStringLiteral("库存药品质量特季检查表"),
        QStringLiteral("物价和计量管理"), QStringLiteral("安全卫生")};
    return items;
}

RunCheckSheet::Rows RunCheckSheet::newMonth()
{
    Rows rows;
    for (int i = 0; i < kItems; ++i)
        rows[size_t(i)].itemName = standardItems().at(i);
    return rows;
}

QString RunCheckSheet::monthKey(const QString &year, const QString &month)
{
    // "2026" and "05" give "20265", and "12" gives "202612". A month that is not a number converts
    // to 0, giving "20260".
    return year.trimmed() + QString::number(month.trimmed().toInt());
}

std::optional<RunCheckSheet::Rows> RunCheckSheet::load(const QString &key)
{
    const ResultSet stored = m_connection.query(kProvider, Sql("Select * from RunCheckNote") + monthCondition(key));
    if (stored.rowCount() == 0)
        return std::nullopt;
    Rows rows = newMonth();
    const auto text = [&stored](int row, const char *column) { return stored.value(row, QString::fromLatin1(column)).toString().trimmed(); };
    for (int row = 0; row < stored.rowCount(); ++row) {
        const int id = stored.value(row, QStringLiteral("ID")).toInt();
        // Stored IDs outside 1 to 20 are skipped. When two rows share an ID, the later one
        // overwrites the earlier.
        if (id < 1 || id > kItems)
            continue;
        // The four values follow CheckSheetRow's field order: item name, responsible person,
        // record of execution, evaluation.
        rows[size_t(id - 1)] = {text(row, "ItemName"), text(row, "UserName"), text(row, "RunThing"), text(row, "CheckTable")};
    }
    return rows;
}

void RunCheckSheet::save(const QString &key, const Rows &rows)
{
    TransactionScope transaction(m_connection, kProvider);
    // Asked inside the transaction: another workstation may have saved the month meanwhile.
    const bool stored = m_connection.query(kProvider, Sql("Select ID from RunCheckNote") + monthCondition(key)).rowCount() > 0;
    // All 20 rows are written whether or not they changed, and r is the 1-based ID matching the
    // standard item order.
    for (int r = 1; r <= kItems; ++r) {
        const CheckSheetRow &row = rows[size_t(r - 1)];
        // The choice is made once for the whole month. When any row is stored, every item goes
        // through the update keyed by ADate and ID.
        if (!stored) {
            m_connection.execute(kProvider, Sql("insert into RunCheckNote (ADate,ID,ItemName,UserName,RunThing,CheckTable) Values (")
                                                + Sql::text(key) + "," + Sql::integer(r) + "," + Sql::trimmedText(row.itemName) + ","
                                                + Sql::trimmedText(row.userName) + "," + Sql::trimmedText(row.runThing) + ","
                                                + Sql::trimmedText(row.checkTable) + ")");
        } else {
            m_connection.execute(kProvider, Sql("Update RuncheckNote Set ItemName=") + Sql::trimmedText(row.itemName) + ",UserName="
                                                + Sql::trimmedText(row.userName) + ",RunThing=" + Sql::trimmedText(row.runThing)
                                                + ",CheckTable=" + Sql::trimmedText(row.checkTable) + monthCondition(key) + " and ID="
                                                + Sql::integer(r));
        }
    }
    transaction.commit();
}

Sql RunCheckSheet::printStatement(const QString &key)
{
    return Sql("Select * from RunCheckNote") + monthCondition(key) + " order by ID";
}

} // namespace qwn
