#include "gsp/FirstSupplierReview.h"

#include "common/SqlValue.h"
#include "common/TextRoutines.h"
#include "data/SocketConnection.h"

namespace qwn {

namespace {

const QString kProvider = QStringLiteral("CommandQry");

} // namespace

const std::array<QString, SupplierReview::TextCount> &FirstSupplierReview::columns()
{
    static const std::array<QString, SupplierReview::TextCount> names{
        QStringLiteral("Supperly"), QStringLiteral("DrugKind"), QStringLiteral("Eligible"), QStringLiteral("EligibleNO"),
        QStringLiteral("Licence"), QStringLiteral("LicenceNo"), QStringLiteral("BusinessLIcence"), QStringLiteral("BusinessNO"),
        QStringLiteral("MMQualityIdea"), QStringLiteral("MMManagerIdea")};
    return names;
}

QString FirstSupplierReview::listStatement()
{
    return QStringLiteral("Select * from FirstServercompetency order by ADate Desc");
}

QString FirstSupplierReview::queryStatement(const QString &supplier, const QString &kind)
{
    // Typed prefixes are matched as they stand: a "%" or "_" the user types keeps its LIKE meaning,
    // as it does in every search box of the system.
    return QStringLiteral("Select * from FirstServerCompetency Where Supperly like ") + likeStartLiteral(supplier.trimmed())
         + QStringLiteral(" and DrugKind like ") + likeStartLiteral(kind.trimmed());
}

void FirstSupplierReview::add(const SupplierReview &review)
{
    QString sql = QStringLiteral("insert into FirstServercompetency (ADate,Supperly,DrugKind,Eligible,EligibleNO,Licence,"
                                 "LicenceNo,BusinessLIcence,BusinessNO,MMQualityIdea,MMManagerIdea) Values(")
                + dateLiteral(review.date);
    for (const QString &text : review.texts)
        sql += QLatin1Char(',') + sqlTextLiteral(text.trimmed());
    m_connection.execute(kProvider, sql + QLatin1Char(')'));
}

void FirstSupplierReview::change(qint64 id, const SupplierReview &review)
{
    QString sql = QStringLiteral("Update FirstServerCompetency Set ADate=") + dateLiteral(review.date);
    for (int i = 0; i < SupplierReview::TextCount; ++i)
        sql += QLatin1Char(',') + columns()[size_t(i)] + QLatin1Char('=') + sqlTextLiteral(review.texts[size_t(i)].trimmed());
    m_connection.execute(kProvider, sql + QStringLiteral(" Where ID=") + QString::number(id));
}

void FirstSupplierReview::remove(qint64 id)
{
    m_connection.execute(kProvider, QStringLiteral("delete FirstServerCompetency Where ID=") + QString::number(id));
}

} // namespace qwn
