#pragma once

#include "wire/ResultSet.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <optional>

namespace qwn {

class SocketConnection;

// The prescription registration of one sale (a Salecf row), as the dialog's boxes hold it.
struct Prescription
{
    QString saleId;
    QString cfId;
    QString cfDate; // date text
    QString cfSource;
    QString doctor;
    QString examineMan;
    QString examineResult;
    QString sickMan;
    QString sex;
    QString age;
    QString tel;
    QString content;
    QString recheckMan;
    QString makeMan;
    QString cfContent;

    static Prescription fromRow(const ResultSet &rows, int row);
};

// The statements of the prescription register, without widgets. Every typed text is quoted as
// text; a save is one statement.
class PrescriptionRegister
{
public:
    explicit PrescriptionRegister(SocketConnection &connection);

    // The names the reviewer, re-checker and dispenser boxes offer.
    QStringList staffNames();
    // The sale's registration; nullopt when it has none.
    std::optional<Prescription> load(const QString &saleId);
    bool numberTaken(const QString &cfId);

    enum class SaveOutcome { Saved, EmptyNumber, NumberTaken };
    // A new registration is inserted when oldNumber is nullopt; a stored one is updated, and its
    // number is tested for use by another sale only when it was changed from a stored, non-empty
    // number. Nothing is written unless the outcome is Saved.
    SaveOutcome save(const Prescription &p, const std::optional<QString> &oldNumber, const QDateTime &now);
    void remove(const QString &saleId);

    // The number a new registration proposes: characters 5 to 16 of the bill number ("LS" + the
    // server time as yyyymmddhhmmss + the user's code gives yymmddhhmmss).
    static QString proposedNumber(const QString &billNo);
    // The drug list of a bill's lines, name/packing/batch/maker/quantity and ";" each, cut to the
    // first 240 bytes of its GB18030 form and "..." when longer.
    static QString contentOfBill(const ResultSet &lines);

private:
    SocketConnection &m_connection;
};

} // namespace qwn
