/*
 * Builds and runs the statements for the first-supplier review table. The ten texts of a review go
 * into columns by position: add writes them in the order of its fixed insert column list, and
 * change pairs columns()[i] with texts[i]. Because of this, the enum, columns() and the insert
 * list must keep the same order.
 */
#include "gsp/FirstSupplierReview.h"

#include "data/SocketConnection.h"
#include "data/Sql.h"

namespace qwn {

namespace {

const QString kProvider = QStringLiteral("CommandQry");

} // namespace

const std::array<QString, SupplierReview::TextCount> &FirstSupplierReview::columns()
{
    // Built once, on the first call; the nth name belongs to the nth enum value.
    static const std::array<QString, SupplierReview::TextCount> names{
        QStringLiteral("Supperly"), QStringLiteral("DrugKind"), QStringLiteral("Eligible"), QStringLiteral("EligibleNO"),
        QStringLiteral("Licence"), QStringLiteral("LicenceNo"), QStringLiteral("BusinessLIcence"), QStringLiteral("BusinessNO"),
        QStringLiteral("MMQualityIdea"), QStringLiteral("MMManagerIdea")};
    return names;
}

Sql FirstSupplierReview::listStatement()
{
    return "Select * from FirstServercompetency order by ADate Desc";
}

Sql FirstSupplierReview::queryStatement(const QString &supplier, const QString &kind)
{
    return Sql("Select * from FirstServerCompetency Where Supperly like ") + Sql::likeTypedStart(supplier.trimmed()) + " and DrugKind like "
         + Sql::likeTypedStart(kind.trimmed());
}

void FirstSupplierReview::add(const SupplierReview &review)
{
    Sql sql = Sql("insert into FirstServercompetency (ADate,Supperly,DrugKind,Eligible,EligibleNO,Licence,"
                  "LicenceNo,BusinessLIcence,BusinessNO,MMQualityIdea,MMManagerIdea) Values(")
            + Sql::day(review.date);
    // The range-for visits texts in enum order, which matches the column list written above, so
    // values land by position.
    for (const QString &text : review.texts)
        sql += Sql(",") + Sql::trimmedText(text);
    m_connection.execute(kProvider, sql + ")");
}

void FirstSupplierReview::change(qint64 id, const SupplierReview &review)
{
    Sql sql = Sql("Update FirstServerCompetency Set ADate=") + Sql::day(review.date);
    // With i = 0, for example, this writes Supperly=<trimmed texts[0]>.
    for (int i = 0; i < SupplierReview::TextCount; ++i)
        sql += Sql(",") + Sql::name(columns()[size_t(i)]) + "=" + Sql::trimmedText(review.texts[size_t(i)]);
    m_connection.execute(kProvider, sql + " Where ID=" + Sql::key(id));
}

void FirstSupplierReview::remove(qint64 id)
{
    // The review is chosen by its ID alone.
    m_connection.execute(kProvider, Sql("delete FirstServerCompetency Where ID=") + Sql::key(id));
}

} // namespace qwn
