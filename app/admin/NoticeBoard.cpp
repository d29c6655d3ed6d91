/*
 * Wraps a ClientDataSet that lists the GongGao table and a SocketConnection. load() fills the
 * list, the current readers take fields from the data set's current record, and add, change and
 * removeCurrent send SQL through the CommandQuery provider. The writes do not refresh the list; a
 * caller reloads it to see them. On a closed or empty list the readers answer empty values, except
 * currentNumber, which throws DataError.
 */
#include "app/admin/NoticeBoard.h"

#include "common/ResultValues.h"
#include "data/ClientDataSet.h"
#include "data/DataError.h"
#include "data/FieldValue.h"
#include "data/SocketConnection.h"
#include "data/Sql.h"

namespace qwn {

namespace {

const QString kProvider = QStringLiteral("CommandQuery");

} // namespace

NoticeBoard::NoticeBoard(ClientDataSet &list, SocketConnection &connection) : m_list(list), m_connection(connection) {}

void NoticeBoard::load()
{
    m_list.close();
    m_list.setCommandText("Select * from GongGao");
    m_list.open();
    // Positions on the first notice so the current readers see it right after loading.
    m_list.first();
}

bool NoticeBoard::hasRows() const
{
    return m_list.active() && !m_list.isEmpty();
}

QDate NoticeBoard::rowDate(int row) const
{
    // Takes the rq field of the given 0-based row and keeps only its date part.
    return FieldValue::toDateTime(m_list.value(row, m_list.fieldIndex(QStringLiteral("rq")))).date();
}

int NoticeBoard::firstRowOf(const QDate &day) const
{
    if (!hasRows())
        return -1;
    // Scans in list order, so the first match is the lowest row index.
    for (int row = 0; row < m_list.recordCount(); ++row) {
        if (rowDate(row) == day)
            return row;
    }
    return -1;
}

QString NoticeBoard::currentText(const QString &field) const
{
    // The current record number is turned into the 0-based row index that text() and rowDate take,
    // hence the minus one.
    return hasRows() ? m_list.text(m_list.recNo() - 1, m_list.fieldIndex(field)).trimmed() : QString();
}

QString NoticeBoard::currentSubject() const
{
    return currentText(QStringLiteral("zhuti"));
}

QDate NoticeBoard::currentDate() const
{
    return hasRows() ? rowDate(m_list.recNo() - 1) : QDate();
}

QString NoticeBoard::currentContent() const
{
    return currentText(QStringLiteral("content"));
}

qint64 NoticeBoard::currentNumber() const
{
    bool ok = false;
    // Empty text, as on an empty list, also fails the conversion, so the method throws rather than
    // answering a number.
    const qint64 number = currentText(QStringLiteral("AID")).toLongLong(&ok);
    if (!ok)
        throw DataError(QStringLiteral("公告的编号无效"), QString());
    return number;
}

bool NoticeBoard::add(const QString &subject, const QDate &date, const QString &content)
{
    // Subject and content are both written trimmed; only the subject must be non-blank.
    if (subject.trimmed().isEmpty())
        return false;
    m_connection.execute(kProvider, Sql("insert into GongGao (zhuti,rq,content) Values (") + Sql::trimmedText(subject) + "," + Sql::day(date)
                                        + "," + Sql::trimmedText(content) + ")");
    return true;
}

bool NoticeBoard::change(const QString &subject, const QDate &date, const QString &content)
{
    if (subject.trimmed().isEmpty() || !hasRows())
        return false;
    Sql sql = Sql("Update GongGao Set zhuti=") + Sql::trimmedText(subject) + ",";
    // The two dates are compared as yyyy-MM-dd texts, so an unchanged day leaves the stored rq
    // value out of the statement entirely.
    if (dayText(date) != dayText(currentDate()))
        sql += Sql("rq=") + Sql::day(date) + ",";
    // currentNumber can throw DataError here, before the statement is sent.
    sql += Sql("content=") + Sql::trimmedText(content) + " Where AID=" + Sql::key(currentNumber());
    m_connection.execute(kProvider, sql);
    return true;
}

void NoticeBoard::removeCurrent()
{
    // Deletes by the current row's AID; the list keeps showing the row until load() runs again.
    m_connection.execute(kProvider, Sql("Delete from GongGao Where aid=") + Sql::key(currentNumber()));
}

} // namespace qwn
