/*
 * Writes the regulator's XML data file and refills the interface tables, from the statements of
 * RegulatorExportStatements. write runs each kind's query through the connection and types each
 * column by its declared type or, for computed columns, by name. It turns every value into text
 * with exportValueText, strips what XML cannot carry with xmlCarriedText, and counts the records
 * that lost characters. generate calls write into a temporary file, asks for the target name only
 * afterwards, and copies the document through HeldFiles::Replacement, committing last.
 * generateInterfaceTables runs the refill statements in one transaction.
 */
#include "gsp/RegulatorFile.h"

#include "data/DataError.h"
#include "data/FieldValue.h"
#include "data/NumberText.h"
#include "data/SocketConnection.h"
#include "data/TransactionScope.h"
#include "os/HeldFiles.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QTemporaryFile>
#include <QXmlStreamWriter>

#include <cerrno>

namespace qwn {

namespace {

// The provider name that every query, statement and transaction in this file passes to the
// connection.
const QString kProvider = QStringLiteral("CommandQry");

// Columns computed by the kinds' queries declare no type of their own.
ExportValueType computedColumnType(const QString &name)
{
    // Keys are lower case and the lookup lowers the name, so Xs_cflb and QQ_KCRQ both match. Any
    // other name stays Other and is written by its plain text.
    static const QHash<QString, ExportValueType> types{{QStringLiteral("xs_cflb"), ExportValueType::Text},
                                                       {QStringLiteral("jx_clyj"), ExportValueType::Text},
                                                       {QStringLiteral("qq_clyj"), ExportValueType::Text},
                                                       {QStringLiteral("qq_kcrq"), ExportValueType::DateTime}};
    return types.value(name.toLower(), ExportValueType::Other);
}

} // namespace

ExportValueType exportValueType(const QString &declaredType)
{
    // Example: " VarChar(50) " lowers and trims to "varchar(50)", the part before "(" is
    // "varchar", so the type is Text. An empty or blank declaration is Other and falls back to the
    // column's name.
    const QString type = declaredType.trimmed().toLower().section(QLatin1Char('('), 0, 0).trimmed();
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

QString exportValueText(const QVariant &value, ExportValueType type)
{
    const bool null = value.isNull();
    switch (type) {
    case ExportValueType::Text: {
        const QString text = value.toString();
        // A null or empty value writes the word null. Any other text is trimmed, so a text of only
        // spaces is written empty.
        return null || text.isEmpty() ? QStringLiteral("null") : text.trimmed();
    }
    case ExportValueType::Integer: {
        const qint64 number = null ? 0 : FieldValue::toInteger(value);
        // Null counts as 0, and anything below 1 writes "0": -5 gives "0", 7 gives "7".
        return number < 1 ? QStringLiteral("0") : QString::number(number);
    }
    case ExportValueType::Boolean:
        // There is no null test here; the value goes to FieldValue::toBoolean as it is.
        return FieldValue::toBoolean(value) ? QStringLiteral("True") : QStringLiteral("False");
    case ExportValueType::Floating: {
        const double number = null ? 0 : FieldValue::toFloat(value);
        // Only values above zero go through generalNumberText; zero, negatives and null all write
        // "0".
        return number > 0 ? generalNumberText(number) : QStringLiteral("0");
    }
    case ExportValueType::Date:
    case ExportValueType::Time:
    case ExportValueType::DateTime: {
        // A null value gives an invalid moment, and so does any value that FieldValue::toDateTime
        // yields as invalid; the type's fixed default is then written instead of an empty element.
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
    // Other types write the value's own text, trimmed; a null QVariant gives an empty text.
    return value.toString().trimmed();
}

QString xmlCarriedText(const QString &text, bool *dropped)
{
    *dropped = false;
    // dropped must not be null. It is cleared first, so a true result from an earlier call never
    // carries over.
    QString carried;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text.at(i).unicode();
        // Kept: tab, line feed, carriage return, U+0020 to U+D7FF and U+E000 to U+FFFD. U+FFFE,
        // U+FFFF and the other control characters are dropped.
        bool keep = c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c < 0xD800) || (c >= 0xE000 && c <= 0xFFFD);
        // A high surrogate followed by a low one is copied as a pair, and both are passed. A
        // surrogate without its partner fails keep and is dropped: "A", a lone U+D800, "B" gives
        // "AB" with *dropped true.
        if (QChar::isHighSurrogate(c) && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
            carried += text.at(i);
            carried += text.at(++i);
            continue;
        }
        if (keep)
            carried += text.at(i);
        else
            *dropped = true;
    }
    // When nothing was dropped, the input itself is returned rather than the copy.
    return *dropped ? carried : text;
}

int RegulatorFile::write(QIODevice &out, const QString &enterpriseCode, const ExportPeriod &period, const ExportConditions &conditions)
{
    QXmlStreamWriter xml(&out);
    xml.setAutoFormatting(false);
    int cleaned = 0;
    bool dropped = false;
    const QString code = xmlCarriedText(enterpriseCode, &dropped);
    // dropped is reused for every value below, so the code's own result is kept here. When the
    // code lost characters, every record counts as cleaned.
    const bool codeCleaned = dropped;
    const QList<ExportQuery> kinds = RegulatorExportStatements::fileQueries(period, conditions);
    xml.writeStartElement(QStringLiteral("Data"));
    for (const ExportQuery &kind : kinds) {
        ResultSet rows;
        try {
            // A failing query is rethrown naming the kind's element, so the message tells which of
            // the nine failed.
            rows = m_connection.query(kProvider, kind.statement);
        } catch (const DataError &e) {
            throw DataError(QStringLiteral("读取%1数据失败：%2").arg(kind.element, e.message()));
        }
        QList<ExportValueType> types;
        // Types are found once per kind, one per column: the declared type when it is known, else
        // the computed column's type by name.
        for (const ResultColumn &column : rows.columns) {
            const ExportValueType declared = exportValueType(column.declaredType);
            types << (declared == ExportValueType::Other ? computedColumnType(column.name) : declared);
        }
        for (int row = 0; row < rows.rowCount(); ++row) {
            // Each record begins with its key (the kind's first column), which names it.
            const QString key = rows.columnCount() > 0 ? rows.value(row, 0).toString() : QString();
            // Joins element, first column name and key, for example "tgyszl id=17"; the log and
            // the errors below use it.
            const QString record = QStringLiteral("%1 %2=%3").arg(kind.element, rows.columnCount() > 0 ? rows.columns.at(0).name : QString(), key);
            bool recordCleaned = codeCleaned;
            xml.writeStartElement(kind.element);
            xml.writeTextElement(QStringLiteral("cEnterpriseCode"), code);
            for (int column = 0; column < rows.columnCount(); ++column) {
                QString text;
                try {
                    text = exportValueText(rows.value(row, column), types.at(column));
                } catch (const DataError &e) {
                    throw DataError(QStringLiteral("记录 %1 的 %2 不能写入：%3").arg(record, rows.columns.at(column).name, e.message()));
                }
                // Each value becomes its own element named by its column, so the select list's
                // aliases are the element names.
                xml.writeTextElement(rows.columns.at(column).name, xmlCarriedText(text, &dropped));
                // dropped holds only this column's result, so the record's flag accumulates over
                // its columns.
                recordCleaned = recordCleaned || dropped;
            }
            xml.writeEndElement();
            // Checked after each record, so a device that stops taking data ends the export within
            // one record, and the error names that record.
            if (xml.hasError())
                throw DataError(QStringLiteral("写入XML数据文件失败（记录 %1）：%2").arg(record, out.errorString()));
            if (recordCleaned) {
                ++cleaned;
                // Logged once per cleaned record, however many of its values lost characters.
                qWarning().noquote() << QStringLiteral("监管数据文件：记录 %1 含有XML不能容纳的字符，已从其文字中删除").arg(record);
            }
        }
    }
    xml.writeEndElement();
    if (xml.hasError())
        throw DataError(QStringLiteral("写入XML数据文件失败：") + out.errorString());
    return cleaned;
}

RegulatorFile::Result RegulatorFile::generate(const QString &enterpriseCode, const ExportPeriod &period, const ExportConditions &conditions,
                                              const std::function<QString()> &askFile, QString *error, int *cleanedRecords)
{
    // Every failure path returns through here: logged, copied to *error when given, and returned
    // as Failed.
    const auto fail = [error](const QString &why) {
        qWarning().noquote() << QStringLiteral("生成监管数据文件失败：") + why;
        if (error)
            *error = why;
        return Result::Failed;
    };
    // past the door: the export's work file, a fresh temporary one
    QTemporaryFile work(QDir::tempPath() + QStringLiteral("/ZTCClient-XXXXXX.xml"));
    // QTemporaryFile removes its file when work goes out of scope, so no return path leaves the
    // work file behind.
    if (!work.open())
        return fail(work.errorString());
    int cleaned = 0;
    try {
        cleaned = write(work, enterpriseCode, period, conditions);
    } catch (const DataError &e) {
        return fail(e.message());
    }
    // Set as soon as the document is written, before the name is asked, so it holds even when no
    // file is chosen or the copy fails.
    if (cleanedRecords)
        *cleanedRecords = cleaned;
    // Flushed and rewound so that the copy below reads the work file from its first byte.
    if (!work.flush() || !work.seek(0))
        return fail(work.errorString());
    // The name is asked only after the whole document is written, so a failing query never asks; a
    // missing askFile counts as no file chosen.
    const QString target = askFile ? askFile() : QString();
    if (target.isEmpty())
        return Result::NoFile;
    // Written whole under a passing name and then put in place through HeldFiles, so that a
    // failure leaves any earlier file as it was and the database file the server holds is never
    // written; a new file gets the permissions every file of the program gets.
    HeldFiles::Replacement file(target);
    QString why;
    const auto unwritten = [&] {
        // When errno is EBUSY after create or commit fails, the message is
        // HeldFiles::pickedFileText for the target; otherwise it carries the reason they gave in
        // why.
        return fail(errno == EBUSY ? HeldFiles::pickedFileText(target) : QStringLiteral("不能写入文件 %1：%2").arg(target, why));
    };
    if (!file.create(&why))
        return unwritten();
    QFile out;
    // DontCloseHandle leaves closing the handle to file; out only writes through it.
    out.open(file.handle(), QIODevice::WriteOnly, QFileDevice::DontCloseHandle);
    while (!work.atEnd()) {
        // Copied in pieces of 1 << 20 bytes. An empty piece before atEnd means the read failed,
        // and a short write fails too.
        const QByteArray chunk = work.read(1 << 20);
        if (chunk.isEmpty() || out.write(chunk) != chunk.size())
            return fail(QStringLiteral("不能写入文件 %1：%2").arg(target, out.errorString()));
    }
    if (!out.flush())
        return fail(QStringLiteral("不能写入文件 %1：%2").arg(target, out.errorString()));
    // Only commit puts the written file at target; every failure before it returns without
    // committing.
    if (!file.commit(&why))
        return unwritten();
    return Result::Saved;
}

void generateInterfaceTables(SocketConnection &connection, const ExportPeriod &period, const ExportConditions &conditions)
{
    // Built first: a condition they refuse begins no transaction.
    const QList<Sql> refill = RegulatorExportStatements::interfaceRefill(period, conditions);
    // The transaction is opened on the same provider the statements run on.
    TransactionScope transaction(connection, kProvider);
    for (const Sql &statement : refill)
        connection.execute(kProvider, statement);
    transaction.commit();
}

} // namespace qwn
