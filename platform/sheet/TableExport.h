#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace qwn {

// A grid's rows written to a file whose extension chooses the format: .xlsx, .txt (tab
// separated), .csv, .htm/.html (a table) or .rtf (a table). The header is the first row.
class TableExport
{
public:
    enum class Format { Xlsx, Txt, Csv, Html, Rtf };

    // The format for a file name's extension (without regard to case); nothing for any other.
    static std::optional<Format> formatOf(const QString &path);

    // Writes the file; an existing file at the path is replaced only once the new one is
    // complete. Throws SheetError for an extension without a format (".xls" among them: the
    // old binary format is not written) and when the file cannot be written.
    static void save(const QString &path, const QStringList &header, const QList<QStringList> &rows);
    // The same for rows read one at a time (row 0 to rowCount - 1): a long list need not be
    // copied as texts first, and a text file is written without holding every cell at once.
    using RowSource = std::function<QStringList(qsizetype row)>;
    static void save(const QString &path, const QStringList &header, qsizetype rowCount, const RowSource &rowAt);

    // The file contents of the text formats, UTF-8.
    static QByteArray toTxt(const QStringList &header, const QList<QStringList> &rows);
    static QByteArray toCsv(const QStringList &header, const QList<QStringList> &rows);
    static QByteArray toHtml(const QStringList &header, const QList<QStringList> &rows);
    static QByteArray toRtf(const QStringList &header, const QList<QStringList> &rows);
};

} // namespace qwn
