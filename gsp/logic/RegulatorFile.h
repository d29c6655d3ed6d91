#pragma once

#include "gsp/RegulatorExportStatements.h"

#include <QString>
#include <QVariant>

#include <functional>

class QIODevice;

namespace qwn {

class SocketConnection;

// How a value of the regulator's file is written, by the type the column declares.
enum class ExportValueType { Text, Integer, Boolean, Floating, Date, Time, DateTime, Other };

// The type of a declared column type ("varchar(50)" is text, "datetime" date and time, ...).
ExportValueType exportValueType(const QString &declaredType);
// A value as the regulator's file writes it: empty texts "null", numbers not above zero "0",
// missing dates "2007-01-01 00:00:00", and so on.
QString exportValueText(const QVariant &value, ExportValueType type);
// The text without the characters XML 1.0 cannot carry; *dropped tells whether there were any.
QString xmlCarriedText(const QString &text, bool *dropped);

// The regulator's XML file: the root "Data" holding the nine kinds' records in order, each record
// beginning with the enterprise code. Written as UTF-8 without a declaration and without
// whitespace between elements.
class RegulatorFile
{
public:
    explicit RegulatorFile(SocketConnection &connection) : m_connection(connection) {}

    // Runs the kinds' queries and writes the document. Characters that XML cannot carry (control
    // characters, unpaired surrogates) are dropped from the texts they stand in, and the program's
    // log names each record so cleaned by its kind and key; returns how many there were. Throws
    // DataError naming the kind, and the record when one was being written, and the cause.
    int write(QIODevice &out, const QString &enterpriseCode, const ExportPeriod &period, const ExportConditions &conditions);

    enum class Result { Saved, NoFile, Failed };
    // Writes the document into a temporary file, then asks for the file's name (askFile, an empty
    // name when none was chosen) and puts it there whole, with the permissions new files get.
    // Failed leaves no file behind and, when error is given, says why. cleanedRecords, when
    // given, receives the count write() returned.
    Result generate(const QString &enterpriseCode, const ExportPeriod &period, const ExportConditions &conditions,
                    const std::function<QString()> &askFile, QString *error = nullptr, int *cleanedRecords = nullptr);

private:
    SocketConnection &m_connection;
};

// The interface tables of the regulator's client program: the eight generated tables emptied and
// filled again for the period, all in one transaction, so a failure leaves every table as it was.
// Throws DataError.
void generateInterfaceTables(SocketConnection &connection, const ExportPeriod &period, const ExportConditions &conditions);

} // namespace qwn
