#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace qwn {

// The raw receipt's paper: 32 columns of the receipt printer. The printer takes GB18030; an ASCII
// character is one byte and one column, every other character (two or four bytes) is one
// double-width glyph of two columns.
constexpr int kReceiptColumns = 32;

int receiptColumns(const QString &text);

// The text right-aligned (left-aligned) in a field of `width` columns; a longer text is kept whole.
QString rightInColumns(const QString &text, int width);
QString leftInColumns(const QString &text, int width);
// The text centred on the paper; a text as wide as the paper or wider starts at its left edge.
QString centredOnPaper(const QString &text);

// A line of fields side by side, each field after the first with the blank that parts it from the
// one before, as on the paper. A field that would pass the paper's edge starts a line of its own,
// without that blank; a field wider than the paper by itself is broken at the edge.
QStringList fieldsOnPaper(const QStringList &fields);
// A text broken at the paper's edge into lines of at most 32 columns, a character kept whole.
QStringList brokenAtEdge(const QString &text);

// The figures of a receipt's lines (quantity, price, amount), each right-aligned in its column.
// The columns are 13, 9 and 9 wide and end at column 31 as long as every value leaves a blank
// before it; a longer price or amount widens its column at the quantity's cost, down to the
// longest quantity and to the 9 columns of the heading's "名称 数量"; when the three still do
// not fit the paper, each line's amount goes on a line of its own, under its column.
class FigureColumns
{
public:
    struct Figures
    {
        QString quantity;
        QString price;
        QString amount;
    };

    explicit FigureColumns(const QList<Figures> &rows);

    // The heading of the three columns after the name's title: "名称     数量     单价     金额".
    QString heading(const QString &priceTitle) const;
    QStringList lines(const Figures &figures) const;

private:
    int m_quantity = 13;
    int m_price = 9;
    int m_amount = 9;
    bool m_amountApart = false;
};

} // namespace qwn
