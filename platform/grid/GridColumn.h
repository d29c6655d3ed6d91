#pragma once

#include <QColor>
#include <QList>
#include <QStringList>
#include <QString>
#include <QVariant>
#include <Qt>

#include <functional>

namespace qwn {

// One cell of a grid's footer: nothing, the sum of the column's field over the visible rows,
// the number of visible rows, or a fixed text.
struct GridFooter
{
    enum class Kind { None, Sum, Count, Text };
    Kind kind = Kind::None;
    QString text;   // the fixed text of Kind::Text
    QString format; // the display format of a sum; empty takes the column's

    static GridFooter sum(const QString &format = QString()) { return {Kind::Sum, QString(), format}; }
    static GridFooter count() { return {Kind::Count, QString(), QString()}; }
    static GridFooter fixed(const QString &text) { return {Kind::Text, text, QString()}; }
};

// One column of a data grid as a window sets it up. A column without a field shows nothing.
// A window's set-up reads as a table:
//   {{"DrugName", "通用名", 120}, GridColumn("InStockTotal", "数量", 60, "0.00").withFooter(GridFooter::sum())}
struct GridColumn
{
    GridColumn() = default;
    GridColumn(const QString &field, const QString &columnTitle, int columnWidth = 64,
               const QString &format = QString(), Qt::Alignment align = {})
        : fieldName(field), title(columnTitle), width(columnWidth), alignment(align), displayFormat(format)
    {
    }

    // A copy with one more footer row, or hidden.
    GridColumn withFooter(const GridFooter &footer) const
    {
        GridColumn copy = *this;
        copy.footers.append(footer);
        return copy;
    }
    GridColumn hidden() const
    {
        GridColumn copy = *this;
        copy.visible = false;
        return copy;
    }
    // A copy the user types into (see DataGrid::setCellCommit), or drawn in its own colour and weight.
    GridColumn editing() const
    {
        GridColumn copy = *this;
        copy.editable = true;
        return copy;
    }
    // A copy whose editor offers these texts to choose from (see DataGrid::setCellCommit).
    GridColumn withPickList(const QStringList &items) const
    {
        GridColumn copy = editing();
        copy.pickList = items;
        return copy;
    }
    // A copy drawn as a tick box over a 0/1 field; a click writes through DataGrid::setTickCommit.
    GridColumn ticking() const
    {
        GridColumn copy = *this;
        copy.tick = true;
        return copy;
    }
    // A copy whose title is drawn on its own background (read-only columns of an editable grid).
    GridColumn titledOn(const QColor &background) const
    {
        GridColumn copy = *this;
        copy.titleBackground = background;
        return copy;
    }
    GridColumn styled(const QColor &color, bool boldText) const
    {
        GridColumn copy = *this;
        copy.textColor = color;
        copy.bold = boldText;
        return copy;
    }
    // A copy whose cells show text(value) instead of the value's own text (a flag shown as a word);
    // what is printed and saved follows it too.
    GridColumn withText(std::function<QString(const QVariant &value)> text) const
    {
        GridColumn copy = *this;
        copy.valueText = std::move(text);
        return copy;
    }
    // A copy drawn in the currency-digit style of ledger paper: the amount to the fen, one digit
    // in each of `digits` narrow cells headed 分 角 元 十 百 千 万 ... under the title. Only the
    // screen draws it so; printing and saving keep the plain number.
    GridColumn withCurrencyDigits(int digits = 10) const
    {
        GridColumn copy = *this;
        copy.currencyDigits = digits;
        return copy;
    }
    // The headings of the digit cells of a currency column, from the left (亿 ... 元 角 分).
    static QStringList currencyDigitTitles(int digits)
    {
        static const QStringList fromFen{QStringLiteral("分"), QStringLiteral("角"), QStringLiteral("元"), QStringLiteral("十"),
                                         QStringLiteral("百"), QStringLiteral("千"), QStringLiteral("万"), QStringLiteral("十"),
                                         QStringLiteral("百"), QStringLiteral("千"), QStringLiteral("亿"), QStringLiteral("十"),
                                         QStringLiteral("百"), QStringLiteral("千")};
        QStringList titles;
        for (int i = qMin(digits, int(fromFen.size())) - 1; i >= 0; --i)
            titles << fromFen.at(i);
        return titles;
    }
    // A column without a field that numbers the rows from 1 in the order they are shown, so
    // the numbers stay 1, 2, 3... after ordering and filtering.
    static GridColumn rowNumbers(const QString &columnTitle = QStringLiteral("序号"), int columnWidth = 40)
    {
        GridColumn column(QString(), columnTitle, columnWidth, QString(), Qt::AlignRight);
        column.rowNumber = true;
        return column;
    }

    QString fieldName;
    QString title;          // empty shows the field name
    int width = 64;         // pixels
    Qt::Alignment alignment = {}; // none: numbers to the right, everything else to the left
    QString displayFormat;  // see DisplayFormat
    bool visible = true;
    bool rowNumber = false; // see rowNumbers()
    bool editable = false;  // see editing()
    QStringList pickList;   // see withPickList()
    bool tick = false;      // see ticking()
    QColor titleBackground; // see titledOn(); invalid: the header's own
    QColor textColor;       // invalid: the grid's own; a row's colour wins over it
    bool bold = false;      // the column's texts in bold (a figure the user looks for first)
    QList<GridFooter> footers; // one per footer row, from the top
    std::function<QString(const QVariant &value)> valueText; // see withText()
    int currencyDigits = 0; // see withCurrencyDigits(); 0: drawn as text
};

} // namespace qwn
