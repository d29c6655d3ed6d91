#include "platform/sheet/XlsxWriter.h"

#include "platform/sheet/CellText.h"
#include "platform/sheet/SheetError.h"

#include <QFile>
#include <QSaveFile>
#include <QTemporaryDir>

#include <xlsxwriter.h>

namespace qwn {

XlsxWriter::XlsxWriter(const QString &sheetName)
    : m_sheetName(sheetName)
{
}

void XlsxWriter::setText(int row, int column, const QString &text)
{
    m_cells[{row, column}] = Cell{text, 0, false};
}

void XlsxWriter::setNumber(int row, int column, double value)
{
    m_cells[{row, column}] = Cell{QString(), value, true};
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

void XlsxWriter::fitColumns()
{
    QMap<int, int> widest;
    for (const auto &[at, cell] : m_cells) {
        const int width = CellText::displayWidth(cell.isNumber ? CellText::number(cell.number) : cell.text);
        if (width > 0)
            widest[at.second] = std::max(widest.value(at.second), width);
    }
    // Widths are in characters of the default 11-point font; a smaller font needs less, and a
    // little room keeps the text off the grid lines.
    const double scale = m_fontSize > 0 ? m_fontSize / 11.0 : 1.0;
    for (auto it = widest.cbegin(); it != widest.cend(); ++it)
        m_widths[it.key()] = std::min(255.0, it.value() * scale + 1.5);
}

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

    lxw_format *format = nullptr;
    if (m_fontSize > 0 || m_textFormat) {
        format = workbook_add_format(workbook);
        if (m_fontSize > 0)
            format_set_font_size(format, m_fontSize);
        if (m_textFormat)
            format_set_num_format(format, "@");
    }

    for (auto it = m_widths.cbegin(); it != m_widths.cend(); ++it) {
        if (it.key() < 0 || it.key() > 16383)
            check(LXW_ERROR_WORKSHEET_INDEX_OUT_OF_RANGE);
        check(worksheet_set_column(sheet, static_cast<lxw_col_t>(it.key()), static_cast<lxw_col_t>(it.key()),
                                   it.value(), format));
    }
    for (const auto &[at, cell] : m_cells) {
        if (at.first < 0 || at.first > 1048575 || at.second < 0 || at.second > 16383)
            check(LXW_ERROR_WORKSHEET_INDEX_OUT_OF_RANGE);
        const auto row = static_cast<lxw_row_t>(at.first);
        const auto column = static_cast<lxw_col_t>(at.second);
        if (cell.isNumber) {
            check(worksheet_write_number(sheet, row, column, cell.number, format));
        } else if (!cell.text.isEmpty()) {
            const QByteArray text = cell.text.toUtf8();
            check(worksheet_write_string(sheet, row, column, text.constData(), format));
        }
    }
    const lxw_error closed = workbook_close(workbook);
    if (closed != LXW_NO_ERROR)
        throw failed(QString::fromUtf8(lxw_strerror(closed)));

    QFile made(work.filePath(QStringLiteral("sheet.xlsx")));
    if (!made.open(QIODevice::ReadOnly))
        throw failed(made.errorString());
    QSaveFile target(path);
    if (!target.open(QIODevice::WriteOnly))
        throw failed(target.errorString());
    const QByteArray bytes = made.readAll();
    if (target.write(bytes) != bytes.size() || !target.commit())
        throw failed(target.errorString());
}

} // namespace qwn
