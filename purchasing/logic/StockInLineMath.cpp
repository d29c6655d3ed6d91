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

// A date made in column from the source date for the drug, whatever form the texts are written in.
QString madeKey(const StockInLine &line, int column, const QString &made, const QString &source)
{
    return QStringLiteral("%1|%2|%3|%4").arg(line.drugKey()).arg(column).arg(dateOf(made).toString(Qt::ISODate), dateOf(source).toString(Qt::ISODate));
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
    bool ok = false;
    const int shelfMonths = shelfLife.trimmed().toInt(&ok);
    const QDate from = dateOf(line.cell(column));
    const QDate was = dateOf(before);
    if (!ok || shelfMonths < 0 || from == was)
        return;
    const int months = std::max(shelfMonths, 1);
    const bool production = column == ManufacturerTime;
    const auto made = [&](const QDate &source) { return production ? source.addMonths(months).addDays(-1) : source.addMonths(-months).addDays(1); };
    const int other = production ? ValidTime : ManufacturerTime;
    const QString standing = line.cell(other);
    if (!standing.isEmpty() && (!was.isValid() || dateOf(standing) != made(was)))
        return;
    line.setCell(other, from.isValid() ? made(from).toString(QStringLiteral("yyyy-MM-dd")) : QString());
}

void DateFollower::follow(StockInLine &line, int column, const QString &before, const QString &shelfLife)
{
    const int other = column == ManufacturerTime ? ValidTime : ManufacturerTime;
    if (dateOf(before).isValid() && m_made.contains(madeKey(line, column, before, line.cell(other))))
        return;
    const QString standing = line.cell(other);
    followDate(line, column, before, shelfLife);
    if (line.cell(other) != standing && !line.cell(other).isEmpty())
        m_made.insert(madeKey(line, other, line.cell(other), line.cell(column)));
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
