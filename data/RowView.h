#pragma once

#include "wire/ResultSet.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <vector>

namespace qwn {

// Which of a data packet's rows a dataset shows, in what order, and where its cursor stands among
// them: its order by fields "A;B" ascending or by a named index whose descending fields sort
// downwards, and the indexes defined. The dataset checks a change against its open rows and
// builds its visible rows from this; the rows themselves are never reordered.
class RowView
{
public:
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

    bool bof() const { return m_bof; }
    bool eof() const { return m_eof; }
    int recNo() const { return m_current + 1; } // 1-based; 0 when there is no record
    int recordCount() const { return int(m_view.size()); }
    bool isEmpty() const { return m_view.empty(); }

    QString indexFieldNames() const { return m_indexFieldNames; }
    QString indexName() const { return m_indexName; }
    const IndexDef *index(const QString &name) const;

    // "A; B" as its names, blanks dropped.
    static QStringList splitFieldNames(const QString &fieldNames);
    // The column named so, compared without case; -1 when none is.
    static int columnIn(const QList<ResultColumn> &columns, const QString &name);

    // No order in force: the rows show as they came.
    bool showsRowsAsTheyCame() const;
    // An order by fields and one by an index exclude each other; empty names order by neither.
    void orderByFields(const QString &fieldNames);
    void orderByIndex(const QString &name);
    void defineIndex(const QString &name, const QString &fieldNames, const QString &descendingFieldNames);

    // The order's columns among columns; false, with the field or index missing, when there is one.
    bool orderOf(const QList<ResultColumn> &columns, std::vector<SortField> *order, QString *missing) const;
    // The rows of data in the order; rows that order equal keep their order.
    static std::vector<int> visibleRows(const ResultSet &data, const std::vector<SortField> &order);

    // The visible rows (indexes into the data), in order, and the cursor's position among them.
    const std::vector<int> &visible() const { return m_view; }
    int position() const { return m_current; }
    int currentRow() const { return m_current < 0 ? -1 : m_view[size_t(m_current)]; } // -1 without a record
    // Shows rows, the cursor on keepRow when it is among them, else at fallbackPosition.
    void showRows(std::vector<int> rows, int keepRow, int fallbackPosition);
    void clearRows();
    // The data's row under the cursor is gone: the rows after it in the data move up by one.
    void removeCurrentRow();
    void placeCursor(int keepRow, int fallbackPosition);
    void moveToPosition(int position);
    void moveToLast();
    void moveNext();

private:
    QString m_indexFieldNames;
    QString m_indexName;
    QList<IndexDef> m_indexes;

    std::vector<int> m_view;
    int m_current = -1; // position in m_view
    bool m_bof = true;
    bool m_eof = true;
};

} // namespace qwn
