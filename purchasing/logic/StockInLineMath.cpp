#include "purchasing/StockInLineMath.h"

#include "common/TextForms.h"
#include "data/NumberText.h"
#include "money/Money.h"

#include <algorithm>

namespace qwn::StockInLineMath {

namespace {

using namespace StockInColumn;

// A cell the user types (quantity, prices), read without the exponent form: "1e3" is no number.
bool read(const StockInLine &line, int column, double *value)
{
    return readPlainNumberText(line.cells.value(column), value, NumberSign::Any);
}

// The tax rate, which the drug's record fills in.
bool readRate(const StockInLine &line, double *value)
{
    return readNumberText(line.cells.value(TaxRate), value);
}

QDate dateOf(const QString &typed)
{
    return QDate::fromString(normalizeDateText(typed.trimmed()), QStringLiteral("yyyy-M-d"));
}

int otherDate(int column)
{
    return column == ManufacturerTime ? ValidTime : ManufacturerTime;
}

// The shelf life in months of the line's drug as the window found it; false when none is known.
bool shelfMonths(const QString &shelfLife, int *months)
{
    bool ok = false;
    *months = shelfLife.trimmed().toInt(&ok);
    return ok && *months >= 0;
}

// The other date that source in column makes with the shelf life ("0" counts as one month).
QDate madeFrom(int column, const QDate &source, int months)
{
    months = std::max(months, 1);
    return column == ManufacturerTime ? source.addMonths(months).addDays(-1) : source.addMonths(-months).addDays(1);
}

// Whether the line holds the dates the window made on it, the cell of column read as before.
bool holdsMadeDates(const StockInLine &line, int column, const QString &before)
{
    const MadeDate &made = line.madeDate;
    const auto at = [&](int c) { return dateOf(c == column ? before : line.cell(c)); };
    return made.column != 0 && at(made.column) == made.made && at(otherDate(made.column)) == made.source;
}

// The other date made from the date in column, which the line then remembers; it goes when
// column holds no date.
void makeOtherDate(StockInLine &line, int column, int months)
{
    const int other = otherDate(column);
    const QDate from = dateOf(line.cell(column));
    line.madeDate = {};
    line.setCell(other, QString());
    if (!from.isValid())
        return;
    const QDate made = madeFrom(column, from, months);
    line.setCell(other, made.toString(QStringLiteral("yyyy-MM-dd")));
    line.madeDate = {other, made, from};
}

} // namespace

QString amountText(double value)
{
    return money::lineText(value);
}

QString priceText(double value)
{
    return money::finePriceText(value);
}

void recalculate(StockInLine &line, int column)
{
    double quantity = 0, price = 0, rate = 0, inclusive = 0;
    const bool hasQuantity = read(line, Quantity, &quantity);
    const bool hasPrice = read(line, Price, &price);
    const bool hasRate = readRate(line, &rate);
    const double factor = 1 + rate / 100;
    if (column == Quantity || column == Price) {
        if (hasQuantity && hasPrice) {
            line.setCell(Amount, amountText(quantity * price));
            if (hasRate)
                line.setCell(TaxAmount, amountText(quantity * price * factor));
        }
        if (hasPrice && hasRate)
            line.setCell(TaxPrice, amountText(price * factor));
    } else if (column == TaxPrice && read(line, TaxPrice, &inclusive)) {
        if (hasQuantity && hasRate)
            line.setCell(Amount, amountText(quantity * inclusive / factor));
        if (hasQuantity)
            line.setCell(TaxAmount, amountText(quantity * inclusive));
        if (!line.cell(Price).isEmpty() && hasRate)
            line.setCell(Price, priceText(inclusive / factor));
    }
}

void followDate(StockInLine &line, int column, const QString &before, const QString &shelfLife)
{
    const QDate was = dateOf(before);
    if (dateOf(line.cell(column)) == was)
        return;
    const bool remembered = holdsMadeDates(line, column, before);
    const bool correctsMadeDate = remembered && line.madeDate.column == column;
    line.madeDate = {};
    int months = 0;
    if (correctsMadeDate || !shelfMonths(shelfLife, &months))
        return;
    const QString standing = line.cell(otherDate(column));
    if (remembered || standing.isEmpty() || (was.isValid() && dateOf(standing) == madeFrom(column, was, months)))
        makeOtherDate(line, column, months);
}

void followDrug(StockInLine &line, const QString &shelfLife)
{
    const int made = line.madeDate.column;
    int months = 0;
    if (made == 0 || !shelfMonths(shelfLife, &months))
        return;
    if (holdsMadeDates(line, made, line.cell(made)))
        makeOtherDate(line, otherDate(made), months);
    else
        line.madeDate = {};
}

void applyPickedPrice(StockInLine &line, double price)
{
    if (price == 0) {
        for (int column : {Price, Amount, TaxPrice, TaxAmount})
            line.setCell(column, QStringLiteral("0"));
        return;
    }
    double quantity = 0, rate = 0;
    read(line, Quantity, &quantity);
    readRate(line, &rate);
    const double factor = 1 + rate / 100;
    line.setCell(Price, priceText(price));
    line.setCell(Amount, amountText(price * quantity));
    line.setCell(TaxPrice, amountText(price * factor));
    line.setCell(TaxAmount, amountText(price * quantity * factor));
}

} // namespace qwn::StockInLineMath
