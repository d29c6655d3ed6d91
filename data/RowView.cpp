#include "data/RowView.h"
#include "textorder/TextOrder.h"

#include <QHash>

#include <algorithm>
#include <cstring>

namespace qwn {

namespace {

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

} // namespace

QStringList RowView::splitFieldNames(const QString &fieldNames)
{
    QStringList names;
    for (const QString &part : fieldNames.split(QLatin1Char(';'))) {
        const QString name = part.trimmed();
        if (!name.isEmpty())
            names.append(name);
    }
    return names;
}

int RowView::columnIn(const QList<ResultColumn> &columns, const QString &name)
{
    for (int i = 0; i < columns.size(); ++i) {
        if (columns.at(i).name.compare(name, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

const RowView::IndexDef *RowView::index(const QString &name) const
{
    const auto def = std::find_if(m_indexes.begin(), m_indexes.end(),
                                  [&](const IndexDef &d) { return d.name.compare(name, Qt::CaseInsensitive) == 0; });
    return def == m_indexes.end() ? nullptr : &*def;
}

bool RowView::showsRowsAsTheyCame() const
{
    return m_indexFieldNames.isEmpty() && m_indexName.isEmpty();
}

void RowView::orderByFields(const QString &fieldNames)
{
    m_indexFieldNames = fieldNames;
    m_indexName.clear();
}

void RowView::orderByIndex(const QString &name)
{
    m_indexName = name;
    if (!name.isEmpty())
        m_indexFieldNames.clear();
}

void RowView::defineIndex(const QString &name, const QString &fieldNames, const QString &descendingFieldNames)
{
    m_indexes.append({name, fieldNames, descendingFieldNames});
}

bool RowView::orderOf(const QList<ResultColumn> &columns, std::vector<SortField> *order, QString *missing) const
{
    order->clear();
    QString fields;
    QStringList descending;
    if (!m_indexName.isEmpty()) {
        const IndexDef *def = index(m_indexName);
        if (!def) {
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

std::vector<int> RowView::visibleRows(const ResultSet &data, const std::vector<SortField> &order)
{
    std::vector<int> view(size_t(data.rowCount()));
    for (size_t r = 0; r < view.size(); ++r)
        view[r] = int(r);
    if (order.empty() || inOrder(data, view, order))
        return view;
    // The keys of the first field travel with the rows, for locality; further fields are
    // looked up by position only on ties.
    std::vector<std::vector<SortKey>> keys;
    keys.reserve(order.size());
    for (const SortField &f : order)
        keys.push_back(sortKeys(data, f.column, view));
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

// ---- the visible rows and the cursor

void RowView::showRows(std::vector<int> rows, int keepRow, int fallbackPosition)
{
    m_view = std::move(rows);
    placeCursor(keepRow, fallbackPosition);
}

void RowView::clearRows()
{
    m_view.clear();
    m_current = -1;
    m_bof = m_eof = true;
}

void RowView::removeCurrentRow()
{
    const int row = m_view[size_t(m_current)];
    m_view.erase(m_view.begin() + m_current);
    for (int &r : m_view) {
        if (r > row)
            --r;
    }
    placeCursor(-1, m_current);
    m_bof = m_eof = m_view.empty();
}

void RowView::placeCursor(int keepRow, int fallbackPosition)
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

void RowView::moveToPosition(int position)
{
    m_current = position;
    m_bof = m_eof = false;
}

void RowView::moveToLast()
{
    placeCursor(-1, int(m_view.size()) - 1);
    if (!m_view.empty()) {
        m_bof = false;
        m_eof = true;
    }
}

void RowView::moveNext()
{
    if (m_eof)
        return;
    m_bof = false;
    if (m_current + 1 < int(m_view.size()))
        ++m_current;
    else
        m_eof = true;
}

} // namespace qwn
