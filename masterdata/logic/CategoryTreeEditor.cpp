#include "masterdata/CategoryTreeEditor.h"

#include "common/TextRoutines.h"
#include "data/DataError.h"
#include "data/SocketConnection.h"
#include "masterdata/CategoryTree.h"
#include "wire/ResultSet.h"

namespace qwn {

namespace {

const QString kQuery = QStringLiteral("UserQry");
const QString kCommand = QStringLiteral("CommandQry");
const QString kAnySegment = QStringLiteral("_____");
constexpr int kSegment = 5;
constexpr int kGreatestSerial = 99999;

// A typed or read text as it goes between single quotes.
QString q(const QString &text)
{
    return quoteSqlText(text.trimmed());
}

QString trimmedText(const ResultSet &rows, int row, const char *column)
{
    return rows.value(row, QString::fromLatin1(column)).toString().trimmed();
}

QString insertStatement(const QString &id, const QString &pid, const QString &name, int level)
{
    return QStringLiteral("insert into wpflset (id,pid,name,Leve) values ('") + q(id) + QStringLiteral("','") + q(pid)
           + QStringLiteral("','") + q(name) + QStringLiteral("',") + QString::number(level) + QLatin1Char(')');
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
        const ResultSet rows = m_connection.query(kQuery, QStringLiteral("select * from wpflset where id='") + q(id) + QLatin1Char('\''));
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
    return m_connection.query(kQuery, QStringLiteral("Select * from wpflset")).rowCount() == 0;
}

int CategoryTreeEditor::level(const QString &levelText)
{
    bool ok = false;
    const int level = levelText.trimmed().toInt(&ok);
    if (!ok || level < 0 || level > kDeepestLevel)
        throw DataError(QStringLiteral("无效的分类层次：") + levelText);
    return level;
}

QString CategoryTreeEditor::nextSerial(const QString &greatestSerial)
{
    bool ok = false;
    const int serial = greatestSerial.toInt(&ok);
    if (!ok || serial < 0 || serial >= kGreatestSerial)
        throw DataError(QStringLiteral("无法编出下一个分类编号：") + greatestSerial);
    return QString::number(serial + 1).rightJustified(kSegment, QLatin1Char('0'));
}

QString CategoryTreeEditor::greatestId(const QString &statement)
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
    const QString pattern = level == 0 ? kAnySegment : q(parentId) + kAnySegment;
    const QString greatest = greatestId(QStringLiteral("select * from wpflset where pid='") + q(parentId)
                                        + QStringLiteral("' and id like '") + pattern + QStringLiteral("' order by id DESC"));
    if (greatest.isEmpty())
        throw DataError(QStringLiteral("找不到同级分类"));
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
    const QString greatest = greatestId(QStringLiteral("select * from wpflset where id like '") + q(id) + kAnySegment
                                        + QStringLiteral("' order by id DESC"));
    const QString serial = greatest.isEmpty() ? QStringLiteral("00001")
                                              : nextSerial(greatest.mid(kSegment * (level + 1), kSegment));
    const QString childId = id.trimmed() + serial;
    m_connection.execute(kCommand, insertStatement(childId, id, name, level + 1));
    return childId;
}

CategoryTreeEditor::Renumbering CategoryTreeEditor::checkNumber(const QString &oldId, const QString &newId,
                                                                const QString &parentId)
{
    if (TreeIdToAutoCode(newId, m_login).isEmpty())
        return Renumbering::NoAutoCode;
    if (greatestId(QStringLiteral("select id from wpflset  where id='") + q(oldId) + QLatin1Char('\'')).isEmpty())
        return Renumbering::NodeMissing;
    if (parentId != CategoryTree::kTopParent && !newId.startsWith(parentId))
        return Renumbering::OutsideParent;
    if (newId.size() != oldId.size())
        return Renumbering::WrongLength;
    if (newId != oldId && !greatestId(QStringLiteral("select id from wpflset  where id='") + q(newId) + QLatin1Char('\'')).isEmpty())
        return Renumbering::Exists;
    return Renumbering::Changed;
}

QStringList CategoryTreeEditor::renumberingStatements(const QString &oldId, const QString &newId, const QString &name)
{
    QString own = QStringLiteral("update wpflset set name='") + q(name) + QLatin1Char('\'');
    if (newId != oldId)
        own += QStringLiteral(",id='") + q(newId) + QLatin1Char('\'');
    QStringList statements{own + QStringLiteral(" where id='") + q(oldId) + QLatin1Char('\'')};
    if (newId == oldId)
        return statements;
    // Everything below moves with the node, so it stays under it in the tree.
    const ResultSet below = m_connection.query(kQuery, QStringLiteral("select id,pid from wpflset where id like '") + q(oldId)
                                                           + QStringLiteral("_%'"));
    for (int row = 0; row < below.rowCount(); ++row) {
        const QString id = trimmedText(below, row, "id");
        const QString pid = trimmedText(below, row, "pid");
        statements << QStringLiteral("update wpflset set id='") + q(withPrefix(id, oldId, newId)) + QStringLiteral("',pid='")
                          + q(withPrefix(pid, oldId, newId)) + QStringLiteral("' where id='") + q(id) + QStringLiteral("' and pid='")
                          + q(pid) + QLatin1Char('\'');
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
    m_connection.executeInTransaction(kCommand, renumberingStatements(from, to, name));
    return Renumbering::Changed;
}

bool CategoryTreeEditor::removeLeaf(const QString &id)
{
    if (id.trimmed().isEmpty())
        throw DataError(QStringLiteral("未选择分类"));
    const QString matching = QStringLiteral(" where id like '") + q(id) + QStringLiteral("%'");
    if (m_connection.query(kQuery, QStringLiteral("select * from wpflset") + matching).rowCount() >= 2)
        return false;
    m_connection.execute(kCommand, QStringLiteral("delete wpflset") + matching);
    return true;
}

} // namespace qwn
