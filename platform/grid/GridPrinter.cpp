/*
 * Paints a grid's visible columns and rows onto a paged device, with a header and a footer on each
 * page, optional rules, and text before and after the grid. GridPrinter keeps the texts and makes
 * a PageWriter for each render. The writer picks one scale that fits the grid's width on the page
 * and then works in grid pixels. It starts a new page whenever the next row or line would reach
 * the footer, and repeats the column titles there. render returns the number of pages, or 0 when
 * the painter cannot begin.
 */
#include "platform/grid/GridPrinter.h"

#include "platform/grid/DataGrid.h"
#include "platform/grid/GridModel.h"
#include "platform/grid/GridPreviewDialog.h"
#include "os/PrintFont.h"
#include "os/TextFit.h"
#include "platform/dialogs/PrintFile.h"
#include "platform/services/MessageService.h"

#include <QBuffer>
#include <QDate>
#include <QFontMetricsF>
#include <QHeaderView>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPdfWriter>

#include <algorithm>

namespace qwn {

namespace {

// Sizes in the grid's screen pixels (96 per inch); the painter scales them to the device.
constexpr double kScreenDpi = 96.0;
constexpr int kBodyPixels = 12;
constexpr int kTitlePixels = 16;
constexpr double kCellPadding = 3.0;
// The smallest size a figure is shrunk to before it breaks into lines as other texts do.
constexpr double kSmallestPixels = 7;

struct PrintColumn
{
    // The model column it prints, and its width in grid pixels.
    int column;
    double width;
    Qt::Alignment alignment;
    bool number; // a column of figures: a value too wide prints smaller rather than on more lines
};

// A cell's text as printed, always whole: a figure at a smaller scale, other texts broken into as
// many lines as the column needs.
struct PrintCell
{
    QString text;
    double scale = 1;
    double height = 0; // of the text's lines, as drawn; 0 for one line, which takes a row's height
};

class PageWriter
{
public:
    // The header and footer arrays are held by reference, so they must outlive the writer, as they
    // do for render's local writer.
    PageWriter(DataGrid *grid, QPagedPaintDevice *device, QPainter &painter, const QString (&header)[3],
               const QString (&footer)[3], bool rules)
        : m_grid(grid), m_device(device), m_painter(painter), m_header(header), m_footer(footer), m_rules(rules)
    {
        GridModel *model = grid->gridModel();
        double gridWidth = 0;
        // Hidden columns are skipped; the widths of the others are summed to fit the page.
        for (int c = 0; c < model->columnCount(); ++c) {
            if (grid->isColumnHidden(c))
                continue;
            m_columns.push_back({c, double(grid->columnWidth(c)), model->alignmentOf(c),
                                 model->exportColumn(c).kind == TableExport::Column::Kind::Number});
            gridWidth += grid->columnWidth(c);
        }
        const double natural = device->logicalDpiX() / kScreenDpi;
        const double pageWidth = device->width();
        // natural maps screen pixels to device dots. A grid too wide for that shrinks to fit: for
        // a 600 dpi device, natural is 6.25; a 1000 px grid on a 4700-dot page prints at 4.7,
        // while a 500 px grid stays at 6.25.
        m_scale = gridWidth > 0 ? std::min(natural, pageWidth / gridWidth) : natural;
        // The page's size in grid pixels, the unit used from here on.
        m_width = pageWidth / m_scale;
        m_height = device->height() / m_scale;
        m_body = grid->font();
        // The grid's font with the print families and a fixed pixel size, so the printed size does
        // not follow the screen font's size.
        m_body.setFamilies(PrintFont::families());
        m_body.setPixelSize(kBodyPixels);
        m_bold = m_body;
        m_bold.setBold(true);
        m_title = m_bold;
        m_title.setPixelSize(kTitlePixels);
        // A row is one body line plus padding above and below: a 15 px line gives a 21 px row.
        m_line = QFontMetricsF(m_body, device).height();
        m_row = m_line + 2 * kCellPadding;
    }

    int write(const QString &before, const QString &after)
    {
        // One scale for the whole document, so all later drawing is in grid pixels.
        m_painter.scale(m_scale, m_scale);
        startPage();
        writeText(before);
        writeTitles();
        GridModel *model = m_grid->gridModel();
        for (int row = 0; row < model->rowCount(); ++row) {
            const std::vector<PrintCell> cells = cellsOf([model, row](int c) { return model->text(row, c); }, m_body);
            const double height = heightOf(cells, m_row);
            // A row that does not fit starts a new page with the titles repeated; footer rows
            // below do not repeat them.
            if (!fits(height)) {
                newPage();
                writeTitles();
            }
            writeRow(cells, m_body, false, false, model->rowColor(row), height);
        }
        for (int f = 0; f < m_grid->footerRowCount(); ++f) {
            const std::vector<PrintCell> cells = cellsOf([this, f](int c) { return m_grid->footerText(f, c); }, m_bold);
            const double height = heightOf(cells, m_row);
            if (!fits(height))
                newPage();
            writeRow(cells, m_bold, true, false, QColor(), height);
        }
        // Leaves half a line between the grid and the text after it.
        m_y += m_line / 2;
        writeText(after);
        finishPage();
        // m_page counts the pages started, so a write that ran gives at least 1.
        return m_page;
    }

private:
    double footerHeight() const
    {
        int lines = 0;
        for (const QString &t : m_footer)
            lines = std::max(lines, int(t.split(QLatin1Char('\n')).size()) * (t.isEmpty() ? 0 : 1));
        return lines > 0 ? lines * m_line + m_line / 2 : 0;
    }

