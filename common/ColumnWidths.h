#pragma once

#include <QHash>
#include <QString>

namespace qwn {

class SocketConnection;

// How wide the schema makes a text column: varchar(n) and char(n) hold n bytes of the text's
// GB18030 form (as SQL Server counts them), nvarchar(n) and nchar(n) n characters.
struct TextWidth
{
    int width = 0;
    bool bytes = true;

    // The text's length as the column counts it: bytes or characters.
    int lengthOf(const QString &text) const;
    // Whether the text fits the column.
    bool fits(const QString &text) const;
    // The longest leading part of the text that fits.
    QString cut(const QString &text) const;
};

// The widths of a table's text columns with a width, by the column's name in lower case, read
// from the types the table declares.
QHash<QString, TextWidth> textColumnWidths(SocketConnection &connection, const QString &provider, const QString &table);

// The width a declared type gives ("varchar(50)"); nothing (width 0) for another type.
TextWidth textWidthOf(const QString &declaredType);

} // namespace qwn
