#pragma once

#include <QDate>
#include <QList>
#include <QMap>
#include <QSet>
#include <QString>
#include <QStringList>

namespace qwn::test {

// A posting's bill or a query's boxes as a case writes them: "key: value" lines for the window's
// boxes and repeated "line: Name=value | Name=value" lines for the grid rows, in order; "#"
// starts a comment. Every key and every name a case writes must be read by its driver, so a
// misspelt one fails the case instead of being passed over.
class BillText
{
public:
    static BillText read(const QString &path);
    static BillText parse(const QString &text);

    QString error() const { return m_error; }

    bool has(const QString &key) const;
    QString text(const QString &key, const QString &fallback = QString()) const;
    int key(const QString &key, int fallback = 0) const;
    bool flag(const QString &key, bool fallback = false) const; // "1", "yes"
    QDate date(const QString &key) const;                      // "yyyy-MM-dd"; invalid when absent

    // One row of a repeated key: its names and values, read as the bill's keys are.
    class Row
    {
    public:
        QString text(const QString &name, const QString &fallback = QString()) const;
        int key(const QString &name, int fallback = 0) const;
        bool flag(const QString &name, bool fallback = false) const;
        // Fills a grid line's cells (index 1 up) from the names that are columns, named in column
        // order from 1; the other names stay unread.
        void fillCells(QStringList &cells, const QStringList &columnNames) const;

    private:
        friend class BillText;
        QString m_key;
        QMap<QString, QString> m_values;
        QSet<QString> *m_read = nullptr;
    };
    QList<Row> rows(const QString &key) const;

    // Keys written but never read, and names of rows that the driver never took.
    QStringList unread() const;

private:
    QList<QPair<QString, QString>> m_fields;
    QString m_error;
    mutable QSet<QString> m_read;
    mutable QSet<QString> m_rowKeys;
};

} // namespace qwn::test
