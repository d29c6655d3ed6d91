/*
 * Turns a picker search type into its caption, its F3 successor, its stored Ziva.Ini value and its
 * SQL condition, and builds the picker statements from those conditions. The stock search and
 * stock list statements end in the expiry-then-batch order and the finder statements in the
 * name-then-expiry order; only the pinyin finder search, the by-name search and the first list
 * limit the rows to IsChecked='1'.
 */
#include "masterdata/PickerSearch.h"

#include "common/IniFile.h"

namespace qwn {

// Starts as a null QDateTime until something assigns it.
QDateTime gPickerToday;

namespace {

const QString kSection = QStringLiteral("searchF3");
const QString kKey = QStringLiteral("DrugInfoSearch");
const Sql kOrderFinder(" Order by DrugName,ValidTime");
// The stock search picker lists a drug's first-expiring batch first, so the usual first pick ships
// the oldest stock; batches expiring on one day follow their batch numbers, not the stored order.
const Sql kOrderStockSearch(" order by DrugName,ValidTime,PasselNO");

bool isType(int type)
{
    // True for 0 to 3 only; the caption, the F3 step and the stored value all treat any other
    // number as pinyin.
    return type >= SearchPinyin && type <= SearchDrugName;
}

} // namespace

QString pickerSearchCaption(int type)
{
    switch (type) {
    case SearchBarCode:
        return QStringLiteral("条形码");
    case SearchDrugNo:
        return QStringLiteral("药品编号");
    case SearchDrugName:
        return QStringLiteral("通用名");
    default:
        return QStringLiteral("拼音编码");
    }
}

int nextPickerSearchType(int type)
{
    // Wraps with modulo: 2 gives 3 and 3 gives 0, while an out-of-range number such as 7 restarts
    // at pinyin (0).
    return isType(type) ? (type + 1) % 4 : SearchPinyin;
}

int storedPickerSearchType()
{
    bool ok = false;
    // Blanks around the stored number are dropped before parsing, so " 2 " reads as 2; "x" or "9"
    // fall back to 0.
    const int type = readIniItem(kSection, kKey).trimmed().toInt(&ok);
    return ok && isType(type) ? type : SearchPinyin;
}

void storePickerSearchType(int type)
{
    // Stored unchecked; a number outside 0 to 3 is only corrected when it is next read.
    writeIniItem(kSection, kKey, QString::number(type));
}

Sql pickerSearchCondition(int type, const QString &text, const QString &likePrefix)
{
    switch (type) {
    case SearchBarCode:
        return Sql("Item_Code=") + Sql::text(text);
    case SearchDrugNo:
        return Sql("DrugNo like ") + Sql::likeStart(text);
    case SearchDrugName:
        return Sql("DrugName like ") + Sql::likeStart(text);
    default:
        // Only the pinyin case trims and upper-cases the text; the bar code, number and name texts
        // go in as given.
        return Sql("Upper(PY_Code) like ") + Sql::likeStart(text.trimmed().toUpper(), likePrefix.trimmed());
    }
}

namespace PickerSql {

Sql hiddenInvoiceCondition(const QString &invoiceNo)
{
    // An empty code yields an empty Sql, so the statement gets no dangling " and ".
    if (invoiceNo.isEmpty())
        return Sql();
    return Sql(" and InVoiceNo<>") + Sql::text(invoiceNo);
}

Sql columnList(const QStringList &columns)
{
    QList<Sql> names;
    for (const QString &column : columns)
        names.append(Sql::name(column));
    return Sql::join(names, ",");
}

Sql stockSearch(int top, const Sql &condition, const QString &invoiceNo)
{
    // The condition follows a fixed "and ", so it must not be empty.
    return Sql("Select Top ") + Sql::integer(top) + " * from viewStock Where InStockTotal>0 and " + condition
        + hiddenInvoiceCondition(invoiceNo) + kOrderStockSearch;
}

Sql stockListAll(const Sql &columns, const QString &invoiceNo)
{
    return Sql("select ") + columns + " from ViewStock where InStockTotal>0 " + hiddenInvoiceCondition(invoiceNo) + kOrderStockSearch;
}

Sql finderSearch(int type, const Sql &condition, const QString &warehouse)
{
    // Only the pinyin search keeps to approved rows; the other types match any drug with stock.
    Sql sql = type == SearchPinyin ? Sql("Select * from viewStock Where InStockTotal>0 and IsChecked='1' and ")
                                   : Sql("Select * from viewStock Where InStockTotal>0 and ");
    sql += condition;
    if (!warehouse.isEmpty() && warehouse != QStringLiteral("全部"))
        sql += Sql(" and CabinetName=") + Sql::text(warehouse);
    return sql + kOrderFinder;
}

Sql finderByName(const QString &name)
{
    return Sql("Select * from viewStock Where InStockTotal>0 and IsChecked='1' and DrugName like ") + Sql::likeStart(name) + kOrderFinder;
}

Sql finderFirstList(bool editLine, double pickAmount, int pickStockId)
{
    // A changed line that already has an amount lists only its own batch, with no Top; otherwise
    // up to 50 rows while editing a line and 100 for a new one.
    if (editLine && pickAmount > 0)
        return Sql("Select * from viewStock Where InStockTotal>0 and IsChecked='1' and Stock_ID=") + Sql::key(pickStockId) + kOrderFinder;
    return Sql("Select Top ") + Sql::integer(editLine ? 50 : 100) + " * from viewStock Where InStockTotal>0 and IsChecked='1'" + kOrderFinder;
}

Sql drugSearch(int top, const Sql &condition)
{
    // There is no order by, so which rows the Top keeps is left to the server.
    return Sql("Select Top ") + Sql::integer(top) + " * from DrugInfo Where " + condition;
}

Sql drugListAll(const Sql &columns)
{
    return Sql("select ") + columns + " from DrugInfo order by DrugName";
}

} // namespace PickerSql

} // namespace qwn
