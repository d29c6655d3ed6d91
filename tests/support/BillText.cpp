/*
 * Parses "key: value" text into an ordered list of pairs and keeps every pair, duplicates
 * included. Each getter records the key it was asked for in a mutable set, so unread() can list
 * keys that were written but never read. rows() splits each occurrence of a repeated key on '|'
 * into name=value maps. Each Row points back at the bill's read set and marks "key.name" there, so
 * a Row must not outlive the BillText it came from. Read and parse failures land in m_error.
 */
#include "tests/support/BillText.h"

#include <QFile>
#include <QRegularExpression>

namespace qwn::test {

// A file that cannot be opened gives a bill with an error and no fields; the bytes are read as
// UTF-8.
BillText BillText::read(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        BillText failed;
        failed.m_error = QStringLiteral("cannot read ") + path;
        return failed;
    }
    return parse(QString::fromUtf8(file.readAll()));
}

BillText BillText::parse(const QString &text)
{
    BillText bill;
    // A key starts with a letter and goes on in letters, digits and '_'. For example "line:
    // Code=A1 | Qty=2" gives the key "line" and the value "Code=A1 | Qty=2".
    static const QRegularExpression field(QStringLiteral("^([A-Za-z][A-Za-z0-9_]*):\\s?(.*)$"));
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (int n = 0; n < lines.size(); ++n) {
        const QString line = lines.at(n).trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        const QRegularExpressionMatch m = field.match(line);
        // Parsing stops at the first malformed line and keeps the fields before it. The 1-based
        // line number counts blank and comment lines too.
        if (!m.hasMatch()) {
            bill.m_error = QStringLiteral("line %1 is no \"key: value\": %2").arg(n + 1).arg(line);
            return bill;
        }
        bill.m_fields.append({m.captured(1), m.captured(2).trimmed()});
    }
    return bill;
}

bool BillText::has(const QString &key) const
{
    // Asking marks the key read even when it is absent, so probing for an optional key counts as
    // reading it.
    m_read.insert(key);
    return std::any_of(m_fields.cbegin(), m_fields.cend(), [&](const auto &field) { return field.first == key; });
}

QString BillText::text(const QString &key, const QString &fallback) const
{
    m_read.insert(key);
    // Only the first occurrence is returned, yet the key is then marked read as a whole.
    for (const auto &[name, value] : m_fields) {
        if (name == key)
            return value;
    }
    return fallback;
}

int BillText::key(const QString &name, int fallback) const
{
    bool ok = false;
    // "12" gives 12, while "", "1x" or an absent key give the fallback.
    const int value = text(name).toInt(&ok);
    return ok ? value : fallback;
}

bool BillText::flag(const QString &key, bool fallback) const
{
    const QString value = text(key);
    if (value.isEmpty())
        return fallback;
    // Only these two spellings are true: "true" or "Yes" read as false.
    return value == QLatin1String("1") || value == QLatin1String("yes");
}

QDate BillText::date(const QString &key) const
{
    return QDate::fromString(text(key), QStringLiteral("yyyy-MM-dd"));
}

QList<BillText::Row> BillText::rows(const QString &key) const
{
    m_read.insert(key);
    // Tells unread() to check this key's names one by one.
    m_rowKeys.insert(key);
    QList<Row> rows;
    for (const auto &[name, value] : m_fields) {
        if (name != key)
            continue;
        Row row;
        row.m_key = key;
        row.m_read = &m_read;
        // Each pair splits at its first '='. A name without '=' gets an empty value, and a name
        // repeated in one line keeps its last value.
        for (const QString &pair : value.split(QLatin1Char('|'))) {
            const qsizetype equals = pair.indexOf(QLatin1Char('='));
            if (equals < 0)
                row.m_values.insert(pair.trimmed(), QString());
            else
                row.m_values.insert(pair.left(equals).trimmed(), pair.mid(equals + 1).trimmed());
        }
        rows << row;
    }
    return rows;
}

QString BillText::Row::text(const QString &name, const QString &fallback) const
{
    // Records, for example, "line.Qty" in the owning bill's set.
    m_read->insert(m_key + QLatin1Char('.') + name);
    return m_values.value(name, fallback);
}

int BillText::Row::key(const QString &name, int fallback) const
{
    bool ok = false;
    const int value = text(name).toInt(&ok);
    return ok ? value : fallback;
}

bool BillText::Row::flag(const QString &name, bool fallback) const
{
    const QString value = text(name);
    if (value.isEmpty())
        return fallback;
    return value == QLatin1String("1") || value == QLatin1String("yes");
}

void BillText::Row::fillCells(QStringList &cells, const QStringList &columnNames) const
{
    // Names go in sorted map order; cells must already hold at least columnNames.size()+1 entries.
    // With the columns {"Code","Qty"}, the name Qty fills cells[2].
    for (auto it = m_values.cbegin(); it != m_values.cend(); ++it) {
        const qsizetype column = columnNames.indexOf(it.key());
        if (column >= 0)
            cells[column + 1] = text(it.key());
    }
}

QStringList BillText::unread() const
{
    QStringList unread;
    for (const auto &[name, value] : m_fields) {
        if (!m_read.contains(name)) {
            unread << name;
            continue;
        }
        // Keys read only through text() are not split into names.
        if (!m_rowKeys.contains(name))
            continue;
        for (const QString &pair : value.split(QLatin1Char('|'))) {
            const QString column = pair.section(QLatin1Char('='), 0, 0).trimmed();
            if (!m_read.contains(name + QLatin1Char('.') + column))
                unread << name + QLatin1Char('.') + column;
        }
    }
    // A repeated key never read is listed once per occurrence until this step.
    unread.removeDuplicates();
    return unread;
}

} // namespace qwn::test
