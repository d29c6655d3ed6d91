/*
 * Turns wpflset rows into a flat tree list in which each node refers to its parent by index. It
 * also derives auto codes from tree ids, whose five-character segments each hold one level's
 * number, padded to the login's level widths.
 */
#include "masterdata/CategoryTree.h"

#include "common/TextForms.h"
#include "common/login/LoginState.h"
#include "data/SocketConnection.h"
#include "wire/ResultSet.h"

#include <QHash>

namespace qwn {

const QString CategoryTree::kTopParent = QStringLiteral("00000");

namespace {

// kSegment is the width of one id segment; kLevels is the greatest number of segments an id may
// have.
constexpr int kSegment = 5;
constexpr int kLevels = 5;

bool isNumber(QStringView text)
{
    if (text.isEmpty())
        return false;
    for (const QChar c : text) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    }
    return true;
}

} // namespace

QString TreeIdToAutoCode(const QString &id, const LoginState &login)
{
    // Only four widths are needed, because the fifth level's number is written without padding.
    const int widths[kLevels - 1] = {login.gLevelDigits1, login.gLevelDigits2, login.gLevelDigits3, login.gLevelDigits4};
    if (id.isEmpty() || id.size() % kSegment != 0 || id.size() > kSegment * kLevels)
        return QString();
    QString code;
    for (int level = 0; level * kSegment < id.size(); ++level) {
        const QStringView segment = QStringView(id).mid(level * kSegment, kSegment);
        if (!isNumber(segment))
            return QString();
        const qint64 number = segment.toLongLong();
        // With level widths 1 and 2, the id "0000100002" yields "1" and then "02", giving the code
        // "102".
        code += level < kLevels - 1 ? zeroPad(number, widths[level]) : QString::number(number);
    }
    return code;
}

QList<CategoryTreeNode> CategoryTree::build(const ResultSet &rows)
{
    const int idColumn = rows.columnIndex(QStringLiteral("id"));
    const int pidColumn = rows.columnIndex(QStringLiteral("pid"));
    const int nameColumn = rows.columnIndex(QStringLiteral("name"));
    QList<CategoryTreeNode> nodes;
    QHash<QString, int> firstWithKey;
    for (int row = 0; row < rows.rowCount(); ++row) {
        const QString pid = rows.value(row, pidColumn).toString().trimmed();
        int parent = -1;
        // When the parent has not been seen yet, the row is skipped. Its own key is then never
        // registered, so its whole subtree is skipped as well.
        if (pid != kTopParent) {
            const auto found = firstWithKey.constFind(pid);
            if (found == firstWithKey.constEnd())
                continue;
            parent = *found;
        }
        const QString key = rows.value(row, idColumn).toString().trimmed();
        // A duplicate key keeps the index of its first node, so later children attach to that
        // node.
        firstWithKey.insert(key, firstWithKey.value(key, int(nodes.size())));
        nodes.append({key, rows.value(row, nameColumn).toString().trimmed(), parent});
    }
    return nodes;
}

QList<CategoryTreeNode> CategoryTree::load(SocketConnection &connection)
{
    return build(connection.query(QStringLiteral("UserQry"), statement()));
}

} // namespace qwn
