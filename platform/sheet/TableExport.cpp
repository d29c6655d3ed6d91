#include "platform/sheet/TableExport.h"

#include "platform/sheet/CellText.h"
#include "platform/sheet/SheetError.h"
#include "platform/sheet/XlsxWriter.h"

#include <QFileInfo>
#include <QStringEncoder>

#include <cmath>

namespace qwn {

namespace {

// Windows programs open these files too; a byte-order mark tells them the text is UTF-8.
const QByteArray Utf8Bom = QByteArrayLiteral("\xEF\xBB\xBF");
const QString LineEnd = QStringLiteral("\r\n");

QList<QStringList> allRows(const QStringList &header, const QList<QStringList> &rows)
{
    QList<QStringList> all;
    all.reserve(rows.size() + 1);
    all.append(header);
    all.append(rows);
    return all;
}

QString quotedField(const QString &text)
{
    QString quoted = text;
    quoted.replace(QLatin1String("\""), QLatin1String("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

// A cell of a text file holds the cell's text exactly; quotes only enclose it. A text column's
// text that a spreadsheet program would take for a number, date or time ("0012", a card number,
// "2024-05-01") is quoted, so that an import keeping quoted fields as texts keeps every digit.
bool quotedAsText(const QString &text, bool textColumn)
{
    return textColumn && CellText::readAsNumber(text);
}

QString csvField(const QString &text, bool textColumn)
{
    // LibreOffice's import also separates at semicolons and tabs unless told otherwise.
    const bool quote = text.contains(QLatin1Char(',')) || text.contains(QLatin1Char('"')) || text.contains(QLatin1Char(';'))
        || text.contains(QLatin1Char('\t')) || text.contains(QLatin1Char('\n')) || text.contains(QLatin1Char('\r'))
        || text.startsWith(QLatin1Char(' ')) || text.endsWith(QLatin1Char(' ')) || quotedAsText(text, textColumn);
    return quote ? quotedField(text) : text;
}

// A text file's cell: spreadsheet programs open a .txt with their text import, whose separators
// include commas and semicolons unless told otherwise, so a cell holding one is quoted as in a
// .csv. Tabs and line breaks never reach the file (they become blanks).
QString txtField(const QString &text, bool textColumn)
{
    const bool quote = text.contains(QLatin1Char(',')) || text.contains(QLatin1Char(';')) || text.startsWith(QLatin1Char('"'))
        || quotedAsText(text, textColumn);
    return quote ? quotedField(text) : text;
}

QString rtfText(const QString &text)
{
    QString out;
    const QString normalised = QString(text).replace(QLatin1String("\r\n"), QLatin1String("\n"));
    for (const QChar c : normalised) {
        const char16_t u = c.unicode();
        if (u == '\\' || u == '{' || u == '}') {
            out += QLatin1Char('\\') + c;
        } else if (u == '\n' || u == '\r') {
            out += QLatin1String("\\line ");
        } else if (u == '\t') {
            out += QLatin1String("\\tab ");
        } else if (u < 0x20) {
            continue;
        } else if (u < 0x80) {
            out += c;
        } else {
            // RTF numbers a character as a signed 16-bit value; "?" stands in for readers that
            // cannot show it. Characters beyond 16 bits go as their two UTF-16 halves.
            out += QStringLiteral("\\u%1?").arg(static_cast<qint16>(u));
        }
    }
    return out;
}

} // namespace

std::optional<TableExport::Format> TableExport::formatOf(const QString &path)
{
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix == QLatin1String("xlsx"))
        return Format::Xlsx;
    if (suffix == QLatin1String("txt"))
        return Format::Txt;
    if (suffix == QLatin1String("csv"))
        return Format::Csv;
    if (suffix == QLatin1String("htm") || suffix == QLatin1String("html"))
        return Format::Html;
    if (suffix == QLatin1String("rtf"))
        return Format::Rtf;
    return std::nullopt;
}

namespace {

// One buffer grown in place, each cell encoded straight into it: a list of a hundred thousand rows
// must not copy every cell and every row on its way to the file.
void appendTxtRow(QByteArray &out, QStringEncoder &encoder, const QStringList &row, const QList<bool> &texts)
{
    for (qsizetype c = 0; c < row.size(); ++c) {
        if (c > 0)
            out += '\t';
        const QString cell = txtField(row.at(c), texts.value(c, true));
        const qsizetype from = out.size();
        out.resize(from + 3 * cell.size()); // UTF-8 takes at most three bytes per UTF-16 unit
        char *end = encoder.appendToBuffer(out.data() + from, cell);
        out.truncate(end - out.constData());
        // A tab or line break inside a cell would start a new column or line.
        for (char *at = out.data() + from; at != end; ++at) {
            if (*at == '\t' || *at == '\n' || *at == '\r')
                *at = ' ';
        }
    }
    out += "\r\n";
}

QByteArray txtFile(const QStringList &header, const QList<bool> &texts, qsizetype rowCount,
                   const TableExport::RowSource &rowAt)
{
    QStringEncoder encoder(QStringEncoder::Utf8);
    QByteArray out = Utf8Bom;
    appendTxtRow(out, encoder, header, {});
    for (qsizetype r = 0; r < rowCount; ++r)
        appendTxtRow(out, encoder, rowAt(r), texts);
    return out;
}

QByteArray csvFile(const QStringList &header, const QList<bool> &texts, const QList<QStringList> &rows)
{
    QString text;
    const auto append = [&text](const QStringList &row, const QList<bool> &textColumns) {
        QStringList cells;
        for (qsizetype c = 0; c < row.size(); ++c)
            cells.append(csvField(row.at(c), textColumns.value(c, true)));
        text += cells.join(QLatin1Char(',')) + LineEnd;
    };
    append(header, {});
    for (const QStringList &row : rows)
        append(row, texts);
    return Utf8Bom + text.toUtf8();
}

QStringList titlesOf(const QList<TableExport::Column> &columns)
{
    QStringList titles;
    for (const TableExport::Column &column : columns)
        titles.append(column.title);
    return titles;
}

// Which columns hold texts (and so are quoted when they look like numbers).
QList<bool> textColumns(const QList<TableExport::Column> &columns)
{
    QList<bool> texts;
    for (const TableExport::Column &column : columns)
        texts.append(column.kind == TableExport::Column::Kind::Text);
    return texts;
}

QList<TableExport::Column> textColumnsTitled(const QStringList &header)
{
    QList<TableExport::Column> columns;
    for (const QString &title : header)
        columns.append({title, TableExport::Column::Kind::Text, QString()});
    return columns;
}

// One cell of a typed column in the sheet: its value when it fits the column's kind, else its text.
void writeSheetCell(XlsxWriter &sheet, int row, int column, const TableExport::Column &kind, const QString &text,
                    const QVariant &value)
{
    using Kind = TableExport::Column::Kind;
    if (kind.kind == Kind::Number && !value.isNull()) {
        bool ok = false;
        const double number = value.toDouble(&ok);
        if (ok && std::isfinite(number)) {
            sheet.setNumber(row, column, number, kind.sheetFormat);
            return;
        }
    } else if (kind.kind == Kind::Date && value.typeId() == QMetaType::QDateTime && value.toDateTime().isValid()) {
        sheet.setDateTime(row, column, value.toDateTime(), kind.sheetFormat);
        return;
    } else if (kind.kind != Kind::Text && value.isNull()) {
        return;
    }
    sheet.setText(row, column, text);
}

} // namespace

QByteArray TableExport::toTxt(const QStringList &header, const QList<QStringList> &rows)
{
    return txtFile(header, {}, rows.size(), [&rows](qsizetype row) { return rows.at(row); });
}

QByteArray TableExport::toHtml(const QStringList &header, const QList<QStringList> &rows)
{
    QString html = QStringLiteral("<!DOCTYPE html>\n<html>\n<head>\n<meta charset=\"utf-8\">\n</head>\n<body>\n"
                                  "<table border=\"1\" cellspacing=\"0\" cellpadding=\"2\">\n<tr>");
    for (const QString &cell : header)
        html += QStringLiteral("<th>") + cell.toHtmlEscaped() + QStringLiteral("</th>");
    html += QStringLiteral("</tr>\n");
    for (const QStringList &row : rows) {
        html += QStringLiteral("<tr>");
        for (const QString &cell : row) {
            QString escaped = cell.toHtmlEscaped();
            escaped.replace(QLatin1String("\r\n"), QLatin1String("<br>"));
            escaped.replace(QLatin1Char('\n'), QLatin1String("<br>"));
            html += QStringLiteral("<td>") + escaped + QStringLiteral("</td>");
        }
        html += QStringLiteral("</tr>\n");
    }
    html += QStringLiteral("</table>\n</body>\n</html>\n");
    return html.toUtf8();
}

QByteArray TableExport::toRtf(const QStringList &header, const QList<QStringList> &rows)
{
    const QList<QStringList> all = allRows(header, rows);
    qsizetype columns = 0;
    for (const QStringList &row : all)
        columns = std::max(columns, row.size());
    // Column edges in twips, from the widest text of each column.
    QList<int> edges;
    int edge = 0;
    for (qsizetype c = 0; c < columns; ++c) {
        int widest = 2;
        for (const QStringList &row : all) {
            if (c < row.size())
                widest = std::max(widest, CellText::displayWidth(row.at(c)));
        }
        edge += std::min(widest, 60) * 120 + 240;
        edges.append(edge);
    }

    QString rtf = QStringLiteral("{\\rtf1\\ansi\\ansicpg936\\deff0{\\fonttbl{\\f0\\fnil\\fcharset134 SimSun;}}\n"
                                 "\\uc1\\f0\\fs20\n");
    for (const QStringList &row : all) {
        rtf += QStringLiteral("\\trowd\\trgaph60");
        for (const int e : edges)
            rtf += QStringLiteral("\\clbrdrt\\brdrs\\clbrdrl\\brdrs\\clbrdrb\\brdrs\\clbrdrr\\brdrs\\cellx%1").arg(e);
        rtf += QLatin1Char('\n');
        for (qsizetype c = 0; c < columns; ++c)
            rtf += QStringLiteral("\\pard\\intbl ") + rtfText(c < row.size() ? row.at(c) : QString())
                + QStringLiteral("\\cell\n");
        rtf += QStringLiteral("\\row\n");
    }
    rtf += QStringLiteral("}\n");
    return rtf.toLatin1(); // every character beyond ASCII is escaped above
}

void TableExport::save(const QString &path, const QStringList &header, const QList<QStringList> &rows)
{
    save(path, textColumnsTitled(header), rows.size(), [&rows](qsizetype row) { return rows.at(row); });
}

void TableExport::save(const QString &path, const QList<Column> &columns, qsizetype rowCount, const RowSource &rowAt,
                       const ValueSource &valueAt)
{
    const QStringList header = titlesOf(columns);
    const std::optional<Format> format = formatOf(path);
    if (!format) {
        if (QFileInfo(path).suffix().compare(QLatin1String("xls"), Qt::CaseInsensitive) == 0)
            throw SheetError(QStringLiteral("不能保存为 .xls 格式，请改用 .xlsx 文件: %1").arg(CellText::fileName(path)));
        throw SheetError(QStringLiteral("不支持的导出文件类型: %1（可保存为 .xlsx、.txt、.csv、.htm、.rtf 文件）")
                             .arg(CellText::fileName(path)));
    }

    if (*format == Format::Xlsx) {
        XlsxWriter sheet;
        for (qsizetype c = 0; c < header.size(); ++c)
            sheet.setText(0, static_cast<int>(c), header.at(c));
        for (qsizetype r = 0; r < rowCount; ++r) {
            const QStringList row = rowAt(r);
            const int sheetRow = static_cast<int>(r + 1);
            for (qsizetype c = 0; c < row.size(); ++c) {
                const Column kind = columns.value(c);
                QVariant value;
                if (kind.kind != Column::Kind::Text)
                    value = valueAt ? valueAt(r, int(c)) : QVariant(row.at(c));
                writeSheetCell(sheet, sheetRow, static_cast<int>(c), kind, row.at(c), value);
            }
        }
        sheet.setTextFormat(true); // codes with leading zeros, card numbers and the like stay texts
        sheet.fitColumns();
        sheet.save(path);
        return;
    }

    QByteArray bytes;
    const QList<bool> texts = textColumns(columns);
    if (*format == Format::Txt) {
        bytes = txtFile(header, texts, rowCount, rowAt);
    } else {
        QList<QStringList> rows;
        rows.reserve(rowCount);
        for (qsizetype r = 0; r < rowCount; ++r)
            rows.append(rowAt(r));
        bytes = *format == Format::Csv ? csvFile(header, texts, rows) : *format == Format::Html ? toHtml(header, rows)
                                                                                                 : toRtf(header, rows);
    }
    CellText::writeFile(path, bytes);
}

} // namespace qwn
