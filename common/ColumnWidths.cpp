/*
 * Measures texts against the widths the schema declares for text columns, and cuts them to those
 * widths, reading the widths from a table's column types.
 */
#include "common/ColumnWidths.h"

#include "common/GbText.h"
#include "data/SocketConnection.h"

#include <QRegularExpression>

namespace qwn {

int TextWidth::lengthOf(const QString &text) const
{
    // Character columns count UTF-16 code units, so a surrogate pair counts as 2.
    return int(bytes ? toGb18030(text).size() : text.size());
}

bool TextWidth::fits(const QString &text) const
{
    // A width of 0 or less sets no limit.
    return width <= 0 || lengthOf(text) <= width;
}

QString TextWidth::cut(const QString &text) const
{
    if (fits(text))
        return text;
    return bytes ? leftGbBytes(text, width) : text.left(width);
}

TextWidth textWidthOf(const QString &declaredType)
{
    static const QRegularExpression sized(QStringLiteral("^\\s*(n?)(?:var)?char\\s*\\(\\s*(\\d+)\\s*\\)\\s*$"),
                                          QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch match = sized.match(declaredType);
    if (!match.hasMatch())
        return {};
    // "varchar(50)" gives 50 bytes and "NCHAR(10)" 10 characters; "text" or "int" matches nothing
    // and gives width 0.
    return {match.captured(2).toInt(), match.captured(1).isEmpty()};
}

QHash<QString, TextWidth> textColumnWidths(SocketConnection &connection, const QString &provider, const QString &table)
{
    QHash<QString, TextWidth> widths;
    // The always-false condition returns no rows, only the column descriptions.
    const ResultSet shape = connection.query(provider, Sql("select * from ") + Sql::name(table) + " where 1=0");
    for (const ResultColumn &column : shape.columns) {
        const TextWidth width = textWidthOf(column.declaredType);
        if (width.width > 0)
            widths.insert(column.name.toLower(), width);
    }
    return widths;
}

} // namespace qwn
