/*
 * Turns a sale's prescription registration into Salecf statements and back, with no widgets
 * involved. Prescription::fromRow fills the struct from a query row, and load uses it to read the
 * registration of one sale. save writes the struct back as one insert or update. Before writing,
 * save checks through numberTaken that no other registration already uses the number.
 * proposedNumber and contentOfBill build the defaults that a new registration starts from: a
 * number cut from the bill number and a drug list made from the bill's lines.
 */
#include "selling/PrescriptionRegister.h"

#include "common/GbText.h"
#include "common/LookupLists.h"
#include "common/ResultValues.h"
#include "data/NumberText.h"
#include "data/SocketConnection.h"

namespace qwn {

namespace {

// The byte limit on the drug list that contentOfBill builds, counted in GB18030 bytes, not
// characters.
constexpr int kContentBytes = 240;

} // namespace

Prescription Prescription::fromRow(const ResultSet &rows, int row)
{
    Prescription p;
    p.saleId = resultText(rows, row, "sale_id");
    p.cfId = resultText(rows, row, "cf_id");
    // Only the first 10 characters are kept, the length of a yyyy-MM-dd date, so any time that
    // follows the date in the stored text is dropped.
    p.cfDate = resultText(rows, row, "cf_date").left(10);
    p.cfSource = resultText(rows, row, "cf_source");
    p.doctor = resultText(rows, row, "doctor");
    p.examineMan = resultText(rows, row, "examineman");
    p.examineResult = resultText(rows, row, "examineresult");
    p.sickMan = resultText(rows, row, "sickMan");
    p.sex = resultText(rows, row, "sex");
    p.age = resultText(rows, row, "age");
    p.tel = resultText(rows, row, "tel");
    p.content = resultText(rows, row, "content");
    p.recheckMan = resultText(rows, row, "Recheckman");
    p.makeMan = resultText(rows, row, "makeman");
    p.cfContent = resultText(rows, row, "cf_content");
    return p;
}

PrescriptionRegister::PrescriptionRegister(SocketConnection &connection) : m_connection(connection)
{
}

QStringList PrescriptionRegister::staffNames()
{
    return LookupLists::trimmedNames(LookupLists(m_connection).employees());
}

std::optional<Prescription> PrescriptionRegister::load(const QString &saleId)
{
    const ResultSet rows = m_connection.query(QStringLiteral("UserQry"), Sql("select * from Salecf where Sale_id=") + Sql::text(saleId));
    if (rows.rowCount() == 0)
        return std::nullopt;
    // Only the first row is used, even if the sale has more than one.
    return Prescription::fromRow(rows, 0);
}

bool PrescriptionRegister::numberTaken(const QString &cfId)
{
    // Any row counts, including the registration of the same sale, which is why save runs this
    // test on an update only when the number has changed.
    return m_connection.query(QStringLiteral("UserQry"), Sql("select * from salecf where cf_id=") + Sql::trimmedText(cfId)).rowCount() > 0;
}

PrescriptionRegister::SaveOutcome PrescriptionRegister::save(const Prescription &p, const std::optional<QString> &oldNumber,
                                                             const QDateTime &now)
{
    const QString number = p.cfId.trimmed();
    if (number.isEmpty())
        return SaveOutcome::EmptyNumber;
    // An insert is always tested. An update is tested only when the number differs from a
    // non-empty old one. For example, an old "A1" saved again as "A1" skips the test, and "A1"
    // changed to "A2" runs it.
    const bool test = oldNumber ? number != *oldNumber && !oldNumber->isEmpty() : true;
    if (test && numberTaken(number))
        return SaveOutcome::NumberTaken;
    const Sql time = Sql::moment(now);
    Sql sql;
    if (oldNumber) {
        sql = Sql("update salecf set saletime=") + time + ",cf_id=" + Sql::trimmedText(number) + ",cf_Date=" + Sql::trimmedText(p.cfDate)
              + ",cf_Source=" + Sql::trimmedText(p.cfSource) + ",Doctor=" + Sql::trimmedText(p.doctor) + ",ExamineMan="
              + Sql::trimmedText(p.examineMan) + ",ExamineResult=" + Sql::trimmedText(p.examineResult) + ",SickMan="
              + Sql::trimmedText(p.sickMan) + ",Sex=" + Sql::trimmedText(p.sex) + ",Age=" + Sql::trimmedText(p.age) + ",Tel="
              + Sql::trimmedText(p.tel) + ",Content=" + Sql::trimmedText(p.content) + ",RecheckMan=" + Sql::trimmedText(p.recheckMan)
              + ",MakeMan=" + Sql::trimmedText(p.makeMan) + ",cf_content=" + Sql::trimmedText(p.cfContent) + " where sale_id="
              + Sql::trimmedText(p.saleId);
    } else {
        // These values must stay in the same order as the column list of the insert below:
        // sale_id, saletime, then the fourteen texts.
        QList<Sql> values = {Sql::trimmedText(p.saleId), time};
        for (const QString *text : {&number, &p.cfDate, &p.cfSource, &p.doctor, &p.examineMan, &p.examineResult, &p.sickMan, &p.sex,
                                    &p.age, &p.tel, &p.content, &p.recheckMan, &p.makeMan, &p.cfContent})
            values << Sql::trimmedText(*text);
        sql = Sql("insert into salecf (sale_id,saletime,cf_id,cf_date,cf_source,doctor,examineman,examineresult,sickMan,sex,age,"
                  "tel,content,Recheckman,makeman,cf_content) values (")
              + Sql::join(values, ",") + ")";
    }
    // Saved is returned as soon as the statement is sent; the result of execute is not inspected
    // here.
    m_connection.execute(QStringLiteral("CommandQry"), sql);
    return SaveOutcome::Saved;
}

void PrescriptionRegister::remove(const QString &saleId)
{
    m_connection.execute(QStringLiteral("CommandQry"), Sql("delete Salecf where Sale_ID=") + Sql::trimmedText(saleId));
}

QString PrescriptionRegister::proposedNumber(const QString &billNo)
{
    // The first four characters are skipped and at most the next 12 are kept. A bill number of
    // four characters or fewer gives an empty text.
    return billNo.mid(4, 12).trimmed();
}

QString PrescriptionRegister::contentOfBill(const ResultSet &lines)
{
    QString content;
    for (int row = 0; row < lines.rowCount(); ++row) {
        // Each line becomes name/spec/batch/maker/quantity followed by ";". The quantity goes
        // through generalNumberText rather than the raw column text.
        content += resultText(lines, row, "DrugName") + QLatin1Char('/') + resultText(lines, row, "DrugSpec") + QLatin1Char('/')
            + resultText(lines, row, "PasselNo") + QLatin1Char('/') + resultText(lines, row, "Manufacturer") + QLatin1Char('/')
            + generalNumberText(lines.value(row, QStringLiteral("SaleAmount")).toDouble()) + QLatin1Char(';');
    }
    // Cut once at the end: cutting after every line would let a short cut keep part of its own
    // "..." and grow it with the next line.
    if (toGb18030(content).size() > kContentBytes)
        content = leftGbBytes(content, kContentBytes).trimmed() + QStringLiteral("...");
    return content;
}

} // namespace qwn
