#pragma once

#include "data/Field.h"
#include "data/FieldValue.h"
#include "data/FilterExpression.h"
#include "wire/ResultSet.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <vector>

namespace qwn {

class SocketConnection;

// A client dataset: the rows of one statement, fetched whole from the application server through
// a provider of the connection, then read, searched, filtered, ordered and edited in memory.
// Edits stay in this dataset (a local copy); statements write to the database.
//
// The rows are kept as the server sent them; filtering and ordering only change which rows are
// visible and in what order (recordCount, recNo and navigation follow that view).
class ClientDataSet : public QObject
{
    Q_OBJECT

public:
    enum class State { Inactive, Browse, Edit, Insert };
    enum LocateOption { CaseInsensitive = 0x1, PartialKey = 0x2 };
    Q_DECLARE_FLAGS(LocateOptions, LocateOption)

    explicit ClientDataSet(QObject *parent = nullptr);
    ClientDataSet(SocketConnection *connection, const QString &providerName, QObject *parent = nullptr);
    ~ClientDataSet() override;

    SocketConnection *connection() const { return m_connection; }
    void setProviderName(const QString &name) { m_providerName = name; }
    QString providerName() const { return m_providerName; }
    void setCommandText(const QString &sql) { m_commandText = sql; }
    QString commandText() const { return m_commandText; }

    // Runs the command text and fetches its whole result; an open dataset is closed first.
    // A failure throws DataError (the server's message and the statement) and leaves the
    // dataset closed.
    void open();
    // Opens as open() does. A long list shows its first screen first: when the command text is one
    // plain SELECT without order, grouping or DISTINCT and this dataset neither orders nor filters
    // what it shows, its first kFirstRows rows are opened first and firstRowsShown is called (the
    // window paints them) before the whole result is fetched. Those are the same rows, in the
    // same order, as the whole result begins with; fewer are the whole result.
    void openFirstRowsFirst(const std::function<void()> &firstRowsShown);
    static constexpr int kFirstRows = 100;
    // Runs the command text as a statement without a result; returns the rows affected.
    qint64 execute();
    // Drops the rows and any unposted edit. Filter, order and index definitions stay.
    void close();
    bool active() const { return m_state != State::Inactive; }
    State state() const { return m_state; }

    // The data packet: every row (whatever the filter) with the columns. Posts a pending edit.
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

    // Navigation over the visible rows.
    void first();
    void last();
    void next();
    void prior();
    bool bof() const { return m_bof; }
    bool eof() const { return m_eof; }
    int recNo() const { return m_current + 1; } // 1-based; 0 when there is no record
    void setRecNo(int recNo);
    int recordCount() const { return int(m_view.size()); }
    bool isEmpty() const { return m_view.empty(); }

    // Moves to the first visible row whose fields ("A;B") equal the values (one value, or a
    // list of one per field); returns false and stays where it is when none does.
    bool locate(const QString &fieldNames, const QVariant &values, LocateOptions options = {});

    // Reading a visible row without moving to it (row 0-based), as a grid does.
    QVariant value(int row, int column) const;
    QString text(int row, int column) const;

    // The filter applies while filtered is set. A syntax error, or an unknown field while the
    // dataset is open, throws DataError and keeps the previous filter.
    void setFilter(const QString &expression);
    QString filter() const { return m_filterText; }
    void setFiltered(bool filtered);
    bool filtered() const { return m_filtered; }

    // Order by fields "A;B", ascending; or by a named index, whose descending fields sort
    // downwards. Setting one clears the other; empty gives the rows in the order they came.
    void setIndexFieldNames(const QString &fieldNames);
    QString indexFieldNames() const { return m_indexFieldNames; }
    void addIndex(const QString &name, const QString &fieldNames, const QString &descendingFieldNames = QString());
    bool hasIndex(const QString &name) const;
    QStringList indexNames() const;
    void setIndexName(const QString &name);
    QString indexName() const { return m_indexName; }

    // Editing in memory. Moving, filtering, ordering or taking the data posts a pending edit;
    // close() drops it.
    void append();
    void edit();
    void post();
    void cancel();
    void deleteRecord();

    // The sum of a field over the visible rows (null counts as 0).
    double sum(const QString &fieldName) const;

Q_SIGNALS:
    // The visible rows are about to change / have changed as a whole (open, close, filter,
    // order, append, delete).
    void aboutToReset();
    void reset();
    // One visible row's values changed in place.
    void rowChanged(int row);

private:
    friend class Field;

    struct IndexDef
    {
        QString name;
        QString fields;
        QString descendingFields;
    };
    struct SortField
    {
        int column;
        bool descending;
    };

    QString label() const;
    [[noreturn]] void fail(const QString &message) const;
    void requireActive() const;
    int requireField(const QString &name) const;
    static int columnIn(const QList<ResultColumn> &columns, const QString &name);
    QList<int> columnsOf(const QString &fieldNames) const;
    bool orderOf(const QList<ResultColumn> &columns, std::vector<SortField> *order, QString *missing) const;
    FilterExpression boundFilter(const QList<ResultColumn> &columns, const QList<FieldKind> &kinds) const;
    static std::vector<int> buildView(const ResultSet &data, const FilterExpression &filter,
                                      const std::vector<SortField> &order);
    void refresh(bool keepCurrent);
    void placeCursor(int keepRow, int fallbackPosition);
    void checkBrowse();

    QVariant currentValue(int column) const;
    void requireEditing() const;
    void setCurrentValue(int column, const QVariant &stored);

    SocketConnection *m_connection = nullptr;
    QString m_providerName;
    QString m_commandText;

    State m_state = State::Inactive;
    ResultSet m_data;
    QList<FieldKind> m_kinds;
    std::vector<int> m_view; // the visible rows, in order
    int m_current = -1;      // position in m_view
    bool m_bof = true;
    bool m_eof = true;
    QList<QVariant> m_buffer; // the record being edited or appended
    int m_editRow = -1;

    QString m_filterText;
    FilterExpression m_filter; // parsed, not bound
    bool m_filtered = false;
    QString m_indexFieldNames;
    QString m_indexName;
    QList<IndexDef> m_indexes;
};

Q_DECLARE_OPERATORS_FOR_FLAGS(ClientDataSet::LocateOptions)

} // namespace qwn
