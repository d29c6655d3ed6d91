#include "platform/sheet/XlsxWriter.h"

#include "platform/sheet/CellText.h"
#include "platform/sheet/SheetError.h"

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <xlsxwriter.h>

namespace qwn {

XlsxWriter::XlsxWriter(const QString &sheetName)
    : m_sheetName(sheetName)
{
}

void XlsxWriter::setText(int row, int column, const QString &text)
{
    m_cells[{row, column}] = Cell{Cell::Kind::Text, text, 0, QDateTime()};
}

void XlsxWriter::setNumber(int row, int column, double value, const QString &format)
{
    m_cells[{row, column}] = Cell{Cell::Kind::Number, format, value, QDateTime()};
}

void XlsxWriter::setDateTime(int row, int column, const QDateTime &moment, const QString &format)
{
    QString shown = format;
    if (shown.isEmpty())
        shown = moment.time() == QTime(0, 0) ? QStringLiteral("yyyy-mm-dd") : QStringLiteral("yyyy-mm-dd hh:mm:ss");
    m_cells[{row, column}] = Cell{Cell::Kind::DateTime, shown, 0, moment};
}

void XlsxWriter::setFontSize(double points)
{
    m_fontSize = points;
}

void XlsxWriter::setTextFormat(bool on)
{
    m_textFormat = on;
}

void XlsxWriter::setColumnWidth(int column, double width)
{
    m_widths[column] = width;
}

// About what the sheet shows in a cell, for its column's width: a number with the decimals of
// its format, a date as wide as its format.
QString XlsxWriter::shownText(const Cell &cell)
{
    if (cell.kind != Cell::Kind::Number)
        return cell.text; // a date's format is as wide as the date
    const qsizetype point = cell.text.indexOf(QLatin1Char('.'));
    if (point < 0)
        return CellText::number(cell.number);
    int decimals = 0;
    for (qsizetype i = point + 1; i < cell.text.size() && (cell.text.at(i) == u'0' || cell.text.at(i) == u'#'); ++i)
        ++decimals;
    return QString::number(cell.number, 'f', decimals);
}

void XlsxWriter::fitColumns()
{
    QMap<int, int> widest;
    for (const auto &[at, cell] : m_cells) {
        const int width = CellText::displayWidth(shownText(cell));
        if (width > 0)
            widest[at.second] = std::max(widest.value(at.second), width);
    }
    // Widths are in characters of the default 11-point font; a smaller font needs less, and a
    // little room keeps the text off the grid lines.
    const double scale = m_fontSize > 0 ? m_fontSize / 11.0 : 1.0;
    for (auto it = widest.cbegin(); it != widest.cend(); ++it)
        m_widths[it.key()] = std::min(255.0, it.value() * scale + 1.5);
}

// The format writes characters that XML cannot hold as "_xHHHH_" (the library does that for
// control characters), so a text that holds such a sequence itself has its "_" written as
// "_x005F_": "_x000D_" stays those seven characters when read back.
QString XlsxWriter::escapedText(const QString &text)
{
    if (!text.contains(QLatin1String("_x")))
        return text;
    static const QRegularExpression sequence(QStringLiteral("_(?=x[0-9A-Fa-f]{4}_)"));
    QString escaped = text;
    return escaped.replace(sequence, QStringLiteral("_x005F_"));
}

// Long: the package's parts are written one after the other, in the order the format lists them.
void XlsxWriter::save(const QString &path) const
{
    const auto failed = [&](const QString &detail) {
        return SheetError(QStringLiteral("文件无法保存: %1").arg(CellText::fileName(path)), detail);
    };

    // libxlsxwriter writes only to a path; the workbook is made in a private folder first and
    // then moved into place whole.
    const QTemporaryDir work;
    if (!work.isValid())
        throw failed(work.errorString());
    const QByteArray workPath = QFile::encodeName(work.filePath(QStringLiteral("sheet.xlsx")));

    lxw_workbook *workbook = workbook_new(workPath.constData());
    if (!workbook)
        throw failed(QStringLiteral("cannot create the workbook"));
    const auto check = [&](lxw_error error) {
        if (error != LXW_NO_ERROR) {
            const QString detail = QString::fromUtf8(lxw_strerror(error));
            workbook_close(workbook);
            throw failed(detail);
        }
    };

    const QByteArray sheetName = m_sheetName.toUtf8();
    if (!m_sheetName.isEmpty())
        check(workbook_validate_sheet_name(workbook, sheetName.constData()));
    lxw_worksheet *sheet = workbook_add_worksheet(workbook, m_sheetName.isEmpty() ? nullptr : sheetName.constData());
    if (!sheet)
        check(LXW_ERROR_MEMORY_MALLOC_FAILED);

    // One format of the workbook per number format in use, each with the font size.
    QMap<QString, lxw_format *> formats;
    const auto formatFor = [&](const QString &numberFormat) -> lxw_format * {
        if (numberFormat.isEmpty() && m_fontSize <= 0)
            return nullptr;
        lxw_format *&format = formats[numberFormat];
        if (!format) {
            format = workbook_add_format(workbook);
            if (!format)
                check(LXW_ERROR_MEMORY_MALLOC_FAILED);
            if (m_fontSize > 0)
                format_set_font_size(format, m_fontSize);
            if (!numberFormat.isEmpty())
                format_set_num_format(format, numberFormat.toUtf8().constData());
        }
        return format;
    };
    const QString textFormat = m_textFormat ? QStringLiteral("@") : QString();

    // A column of texts takes the text format for what is typed into it later; a column that
    // holds numbers or dates only the font.
    QMap<int, bool> typedColumns;
    for (const auto &[at, cell] : m_cells) {
        if (cell.kind != Cell::Kind::Text)
            typedColumns[at.second] = true;
    }
    for (auto it = m_widths.cbegin(); it != m_widths.cend(); ++it) {
        if (it.key() < 0 || it.key() > 16383)
            check(LXW_ERROR_WORKSHEET_INDEX_OUT_OF_RANGE);
        check(worksheet_set_column(sheet, static_cast<lxw_col_t>(it.key()), static_cast<lxw_col_t>(it.key()),
                                   it.value(), formatFor(typedColumns.value(it.key()) ? QString() : textFormat)));
    }
    for (const auto &[at, cell] : m_cells) {
        if (at.first < 0 || at.first > 1048575 || at.second < 0 || at.second > 16383)
            check(LXW_ERROR_WORKSHEET_INDEX_OUT_OF_RANGE);
        const auto row = static_cast<lxw_row_t>(at.first);
        const auto column = static_cast<lxw_col_t>(at.second);
        switch (cell.kind) {
        case Cell::Kind::Number:
            check(worksheet_write_number(sheet, row, column, cell.number, formatFor(cell.text)));
            break;
        case Cell::Kind::DateTime: {
            const QDate d = cell.moment.date();
            const QTime t = cell.moment.time();
            lxw_datetime moment{d.year(), d.month(), d.day(), t.hour(), t.minute(), t.second() + t.msec() / 1000.0};
            check(worksheet_write_datetime(sheet, row, column, &moment, formatFor(cell.text)));
            break;
        }
        case Cell::Kind::Text:
            if (!cell.text.isEmpty()) {
                const QByteArray text = escapedText(cell.text).toUtf8();
                check(worksheet_write_string(sheet, row, column, text.constData(), formatFor(textFormat)));
            }
            break;
        }
    }
    const lxw_error closed = workbook_close(workbook);
    if (closed != LXW_NO_ERROR)
        throw failed(QString::fromUtf8(lxw_strerror(closed)));

    QFile made(work.filePath(QStringLiteral("sheet.xlsx")));
    // past the door: a sheet made in its own temporary folder
    if (!made.open(QIODevice::ReadOnly))
        throw failed(made.errorString());
    CellText::writeFile(path, made.readAll());
}

} // namespace qwn
