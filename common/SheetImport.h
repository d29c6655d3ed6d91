#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <stdexcept>

namespace qwn {

class SocketConnection;

// A sheet that does not fit the import: a heading it needs is missing, or a cell does not convert
// to its column's kind. The message says which, for the log or a detail line.
class SheetImportError : public std::runtime_error
{
public:
    explicit SheetImportError(const QString &message) : std::runtime_error(message.toStdString()), m_message(message) {}
    QString message() const { return m_message; }

private:
    QString m_message;
};

// New rows for a table from a spreadsheet's rows (the first row holds the headings, as
// SheetReader gives them). Each column is found by its heading, never by its place, and no
// heading or cell ever becomes SQL of its own: the statements name only the columns given here
// and carry the cells as quoted texts or numbers. An empty cell stays NULL. A row without a key
// (or with a key listed as no data, such as a footer's "合计") is skipped, and so is a key the
// table already has or an earlier row of the sheet brought in. All rows are written or none.
class SheetImport
{
public:
    enum class Kind {
        Text,    // as the cell holds it
        Float,   // trailing blanks removed, then read as a number
        Integer, // as Float, and a whole number
    };
    struct Column
    {
        QString heading;
        QString column;
        Kind kind = Kind::Text;
    };

    SheetImport(const QString &table, const QList<Column> &columns, const QString &keyHeading);

    // Keys that mark a row as no data row; compared with the key's trimmed text.
    void setSkippedKeys(const QStringList &keys) { m_skippedKeys = keys; }

    // One insert per data row, in the sheet's order, each adding its row only while no row of the
    // table has its key. Throws SheetImportError.
    QStringList statements(const QList<QStringList> &rows) const;
    // Runs the statements in one transaction on the provider and returns how many rows were
    // added. Throws SheetImportError before anything is written, DataError when the database
    // refuses a statement (and then nothing is written).
    qint64 insertNew(SocketConnection &connection, const QString &provider, const QList<QStringList> &rows) const;

private:
    QList<int> headingColumns(const QStringList &headings) const;
    QString value(const QString &cell, const Column &column, int row) const;

    QString m_table;
    QList<Column> m_columns;
    QString m_keyHeading;
    QStringList m_skippedKeys;
};

} // namespace qwn
