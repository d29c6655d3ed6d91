#pragma once

#include "common/ColumnWidths.h"
#include "common/KeyedRowsImport.h"
#include "platform/sheet/SheetRows.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

namespace qwn {

class ClientDataSet;
class SheetProgress;
class SocketConnection;

// One column of the staff table: its field and its title, which is both the list's column title
// and the spreadsheet heading an import reads it from.
struct EmployeeColumn
{
    QString field;
    QString title;
};

// A staff record as the editor holds it: field name to text.
using EmployeeRecord = QHash<QString, QString>;

// Why an add or a change is not done: the message and where the focus goes. An empty message
// lets it go ahead.
struct EmployeeRefusal
{
    enum class Focus { None, UserId, UserName, Date };
    QString message;
    Focus focus = Focus::None;
    bool selectText = false;
    QString field; // Focus::Date: the date's field
    explicit operator bool() const { return !message.isEmpty(); }
};

// The staff of the account set, without widgets: the list, the checks and statements of add,
// change and delete, and the import of new staff from a spreadsheet file.
class EmployeeList
{
public:
    EmployeeList(ClientDataSet &list, SocketConnection &connection);

    // The columns in the list's order.
    static const QList<EmployeeColumn> &columns();
    static QStringList titles();

    // Reopens the list with every row, in the order the database keeps them.
    void load();
    bool hasRows() const;
    // The current row's texts, trimmed; the row's name.
    EmployeeRecord current() const;
    QString currentName() const;

    // Checks and inserts; the texts are written trimmed.
    EmployeeRefusal add(const EmployeeRecord &record);
    // Checks against the loaded list and updates the current row. When the ID is another row's,
    // the list moves to that row before the refusal is returned.
    EmployeeRefusal change(const EmployeeRecord &record);
    void removeCurrent();

    // The staff rows of a sheet whose first row holds the titles, in columns() order. Throws
    // SheetError when the file cannot be read or a title is missing.
    static SheetRows readSheet(const QString &path, SheetProgress *progress = nullptr);
    // The widths of the staff table's text columns, by field in lower case.
    static QHash<QString, TextWidth> columnWidths(SocketConnection &connection);
    // The rows of the sheet that hold anything, their values ready for the insert. A row the
    // editor would refuse is left out and named with why: a blank 职员姓名, a date that names no
    // month of the calendar, a text longer than its column (widths as columnWidths gives them).
    // Throws SheetRefusal naming the first 职员编号, 身份证号, 银行帐号 or 电话 whose digits a
    // spreadsheet program cut (exponent form, or a number cell of more than 15 digits).
    static CheckedSheet checked(const SheetRows &rows, const QHash<QString, TextWidth> &widths);
    // The first of 出生年月, 毕业时间 and 任职时间 that is filled but names no month of the calendar
    // (a month is enough; "20251340" or "2025-02-30" is none): the message, or an empty text.
    static EmployeeRefusal dateRefusal(const EmployeeRecord &record);
    // Inserts, in one transaction, the rows whose 职员编号 is not blank, not repeated higher up in
    // the sheet and not yet in the table: how many, and every row left out and why.
    static ImportOutcome insertNew(SocketConnection &connection, const CheckedSheet &sheet);

private:
    qint64 currentKey() const;

    ClientDataSet &m_list;
    SocketConnection &m_connection;
};

} // namespace qwn