    // The space ends above the footer, and with rules half a line higher still, to make room for
    // the rule.
    bool fits(double height) const { return m_y + height <= m_height - footerHeight() - (m_rules ? m_line / 2 : 0); }

    void drawBlock(const QString &text, double y, Qt::Alignment alignment, const QFont &font)
    {
        if (text.isEmpty())
            return;
        m_painter.setFont(font);
        const double lineHeight = QFontMetricsF(font, m_device).height();
        // Each page substitutes the page token itself; each line sits vertically centred in a slot
        // one line high.
        const QStringList lines = GridPrinter::substituted(text, m_page).split(QLatin1Char('\n'));
        for (qsizetype i = 0; i < lines.size(); ++i)
            m_painter.drawText(QRectF(0, y + i * lineHeight, m_width, lineHeight), int(alignment | Qt::AlignVCenter),
                               lines.at(i));
    }

    static int lineCount(const QString &text) { return text.isEmpty() ? 0 : int(text.split(QLatin1Char('\n')).size()); }

    void startPage()
    {
        ++m_page;
        m_y = 0;
        drawBlock(m_header[0], 0, Qt::AlignLeft, m_body);
        drawBlock(m_header[1], 0, Qt::AlignHCenter, m_title);
        drawBlock(m_header[2], 0, Qt::AlignRight, m_body);
        const double titleLine = QFontMetricsF(m_title, m_device).height();
        // The header is as tall as its tallest block, with the centre measured in the title font.
        // With no header, m_y stays 0 and no gap is left.
        const double height = std::max({lineCount(m_header[0]) * m_line, lineCount(m_header[1]) * titleLine,
                                        lineCount(m_header[2]) * m_line});
        if (height > 0)
            m_y = height + m_line / 2;
        if (m_rules) {
            // The rule is drawn a quarter line above where the rows begin.
            drawRule(m_y - m_line / 4);
            m_y += m_line / 2;
        }
    }

    void drawRule(double y)
    {
        m_painter.save();
        m_painter.setPen(QPen(Qt::black, 0));
        m_painter.drawLine(QPointF(0, y), QPointF(m_width, y));
        m_painter.restore();
    }

    void finishPage()
    {
        const double height = footerHeight();
        // With rules, the bottom rule is drawn even on a page without footer text.
        if (m_rules)
            drawRule(m_height - height - m_line / 4);
        if (height <= 0)
            return;
        const double y = m_height - height + m_line / 2;
        drawBlock(m_footer[0], y, Qt::AlignLeft, m_body);
        drawBlock(m_footer[1], y, Qt::AlignHCenter, m_body);
        drawBlock(m_footer[2], y, Qt::AlignRight, m_body);
    }

    void newPage()
    {
        finishPage();
        m_device->newPage();
        startPage();
    }

    void writeText(const QString &text)
    {
        if (text.isEmpty())
            return;
        // Each line is checked on its own, so a long text can run over several pages.
        for (const QString &line : text.split(QLatin1Char('\n'))) {
            if (!fits(m_line))
                newPage();
            drawBlock(line, m_y, Qt::AlignLeft, m_body);
            m_y += m_line;
        }
        m_y += m_line / 4;
    }

    // The titles, as high as the most lines one of them takes.
    void writeTitles()
    {
        GridModel *model = m_grid->gridModel();
        const auto titleOf = [model](int c) { return model->headerData(c, Qt::Horizontal).toString(); };
        // figures is false, so the title of a number column breaks into lines instead of
        // shrinking.
        const std::vector<PrintCell> cells = cellsOf(titleOf, m_bold, false);
        writeRow(cells, m_bold, true, true, QColor(), heightOf(cells, m_row));
    }

    // The cells of a row: a figure of a number column (not its title) fitted into its column on
    // one line, any other text broken into the lines the column needs.
    template<typename TextOf>
    std::vector<PrintCell> cellsOf(TextOf textOf, const QFont &font, bool figures = true) const
    {
        std::vector<PrintCell> cells;
        for (const PrintColumn &column : m_columns) {
            // TextFit gives the lines and the pixel size used. The scale is that size over the
            // font's: a figure fitted at 9 px in a 12 px font scales by 0.75.
            const TextFit::Fit fit = TextFit::fit(textOf(column.column), font, font.pixelSize(), kSmallestPixels,
                                                  column.width - 2 * kCellPadding, figures && column.number);
            // Only a cell of several lines keeps its height; a one-line cell takes the row's
            // height.
            cells.push_back({fit.lines.join(QLatin1Char('\n')), fit.size / font.pixelSize(), fit.lines.size() > 1 ? fit.height : 0});
        }
        return cells;
    }

