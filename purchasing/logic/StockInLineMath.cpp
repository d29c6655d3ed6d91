#include "purchasing/StockInLineMath.h"

#include "common/TextForms.h"
#include "data/NumberText.h"
#include "money/Money.h"

#include <algorithm>

namespace qwn::StockInLineMath {

namespace {

using namespace StockInColumn;

bool read(const StockInLine &line, int column, double *value)
{
    return readNumberText(line.cells.value(column), value);
}

QDate dateOf(const QString &typed)
{
    return QDate::fromString(normalizeDateText(typed.trimmed()), QStringLiteral("yyyy-M-d"));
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
    const bool hasRate = read(line, TaxRate, &rate);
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

std::optional<QString> fillDates(StockInLine &line, int column, const QString &shelfLife, const QString &madeBefore)
{
    const int other = column == ManufacturerTime ? ValidTime : ManufacturerTime;
    const QString standing = line.cell(other);
    if (!standing.isEmpty() && standing != madeBefore)
        return std::nullopt;
    bool ok = false;
    const int months = shelfLife.trimmed().toInt(&ok);
    const QDate from = dateOf(line.cell(column));
    QString made;
    if (ok && months >= 0 && from.isValid()) {
        const int span = std::max(months, 1);
        const QDate date = column == ManufacturerTime ? from.addMonths(span).addDays(-1) : from.addMonths(-span).addDays(1);
        made = date.toString(QStringLiteral("yyyy-MM-dd"));
    }
    line.setCell(other, made);
    return made.isEmpty() ? std::nullopt : std::optional<QString>(made);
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
    read(line, TaxRate, &rate);
    const double factor = 1 + rate / 100;
    line.setCell(Price, priceText(price));
    line.setCell(Amount, amountText(price * quantity));
    line.setCell(TaxPrice, amountText(price * factor));
    line.setCell(TaxAmount, amountText(price * quantity * factor));
}

} // namespace qwn::StockInLineMath
