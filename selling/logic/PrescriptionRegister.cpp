#include "selling/PrescriptionRegister.h"

#include "common/GbText.h"
#include "common/LookupLists.h"
#include "common/SqlValue.h"
#include "common/TextRoutines.h"
#include "data/NumberText.h"
#include "data/SocketConnection.h"

namespace qwn {

namespace {

constexpr int kContentBytes = 240;

} // namespace

Prescription Prescription::fromRow(const ResultSet &rows, int row)
{
    Prescription p;
    p.saleId = resultText(rows, row, "sale_id");
    p.cfId = resultText(rows, row, "cf_id");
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
    const ResultSet rows = m_connection.query(QStringLiteral("UserQry"),
                                              QStringLiteral("select * from Salecf where Sale_id=") + sqlTextLiteral(saleId));
    if (rows.rowCount() == 0)
        return std::nullopt;
    return Prescription::fromRow(rows, 0);
}

bool PrescriptionRegister::numberTaken(const QString &cfId)
{
    return m_connection.query(QStringLiteral("UserQry"), QStringLiteral("select * from salecf where cf_id=") + trimmedTextLiteral(cfId)).rowCount() > 0;
}

PrescriptionRegister::SaveOutcome PrescriptionRegister::save(const Prescription &p, const std::optional<QString> &oldNumber,
                                                             const QDateTime &now)
{
    const QString number = p.cfId.trimmed();
    if (number.isEmpty())
        return SaveOutcome::EmptyNumber;
    const bool test = oldNumber ? number != *oldNumber && !oldNumber->isEmpty() : true;
    if (test && numberTaken(number))
        return SaveOutcome::NumberTaken;
    const QString time = sqlTextLiteral(sqlDateTimeText(now));
    QString sql;
    if (oldNumber) {
        sql = QStringLiteral("update salecf set saletime=") + time + QStringLiteral(",cf_id=") + trimmedTextLiteral(number) + QStringLiteral(",cf_Date=")
            + trimmedTextLiteral(p.cfDate) + QStringLiteral(",cf_Source=") + trimmedTextLiteral(p.cfSource) + QStringLiteral(",Doctor=") + trimmedTextLiteral(p.doctor)
            + QStringLiteral(",ExamineMan=") + trimmedTextLiteral(p.examineMan) + QStringLiteral(",ExamineResult=") + trimmedTextLiteral(p.examineResult)
            + QStringLiteral(",SickMan=") + trimmedTextLiteral(p.sickMan) + QStringLiteral(",Sex=") + trimmedTextLiteral(p.sex) + QStringLiteral(",Age=") + trimmedTextLiteral(p.age)
            + QStringLiteral(",Tel=") + trimmedTextLiteral(p.tel) + QStringLiteral(",Content=") + trimmedTextLiteral(p.content) + QStringLiteral(",RecheckMan=")
            + trimmedTextLiteral(p.recheckMan) + QStringLiteral(",MakeMan=") + trimmedTextLiteral(p.makeMan) + QStringLiteral(",cf_content=") + trimmedTextLiteral(p.cfContent)
            + QStringLiteral(" where sale_id=") + trimmedTextLiteral(p.saleId);
    } else {
        sql = QStringLiteral("insert into salecf (sale_id,saletime,cf_id,cf_date,cf_source,doctor,examineman,examineresult,sickMan,sex,age,"
                             "tel,content,Recheckman,makeman,cf_content) values (")
            + QStringList{trimmedTextLiteral(p.saleId), time, trimmedTextLiteral(number), trimmedTextLiteral(p.cfDate), trimmedTextLiteral(p.cfSource), trimmedTextLiteral(p.doctor), trimmedTextLiteral(p.examineMan),
                          trimmedTextLiteral(p.examineResult), trimmedTextLiteral(p.sickMan), trimmedTextLiteral(p.sex), trimmedTextLiteral(p.age), trimmedTextLiteral(p.tel), trimmedTextLiteral(p.content), trimmedTextLiteral(p.recheckMan),
                          trimmedTextLiteral(p.makeMan), trimmedTextLiteral(p.cfContent)}
                  .join(QLatin1Char(','))
            + QLatin1Char(')');
    }
    m_connection.execute(QStringLiteral("CommandQry"), sql);
    return SaveOutcome::Saved;
}

void PrescriptionRegister::remove(const QString &saleId)
{
    m_connection.execute(QStringLiteral("CommandQry"), QStringLiteral("delete Salecf where Sale_ID=") + trimmedTextLiteral(saleId));
}

QString PrescriptionRegister::proposedNumber(const QString &billNo)
{
    return billNo.mid(4, 12).trimmed();
}

QString PrescriptionRegister::contentOfBill(const ResultSet &lines)
{
    QString content;
    for (int row = 0; row < lines.rowCount(); ++row) {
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
