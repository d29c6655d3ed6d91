#include "statistics/StockValuationQuery.h"

#include "common/SqlValue.h"
#include "common/TextRoutines.h"
#include "data/SocketConnection.h"
#include "statistics/SalesStatisticsRules.h"

namespace qwn {

namespace {

using Rules = SalesStatisticsRules;

const QString kAnd = QStringLiteral(" and ");

QString dateRangeCondition(const StockFilter &filter)
{
    if (!filter.dateRange)
        return {};
    const QString column = filter.dateKind == StockFilter::DateKind::StockIn ? QStringLiteral("InStocktime") : QStringLiteral("ValidTime");
    return QStringLiteral(" and (%1>='%2' and %1<='%3')").arg(column, dayText(filter.from), dayText(filter.to));
}

QString commissionCondition(StockFilter::Commission commission)
{
    switch (commission) {
    case StockFilter::Commission::Commission:
        return QStringLiteral(" and DeDuctMoney>0");
    case StockFilter::Commission::Rebate:
        return QStringLiteral(" and ReturnMoney>0");
    case StockFilter::Commission::Any:
        break;
    }
    return {};
}

QString importCondition(int imported)
{
    if (imported == 1)
        return QStringLiteral(" and DrugNation='1'");
    if (imported == 2)
        return QStringLiteral(" and DrugNation='0'");
    return {};
}

QString insuranceCondition(int insurance)
{
    if (insurance == 1)
        return QStringLiteral(" and (ybflag<>'1' or ybflag is null)");
    if (insurance == 2)
        return QStringLiteral(" and ybflag='1'");
    return {};
}

QString nameCondition(const StockFilter &filter)
{
    const QString name = filter.name.trimmed();
    if (name.isEmpty())
        return {};
    if (filter.nameKind == StockFilter::NameKind::Maker)
        return QStringLiteral(" and Manufacturer like ") + likeContainsLiteral(name);
    return QStringLiteral(" and Supplyer_ID=") + sqlTextLiteral(filter.supplierId);
}

} // namespace

void ConditionList::add(const QString &andCondition)
{
    if (andCondition.startsWith(kAnd))
        m_parts << andCondition.mid(kAnd.size());
    else
        addPlain(andCondition);
}

QString ConditionList::text() const
{
    return m_parts.isEmpty() ? QString() : QStringLiteral(" Where ") + m_parts.join(kAnd);
}

QStringList StockValuationQuery::normalFields()
{
    return {QStringLiteral("DrugNo"),      QStringLiteral("DrugName"),       QStringLiteral("DrugSpec"),
            QStringLiteral("CabinetName"), QStringLiteral("InstockTotal"),   QStringLiteral("InPrice"),
            QStringLiteral("shlv"),        QStringLiteral("hshj"),           QStringLiteral("RetailMoney"),
            QStringLiteral("InStocktime"), QStringLiteral("ManufacturerTime"), QStringLiteral("DrugKind"),
            QStringLiteral("PasselNO"),    QStringLiteral("DrugUnit"),       QStringLiteral("ValidTime"),
            QStringLiteral("Cost"),        QStringLiteral("Moeny"),          QStringLiteral("Gain"),
            QStringLiteral("Quality"),     QStringLiteral("DrugType"),       QStringLiteral("MedicamentType"),
            QStringLiteral("Manufacturer"), QStringLiteral("ProducingArea"), QStringLiteral("Supplyer"),
            QStringLiteral("ybflag"),      QStringLiteral("zfbl")};
}

QString StockValuationQuery::conditions(const StockFilter &filter)
{
    ConditionList list;
    list.add(Rules::pinyinCondition(filter.likePrefix, filter.pinyinCode));
    const QString barCode = filter.barCode.trimmed();
    if (!barCode.isEmpty())
        list.addPlain(QStringLiteral("Item_Code=") + sqlTextLiteral(barCode));
    list.add(dateRangeCondition(filter));
    list.add(commissionCondition(filter.commission));
    list.add(Rules::startsWithCondition(QStringLiteral("DrugNo"), filter.drugNo));
    list.add(Rules::startsWithCondition(QStringLiteral("DrugName"), filter.drugName));
    list.add(Rules::equalsCondition(QStringLiteral("DrugType"), filter.drugType));
    list.add(Rules::equalsCondition(QStringLiteral("DrugType1"), filter.drugType1));
    list.add(Rules::equalsCondition(QStringLiteral("DrugKind"), filter.drugKind));
    list.add(importCondition(filter.imported));
    list.add(Rules::equalsCondition(QStringLiteral("CabinetName"), filter.cabinet));
    list.add(Rules::equalsCondition(QStringLiteral("QuYu"), filter.zone));
    list.addPlain(filter.advanced.trimmed());
    list.add(Rules::hiddenInvoiceCondition(filter.userInvoiceNo));
    list.add(insuranceCondition(filter.insurance));
    if (filter.maintenanceWay > 0 && filter.maintenanceWay <= 3)
        list.addPlain(QStringLiteral("YHFS='%1'").arg(filter.maintenanceWay - 1));
    list.add(Rules::prescriptionClassCondition(filter.prescriptionClass));
    list.add(nameCondition(filter));
    return list.text();
}

QString StockValuationQuery::statement(Shape shape, const StockFilter &filter, const QStringList &fields)
{
    switch (shape) {
    case Shape::Maintenance:
        return QStringLiteral("SELECT DrugNo,DrugName,DrugSpec,Sum(InstockTotal) as InstockTotal,PasselNO,DrugUnit,ValidTime,Quality,"
                              "DrugType,MedicamentType,Manufacturer,ProducingArea FROM ViewStockTotal_OK")
               + conditions(filter)
               + QStringLiteral(" Group by DrugNo,DrugName,DrugSpec,PasselNO,DrugUnit,ValidTime,Quality,DrugType,MedicamentType,"
                                "Manufacturer,ProducingArea ");
    case Shape::BatchFree:
        return QStringLiteral("SELECT DrugNo,DrugName,DrugSpec,Sum(InstockTotal) as InstockTotal,InPrice,RetailMoney,Sum(Cost) as Cost,"
                              "Sum(Gain) as Gain,Manufacturer FROM ViewStockTotal_OK")
               + conditions(filter) + QStringLiteral(" Group by DrugNo,DrugName,DrugSpec,InPrice,RetailMoney,Manufacturer ");
    case Shape::Normal:
    case Shape::None:
        break;
    }
    QStringList trimmed;
    for (const QString &field : fields)
        trimmed << field.trimmed();
    return QStringLiteral("SELECT ") + trimmed.join(QLatin1Char(',')) + QStringLiteral("  FROM ViewStockTotal_OK") + conditions(filter);
}

QString StockValuationQuery::splitPackStatement(const SplitPackFilter &filter)
{
    ConditionList list;
    list.add(Rules::startsWithCondition(QStringLiteral("PartName"), filter.partName));
    list.add(Rules::equalsCondition(QStringLiteral("DrugType"), filter.drugType));
    list.add(Rules::equalsCondition(QStringLiteral("DrugType1"), filter.drugType1));
    list.add(Rules::equalsCondition(QStringLiteral("DrugKind"), filter.drugKind));
    list.add(Rules::pinyinCondition(filter.likePrefix, filter.pinyinCode));
    list.add(Rules::startsWithCondition(QStringLiteral("DrugNo"), filter.drugNo));
    return QStringLiteral("SELECT *  FROM ViewPartTotalinfo") + list.text();
}

void StockValuationQuery::deleteSplitPack(SocketConnection &connection, qint64 autoIndex)
{
    connection.execute(QStringLiteral("CommandQry"), Sql("delete PartStockInfo where AutoIndex=") + Sql::key(autoIndex));
}

} // namespace qwn
