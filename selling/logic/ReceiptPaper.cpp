/*
 * Measures receipt text in printer columns and fits it to the paper. ASCII characters take one
 * column and every other character takes two. The width helpers pad text to a column or centre it
 * on the paper. brokenAtEdge and fieldsOnPaper break text into lines that stay within
 * kReceiptColumns. FigureColumns measures all the figures of a receipt once, then lays out the
 * heading and each body line's quantity, price and amount in shared columns. When the three
 * figures cannot share one line, FigureColumns moves the amount to a line of its own.
 */
#include "selling/ReceiptPaper.h"

namespace qwn {

namespace {

// The figures end one column short of the paper's edge, as the receipt's lines always have.
constexpr int kFiguresEnd = kReceiptColumns - 1;

int characterColumns(char32_t character)
{
    // Any character at or above 0x80 counts as two columns. For example, "收银:" with an ASCII colon
    // takes 5 columns.
    return character < 0x80 ? 1 : 2;
}

QString withoutTrailingBlanks(QString text)
{
    while (text.endsWith(QLatin1Char(' ')))
        text.chop(1);
    return text;
}

QString withoutLeadingBlanks(const QString &text)
{
    qsizetype start = 0;
    while (start < text.size() && text.at(start) == QLatin1Char(' '))
        ++start;
    return text.mid(start);
}

} // namespace

int receiptColumns(const QString &text)
{
    int width = 0;
    // toUcs4 is used so that a character outside the BMP is counted once, not as two UTF-16 units.
    for (const char32_t character : text.toUcs4())
        width += characterColumns(character);
    return width;
}

QString rightInColumns(const QString &text, int width)
{
    const int used = receiptColumns(text);
    // Text already at or over the width is returned unchanged, never cut.
    return used >= width ? text : QString(width - used, QLatin1Char(' ')) + text;
}

QString leftInColumns(const QString &text, int width)
{
    const int used = receiptColumns(text);
    return used >= width ? text : text + QString(width - used, QLatin1Char(' '));
}

QString centredOnPaper(const QString &text)
{
    const int width = receiptColumns(text);
    // The spare columns are halved and rounded down. For example, a 10-column title gets 11
    // leading blanks on 32 columns.
    return width >= kReceiptColumns ? text : QString((kReceiptColumns - width) / 2, QLatin1Char(' ')) + text;
}

QStringList brokenAtEdge(const QString &text)
{
    QStringList lines;
    QString line;
    int width = 0;
    for (const char32_t character : text.toUcs4()) {
        const int columns = characterColumns(character);
        // A line breaks before any character that would pass the edge. So a two-column character
        // reaching column 32 starts the next line, and the first line keeps 31 columns. Empty text
        // still gives one empty line.
        if (width + columns > kReceiptColumns) {
            lines << line;
            line.clear();
            width = 0;
        }
        line += QString::fromUcs4(&character, 1);
        width += columns;
    }
    lines << line;
    return lines;
}

QStringList fieldsOnPaper(const QStringList &fields)
{
    QStringList parts;
    QString line;
    for (qsizetype i = 0; i < fields.size(); ++i) {
        // The first field always starts the line. Each later field joins the current line only if
        // the joined text fits within the paper.
        if (i == 0 || receiptColumns(line + fields.at(i)) <= kReceiptColumns) {
            line += fields.at(i);
        } else {
            parts << withoutTrailingBlanks(line);
            line = withoutLeadingBlanks(fields.at(i));
        }
    }
    parts << line;
    QStringList lines;
    for (const QString &part : parts)
        lines << brokenAtEdge(part);
    return lines;
}

FigureColumns::FigureColumns(const QList<Figures> &rows)
{
    int quantity = 0;
    for (const Figures &row : rows) {
        quantity = qMax(quantity, receiptColumns(row.quantity));
        // A blank before the price and the amount keeps them apart from the value before.
        m_price = qMax(m_price, receiptColumns(row.price) + 1);
        m_amount = qMax(m_amount, receiptColumns(row.amount) + 1);
    }
    // The quantity's column is wide enough for the heading's "名称 数量".
    m_quantity = qMax(qMax(quantity, 9), kFiguresEnd - m_price - m_amount);
    // If the three columns still exceed the paper, the amount moves to its own line. The quantity
    // column then takes at least 13 columns, and m_amount becomes whatever is left before
    // kFiguresEnd.
    if (m_quantity + m_price + m_amount > kReceiptColumns) {
        m_amountApart = true;
        m_quantity = qMax(quantity, 13);
        m_amount = kFiguresEnd - m_quantity - m_price;
    }
}

QString FigureColumns::heading(const QString &priceTitle) const
{
    // "名称" already takes 4 columns, so the quantity heading is right-aligned within the remaining
    // m_quantity - 4.
    return QStringLiteral("名称") + rightInColumns(QStringLiteral("数量"), m_quantity - 4) + rightInColumns(priceTitle, m_price)
        + rightInColumns(QStringLiteral("金额"), m_amount);
}

QStringList FigureColumns::lines(const Figures &figures) const
{
    const QString quantityAndPrice = rightInColumns(figures.quantity, m_quantity) + rightInColumns(figures.price, m_price);
    if (m_amountApart)
        return {quantityAndPrice, rightInColumns(figures.amount, kFiguresEnd)};
    return {quantityAndPrice + rightInColumns(figures.amount, m_amount)};
}

} // namespace qwn
