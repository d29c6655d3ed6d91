#pragma once

#include "data/Field.h"
#include "data/FieldValue.h"
#include "data/RowView.h"
#include "data/Sql.h"
#include "wire/ResultSet.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>

namespace qwn {

class SocketConnection;

// A client dataset: the rows of one statement, fetched whole from the application server through
// a provider of the connection, then read, searched, ordered and edited in memory. Edits stay in
// this dataset (a local copy); statements write to the database. Which rows a list shows is the
// statement's to say: a search sets a new statement rather than hiding rows here.
//
// The rows are kept as the server sent them; ordering only changes the order in which they are
// visible (recordCount, recNo and navigation follow that view).
class ClientDataSet : public QObject
{
    Q_OBJECT

public:
    enum LocateOption { CaseInsensitive = 0x1, PartialKey = 0x2 };
    Q_DECLARE_FLAGS(LocateOptions, LocateOption)

    explicit ClientDataSet(QObject *parent = nullptr);
    ClientDataSet(SocketConnection *connection, const QString &providerName, QObject *parent = nullptr);
    ~ClientDataSet() override;

    SocketConnection *connection() const { return m_connection; }
    void setProviderName(const QString &name) { m_providerName = name; }
    void setCommandText(const Sql &sql) { m_command = sql; }
    const Sql &command() const { return m_command; }
    QString commandText() const { return m_command.text(); }

    // Runs the command text and fetches its whole result; an open dataset is closed first.
    // A failure throws DataError (the server's message and the statement) and leaves the
    // dataset closed.
    void open();
    // Opens as open() does. A long list shows its first screen first: its first kFirstRows rows
    // are shown and firstRowsShown is called (the window paints them) before the whole result is
    // there. A plain SELECT without order, grouping or DISTINCT, in a dataset that keeps its rows
    // as they came, opens its first rows as a statement of their own first; any other statement has the server send its first rows ahead of the rest of its
    // answer (a statement alone: the rows of several are not sent ahead), and a dataset that
    // orders its rows shows them only where they came in its order. Those are the same rows, in
    // the same order, as the whole result begins with where the statement orders its rows as the
    // dataset does; fewer are the whole result. A failure after the first rows were shown leaves
    // the dataset closed.
    void openFirstRowsFirst(const std::function<void()> &firstRowsShown);
    static constexpr int kFirstRows = 100;
    // Runs the command text as a statement without a result; returns the rows affected.
    qint64 execute();
    // Drops the rows and any unposted edit. Order and index definitions stay.
    void close();
    bool active() const { return m_state != State::Inactive; }

    // The data packet: every row (whatever the order) with the columns. Posts a pending edit.
    ResultSet data();
    // Makes this dataset an open local copy of a data packet.
    void setData(const ResultSet &packet);

    int fieldCount() const { return m_data.columnCount(); }
    QStringList fieldNames() const;
    int fieldIndex(const QString &name) const; // -1 when absent; names compare without case
    FieldKind fieldKind(int index) const { return m_kinds.at(index); }
    // Throws DataError when the dataset is closed or has no such field.
    Field fieldByName(const QString &name);
    Field field(int index);

    // Navigation over the visible rows. bof holds right after first() or an open, eof once next()
    // went past the last row or after last(); both hold when there is no row.
    void first();
    void last();
    void next();
    void setRecNo(int recNo);
    bool bof() const { return m_view.bof(); }
    bool eof() const { return m_view.eof(); }
    int recNo() const { return m_view.recNo(); } // 1-based; 0 when there is no record
    int recordCount() const { return m_view.recordCount(); }
    bool isEmpty() const { return m_view.isEmpty(); }

    // Moves to the first visible row whose fields ("A;B") equal the values (one value, or a
    // list of one per field); returns false and stays where it is when none does.
    bool locate(const QString &fieldNames, const QVariant &values, LocateOptions options = {});

    // Reading a visible row without moving to it (row 0-based), as a grid does.
    QVariant value(int row, int column) const;
    QString text(int row, int column) const;

    // Order by fields "A;B", ascending; or by a named index, whose descending fields sort
    // downwards. Setting one clears the other; empty gives the rows in the order they came.
    void setIndexFieldNames(const QString &fieldNames);
    QString indexFieldNames() const { return m_view.indexFieldNames(); }
    void addIndex(const QString &name, const QString &fieldNames, const QString &descendingFieldNames = QString());
    bool hasIndex(const QString &name) const { return m_view.index(name) != nullptr; }
    void setIndexName(const QString &name);
    QString indexName() const { return m_view.indexName(); }

    // Editing in memory. Moving, ordering or taking the data posts a pending edit; close() drops
    // it.
    void append();
    void edit();
    void post();
    void cancel();
    void deleteRecord();

    // The sum of a field over the visible rows (null counts as 0).
    double sum(const QString &fieldName) const;

Q_SIGNALS:
    // The visible rows are about to change / have changed as a whole (open, close, order, append,
    // delete).
    void aboutToReset();
    void reset();
    // One visible row's values changed in place.
    void rowChanged(int row);

private:
    friend class Field;

    enum class State { Inactive, Browse, Edit, Insert };

    QString label() const;
    [[noreturn]] void fail(const QString &message) const;
    void requireActive() const;
    int requireField(const QString &name) const;
    QList<int> columnsOf(const QString &fieldNames) const;
    // Shows the rows in the order now defined, the cursor kept on its record.
    void reorder();
    void checkBrowse();

    QVariant currentValue(int column) const;
    void requireEditing() const;
    void setCurrentValue(int column, const QVariant &stored);

    SocketConnection *m_connection = nullptr;
    QString m_providerName;
    Sql m_command;

    State m_state = State::Inactive;
    ResultSet m_data;
    RowView m_view;
    QList<FieldKind> m_kinds;
    QList<QVariant> m_buffer; // the record being edited or appended
    int m_editRow = -1;
};

Q_DECLARE_OPERATORS_FOR_FLAGS(ClientDataSet::LocateOptions)

} // namespace qwn
