#pragma once

#include "platform/sheet/SheetReader.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace qwn {

// A sheet whose first row holds the headings, read for an import: each data row becomes the
// cells under the headings the import asks for, in the order asked. Headings only find columns;
// they never become part of a statement.
class HeadedSheet
{
public:
    // Reads the file's sheet and picks the asked columns. Throws SheetError (naming the file)
    // when the file cannot be read or a heading is missing.
    static QList<QStringList> read(const QString &path, const QStringList &headings,
                                   SheetChoice choice = SheetChoice::Active);

    // Picks the asked columns from rows already read; the first row holds the headings, which
    // match without their surrounding blanks. Throws SheetError naming the file and the first
    // missing heading.
    static QList<QStringList> select(const QList<QStringList> &sheet, const QStringList &headings, const QString &path);

    // The rows whose key (the cell at keyColumn) is not blank and not a repeat of an earlier
    // row's key. Keys compare as the database compares texts: without regard to case or
    // trailing blanks.
    static QList<QStringList> withDistinctKeys(const QList<QStringList> &rows, int keyColumn);
};

} // namespace qwn
