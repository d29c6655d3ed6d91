/*
 * Writes the numbering tree in wpflset, whose ids are chains of five-digit serials: a node at
 * level n has n+1 segments, and its id starts with its parent's id. A new id is the greatest
 * matching sibling or child serial plus one, found with like patterns of one "_____" per segment.
 * The add wrappers turn a DataError into a Failed outcome. renumber checks the new id and then
 * rewrites the node and everything below it in one transaction. removeLeaf refuses when more rows
 * than the node itself match its prefix.
 */
#include "masterdata/CategoryTreeEditor.h"

#include "data/DataError.h"
#include "data/SocketConnection.h"
#include "masterdata/CategoryTree.h"
#include "wire/ResultSet.h"

namespace qwn {

namespace {

const QString kQuery = QStringLiteral("UserQry");
const QString kCommand = QStringLiteral("CommandQry");
// Five single-character like wildcards, matching exactly one segment.
const QString kAnySegment = QStringLiteral("_____");
constexpr int kSegment = 5;
constexpr int kGreatestSerial = 99999;

QString trimmedText(const ResultSet &rows, int row, const char *column)
{
    return rows.value(row, QString::fromLatin1(column)).toString().trimmed();
}

Sql insertStatement(const QString &id, const QString &pid, const QString &name, int level)
{
    return Sql("insert into wpflset (id,pid,name,Leve) values (") + Sql::trimmedText(id) + "," + Sql::trimmedText(pid) + ","
           + Sql::trimmedText(name) + "," + Sql::integer(level) + ")";
}

// The id with its first oldPrefix.size() characters replaced, when it begins with oldPrefix.
QString withPrefix(const QString &id, const QString &oldPrefix, const QString &newPrefix)
{
    return id.startsWith(oldPrefix) ? newPrefix + id.mid(oldPrefix.size()) : id;
}

} // namespace

CategoryTreeEditor::Addition CategoryTreeEditor::addBesideSelected(const Selection &selected, const QString &name)
{
    try {
        // An empty tree ignores the selection and always receives the fixed first id.
        if (isEmpty()) {
            addFirstNode(name);
            return {Addition::FirstNode, QStringLiteral("00001")};
        }
        return {Addition::Added, addBeside(selected.pid, level(selected.level), name)};
    } catch (const DataError &) {
        return {Addition::Failed, QString()};
    }
}

CategoryTreeEditor::Addition CategoryTreeEditor::addBelowSelected(const Selection &selected, const QString &name)
{
    try {
        if (isEmpty())
            return {Addition::Nothing, QString()};
        // Deepest level 4 means five segments, the most that TreeIdToAutoCode accepts.
        const int parentLevel = level(selected.level);
        if (parentLevel >= kDeepestLevel)
            return {Addition::TooDeep, QString()};
        return {Addition::Added, addChild(selected.id, parentLevel, name)};
    } catch (const DataError &) {
        return {Addition::Failed, QString()};
    }
}

std::optional<CategoryTreeEditor::Node> CategoryTreeEditor::readNode(const QString &id)
{
    try {
        const ResultSet rows = m_connection.query(kQuery, Sql("select * from wpflset where id=") + Sql::trimmedText(id));
        if (rows.rowCount() == 0)
            return std::nullopt;
        return Node{trimmedText(rows, 0, "pid"), trimmedText(rows, 0, "id"), trimmedText(rows, 0, "name"),
                    trimmedText(rows, 0, "Leve")};
    } catch (const DataError &) {
        // The panel keeps what it showed; the next selection reads again.
        return std::nullopt;
    }
}

bool CategoryTreeEditor::isEmpty()
{
    return m_connection.query(kQuery, "Select * from wpflset").rowCount() == 0;
}

int CategoryTreeEditor::level(const QString &levelText)
{
    bool ok = false;
    const int level = levelText.trimmed().toInt(&ok);
    // Levels run from 0 to kDeepestLevel. An empty text from a panel with nothing selected fails
    // toInt and throws.
    if (!ok || level < 0 || level > kDeepestLevel)
        throw DataError(QStringLiteral("无效的分类层次：") + levelText);
    return level;
}

QString CategoryTreeEditor::nextSerial(const QString &greatestSerial)
{
    bool ok = false;
    const int serial = greatestSerial.toInt(&ok);
    // 99999 is the greatest five-digit serial, so nothing can follow it; "00007" gives "00008".
    if (!ok || serial < 0 || serial >= kGreatestSerial)
        throw DataError(QStringLiteral("无法编出下一个分类编号：") + greatestSerial);
    return QString::number(serial + 1).rightJustified(kSegment, QLatin1Char('0'));
}

QString CategoryTreeEditor::greatestId(const Sql &statement)
{
    const ResultSet rows = m_connection.query(kQuery, statement);
    return rows.rowCount() == 0 ? QString() : trimmedText(rows, 0, "id");
}

void CategoryTreeEditor::addFirstNode(const QString &name)
{
    m_connection.execute(kCommand, insertStatement(QStringLiteral("00001"), CategoryTree::kTopParent, name, 0));
}

QString CategoryTreeEditor::addBeside(const QString &parentId, int level, const QString &name)
{
    // At level 0 the siblings are the one-segment top ids; at any other level they are the parent
    // id plus exactly one more segment.
    const QString pattern = level == 0 ? kAnySegment : parentId.trimmed() + kAnySegment;
    const QString greatest = greatestId(Sql("select * from wpflset where pid=") + Sql::trimmedText(parentId) + " and id like "
                                        + Sql::likePattern(pattern) + " order by id DESC");
    if (greatest.isEmpty())
        throw DataError(QStringLiteral("找不到同级分类"));
    // The sibling's serial is its segment at the level. At level 1, "0000300012" yields characters
    // 5 to 9, "00012", so the new id is "0000300013".
    const QString serial = nextSerial(level == 0 ? greatest : greatest.mid(kSegment * level, kSegment));
    const QString id = level == 0 ? serial : parentId.trimmed() + serial;
    m_connection.execute(kCommand, insertStatement(id, parentId, name, level));
    return id;
}

QString CategoryTreeEditor::addChild(const QString &id, int level, const QString &name)
{
    // Without a selected node the child would have no parent and take a top node's id.
    if (id.trimmed().isEmpty() || level >= kDeepestLevel)
        throw DataError(QStringLiteral("未选择可再细分的分类"));
    const QString greatest = greatestId(Sql("select * from wpflset where id like ") + Sql::likePattern(id.trimmed() + kAnySegment)
                                        + " order by id DESC");
    // A node's first child gets serial "00001"; otherwise the serial is the segment one place
    // beyond the parent's level.
    const QString serial = greatest.isEmpty() ? QStringLiteral("00001")
                                              : nextSerial(greatest.mid(kSegment * (level + 1), kSegment));
    const QString childId = id.trimmed() + serial;
    m_connection.execute(kCommand, insertStatement(childId, id, name, level + 1));
    return childId;
}

CategoryTreeEditor::Renumbering CategoryTreeEditor::checkNumber(const QString &oldId, const QString &newId,
                                                                const QString &parentId)
{
    // The checks run in this order, so a malformed number is reported before the node's existence
    // or the parent prefix is checked.
    if (TreeIdToAutoCode(newId, m_login).isEmpty())
        return Renumbering::NoAutoCode;
    // greatestId serves here as an existence test: an empty result means no row has that id.
    if (greatestId(Sql("select id from wpflset  where id=") + Sql::trimmedText(oldId)).isEmpty())
        return Renumbering::NodeMissing;
    // A top node has no prefix to keep. Any other node must stay under its parent: with parent
    // "00003", "0000300009" passes but "0000400009" does not.
    if (parentId != CategoryTree::kTopParent && !newId.startsWith(parentId))
        return Renumbering::OutsideParent;
    if (newId.size() != oldId.size())
        return Renumbering::WrongLength;
    // Keeping the same id is allowed, since then only the name changes.
    if (newId != oldId && !greatestId(Sql("select id from wpflset  where id=") + Sql::trimmedText(newId)).isEmpty())
        return Renumbering::Exists;
    return Renumbering::Changed;
}

QList<Sql> CategoryTreeEditor::renumberingStatements(const QString &oldId, const QString &newId, const QString &name)
{
    Sql own = Sql("update wpflset set name=") + Sql::trimmedText(name);
    if (newId != oldId)
        own += Sql(",id=") + Sql::trimmedText(newId);
    QList<Sql> statements{own + " where id=" + Sql::trimmedText(oldId)};
    if (newId == oldId)
        return statements;
    // Everything below moves with the node, so it stays under it in the tree.
    const ResultSet below = m_connection.query(kQuery, Sql("select id,pid from wpflset where id like ")
                                                           + Sql::likePattern(oldId.trimmed() + QStringLiteral("_%")));
    // The pattern oldId plus "_%" matches only longer ids that start with oldId, so the node
    // itself is not updated twice. Each descendant's id and pid take the new prefix: moving
    // "00003" to "00007" turns "0000300001" into "0000700001" with pid "00007".
    for (int row = 0; row < below.rowCount(); ++row) {
        const QString id = trimmedText(below, row, "id");
        const QString pid = trimmedText(below, row, "pid");
        // The where clause names the old id and the old pid, so each statement touches only the
        // row it was built for.
        statements << Sql("update wpflset set id=") + Sql::trimmedText(withPrefix(id, oldId, newId)) + ",pid="
                          + Sql::trimmedText(withPrefix(pid, oldId, newId)) + " where id=" + Sql::trimmedText(id) + " and pid="
                          + Sql::trimmedText(pid);
    }
    return statements;
}

CategoryTreeEditor::Renumbering CategoryTreeEditor::renumber(const QString &oldId, const QString &newId,
                                                             const QString &name, const QString &parentId)
{
    const QString from = oldId.trimmed();
    const QString to = newId.trimmed();
    const Renumbering outcome = checkNumber(from, to, parentId.trimmed());
    if (outcome != Renumbering::Changed)
        return outcome;
    // All the statements run in one transaction, so the subtree does not end up split between the
    // old and new prefixes.
    m_connection.executeInTransaction(kCommand, renumberingStatements(from, to, name));
    return Renumbering::Changed;
}

bool CategoryTreeEditor::removeLeaf(const QString &id)
{
    if (id.trimmed().isEmpty())
        throw DataError(QStringLiteral("未选择分类"));
    // likeStart matches the node and every id that begins with it, so two or more rows mean the
    // node has something below it.
    const Sql matching = Sql(" where id like ") + Sql::likeStart(id.trimmed());
    if (m_connection.query(kQuery, Sql("select * from wpflset") + matching).rowCount() >= 2)
        return false;
    m_connection.execute(kCommand, Sql("delete wpflset") + matching);
    return true;
}

} // namespace qwn