    // The height a row needs for the lines of its cells, at least the given one.
    static double heightOf(const std::vector<PrintCell> &cells, double height)
    {
        for (const PrintCell &cell : cells)
            height = std::max(height, cell.height + 2 * kCellPadding);
        return height;
    }

    void writeRow(const std::vector<PrintCell> &cells, const QFont &font, bool shaded, bool centred, const QColor &ink, double height)
    {
        m_painter.setFont(font);
        double x = 0;
        for (std::size_t i = 0; i < cells.size(); ++i) {
            const PrintColumn &column = m_columns.at(i);
            const PrintCell &printed = cells.at(i);
            const QRectF cell(x, m_y, column.width, height);
            if (shaded)
                m_painter.fillRect(cell, QColor(235, 235, 235));
            // The border is drawn before the row's ink is set, so a coloured row keeps black cell
            // borders.
            m_painter.setPen(QPen(Qt::black, 0.5));
            m_painter.drawRect(cell);
            const QRectF inner = cell.adjusted(kCellPadding, 0, -kCellPadding, 0);
            const int alignment = int((centred ? Qt::AlignCenter : column.alignment) | Qt::AlignVCenter);
            if (ink.isValid())
                m_painter.setPen(ink);
            if (printed.scale < 1) {
                // Scaled as a whole: a font's sizes come in whole pixels, too coarse to fit a column.
                m_painter.save();
                m_painter.translate(inner.topLeft());
                m_painter.scale(printed.scale, printed.scale);
                // The rectangle is enlarged by the inverse scale, so once scaled it covers exactly
                // the inner cell.
                m_painter.drawText(QRectF(0, 0, inner.width() / printed.scale, inner.height() / printed.scale), alignment,
                                   printed.text);
                m_painter.restore();
            } else {
                m_painter.drawText(inner, alignment, printed.text);
            }
            x += column.width;
        }
        m_y += height;
    }

    DataGrid *m_grid;
    QPagedPaintDevice *m_device;
    QPainter &m_painter;
    const QString (&m_header)[3];
    const QString (&m_footer)[3];
    bool m_rules;
    std::vector<PrintColumn> m_columns;
    QFont m_body;
    QFont m_bold;
    QFont m_title;
    double m_scale = 1;
    double m_width = 0;
    double m_height = 0;
    double m_line = 0;
    double m_row = 0;
    double m_y = 0;
    int m_page = 0;
};

} // namespace

GridPrinter::GridPrinter(QObject *parent) : QObject(parent)
{
}

void GridPrinter::setPageHeader(const QString &left, const QString &centre, const QString &right)
{
    m_header[0] = left;
    m_header[1] = centre;
    m_header[2] = right;
}

void GridPrinter::setPageFooter(const QString &left, const QString &centre, const QString &right)
{
    m_footer[0] = left;
    m_footer[1] = centre;
    m_footer[2] = right;
}

QString GridPrinter::substituted(const QString &text, int page)
{
    // Replaces every page token and every date token; the date is written as yyyy-MM-dd.
    QString result = text;
    result.replace(QStringLiteral("&[Page]"), QString::number(page));
    result.replace(QStringLiteral("%[Today]"), QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")));
    return result;
}

int GridPrinter::render(DataGrid *grid, QPagedPaintDevice *device) const
{
    QPainter painter;
    // A device the painter cannot begin on gives 0 pages, which savePdf and the preview's print
    // treat as failure.
    if (!painter.begin(device))
        return 0;
    PageWriter writer(grid, device, painter, m_header, m_footer, m_rules);
    const int pages = writer.write(m_beforeGrid, m_afterGrid);
    painter.end();
    return pages;
}

bool GridPrinter::savePdf(DataGrid *grid, const QString &path) const
{
    // Worked out first, so that a failed render and a failed placing show the same message.
    const QString message = PrintFile::unwritableMessage(path);
    QByteArray bytes;
    {
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        QPdfWriter pdf(&buffer);
        // At 300 dpi the natural scale is 300 / 96, or 3.125.
        pdf.setResolution(300);
        pdf.setPageSize(QPageSize(QPageSize::A4));
        pdf.setPageMargins(QMarginsF(10, 10, 10, 10), QPageLayout::Millimeter);
        pdf.setTitle(substituted(m_header[1], 1).section(QLatin1Char('\n'), 0, 0));
        // When rendering fails, nothing is placed at the path.
        if (render(grid, &pdf) == 0) {
            MessageService::error(message, QStringLiteral("错误"), grid);
            return false;
        }
    }
    // Only a whole rendered file reaches the path; any error text that comes back is shown.
    const QString failed = PrintFile::placePdf(bytes, path, message);
    if (!failed.isEmpty())
        MessageService::error(failed, QStringLiteral("错误"), grid);
    return failed.isEmpty();
}

void GridPrinter::preview(DataGrid *grid) const
{
    // Modal: the call returns only once the dialog has closed.
    GridPreviewDialog dialog(this, grid);
    dialog.exec();
}

} // namespace qwn
