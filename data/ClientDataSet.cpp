#include "data/ClientDataSet.h"
#include "data/DataError.h"
#include "data/NumberText.h"
#include "data/SocketConnection.h"
#include "textorder/TextOrder.h"

#include <QHash>
#include <QRegularExpression>

#include <algorithm>
#include <cstring>

namespace qwn {

namespace {

QStringList splitFieldNames(const QString &fieldNames)
{
    QStringList names;
    for (const QString &part : fieldNames.split(QLatin1Char(';'))) {
        const QString name = part.trimmed();
        if (!name.isEmpty())
            names.append(name);
    }
    return names;
}

QList<FieldKind> kindsOf(const ResultSet &data)
{
    QList<FieldKind> kinds;
    const int columns = data.columnCount();
    const int rows = data.rowCount();
    kinds.reserve(columns);
    for (int c = 0; c < columns; ++c) {
        const QString &declared = data.columns.at(c).declaredType;
        if (!declared.isEmpty()) {
            kinds.append(FieldValue::kindOfDeclaredType(declared));
            continue;
        }
        // An expression: its first value tells what it holds.
        FieldKind kind = FieldKind::Text;
        for (int r = 0; r < rows; ++r) {
            const QVariant v = data.value(r, c);
            if (!v.isNull()) {
                kind = FieldValue::kindOfValue(v);
                break;
            }
        }
        kinds.append(kind);
    }
    return kinds;
}

// What a sort compares for one value: nulls first, then numbers, then texts. A number is kept as
// bits that order as the number does; a text as the weights of its first eight characters, so
// that most comparisons need not look at the text itself.
struct SortKey
{
    quint64 high = 0;
    quint64 low = 0;
    const QString *text = nullptr; // set while distinct texts are ranked; rows compare by rank
    quint8 rank = 0;
    bool whole = false; // the prefix holds the whole text
};

constexpr int kPrefixLength = 8;

quint64 orderedBits(double value)
{
    if (value == 0)
        value = 0; // -0 sorts with 0
    quint64 bits;
    std::memcpy(&bits, &value, sizeof bits);
    return (bits & 0x8000000000000000ull) ? ~bits : bits | 0x8000000000000000ull;
}

void textPrefix(const QString &text, SortKey *key)
{
    quint64 words[2] = {0, 0};
    const qsizetype n = std::min<qsizetype>(text.size(), kPrefixLength);
    bool whole = text.size() <= kPrefixLength;
    for (qsizetype i = 0; i < n; ++i) {
        const quint32 w = TextOrder::weight(text.at(i).unicode(), Qt::CaseInsensitive);
        // A weight beyond 16 bits ends the prefix: what follows is left to the full comparison.
        const quint64 part = w > 0xFFFF ? 0xFFFF : w;
        words[i / 4] |= part << (48 - 16 * (i % 4));
        if (w > 0xFFFF) {
            whole = false;
            break;
        }
    }
    key->high = words[0];
    key->low = words[1];
    key->whole = whole;
}

int compareKeys(const SortKey &a, const SortKey &b);

// Lists repeat their texts (names, makers, units): each distinct text is decoded and sorted once,
// and the rows compare by its rank. Texts equal apart from case share a rank, so they keep
// their order.
void rankTexts(const ValueColumn &column, const std::vector<int> &rows, std::vector<SortKey> *keys)
{
    QHash<QByteArrayView, int> distinctIndex;
    std::vector<QString> texts;
    std::vector<int> indexOfKey(keys->size(), -1);
    for (size_t i = 0; i < keys->size(); ++i) {
        if ((*keys)[i].rank != 2)
            continue;
        const QByteArrayView bytes = column.bytes(rows[i]);
        const auto it = distinctIndex.constFind(bytes);
        if (it != distinctIndex.constEnd()) {
            indexOfKey[i] = it.value();
        } else {
            indexOfKey[i] = int(texts.size());
            distinctIndex.insert(bytes, int(texts.size()));
            texts.push_back(QString::fromUtf8(bytes));
        }
    }
    std::vector<SortKey> distinct(texts.size());
    for (size_t i = 0; i < texts.size(); ++i) {
        distinct[i].rank = 2;
        distinct[i].text = &texts[i];
        textPrefix(texts[i], &distinct[i]);
    }
    std::vector<int> order(distinct.size());
    for (size_t i = 0; i < order.size(); ++i)
        order[i] = int(i);
    std::sort(order.begin(), order.end(), [&](int a, int b) { return compareKeys(distinct[size_t(a)], distinct[size_t(b)]) < 0; });
    std::vector<quint64> rankOf(distinct.size());
    quint64 rank = 0;
    for (size_t i = 0; i < order.size(); ++i) {
        if (i > 0 && compareKeys(distinct[size_t(order[i - 1])], distinct[size_t(order[i])]) != 0)
            ++rank;
        rankOf[size_t(order[i])] = rank;
    }
    for (size_t i = 0; i < keys->size(); ++i) {
        if (indexOfKey[i] >= 0)
            (*keys)[i].high = rankOf[size_t(indexOfKey[i])];
    }
}

// What a sort compares for each of the rows: nulls, numbers, texts (by rank), then blobs.
std::vector<SortKey> sortKeys(const ResultSet &data, int column, const std::vector<int> &rows)
{
    const ValueColumn &values = data.column(column);
    std::vector<SortKey> keys(rows.size());
    for (size_t i = 0; i < rows.size(); ++i) {
        SortKey &key = keys[i];
        switch (values.type(rows[i])) {
        case CellType::Null:
            break;
        case CellType::Integer:
            key.rank = 1;
            key.high = orderedBits(double(values.integer(rows[i])));
            break;
        case CellType::Float:
            key.rank = 1;
            key.high = orderedBits(values.real(rows[i]));
            break;
        case CellType::Text:
            key.rank = 2;
            break;
        case CellType::Blob:
            key.rank = 3; // kept in their order among themselves
            break;
        }
    }
    rankTexts(values, rows, &keys);
    return keys;
}

int compareKeys(const SortKey &a, const SortKey &b)
{
    if (a.rank != b.rank)
        return a.rank < b.rank ? -1 : 1;
    if (a.high != b.high)
        return a.high < b.high ? -1 : 1;
    if (a.low != b.low)
        return a.low < b.low ? -1 : 1;
    if (a.rank != 2)
        return 0;
    if (!a.text || !b.text) // ranked
        return 0;
    if (a.whole && b.whole)
        return a.text->size() == b.text->size() ? 0 : (a.text->size() < b.text->size() ? -1 : 1);
    return TextOrder::compare(*a.text, *b.text, Qt::CaseInsensitive);
}

// One value against another as the sort weighs them (nulls, numbers, texts, blobs), straight from
// the column, without ranking every text first.
int compareCells(const ValueColumn &values, int a, int b)
{
    const auto rank = [](CellType type) {
        switch (type) {
        case CellType::Null: return 0;
        case CellType::Integer:
        case CellType::Float: return 1;
        case CellType::Text: return 2;
        case CellType::Blob: break;
        }
        return 3;
    };
    const int ra = rank(values.type(a));
    const int rb = rank(values.type(b));
    if (ra != rb)
        return ra < rb ? -1 : 1;
    if (ra == 1) {
        const auto number = [&](int row) {
            return values.type(row) == CellType::Integer ? double(values.integer(row)) : values.real(row);
        };
        const quint64 x = orderedBits(number(a));
        const quint64 y = orderedBits(number(b));
        return x == y ? 0 : (x < y ? -1 : 1);
    }
    if (ra != 2 || values.bytes(a) == values.bytes(b))
        return 0;
    const QString x = values.text(a);
    const QString y = values.text(b);
    SortKey kx, ky;
    kx.rank = ky.rank = 2;
    kx.text = &x;
    ky.text = &y;
    textPrefix(x, &kx);
    textPrefix(y, &ky);
    return compareKeys(kx, ky);
}

// Whether no row would move before the one above it: a stable sort of such rows leaves them as
// they are, so a list the statement ordered already is not sorted again.
template <typename Fields>
bool inOrder(const ResultSet &data, const std::vector<int> &rows, const Fields &order)
{
    for (size_t i = 1; i < rows.size(); ++i) {
        for (const auto &f : order) {
            const int c = compareCells(data.column(f.column), rows[i - 1], rows[i]);
            if (c != 0) {
                if (f.descending ? c < 0 : c > 0)
                    return false;
                break;
            }
        }
    }
    return true;
}

// The statement cut to its first rows, where that costs next to nothing and gives the rows the
// whole statement begins with: one plain SELECT, without order or grouping (whose first rows cost
// the whole statement's work), DISTINCT, TOP, INTO or a second SELECT. Empty otherwise.
QString firstRowsStatement(const QString &sql, int rows)
{
    static const QRegularExpression head(QStringLiteral("^\\s*select\\s+"), QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression refused(QStringLiteral("\\b(select|order|group|having|distinct|top|into|union|exec|execute)\\b|;"),
                                            QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch select = head.match(sql);
    if (!select.hasMatch() || refused.match(sql, select.capturedEnd()).hasMatch())
        return QString();
    return sql.left(select.capturedEnd()) + QStringLiteral("top %1 ").arg(rows) + sql.mid(select.capturedEnd());
}

// Emits reset() when it goes out of scope, also when a failure interrupts the change.
class ResetGuard
{
public:
    explicit ResetGuard(ClientDataSet *dataSet, void (ClientDataSet::*signal)()) : m_dataSet(dataSet), m_signal(signal) {}
    ~ResetGuard() { (m_dataSet->*m_signal)(); }

private:
    ClientDataSet *m_dataSet;
    void (ClientDataSet::*m_signal)();
};

} // namespace

ClientDataSet::ClientDataSet(QObject *parent) : QObject(parent) {}

ClientDataSet::ClientDataSet(SocketConnection *connection, const QString &providerName, QObject *parent)
    : QObject(parent), m_connection(connection), m_providerName(providerName)
{
}

ClientDataSet::~ClientDataSet() = default;

QString ClientDataSet::label() const
{
    return objectName().isEmpty() ? QStringLiteral("dataset") : objectName();
}

void ClientDataSet::fail(const QString &message) const
{
    throw DataError(label() + QStringLiteral(": ") + message, m_commandText, DataError::Words::Engine);
}

void ClientDataSet::requireActive() const
{
    if (!active())
        fail(QStringLiteral("the dataset is closed"));
}

int ClientDataSet::columnIn(const QList<ResultColumn> &columns, const QString &name)
{
    for (int i = 0; i < columns.size(); ++i) {
        if (columns.at(i).name.compare(name, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

int ClientDataSet::requireField(const QString &name) const
{
    requireActive();
    const int column = columnIn(m_data.columns, name);
    if (column < 0)
        fail(QStringLiteral("no field named '%1'").arg(name));
    return column;
}

QList<int> ClientDataSet::columnsOf(const QString &fieldNames) const
{
    QList<int> columns;
    for (const QString &name : splitFieldNames(fieldNames))
        columns.append(requireField(name));
    if (columns.isEmpty())
        fail(QStringLiteral("no field names given"));
    return columns;
}

// ---- opening and closing

void ClientDataSet::open()
{
    close();
    if (!m_connection)
        fail(QStringLiteral("the dataset has no connection"));
    setData(m_connection->query(m_providerName, m_commandText));
}

void ClientDataSet::openFirstRowsFirst(const std::function<void()> &firstRowsShown)
{
    const bool shownAsItCame = m_indexFieldNames.isEmpty() && m_indexName.isEmpty() && !(m_filtered && !m_filterText.trimmed().isEmpty());
    const QString first = shownAsItCame ? firstRowsStatement(m_commandText, kFirstRows) : QString();
    if (!first.isEmpty() && m_connection) {
        close();
        setData(m_connection->query(m_providerName, first));
        if (recordCount() < kFirstRows)
            return; // that was the whole result
        if (firstRowsShown)
            firstRowsShown();
    }
    open();
}

qint64 ClientDataSet::execute()
{
    if (!m_connection)
        fail(QStringLiteral("the dataset has no connection"));
    return m_connection->execute(m_providerName, m_commandText);
}

void ClientDataSet::close()
{
    if (m_state == State::Inactive)
        return;
    Q_EMIT aboutToReset();
    m_state = State::Inactive;
    m_data = ResultSet();
    m_kinds.clear();
    m_view.clear();
    m_buffer.clear();
    m_editRow = -1;
    m_current = -1;
    m_bof = m_eof = true;
    Q_EMIT reset();
}

ResultSet ClientDataSet::data()
{
    requireActive();
    checkBrowse();
    return m_data;
}

void ClientDataSet::setData(const ResultSet &packet)
{
    close();
    const QList<FieldKind> kinds = kindsOf(packet);
    const FilterExpression filter = boundFilter(packet.columns, kinds);
    std::vector<SortField> order;
    if (!orderOf(packet.columns, &order, nullptr)) {
        // An order on a field this result lacks (the statement changed) is dropped rather than
        // failing the open.
        m_indexFieldNames.clear();
        m_indexName.clear();
        order.clear();
    }
    std::vector<int> view = buildView(packet, filter, order);
    Q_EMIT aboutToReset();
    ResetGuard guard(this, &ClientDataSet::reset);
    m_data = packet;
    m_kinds = kinds;
    m_state = State::Browse;
    m_view = std::move(view);
    placeCursor(-1, 0);
}

// ---- fields

QStringList ClientDataSet::fieldNames() const
{
    QStringList names;
    for (const ResultColumn &c : m_data.columns)
        names.append(c.name);
    return names;
}

int ClientDataSet::fieldIndex(const QString &name) const
{
    return columnIn(m_data.columns, name);
}

Field ClientDataSet::fieldByName(const QString &name)
{
    return Field(this, requireField(name));
}

Field ClientDataSet::field(int index)
{
    requireActive();
    if (index < 0 || index >= fieldCount())
        fail(QStringLiteral("no field number %1").arg(index));
    return Field(this, index);
}

QVariant ClientDataSet::currentValue(int column) const
{
    requireActive();
    if (m_state == State::Edit || m_state == State::Insert)
        return m_buffer.at(column);
    if (m_current < 0)
        return QVariant();
    return m_data.value(m_view[size_t(m_current)], column);
}

void ClientDataSet::requireEditing() const
{
    requireActive();
    if (m_state != State::Edit && m_state != State::Insert)
        fail(QStringLiteral("the dataset is not in edit or insert state"));
}

void ClientDataSet::setCurrentValue(int column, const QVariant &stored)
{
    m_buffer[column] = stored;
}

QVariant ClientDataSet::value(int row, int column) const
{
    return m_data.value(m_view[size_t(row)], column);
}

// A grid paints and saves cells through this: read from the column's storage without a variant.
QString ClientDataSet::text(int row, int column) const
{
    const ValueColumn &values = m_data.column(column);
    const int stored = m_view[size_t(row)];
    switch (values.type(stored)) {
    case CellType::Null:
        return QString();
    case CellType::Integer:
        return QString::number(values.integer(stored));
    case CellType::Float:
        return generalNumberText(values.real(stored));
    case CellType::Text:
        if (m_kinds.at(column) != FieldKind::DateTime)
            return values.text(stored);
        break;
    case CellType::Blob:
        break;
    }
    return FieldValue::toText(value(row, column), m_kinds.at(column));
}

// ---- navigation

void ClientDataSet::placeCursor(int keepRow, int fallbackPosition)
{
    if (m_view.empty()) {
        m_current = -1;
        m_bof = m_eof = true;
        return;
    }
    if (keepRow >= 0) {
        const auto it = std::find(m_view.begin(), m_view.end(), keepRow);
        if (it != m_view.end()) {
            m_current = int(it - m_view.begin());
            m_bof = m_eof = false;
            return;
        }
    }
    m_current = std::clamp(fallbackPosition, 0, int(m_view.size()) - 1);
    m_bof = m_current == 0;
    m_eof = false;
}

void ClientDataSet::first()
{
    requireActive();
    checkBrowse();
    placeCursor(-1, 0);
}

void ClientDataSet::last()
{
    requireActive();
    checkBrowse();
    placeCursor(-1, int(m_view.size()) - 1);
    if (!m_view.empty()) {
        m_bof = false;
        m_eof = true;
    }
}

void ClientDataSet::next()
{
    requireActive();
    checkBrowse();
    if (m_eof)
        return;
    m_bof = false;
    if (m_current + 1 < int(m_view.size()))
        ++m_current;
    else
        m_eof = true;
}

void ClientDataSet::prior()
{
    requireActive();
    checkBrowse();
    if (m_bof)
        return;
    m_eof = false;
    if (m_current > 0)
        --m_current;
    else
        m_bof = true;
}

void ClientDataSet::setRecNo(int recNo)
{
    requireActive();
    checkBrowse();
    if (m_view.empty())
        return;
    m_current = std::clamp(recNo, 1, int(m_view.size())) - 1;
    m_bof = m_eof = false;
}

bool ClientDataSet::locate(const QString &fieldNames, const QVariant &values, LocateOptions options)
{
    requireActive();
    checkBrowse();
    const QList<int> columns = columnsOf(fieldNames);
    QVariantList keys;
    if (columns.size() == 1 && values.typeId() != QMetaType::QVariantList && values.typeId() != QMetaType::QStringList)
        keys.append(values);
    else
        keys = values.toList();
    if (keys.size() != columns.size())
        fail(QStringLiteral("locate on %1 fields needs %1 values, not %2").arg(columns.size()).arg(keys.size()));

    const Qt::CaseSensitivity cs = options.testFlag(CaseInsensitive) ? Qt::CaseInsensitive : Qt::CaseSensitive;
    struct Matcher
    {
        int column = -1;
        bool null = false;
        bool byNumber = false;
        double number = 0;
        bool byDate = false;
        qint64 dateKey = 0;
        QString text;
    };
    std::vector<Matcher> matchers;
    for (int i = 0; i < columns.size(); ++i) {
        const QVariant &key = keys.at(i);
        const FieldKind kind = m_kinds.at(columns.at(i));
        Matcher m;
        m.column = columns.at(i);
        if (key.isNull()) {
            m.null = true;
        } else if (kind == FieldKind::DateTime && key.typeId() == QMetaType::QDateTime) {
            m.byDate = true;
            m.dateKey = key.toDateTime().date().toJulianDay() * 86400000 + key.toDateTime().time().msecsSinceStartOfDay();
        } else if (kind == FieldKind::DateTime && FieldValue::dateTimeKey(key.toString(), &m.dateKey)) {
            m.byDate = true;
        } else if ((kind == FieldKind::Integer || kind == FieldKind::Float)
                   && FieldValue::parseNumber(FieldValue::toText(key, FieldKind::Text), &m.number)) {
            m.byNumber = true;
        } else {
            m.text = key.typeId() == QMetaType::QDateTime ? FieldValue::dateTimeText(key.toDateTime())
                                                            : FieldValue::toText(key, FieldKind::Text);
        }
        matchers.push_back(m);
    }

    const bool partial = options.testFlag(PartialKey);
    for (size_t pos = 0; pos < m_view.size(); ++pos) {
        const int row = m_view[pos];
        bool all = true;
        for (const Matcher &m : matchers) {
            const QVariant v = m_data.value(row, m.column);
            bool match;
            if (m.null) {
                match = v.isNull();
            } else if (v.isNull()) {
                match = false;
            } else if (m.byDate) {
                qint64 key = 0;
                match = FieldValue::dateTimeKey(FieldValue::toText(v, FieldKind::DateTime), &key) && key == m.dateKey;
            } else if (m.byNumber) {
                double x = 0;
                match = FieldValue::parseNumber(FieldValue::toText(v, FieldKind::Text), &x) && x == m.number;
            } else {
                const QString text = FieldValue::toText(v, m_kinds.at(m.column));
                match = partial ? text.startsWith(m.text, cs) : text.compare(m.text, cs) == 0;
            }
            if (!match) {
                all = false;
                break;
            }
        }
        if (all) {
            m_current = int(pos);
            m_bof = m_eof = false;
            return true;
        }
    }
    return false;
}

// ---- filter and order

FilterExpression ClientDataSet::boundFilter(const QList<ResultColumn> &columns, const QList<FieldKind> &kinds) const
{
    if (!m_filtered || m_filter.isEmpty())
        return FilterExpression();
    FilterExpression bound = m_filter;
    bound.bind(columns, kinds);
    return bound;
}

bool ClientDataSet::orderOf(const QList<ResultColumn> &columns, std::vector<SortField> *order, QString *missing) const
{
    order->clear();
    QString fields;
    QStringList descending;
    if (!m_indexName.isEmpty()) {
        const auto def = std::find_if(m_indexes.begin(), m_indexes.end(), [&](const IndexDef &d) {
            return d.name.compare(m_indexName, Qt::CaseInsensitive) == 0;
        });
        if (def == m_indexes.end()) {
            if (missing)
                *missing = m_indexName;
            return false;
        }
        fields = def->fields;
        descending = splitFieldNames(def->descendingFields);
    } else {
        fields = m_indexFieldNames;
    }
    for (const QString &name : splitFieldNames(fields)) {
        const int column = columnIn(columns, name);
        if (column < 0) {
            if (missing)
                *missing = name;
            return false;
        }
        order->push_back({column, descending.contains(name, Qt::CaseInsensitive)});
    }
    return true;
}

std::vector<int> ClientDataSet::buildView(const ResultSet &data, const FilterExpression &filter,
                                          const std::vector<SortField> &order)
{
    const int rows = data.rowCount();
    std::vector<int> view;
    view.reserve(size_t(rows));
    if (filter.isEmpty()) {
        for (int r = 0; r < rows; ++r)
            view.push_back(r);
    } else {
        for (int r = 0; r < rows; ++r) {
            if (filter.matches(data, r))
                view.push_back(r);
        }
    }
    if (order.empty() || inOrder(data, view, order))
        return view;
    // The keys of the first field travel with the rows, for locality; further fields are
    // looked up by position only on ties.
    std::vector<std::vector<SortKey>> keys;
    keys.reserve(order.size());
    for (const SortField &f : order) {
        keys.push_back(sortKeys(data, f.column, view));
    }
    struct Entry
    {
        SortKey key;
        int position;
    };
    std::vector<Entry> entries(view.size());
    for (size_t i = 0; i < view.size(); ++i)
        entries[i] = {keys[0][i], int(i)};
    std::stable_sort(entries.begin(), entries.end(), [&](const Entry &a, const Entry &b) {
        int c = compareKeys(a.key, b.key);
        if (c != 0)
            return order[0].descending ? c > 0 : c < 0;
        for (size_t f = 1; f < order.size(); ++f) {
            c = compareKeys(keys[f][size_t(a.position)], keys[f][size_t(b.position)]);
            if (c != 0)
                return order[f].descending ? c > 0 : c < 0;
        }
        return false;
    });
    std::vector<int> sorted(view.size());
    for (size_t i = 0; i < entries.size(); ++i)
        sorted[i] = view[size_t(entries[i].position)];
    return sorted;
}

void ClientDataSet::refresh(bool keepCurrent)
{
    if (!active())
        return;
    std::vector<SortField> order;
    QString missing;
    if (!orderOf(m_data.columns, &order, &missing))
        fail(QStringLiteral("no field named '%1'").arg(missing));
    std::vector<int> view = buildView(m_data, boundFilter(m_data.columns, m_kinds), order);
    const int keepRow = keepCurrent && m_current >= 0 ? m_view[size_t(m_current)] : -1;
    Q_EMIT aboutToReset();
    ResetGuard guard(this, &ClientDataSet::reset);
    m_view = std::move(view);
    placeCursor(keepRow, 0);
}

void ClientDataSet::setFilter(const QString &expression)
{
    FilterExpression parsed = FilterExpression::parse(expression);
    if (active() && m_filtered) {
        checkBrowse();
        FilterExpression(parsed).bind(m_data.columns, m_kinds); // refuse an unknown field before any change
    }
    m_filterText = expression;
    m_filter = std::move(parsed);
    if (m_filtered)
        refresh(false);
}

void ClientDataSet::setFiltered(bool filtered)
{
    if (filtered == m_filtered)
        return;
    if (active()) {
        checkBrowse();
        if (filtered)
            FilterExpression(m_filter).bind(m_data.columns, m_kinds);
    }
    m_filtered = filtered;
    refresh(false);
}

void ClientDataSet::setIndexFieldNames(const QString &fieldNames)
{
    if (active()) {
        checkBrowse();
        for (const QString &name : splitFieldNames(fieldNames))
            requireField(name);
    }
    m_indexFieldNames = fieldNames;
    m_indexName.clear();
    refresh(true);
}

void ClientDataSet::addIndex(const QString &name, const QString &fieldNames, const QString &descendingFieldNames)
{
    if (name.trimmed().isEmpty())
        fail(QStringLiteral("an index needs a name"));
    if (hasIndex(name))
        fail(QStringLiteral("an index named '%1' exists").arg(name));
    if (splitFieldNames(fieldNames).isEmpty())
        fail(QStringLiteral("the index '%1' names no field").arg(name));
    if (active()) {
        for (const QString &field : splitFieldNames(fieldNames) + splitFieldNames(descendingFieldNames))
            requireField(field);
    }
    m_indexes.append({name, fieldNames, descendingFieldNames});
}

bool ClientDataSet::hasIndex(const QString &name) const
{
    return std::any_of(m_indexes.begin(), m_indexes.end(),
                       [&](const IndexDef &d) { return d.name.compare(name, Qt::CaseInsensitive) == 0; });
}

QStringList ClientDataSet::indexNames() const
{
    QStringList names;
    for (const IndexDef &d : m_indexes)
        names.append(d.name);
    return names;
}

void ClientDataSet::setIndexName(const QString &name)
{
    if (!name.isEmpty()) {
        const auto def = std::find_if(m_indexes.begin(), m_indexes.end(),
                                      [&](const IndexDef &d) { return d.name.compare(name, Qt::CaseInsensitive) == 0; });
        if (def == m_indexes.end())
            fail(QStringLiteral("no index named '%1'").arg(name));
        if (active()) {
            checkBrowse();
            for (const QString &field : splitFieldNames(def->fields))
                requireField(field);
        }
        m_indexName = def->name;
        m_indexFieldNames.clear();
    } else {
        if (active())
            checkBrowse();
        m_indexName.clear();
    }
    refresh(true);
}

// ---- editing

void ClientDataSet::checkBrowse()
{
    if (m_state == State::Edit || m_state == State::Insert)
        post();
}

void ClientDataSet::append()
{
    requireActive();
    checkBrowse();
    m_buffer = QList<QVariant>(fieldCount());
    m_editRow = -1;
    m_state = State::Insert;
}

void ClientDataSet::edit()
{
    requireActive();
    if (m_state != State::Browse)
        return;
    if (m_current < 0)
        fail(QStringLiteral("there is no record to edit"));
    m_editRow = m_view[size_t(m_current)];
    m_buffer = m_data.row(m_editRow);
    m_state = State::Edit;
}

void ClientDataSet::post()
{
    if (m_state != State::Edit && m_state != State::Insert)
        return;
    const bool inserting = m_state == State::Insert;
    int row;
    if (inserting) {
        row = m_data.rowCount();
        m_data.appendValues(m_buffer);
    } else {
        row = m_editRow;
        const QList<QVariant> before = m_data.row(row);
        for (int c = 0; c < fieldCount(); ++c) {
            if (m_buffer.at(c) != before.at(c) || m_buffer.at(c).typeId() != before.at(c).typeId())
                m_data.setValue(row, c, m_buffer.at(c));
        }
    }
    m_state = State::Browse;
    m_buffer.clear();
    m_editRow = -1;

    std::vector<SortField> order;
    orderOf(m_data.columns, &order, nullptr);
    const FilterExpression filter = boundFilter(m_data.columns, m_kinds);
    std::vector<int> view;
    if (filter.isEmpty() && order.empty()) {
        view = m_view;
        if (inserting)
            view.push_back(row);
    } else {
        view = buildView(m_data, filter, order);
    }
    if (!inserting && view == m_view) {
        Q_EMIT rowChanged(m_current);
        return;
    }
    const int position = m_current;
    Q_EMIT aboutToReset();
    ResetGuard guard(this, &ClientDataSet::reset);
    m_view = std::move(view);
    placeCursor(row, position);
}

void ClientDataSet::cancel()
{
    if (m_state != State::Edit && m_state != State::Insert)
        return;
    m_state = State::Browse;
    m_buffer.clear();
    m_editRow = -1;
}

void ClientDataSet::deleteRecord()
{
    requireActive();
    if (m_state == State::Insert) {
        cancel();
        return;
    }
    cancel();
    if (m_current < 0)
        fail(QStringLiteral("there is no record to delete"));
    const int row = m_view[size_t(m_current)];
    Q_EMIT aboutToReset();
    ResetGuard guard(this, &ClientDataSet::reset);
    m_data.removeRow(row);
    m_view.erase(m_view.begin() + m_current);
    for (int &r : m_view) {
        if (r > row)
            --r;
    }
    placeCursor(-1, m_current);
    m_bof = m_eof = m_view.empty();
}

double ClientDataSet::sum(const QString &fieldName) const
{
    const int column = requireField(fieldName);
    const ValueColumn &values = m_data.column(column);
    double total = 0;
    try {
        for (const int row : m_view) {
            switch (values.type(row)) {
            case CellType::Float: total += values.real(row); break;
            case CellType::Integer: total += double(values.integer(row)); break;
            case CellType::Null: break;
            default: total += FieldValue::toFloat(values.value(row));
            }
        }
    } catch (const DataError &e) {
        fail(m_data.columns.at(column).name + QStringLiteral(": ") + e.message());
    }
    return total;
}

} // namespace qwn
