/*
 * Holds one statement's result in memory (m_data) and shows it through m_view, which decides the
 * visible order and the cursor. open, openFirstRowsFirst and setData fill it; navigation, locate
 * and the order setters work on the view. Edits are held in m_buffer until post writes them into
 * m_data and rebuilds the view. Most public calls first requireActive, then checkBrowse, which
 * posts a pending edit. Each wholesale change of the visible rows is wrapped in aboutToReset and
 * reset, and ResetGuard sends reset even when a throw interrupts the change; every failure throws
 * DataError through fail.
 */
#include "data/ClientDataSet.h"
#include "data/DataError.h"
#include "data/NumberText.h"
#include "data/SocketConnection.h"

#include <QRegularExpression>

#include <algorithm>

namespace qwn {

namespace {

// A declared type decides the kind. Otherwise the first non-null value in the column decides it,
// and a column that is all null, or has no rows, counts as Text. Example: values null, 3 take
// kindOfValue(3).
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

// The statement cut to its first rows, where that costs next to nothing and gives the rows the
// whole statement begins with: one plain SELECT, without order or grouping (whose first rows cost
// the whole statement's work), DISTINCT, TOP, INTO or a second SELECT. Empty otherwise.
QString firstRowsText(const QString &sql, int rows)
{
    // capturedEnd falls just past the blanks after the leading SELECT, so "select a from t" with
    // 100 rows becomes "select top 100 a from t".
    static const QRegularExpression head(QStringLiteral("^\\s*select\\s+"), QRegularExpression::CaseInsensitiveOption);
    // This is searched only after the leading SELECT, so any later SELECT (a subquery) or a
    // semicolon refuses the cut. Word boundaries let a name such as "orders" pass. A listed word
    // inside a string literal also refuses, because the raw text is read.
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
    // Constructed just after aboutToReset, so each aboutToReset gets exactly one reset, even on a
    // throw.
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

// Never returns. The message carries the dataset's label and the statement text.
void ClientDataSet::fail(const QString &message) const
{
    throw DataError(label() + QStringLiteral(": ") + message, m_command.text(), DataError::Words::Engine);
}

void ClientDataSet::requireActive() const
{
    if (!active())
        fail(QStringLiteral("the dataset is closed"));
}

int ClientDataSet::requireField(const QString &name) const
{
    requireActive();
    const int column = RowView::columnIn(m_data.columns, name);
    if (column < 0)
        fail(QStringLiteral("no field named '%1'").arg(name));
    return column;
}

// Every name must exist. Text that splits into no names, such as an empty string, fails after the
// loop.
QList<int> ClientDataSet::columnsOf(const QString &fieldNames) const
{
    QList<int> columns;
    for (const QString &name : RowView::splitFieldNames(fieldNames))
        columns.append(requireField(name));
    if (columns.isEmpty())
        fail(QStringLiteral("no field names given"));
    return columns;
}

// ---- opening and closing

void ClientDataSet::open()
{
    // Closing first means a failed query leaves the dataset closed, not showing the old rows.
    close();
    if (!m_connection)
        fail(QStringLiteral("the dataset has no connection"));
    setData(m_connection->query(m_providerName, m_command));
}

void ClientDataSet::openFirstRowsFirst(const std::function<void()> &firstRowsShown)
{
    if (!m_connection) {
        open();
        return;
    }
    // The cut is tried only when no order is set; otherwise first stays empty and the server-side
    // path below is used.
    const Sql first = m_view.showsRowsAsTheyCame() ? Sql::fromText(firstRowsText(m_command.text(), kFirstRows)) : Sql();
    if (!first.isEmpty()) {
        close();
        setData(m_connection->query(m_providerName, first));
        // Fewer rows than asked means the cut returned everything. Example: 40 rows end the open
        // with one query.
        if (recordCount() < kFirstRows)
            return; // that was the whole result
        if (firstRowsShown)
            firstRowsShown();
        // Runs the full statement. Its setData closes and replaces the first rows, so a second
        // aboutToReset/reset pair follows.
        open();
        return;
    }
    // Any other statement (ordered, grouped): the server sends its first rows ahead of the rest.
    close();
    try {
        // The callback shows the first rows as they arrive; the outer setData then replaces them
        // with the whole result.
        setData(m_connection->query(m_providerName, m_command, kFirstRows, [&](ResultSet &&rows) {
            setData(rows);
            // A dataset that orders its rows shows the first ones only where they came in its
            // order: otherwise rows still to come may belong above them.
            if (!std::is_sorted(m_view.visible().begin(), m_view.visible().end())) {
                close();
                return;
            }
            if (firstRowsShown)
                firstRowsShown();
        }));
    } catch (...) {
        // The first rows may already be shown, so closing here keeps them from outliving the
        // failed answer.
        close(); // not the first rows of an answer that failed
        throw;
    }
}

// Leaves the dataset's state and rows untouched.
qint64 ClientDataSet::execute()
{
    if (!m_connection)
        fail(QStringLiteral("the dataset has no connection"));
    return m_connection->execute(m_providerName, m_command);
}

void ClientDataSet::close()
{
    // A closed dataset returns without sending signals. clearRows below drops only the rows, so
    // order and index definitions survive.
    if (m_state == State::Inactive)
        return;
    Q_EMIT aboutToReset();
    m_state = State::Inactive;
    m_data = ResultSet();
    m_kinds.clear();
    m_buffer.clear();
    m_editRow = -1;
    m_view.clearRows();
    Q_EMIT reset();
}

ResultSet ClientDataSet::data()
{
    requireActive();
    // Posts a pending edit first, so the packet includes it; rows come in stored order, not view
    // order.
    checkBrowse();
    return m_data;
}

void ClientDataSet::setData(const ResultSet &packet)
{
    close();
    // The kinds and the view are worked out before aboutToReset, so a throw while building them
    // leaves the dataset closed without an unmatched aboutToReset.
    const QList<FieldKind> kinds = kindsOf(packet);
    std::vector<RowView::SortField> order;
    if (!m_view.orderOf(packet.columns, &order, nullptr)) {
        // An order on a field this result lacks (the statement changed) is dropped rather than
        // failing the open.
        m_view.orderByFields(QString());
        order.clear();
    }
    std::vector<int> view = RowView::visibleRows(packet, order);
    Q_EMIT aboutToReset();
    ResetGuard guard(this, &ClientDataSet::reset);
    m_data = packet;
    m_kinds = kinds;
    m_state = State::Browse;
    m_view.showRows(std::move(view), -1, 0);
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
    return RowView::columnIn(m_data.columns, name);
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

// While editing, this reads the buffer, so fields see unposted values. In browse it reads the
// cursor's stored row, and with no current row it gives a null variant.
QVariant ClientDataSet::currentValue(int column) const
{
    requireActive();
    if (m_state == State::Edit || m_state == State::Insert)
        return m_buffer.at(column);
    const int row = m_view.currentRow();
    return row < 0 ? QVariant() : m_data.value(row, column);
}

void ClientDataSet::requireEditing() const
{
    requireActive();
    if (m_state != State::Edit && m_state != State::Insert)
        fail(QStringLiteral("the dataset is not in edit or insert state"));
}

void ClientDataSet::setCurrentValue(int column, const QVariant &stored)
{
    // There is no bounds check. The column must lie within the buffer, which append and edit size
    // to fieldCount.
    m_buffer[column] = stored;
}

QVariant ClientDataSet::value(int row, int column) const
{
    // row is a visible position, mapped to its stored index, and must lie in 0..recordCount-1.
    return m_data.value(m_view.visible()[size_t(row)], column);
}

// A grid paints and saves cells through this: read from the column's storage without a variant.
QString ClientDataSet::text(int row, int column) const
{
    const ValueColumn &values = m_data.column(column);
    const int stored = m_view.visible()[size_t(row)];
    switch (values.type(stored)) {
    case CellType::Null:
        return QString();
    case CellType::Integer:
        return QString::number(values.integer(stored));
    case CellType::Float:
        return plainNumberText(values.real(stored)); // as a box shows it: never the exponent form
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

void ClientDataSet::first()
{
    requireActive();
    checkBrowse();
    m_view.placeCursor(-1, 0);
}

void ClientDataSet::last()
{
    requireActive();
    checkBrowse();
    m_view.moveToLast();
}

void ClientDataSet::next()
{
    requireActive();
    checkBrowse();
    m_view.moveNext();
}

void ClientDataSet::setRecNo(int recNo)
{
    requireActive();
    checkBrowse();
    if (isEmpty())
        return;
    // The value is clamped to 1..recordCount and made 0-based. Example: with 5 records, 0 goes to
    // position 0 and 9 to position 4.
    m_view.moveToPosition(std::clamp(recNo, 1, recordCount()) - 1);
}

bool ClientDataSet::locate(const QString &fieldNames, const QVariant &values, LocateOptions options)
{
    requireActive();
    checkBrowse();
    const QList<int> columns = columnsOf(fieldNames);
    QVariantList keys;
    // One field with a scalar gives one key; otherwise the value is read as a list with one entry
    // per field. A QStringList is split even for one field.
    if (columns.size() == 1 && values.typeId() != QMetaType::QVariantList && values.typeId() != QMetaType::QStringList)
        keys.append(values);
    else
        keys = values.toList();
    // Example: "A;B" with a single value fails here, before the cursor moves.
    if (keys.size() != columns.size())
        fail(QStringLiteral("locate on %1 fields needs %1 values, not %2").arg(columns.size()).arg(keys.size()));

    const Qt::CaseSensitivity cs = options.testFlag(CaseInsensitive) ? Qt::CaseInsensitive : Qt::CaseSensitive;
    // Each key is converted once into a null test, a date key, a number or text, so the row loop
    // does not parse it again.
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
            // The key is the Julian day times 86,400,000 plus milliseconds since midnight.
            // Example: one second past midnight on day D gives D*86400000+1000.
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
    const std::vector<int> &view = m_view.visible();
    for (size_t pos = 0; pos < view.size(); ++pos) {
        const int row = view[pos];
        bool all = true;
        for (const Matcher &m : matchers) {
            const QVariant v = m_data.value(row, m.column);
            bool match;
            // A null key matches only null cells, and a non-null key never matches a null cell.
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
                // The case and partial-key options apply only to this text comparison.
                match = partial ? text.startsWith(m.text, cs) : text.compare(m.text, cs) == 0;
            }
            if (!match) {
                all = false;
                break;
            }
        }
        if (all) {
            // The cursor moves only on a match; otherwise it stays where it was.
            m_view.moveToPosition(int(pos));
            return true;
        }
    }
    return false;
}

// ---- order

void ClientDataSet::reorder()
{
    // A closed dataset keeps the definition unchecked; setData later applies it or drops it.
    if (!active())
        return;
    std::vector<RowView::SortField> order;
    QString missing;
    // Unlike setData, which drops an order naming an absent field, this fails.
    if (!m_view.orderOf(m_data.columns, &order, &missing))
        fail(QStringLiteral("no field named '%1'").arg(missing));
    std::vector<int> view = RowView::visibleRows(m_data, order);
    // The cursor's stored row is handed over so the cursor stays on the same record after sorting.
    const int keepRow = m_view.currentRow();
    Q_EMIT aboutToReset();
    ResetGuard guard(this, &ClientDataSet::reset);
    m_view.showRows(std::move(view), keepRow, 0);
}

void ClientDataSet::setIndexFieldNames(const QString &fieldNames)
{
    // Field names are checked only while open; when closed, the order is stored as given.
    if (active()) {
        checkBrowse();
        for (const QString &name : RowView::splitFieldNames(fieldNames))
            requireField(name);
    }
    m_view.orderByFields(fieldNames);
    reorder();
}

// The name must be non-blank and unused, and at least one ascending field is needed. Descending
// fields are checked only while open. The current order does not change.
void ClientDataSet::addIndex(const QString &name, const QString &fieldNames, const QString &descendingFieldNames)
{
    if (name.trimmed().isEmpty())
        fail(QStringLiteral("an index needs a name"));
    if (hasIndex(name))
        fail(QStringLiteral("an index named '%1' exists").arg(name));
    if (RowView::splitFieldNames(fieldNames).isEmpty())
        fail(QStringLiteral("the index '%1' names no field").arg(name));
    if (active()) {
        for (const QString &field : RowView::splitFieldNames(fieldNames) + RowView::splitFieldNames(descendingFieldNames))
            requireField(field);
    }
    m_view.defineIndex(name, fieldNames, descendingFieldNames);
}

void ClientDataSet::setIndexName(const QString &name)
{
    // An empty name clears index ordering, so the rows come in arrival order unless field names
    // are set.
    if (!name.isEmpty()) {
        const RowView::IndexDef *def = m_view.index(name);
        if (!def)
            fail(QStringLiteral("no index named '%1'").arg(name));
        if (active()) {
            checkBrowse();
            for (const QString &field : RowView::splitFieldNames(def->fields))
                requireField(field);
        }
        m_view.orderByIndex(def->name);
    } else {
        if (active())
            checkBrowse();
        m_view.orderByIndex(QString());
    }
    reorder();
}

// ---- editing

void ClientDataSet::checkBrowse()
{
    // Moving away from an edit keeps the edit by posting it; only cancel and close drop it.
    if (m_state == State::Edit || m_state == State::Insert)
        post();
}

void ClientDataSet::append()
{
    requireActive();
    checkBrowse();
    // The new record is a buffer of nulls. It is not in m_data until post, and the cursor does not
    // move.
    m_buffer = QList<QVariant>(fieldCount());
    m_editRow = -1;
    m_state = State::Insert;
}

void ClientDataSet::edit()
{
    requireActive();
    // In Edit or Insert this returns unchanged, so a second edit keeps the buffer.
    if (m_state != State::Browse)
        return;
    if (m_view.currentRow() < 0)
        fail(QStringLiteral("there is no record to edit"));
    m_editRow = m_view.currentRow();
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
        // The appended record's stored index is the old row count.
        row = m_data.rowCount();
        m_data.appendValues(m_buffer);
    } else {
        row = m_editRow;
        const QList<QVariant> before = m_data.row(row);
        for (int c = 0; c < fieldCount(); ++c) {
            // A value is written when its content or its type differs, so one that compares equal
            // but has another type is still stored.
            if (m_buffer.at(c) != before.at(c) || m_buffer.at(c).typeId() != before.at(c).typeId())
                m_data.setValue(row, c, m_buffer.at(c));
        }
    }
    m_state = State::Browse;
    m_buffer.clear();
    m_editRow = -1;

    std::vector<RowView::SortField> order;
    m_view.orderOf(m_data.columns, &order, nullptr);
    std::vector<int> view;
    // With no order the current view is kept and a new row is added at its end. With an order, a
    // full sort puts the row where its keys belong.
    if (order.empty()) {
        view = m_view.visible();
        if (inserting)
            view.push_back(row);
    } else {
        view = RowView::visibleRows(m_data, order);
    }
    // An edit that leaves the visible order as it was emits rowChanged only, without a reset.
    if (!inserting && view == m_view.visible()) {
        Q_EMIT rowChanged(m_view.position());
        return;
    }
    const int wasAt = m_view.position();
    Q_EMIT aboutToReset();
    ResetGuard guard(this, &ClientDataSet::reset);
    // The edited or inserted stored row is given so the cursor follows it.
    m_view.showRows(std::move(view), row, wasAt);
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
    // An unposted append is only discarded; no stored row is removed.
    if (m_state == State::Insert) {
        cancel();
        return;
    }
    // A pending edit is dropped, not posted, before the current row is deleted.
    cancel();
    const int row = m_view.currentRow();
    // This fails before aboutToReset, so no reset is sent for a delete that does not happen.
    if (row < 0)
        fail(QStringLiteral("there is no record to delete"));
    Q_EMIT aboutToReset();
    ResetGuard guard(this, &ClientDataSet::reset);
    m_data.removeRow(row);
    m_view.removeCurrentRow();
}

double ClientDataSet::sum(const QString &fieldName) const
{
    // Only visible rows are added. Example: 2, null and 1.5 give 3.5. Other cell types go through
    // toFloat, whose DataError is thrown again with the field name.
    const int column = requireField(fieldName);
    const ValueColumn &values = m_data.column(column);
    double total = 0;
    try {
        for (const int row : m_view.visible()) {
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
