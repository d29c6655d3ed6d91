/*
 * Backs the staff editor over the employee table, using the ClientDataSet it is given for the list
 * and kProvider for all SQL. load fills the list; current and currentKey read the row at recNo.
 * add, change and removeCurrent check a record and then send one insert, update or delete. The
 * import path runs readSheet, then checked, then insertNew. checked applies the editor's own text
 * checks plus column widths, and insertNew passes the surviving rows to KeyedRowsImport.
 * insertFields fixes the column order that the insert head, the VALUES lists and the update all
 * share.
 */
#include "app/admin/EmployeeList.h"

#include "common/TextForms.h"
#include "data/ClientDataSet.h"
#include "data/DataError.h"
#include "data/SocketConnection.h"
#include "data/Sql.h"
#include "platform/sheet/HeadedSheet.h"

namespace qwn {

namespace {

// The provider used for every query, execute, width lookup and import in this file.
const QString kProvider = QStringLiteral("CommandQuery");
const QString kIdField = QStringLiteral("UserID");
const QString kNameField = QStringLiteral("UserName");
// The columns of codes that a spreadsheet program may have turned into numbers.
const QStringList kCodeFields{QStringLiteral("UserID"), QStringLiteral("ID"), QStringLiteral("BankID"), QStringLiteral("Tel")};

// The free text boxes that hold dates: the day or only the year and month.
const QStringList kDateFields{QStringLiteral("Birthday"), QStringLiteral("GraduateTime"), QStringLiteral("InTime")};

// The order the insert statements name their columns in.
const QStringList &insertFields()
{
    // Holds the same 18 fields as columns(), in a different order. Every VALUES list built in add
    // and checked follows this order, so the two must change together.
    static const QStringList fields{
        QStringLiteral("UserID"),    QStringLiteral("UserName"),     QStringLiteral("Birthday"),
        QStringLiteral("WorkTime"),  QStringLiteral("UserSex"),      QStringLiteral("Diploma"),
        QStringLiteral("Specialty"), QStringLiteral("Tech"),         QStringLiteral("GraduateTime"),
        QStringLiteral("GraduateSchool"), QStringLiteral("InTime"),  QStringLiteral("ZYZG"),
        QStringLiteral("ZGZS"),      QStringLiteral("Address"),      QStringLiteral("Tel"),
        QStringLiteral("Remark"),    QStringLiteral("ID"),           QStringLiteral("BankID")};
    return fields;
}

Sql insertHead()
{
    return Sql("insert into employee (") + Sql::names(insertFields()) + ")";
}

// A sheet row's values as the import takes them: a quoted VALUES list.
Sql quotedValues(const QStringList &values)
{
    // Each value goes through Sql::text and the results are joined with commas, giving one quoted
    // value per field in the given order.
    QList<Sql> quoted;
    for (const QString &value : values)
        quoted << Sql::text(value);
    return Sql::join(quoted, ",");
}

// What the editor refuses in the texts of a record, whether added or changed: a blank name, a
// date that is none.
EmployeeRefusal textRefusal(const EmployeeRecord &record)
{
    // The name is checked before the dates, and its refusal selects no text. Only the first
    // refusal is returned.
    if (record.value(kNameField).trimmed().isEmpty())
        return {QStringLiteral("职员姓名不能用空!"), EmployeeRefusal::Focus::UserName, false, QString()};
    return EmployeeList::dateRefusal(record);
}

// Why the editor would not take the record: a blank name, a date that is none, a text longer
// than its column; an empty text when it would.
QString rowRefusal(const EmployeeRecord &record, const QHash<QString, TextWidth> &widths)
{
    // Text refusals win over widths. The widths are looked up by lower-cased field, and the
    // columns are checked in columns() order, stopping at the first that is too long.
    if (const EmployeeRefusal refusal = textRefusal(record))
        return refusal.message;
    for (const EmployeeColumn &column : EmployeeList::columns()) {
        const TextWidth width = widths.value(column.field.toLower());
        const QString text = record.value(column.field);
        if (!width.fits(text)) {
            // The unit text depends on whether the column's width counts bytes or characters. The
            // same unit fills %3 in both places of the message.
            const QString unit = width.bytes ? QStringLiteral("字节") : QStringLiteral("字");
            return QStringLiteral("%1长 %2 %3，本列最多 %4 %3").arg(column.title).arg(width.lengthOf(text)).arg(unit).arg(width.width);
        }
    }
    return QString();
}

} // namespace

EmployeeList::EmployeeList(ClientDataSet &list, SocketConnection &connection) : m_list(list), m_connection(connection) {}

const QList<EmployeeColumn> &EmployeeList::columns()
{
    static const QList<EmployeeColumn> list{
        {QStringLiteral("UserID"), QStringLiteral("职员编号")},     {QStringLiteral("UserName"), QStringLiteral("职员姓名")},
        {QStringLiteral("UserSex"), QStringLiteral("性别")},        {QStringLiteral("Diploma"), QStringLiteral("文化程度")},
        {QStringLiteral("ID"), QStringLiteral("身份证号")},         {QStringLiteral("BankID"), QStringLiteral("银行帐号")},
        {QStringLiteral("Birthday"), QStringLiteral("出生年月")},   {QStringLiteral("WorkTime"), QStringLiteral("工龄")},
        {QStringLiteral("Tech"), QStringLiteral("技术职称")},       {QStringLiteral("Tel"), QStringLiteral("电话")},
        {QStringLiteral("Specialty"), QStringLiteral("专业")},      {QStringLiteral("GraduateTime"), QStringLiteral("毕业时间")},
        {QStringLiteral("GraduateSchool"), QStringLiteral("毕业学校")}, {QStringLiteral("InTime"), QStringLiteral("任职时间")},
        {QStringLiteral("ZYZG"), QStringLiteral("职业资格")},       {QStringLiteral("ZGZS"), QStringLiteral("资格证书")},
        {QStringLiteral("Address"), QStringLiteral("地址")},        {QStringLiteral("Remark"), QStringLiteral("备注")}};
    return list;
}

QStringList EmployeeList::titles()
{
    QStringList list;
    for (const EmployeeColumn &column : columns())
        list.append(column.title);
    return list;
}

void EmployeeList::load()
{
    // The list is closed before the command changes, and first() leaves it on the first row.
    m_list.close();
    m_list.setCommandText("Select * from employee");
    m_list.open();
    m_list.first();
}

bool EmployeeList::hasRows() const
{
    // An inactive list and an empty list both count as having no rows. current() then returns an
    // empty record.
    return m_list.active() && !m_list.isEmpty();
}

EmployeeRecord EmployeeList::current() const
{
    EmployeeRecord record;
    if (!hasRows())
        return record;
    for (const EmployeeColumn &column : columns())
        record.insert(column.field, m_list.text(m_list.recNo() - 1, m_list.fieldIndex(column.field)).trimmed());
    return record;
}

QString EmployeeList::currentName() const
{
    return current().value(kNameField);
}

qint64 EmployeeList::currentKey() const
{
    bool ok = false;
    // AutoIndex is read as text and parsed. A missing or non-numeric value throws DataError, so
    // change and removeCurrent stop before any SQL.
    const qint64 key = m_list.text(m_list.recNo() - 1, m_list.fieldIndex(QStringLiteral("AutoIndex"))).trimmed().toLongLong(&ok);
    if (!ok)
        throw DataError(QStringLiteral("职员记录的内部编号无效"), QString());
    return key;
}

EmployeeRefusal EmployeeList::add(const EmployeeRecord &record)
{
    const QString id = record.value(kIdField).trimmed();
    // The order of checks is: blank ID, then the ID already in the table, then name and dates. A
    // duplicate ID is reported even when the name is also blank.
    if (id.isEmpty())
        return {QStringLiteral("职员编号不能用空!"), EmployeeRefusal::Focus::UserId, false, QString()};
    const ResultSet found = m_connection.query(kProvider, Sql("select * from employee where UserID=") + Sql::text(id));
    if (found.rowCount() > 0)
        return {QStringLiteral("此员工编号已存在,请重新输入!"), EmployeeRefusal::Focus::UserId, true, QString()};
    if (EmployeeRefusal refusal = textRefusal(record))
        return refusal;
    QStringList values;
    for (const QString &field : insertFields())
        values.append(record.value(field).trimmed());
    // Each value is trimmed before quoting, in insertFields order.
    m_connection.execute(kProvider, insertHead() + " Values(" + quotedValues(values) + ")");
    return {};
}

EmployeeRefusal EmployeeList::change(const EmployeeRecord &record)
{
    const QString id = record.value(kIdField).trimmed();
    if (id.isEmpty())
        return {QStringLiteral("职员编号不能用空!"), EmployeeRefusal::Focus::UserId, false, QString()};
    // The key is read first, so a current row without a valid AutoIndex throws before any check.
    const qint64 key = currentKey();
    // The scan runs only when the ID differs exactly from the current row's trimmed ID. It covers
    // only the loaded list, not the table, and skips the row whose key equals the current key.
    if (id != current().value(kIdField)) {
        // The row being changed is no repeat of itself: a change of letter case alone goes through.
        const int idColumn = m_list.fieldIndex(kIdField);
        const int keyColumn = m_list.fieldIndex(QStringLiteral("AutoIndex"));
        for (int row = 0; row < m_list.recordCount(); ++row) {
            if (m_list.text(row, idColumn).trimmed().compare(id, Qt::CaseInsensitive) == 0
                && m_list.text(row, keyColumn).trimmed() != QString::number(key)) {
                // setRecNo counts from 1. After this the current row is the clashing one, so
                // current() returns that row, not the one being edited.
                m_list.setRecNo(row + 1);
                return {QStringLiteral("此员工编号有重复,请重新输入!"), EmployeeRefusal::Focus::UserId, true, QString()};
            }
        }
    }
    if (EmployeeRefusal refusal = textRefusal(record))
        return refusal;
    QList<Sql> assignments;
    for (const QString &field : insertFields())
        assignments.append(Sql::name(field) + "=" + Sql::trimmedText(record.value(field)));
    m_connection.execute(kProvider, Sql("Update employee set ") + Sql::join(assignments, ",") + " Where AutoIndex=" + Sql::key(key));
    return {};
}

EmployeeRefusal EmployeeList::dateRefusal(const EmployeeRecord &record)
{
    for (const EmployeeColumn &column : columns()) {
        // Only Birthday, GraduateTime and InTime are checked, in columns() order. An empty date
        // passes.
        if (!kDateFields.contains(column.field))
            continue;
        const QString typed = record.value(column.field).trimmed();
        if (!typed.isEmpty() && !isCalendarDateText(typed, true))
            return {QStringLiteral("%1“%2”不是有效的日期，请按 1985-06-15 或 198506 的样式输入！").arg(column.title, typed),
                    EmployeeRefusal::Focus::Date, true, column.field};
    }
    return {};
}

void EmployeeList::removeCurrent()
{
    // The delete goes by the current row's AutoIndex. currentKey throws before any SQL if that key
    // is invalid.
    m_connection.execute(kProvider, Sql("Delete from employee Where AutoIndex=") + Sql::key(currentKey()));
}

SheetRows EmployeeList::readSheet(const QString &path, SheetProgress *progress)
{
    // The titles are passed in columns() order, so cell k of a returned row belongs to
    // columns()[k].
    return HeadedSheet::read(path, titles(), SheetChoice::Active, progress);
}

QHash<QString, TextWidth> EmployeeList::columnWidths(SocketConnection &connection)
{
    return textColumnWidths(connection, kProvider, QStringLiteral("employee"));
}

CheckedSheet EmployeeList::checked(const SheetRows &rows, const QHash<QString, TextWidth> &widths)
{
    // Collects the positions of the code columns in columns() order: 0 UserID, 4 ID, 5 BankID, 9
    // Tel. checkCodes may throw on these before any row is checked.
    QList<int> codes;
    for (int k = 0; k < columns().size(); ++k) {
        if (kCodeFields.contains(columns().at(k).field))
            codes << k;
    }
    HeadedSheet::checkCodes(rows, codes, titles());
    CheckedSheet sheet;
    for (const qsizetype r : HeadedSheet::dataRows(rows)) {
        EmployeeRecord record;
        for (int k = 0; k < columns().size(); ++k)
            record.insert(columns().at(k).field, rows.cell(r, k));
        if (const QString why = rowRefusal(record, widths); !why.isEmpty()) {
            // The row number adds 2 because the returned rows hold no title row and sheet rows
            // count from 1 with the titles on row 1. The skipped row is named by its trimmed ID.
            sheet.skipped.append({r + 2, record.value(kIdField).trimmed(), SkippedRow::Reason::Refused, 0, why});
            continue;
        }
        QStringList values;
        // Unlike add, the values go into the VALUES list as read, without trimming.
        for (const QString &field : insertFields())
            values.append(record.value(field));
        sheet.rows.append({r + 2, record.value(kIdField), quotedValues(values)});
    }
    return sheet;
}

ImportOutcome EmployeeList::insertNew(SocketConnection &connection, const CheckedSheet &sheet)
{
    // kIdField is the key the import uses to leave out blank, repeated and existing IDs, and
    // insertFields gives the column order the checked VALUES lists were built in.
    return KeyedRowsImport::addNew(connection, kProvider, QStringLiteral("employee"), insertFields(), kIdField, sheet);
}

} // namespace qwn
