#pragma once

#include "data/Sql.h"

#include <QDate>
#include <QList>
#include <QString>

namespace qwn {

// The stored conditions of the regulator export's pages as their memos show them: a condition
// over each page's source, as typed; an empty text adds no condition. Whoever stored it, each
// statement below checks the conditions it uses (Sql::typedCondition) while it is built and
// throws DataError naming a condition that is no single expression, so nothing holding it runs.
struct ExportConditions
{
    QString ypys, qxys, ypyh, ypjxq, qxjxq, cfxs, qxgys;
};

// The reported period by days: a dated row is taken from midnight of the first day up to, not
// including, midnight after the last day.
struct ExportPeriod
{
    QDate from, to;
};

// One record kind of the regulator's file: its element name and its query, whose columns are the
// record's elements in order.
struct ExportQuery
{
    QString element;
    Sql statement;
};

// The statements of the regulator export. GSP records are complete whoever is logged in: no
// hidden-invoice condition anywhere. Prescription classes: 2 is "双轨制", anything else "单轨制".
namespace RegulatorExportStatements {

// The nine kinds of the file, in the file's order.
QList<ExportQuery> fileQueries(const ExportPeriod &period, const ExportConditions &conditions);

// The export window's pages, in tab order.
enum class Page { FirstSuppliers, DeviceSuppliers, FirstDrugs, DrugStock, PrescriptionSales, DrugAcceptance,
                  DeviceAcceptance, DrugMaintenance, DeviceStock };
// The preview of a page (the drug-stock page previews its chosen rows).
Sql previewStatement(Page page, const ExportPeriod &period, const ExportConditions &conditions);

// The drug-stock page: the chosen rows, the candidates, and every candidate chosen.
Sql chosenStockStatement();
Sql stockCandidatesStatement(const ExportConditions &conditions);
Sql chooseAllStatement(const ExportConditions &conditions);

// The interface tables' refill: a truncate and an INSERT ... SELECT per table, in order; the
// chosen drug stock is not among them.
QList<Sql> interfaceRefill(const ExportPeriod &period, const ExportConditions &conditions);

} // namespace RegulatorExportStatements

} // namespace qwn
