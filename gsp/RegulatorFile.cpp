/*
 * Builds the XML data file for the regulator and fills the server's interface tables. write runs
 * each export kind's statement in turn and writes one element per row under a single Data root. It
 * chooses a format for each column once per kind, from the declared SQL type or else from the
 * column's name, and exportValueText then turns every value into its fixed text form. generate
 * writes the whole file to a temporary file first, and only then asks where to save it, so a
 * failed query leaves any existing target untouched. generateInterfaceTables runs the interface
 * statements inside a single transaction.
 */
#include "gsp/RegulatorFile.h"

#include "data/DataError.h"
#include "data/FieldValue.h"
#include "data/NumberText.h"
#include "data/SocketConnection.h"
#include "data/TransactionScope.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QTemporaryFile>
#include <QXmlStreamWriter>

namespace qwn {

QString gEnterpriseCode;

namespace {

// The provider name used by every query and statement in this file.
const QString kProvider = QStringLiteral("CommandQry");

// Columns computed by the kinds' queries declare no type of their own.
ExportValueType computedColumnType(const QString &name)
{
    // Keys are lower case, and the lookup lowercases the name. Any name not listed gives Other,
    // and its values are then written as plain trimmed text.
    static const QHash<QString, ExportValueType> types{{QStringLiteral("xs_cflb"), ExportValueType::Text},
                                                       {QStringLiteral("jx_clyj"), ExportValueType::Text},
                                                       {QStringLiteral("qq_clyj"), ExportValueType::Text},
                                                       {QStringLiteral("qq_kcrq"), ExportValueType::DateTime}};
    return types.value(name.toLower(), ExportValueType::Other);
}

} // namespace

ExportValueType exportValueType(const QString &declaredType)
{
    // Drops the length or precision and the case, so " NVarChar(50)" becomes "nvarchar" and
    // "decimal(18, 2)" becomes "decimal".
    const QString type = declaredType.trimmed().toLower().section(QLatin1Char('('), 0, 0).trimmed();
    // An empty declared type gives Other, which lets computedColumnType decide the format from the
    // column's name.
    if (type.isEmpty())
        return ExportValueType::Other;
    if (type == u"char" || type == u"varchar" || type == u"nvarchar" || type == u"nchar" || type == u"text" || type == u"ntext")
        return ExportValueType::Text;
    if (type == u"tinyint" || type == u"smallint" || type == u"int" || type == u"integer")
        return ExportValueType::Integer;
    if (type == u"bit")
        return ExportValueType::Boolean;
    if (type == u"float" || type == u"real" || type == u"money" || type == u"smallmoney" || type == u"decimal" || type == u"numeric")
        return ExportValueType::Floating;
    if (type == u"datetime" || type == u"smalldatetime")
        return ExportValueType::DateTime;
    if (type == u"date")
        return ExportValueType::Date;
    if (type == u"time")
        return ExportValueType::Time;
    return ExportValueType::Other;
}

// Null and out-of-range values get fixed texts rather than empty elements. Null or empty text
// becomes "null". Whole numbers below 1 become "0". Floats that are not above 0 become "0". Null
// or invalid moments get fixed default dates and times.
QString exportValueText(const QVariant &value, ExportValueType type)
{
    const bool null = value.isNull();
    switch (type) {
    case ExportValueType::Text: {
        const QString text = value.toString();
        // Text of only spaces is not empty before it is trimmed, so it is written as an empty
        // element rather than as "null".
        return null || text.isEmpty() ? QStringLiteral("null") : text.trimmed();
    }
    case ExportValueType::Integer: {
        const qint64 number = null ? 0 : FieldValue::toInteger(value);
        // The cut-off is at 1, not 0: -3 gives "0" and 12 gives "12".
        return number < 1 ? QStringLiteral("0") : QString::number(number);
    }
    case ExportValueType::Boolean:
        // Null is passed on to FieldValue::toBoolean as it is; no separate null case applies here.
        return FieldValue::toBoolean(value) ? QStringLiteral("True") : QStringLiteral("False");
    case ExportValueType::Floating: {
        const double number = null ? 0 : FieldValue::toFloat(value);
        // A negative amount such as -2.5 is written as "0". Positive amounts are formatted by
        // generalNumberText.
        return number > 0 ? generalNumberText(number) : QStringLiteral("0");
    }
    case ExportValueType::Date:
    case ExportValueType::Time:
    case ExportValueType::DateTime: {
        // A null value becomes an invalid QDateTime, so it takes the same default as a value that
        // cannot be read as a moment.
        const QDateTime moment = null ? QDateTime() : FieldValue::toDateTime(value);
        if (type == ExportValueType::Date)
            return moment.isValid() ? moment.date().toString(QStringLiteral("yyyy-MM-dd")) : QStringLiteral("2007-01-01");
        if (type == ExportValueType::Time)
            return moment.isValid() ? moment.time().toString(QStringLiteral("hh:mm:ss")) : QStringLiteral("00:00:00");
        return moment.isValid() ? moment.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")) : QStringLiteral("2007-01-01 00:00:00");
    }
    case ExportValueType::Other:
        break;
    }
    // Other, and any value that no case above returns, is written as its trimmed text.
    return value.toString().trimmed();
}

// For each kind, each row becomes an element named by kind.element. The enterprise code comes
// first, then one element per column, named after that column. A DataError thrown here makes
// generate return Failed.
void RegulatorFile::write(QIODevice &out, const QString &enterpriseCode, const ExportPeriod &period, const ExportConditions &conditions)
{
    QXmlStreamWriter xml(&out);
    // Without formatting, no whitespace is written between elements.
    xml.setAutoFormatting(false);
    xml.writeStartElement(QStringLiteral("Data"));
    for (const ExportKind &kind : RegulatorExportSql::fileKinds(period, conditions)) {
        const ResultSet rows = m_connection.query(kProvider, kind.statement);
        QList<ExportValueType> types;
        for (const ResultColumn &column : rows.columns) {
            const ExportValueType declared = exportValueType(column.declaredType);
            // Declared types win, and the name table is asked only when the declared type is not
            // recognised.
            types << (declared == ExportValueType::Other ? computedColumnType(column.name) : declared);
        }
        for (int row = 0; row < rows.rowCount(); ++row) {
            xml.writeStartElement(kind.element);
            xml.writeTextElement(QStringLiteral("cEnterpriseCode"), enterpriseCode);
            for (int column = 0; column < rows.columnCount(); ++column)
                xml.writeTextElement(rows.columns.at(column).name, exportValueText(rows.value(row, column), types.at(column)));
            xml.writeEndElement();
        }
    }
    xml.writeEndElement();
    // The writer's error is checked once, after every kind has been queried, so a device failure
    // at any point is reported here.
    if (xml.hasError())
        throw DataError(QStringLiteral("写入XML数据文件失败：") + out.errorString());
}

// The file is complete before askFile runs. NoFile is returned when there is no askFile or it
// returns an empty path, and the work file is then discarded. The error text is set only on
// Failed, and only when the caller passed error.
RegulatorFile::Result RegulatorFile::generate(const QString &enterpriseCode, const ExportPeriod &period, const ExportConditions &conditions,
                                              const std::function<QString()> &askFile, QString *error)
{
    const auto fail = [error](const QString &why) {
        if (error)
            *error = why;
        return Result::Failed;
    };
    // QTemporaryFile fills in the X characters. The file is removed when work goes out of scope,
    // unless the rename below succeeds.
    QTemporaryFile work(QDir::tempPath() + QStringLiteral("/ZTCClient-XXXXXX.xml"));
    if (!work.open())
        return fail(work.errorString());
    try {
        write(work, enterpriseCode, period, conditions);
    } catch (const DataError &e) {
        return fail(e.message());
    }
    // Buffered bytes must reach the file before it is renamed or copied.
    if (!work.flush())
        return fail(work.errorString());
    const QString target = askFile ? askFile() : QString();
    if (target.isEmpty())
        return Result::NoFile;
    // Neither QFile::rename nor QFile::copy overwrites an existing file, so the old target is
    // removed first.
    if (QFile::exists(target) && !QFile::remove(target))
        return fail(QStringLiteral("不能替换文件 ") + target);
    // The file is closed so that it can be renamed or copied.
    work.close();
    // A move where it can, a copy across file systems.
    if (!work.rename(target)) {
        // On this path the temporary file keeps auto-remove and is deleted when work goes out of
        // scope.
        if (!QFile::copy(work.fileName(), target))
            return fail(QStringLiteral("不能写入文件 ") + target);
    } else {
        // After the rename the work file is the saved target, so auto-remove would otherwise
        // delete it.
        work.setAutoRemove(false);
    }
    return Result::Saved;
}

// The statements run in order. If any statement throws, the scope ends without a commit and all of
// the earlier statements are rolled back.
void generateInterfaceTables(SocketConnection &connection, const ExportPeriod &period, const ExportConditions &conditions)
{
    TransactionScope transaction(connection, kProvider);
    for (const QString &statement : RegulatorExportSql::interfaceStatements(period, conditions))
        connection.execute(kProvider, statement);
    transaction.commit();
}

} // namespace qwn
