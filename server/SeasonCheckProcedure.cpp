/*
 * Builds the table for sp_SeasonCheck. It first checks the starting month, then reads that month's
 * twelve months of inspections sorted by drug, month and rowid. These rows are folded into one
 * DrugRow per drug, with an optional inspection for each quarter. Finally it writes fourteen text
 * columns: name, packing, then batch, manufacturer and quality for each quarter A to D.
 */
#include "server/SeasonCheckProcedure.h"

#include "server/Session.h"
#include "server/sql/SqlError.h"

#include <QDate>
#include <QRegularExpression>

#include <array>
#include <optional>

namespace qwn {

namespace {

// One inspection as the table prints it.
struct Inspection
{
    QString passelNo, manufacturer, quality;
};

struct DrugRow
{
    QString name, packing;
    std::array<std::optional<Inspection>, 4> quarters;
};

QDate startingMonth(const QVariant &argument, const QString &statement)
{
    // The pattern forces day 01. The separate date parse then rejects impossible months, such as
    // 13, that still fit the pattern.
    static const QRegularExpression firstDay(QStringLiteral("^\\d{4}-\\d{2}-01$"));
    const QString text = argument.toString().trimmed();
    const QDate day = QDate::fromString(text, QStringLiteral("yyyy-MM-dd"));
    if (!firstDay.match(text).hasMatch() || !day.isValid())
        throw SqlError(QStringLiteral("sp_SeasonCheck: the starting month must be given as its first day ('yyyy-mm-01'), not '%1'").arg(text),
                       statement);
    return day;
}

QString text(const SqlEngine::Outcome &read, qsizetype row, int column)
{
    return read.rows.value(row, column).toString().trimmed();
}

} // namespace

SqlEngine::Outcome seasonCheckTable(const StoredProcedures::Call &call)
{
    // The statement text names the argument as sent, untrimmed, while the check below trims it.
    const QString statement = QStringLiteral("exec sp_SeasonCheck '%1'").arg(call.args.value(0).toString());
    const QDate start = startingMonth(call.args.value(0), statement);
    const QString from = start.toString(QStringLiteral("yyyy-MM-dd"));
    const QString until = start.addMonths(12).toString(QStringLiteral("yyyy-MM-dd"));
    // Within one drug the rows come oldest first, so the last one of a quarter is its latest.
    const SqlEngine::Outcome read = call.session.engine().run(
        QStringLiteral("SELECT DrugNameSpec, DrugName, DrugSpec, PasselNo, ManuFacturer, Quality, CheckMonth FROM SeasonCheck "
                       "WHERE CheckMonth >= '%1' AND CheckMonth < '%2' ORDER BY DrugNameSpec, CheckMonth, rowid")
            .arg(from, until));

    // A new DrugRow starts whenever DrugNameSpec changes from the previous row. This relies on the
    // ORDER BY having put each drug's rows next to each other.
    QList<DrugRow> drugs;
    QString current;
    for (qsizetype row = 0; row < read.rows.rowCount(); ++row) {
        const QString key = text(read, row, 0);
        if (drugs.isEmpty() || key != current) {
            drugs.append(DrugRow());
            current = key;
        }
        DrugRow &drug = drugs.last();
        // Name and packing are overwritten by every row of the drug, so the values from its last
        // row stand.
        drug.name = text(read, row, 1);
        drug.packing = text(read, row, 2);
        const QDate month = QDate::fromString(text(read, row, 6).left(10), QStringLiteral("yyyy-MM-dd"));
        // Months are counted from the starting month. For example, starting in month 10, a row in
        // month 2 of the next year gives 12 + 2 - 10 = 4, which lands in quarter 4 / 3 = 1 (B).
        const int offset = (month.year() - start.year()) * 12 + month.month() - start.month();
        // An unparsable month gives an invalid date, whose year and month read as 0, so its offset
        // is negative and the row is skipped. Within a quarter, later rows overwrite earlier ones,
        // so the latest inspection wins.
        if (offset >= 0 && offset < 12)
            drug.quarters[size_t(offset / 3)] = Inspection{text(read, row, 3), text(read, row, 4), text(read, row, 5)};
    }

    SqlEngine::Outcome outcome;
    outcome.hasRows = true;
    SqlResult &table = outcome.rows;
    table.addColumn(QStringLiteral("A_DrugName"), QStringLiteral("varchar"));
    table.addColumn(QStringLiteral("A_DrugSpec"), QStringLiteral("varchar"));
    // The quarter columns are added in the same order the loop below fills them: A_PasselNo,
    // A_ManuFacturer, A_Quality, then B and onward.
    for (const char *quarter : {"A", "B", "C", "D"}) {
        for (const char *column : {"_PasselNo", "_ManuFacturer", "_Quality"})
            table.addColumn(QLatin1String(quarter) + QLatin1String(column), QStringLiteral("varchar"));
    }
    for (const DrugRow &drug : drugs) {
        int column = 0;
        table.setText(column++, drug.name.toUtf8());
        table.setText(column++, drug.packing.toUtf8());
        for (const std::optional<Inspection> &inspection : drug.quarters) {
            // A quarter without an inspection still writes three empty texts, so every row fills
            // all fourteen columns before endRow.
            const Inspection shown = inspection.value_or(Inspection());
            for (const QString &value : {shown.passelNo, shown.manufacturer, shown.quality})
                table.setText(column++, value.toUtf8());
        }
        table.endRow();
    }
    return outcome;
}

} // namespace qwn
