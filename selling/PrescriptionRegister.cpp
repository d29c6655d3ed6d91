/*
 * Reads, checks and writes prescription registrations in the salecf table through a
 * SocketConnection, and builds a suggested number and a content summary from a bill's lines.
 * fromRow maps one result row into a Prescription. load, numberTaken, save and remove each send
 * one SQL text, reads through the "UserQry" query and writes through the "CommandQry" execute.
 * save rejects an empty number and, where needed, a number already in use, then builds an update
 * when an old number is given and an insert otherwise. Text values are trimmed and quoted by
 * sqlTextLiteral before they enter the SQL.
 */
#include "selling/PrescriptionRegister.h"

#include "common/GbText.h"
#include "common/TextRoutines.h"
#include "data/NumberText.h"
#include "data/SocketConnection.h"

namespace qwn {

namespace {

// Upper limit, counted in GB18030 bytes, for the content summary before it is cut and "..." is
// appended.
constexpr int kContentBytes = 240;

// Reads one column of one row as trimmed text; every field and list entry in this file goes
// through it.
QString text(const ResultSet &rows, int row, const char *column)
{
    return rows.value(row, QLatin1String(column)).toString().trimmed();
}

// Trims before quoting, so spaces around a typed value never reach the stored text.
QString lit(const QString &value)
{
    return sqlTextLiteral(value.trimmed());
}

} // namespace

Prescription Prescription::fromRow(const ResultSet &rows, int row)
{
    Prescription p;
    p.saleId = text(rows, row, "sale_id");
    p.cfId = text(rows, row, "cf_id");
    // Keeps only the first ten characters of the stored text.
    p.cfDate = text(rows, row, "cf_date").left(10);
    p.cfSource = text(rows, row, "cf_source");
    p.doctor = text(rows, row, "doctor");
    p.examineMan = text(rows, row, "examineman");
    p.examineResult = text(rows, row, "examineresult");
    p.sickMan = text(rows, row, "sickMan");
    p.sex = text(rows, row, "sex");
    p.age = text(rows, row, "age");
    p.tel = text(rows, row, "tel");
    p.content = text(rows, row, "content");
    p.recheckMan = text(rows, row, "Recheckman");
    p.makeMan = text(rows, row, "makeman");
    p.cfContent = text(rows, row, "cf_content");
    return p;
}

PrescriptionRegister::PrescriptionRegister(SocketConnection &connection) : m_connection(connection)
{
}

QStringList PrescriptionRegister::staffNames()
{
    // One name per employee row, in the order the server returns them; an empty table gives an
    // empty list.
    const ResultSet rows = m_connection.query(QStringLiteral("UserQry"), QStringLiteral("Select * from employee"));
    QStringList names;
    for (int row = 0; row < rows.rowCount(); ++row)
        names << text(rows, row, "UserName");
    return names;
}

std::optional<Prescription> PrescriptionRegister::load(const QString &saleId)
{
    // The sale id is quoted as given, not trimmed; only the first matching row is used, and no row
    // gives nullopt.
    const ResultSet rows = m_connection.query(QStringLiteral("UserQry"),
                                              QStringLiteral("select * from Salecf where Sale_id=") + sqlTextLiteral(saleId));
    if (rows.rowCount() == 0)
        return std::nullopt;
    return Prescription::fromRow(rows, 0);
}

bool PrescriptionRegister::numberTaken(const QString &cfId)
{
    // Any row with this trimmed number counts as taken, the row being edited included.
    return m_connection.query(QStringLiteral("UserQry"), QStringLiteral("select * from salecf where cf_id=") + lit(cfId)).rowCount() > 0;
}

PrescriptionRegister::SaveOutcome PrescriptionRegister::save(const Prescription &p, const std::optional<QString> &oldNumber,
                                                             const QDateTime &now)
{
    const QString number = p.cfId.trimmed();
    if (number.isEmpty())
        return SaveOutcome::EmptyNumber;
    // A new registration (no old number) is always checked. An edit is checked only when the
    // number changed and the old one was not empty: old "A1", new "A1" skips the check so the row
    // does not collide with itself; old "A1", new "B2" checks "B2".
    const bool test = oldNumber ? number != *oldNumber && !oldNumber->isEmpty() : true;
    if (test && numberTaken(number))
        return SaveOutcome::NumberTaken;
    // The save time is the caller's now, formatted as server date-time text and quoted.
    const QString time = sqlTextLiteral(sqlDateTimeText(now));
    QString sql;
    // An old number selects an update of the row keyed by sale_id; none selects an insert.
    if (oldNumber) {
        sql = QStringLiteral("update salecf set saletime=") + time + QStringLiteral(",cf_id=") + lit(number) + QStringLiteral(",cf_Date=")
            + lit(p.cfDate) + QStringLiteral(",cf_Source=") + lit(p.cfSource) + QStringLiteral(",Doctor=") + lit(p.doctor)
            + QStringLiteral(",ExamineMan=") + lit(p.examineMan) + QStringLiteral(",ExamineResult=") + lit(p.examineResult)
            + QStringLiteral(",SickMan=") + lit(p.sickMan) + QStringLiteral(",Sex=") + lit(p.sex) + QStringLiteral(",Age=") + lit(p.age)
            + QStringLiteral(",Tel=") + lit(p.tel) + QStringLiteral(",Content=") + lit(p.content) + QStringLiteral(",RecheckMan=")
            + lit(p.recheckMan) + QStringLiteral(",MakeMan=") + lit(p.makeMan) + QStringLiteral(",cf_content=") + lit(p.cfContent)
            + QStringLiteral(" where sale_id=") + lit(p.saleId);
    } else {
        // The column list and the value list hold the same sixteen entries in the same order; a
        // new field must go into both at the same place.
        sql = QStringLiteral("insert into salecf (sale_id,saletime,cf_id,cf_date,cf_source,doctor,examineman,examineresult,sickMan,sex,age,"
                             "tel,content,Recheckman,makeman,cf_content) values (")
            + QStringList{lit(p.saleId), time, lit(number), lit(p.cfDate), lit(p.cfSource), lit(p.doctor), lit(p.examineMan),
                          lit(p.examineResult), lit(p.sickMan), lit(p.sex), lit(p.age), lit(p.tel), lit(p.content), lit(p.recheckMan),
                          lit(p.makeMan), lit(p.cfContent)}
                  .join(QLatin1Char(','))
            + QLatin1Char(')');
    }
    // Saved is returned once execute is called; no result of it is checked here.
    m_connection.execute(QStringLiteral("CommandQry"), sql);
    return SaveOutcome::Saved;
}

void PrescriptionRegister::remove(const QString &saleId)
{
    // Removes every salecf row of this sale.
    m_connection.execute(QStringLiteral("CommandQry"), QStringLiteral("delete Salecf where Sale_ID=") + lit(saleId));
}

QString PrescriptionRegister::proposedNumber(const QString &billNo)
{
    // Up to twelve characters from the fifth one on, trimmed: a sixteen-character bill number
    // gives its last twelve, a six-character one its last two.
    return billNo.mid(4, 12).trimmed();
}

QString PrescriptionRegister::contentOfBill(const ResultSet &lines)
{
    QString content;
    for (int row = 0; row < lines.rowCount(); ++row) {
        // Each line becomes name/spec/batch/maker/amount followed by ";", one after another in row
        // order.
        content += text(lines, row, "DrugName") + QLatin1Char('/') + text(lines, row, "DrugSpec") + QLatin1Char('/')
            + text(lines, row, "PasselNo") + QLatin1Char('/') + text(lines, row, "Manufacturer") + QLatin1Char('/')
            + generalNumberText(lines.value(row, QStringLiteral("SaleAmount")).toDouble()) + QLatin1Char(';');
    }
    // Cut once at the end: cutting after every line would let a short cut keep part of its own
    // "..." and grow it with the next line.
    if (toGb18030(content).size() > kContentBytes)
        content = leftGbBytes(content, kContentBytes).trimmed() + QStringLiteral("...");
    return content;
}

} // namespace qwn
