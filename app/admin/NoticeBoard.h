#pragma once

#include <QDate>
#include <QString>

namespace qwn {

class ClientDataSet;
class SocketConnection;

// The notices of the bulletin board, without widgets: the list, finding a day's first notice,
// and the statements of add, change and delete. A notice's date is written as "yyyy-MM-dd".
class NoticeBoard
{
public:
    NoticeBoard(ClientDataSet &list, SocketConnection &connection);

    // Reopens the list with every notice, in the order the database keeps them.
    void load();
    bool hasRows() const;
    // The date of a visible row; the first visible row dated on the day, or -1.
    QDate rowDate(int row) const;
    int firstRowOf(const QDate &day) const;

    // The current row's subject, date, content (trimmed) and number.
    QString currentSubject() const;
    QDate currentDate() const;
    QString currentContent() const;
    qint64 currentNumber() const;

    // Inserts a notice; a blank subject writes nothing and answers false.
    bool add(const QString &subject, const QDate &date, const QString &content);
    // Rewrites the current notice, its date only when it differs from the stored one; a blank
    // subject or an empty list writes nothing and answers false.
    bool change(const QString &subject, const QDate &date, const QString &content);
    void removeCurrent();

private:
    QString currentText(const QString &field) const;

    ClientDataSet &m_list;
    SocketConnection &m_connection;
};

} // namespace qwn
