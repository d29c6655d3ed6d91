/*
 * Describes the drug editor's columns and fills a DrugRecord from a drug list's current row.
 * columns() is one static table giving each column its write kind and editor tab, and column()
 * finds an entry in it by case-insensitive name. The pick lists are static as well, and their
 * positions are what gets stored. fromCurrentRow walks the table and turns each field into the
 * editor's text form according to its kind, skipping fields the dataset lacks and the approval
 * column.
 */
#include "masterdata/DrugRecord.h"

#include "data/ClientDataSet.h"

namespace qwn {

namespace {

using K = DrugValueKind;
// These match DrugColumn::tab: editor tabs 0 to 3, and -1 for columns with no visible box.
constexpr int A = 0, B = 1, C = 2, D = 3, Hidden = -1;

bool isPrice(const QString &column)
{
    static const QStringList prices = {QStringLiteral("RetailMoney"), QStringLiteral("TradePrice"), QStringLiteral("TradePrice2"),
                                       QStringLiteral("DeDuctMoney"), QStringLiteral("ReturnMoney"), QStringLiteral("Retail1"),
                                       QStringLiteral("Retail2"),     QStringLiteral("Retail3"),    QStringLiteral("Retail4"),
                                       QStringLiteral("ShlV")};
    // The match ignores case, so "retailmoney" counts as a price.
    return prices.contains(column, Qt::CaseInsensitive);
}

bool isLicenceNumber(const QString &column)
{
    // These comparisons are case-sensitive. The three licence numbers are read without trimming,
    // so their spaces survive.
    return column == QLatin1String("Sp_xkzhm") || column == QLatin1String("Sp_yyzzhm") || column == QLatin1String("sp_gsphm");
}

// The list position of a stored number; fallback when it is empty or no whole number.
int positionOf(const Field &field, int fallback)
{
    // For example, " 2 " gives 2, while "", "x" or "2.5" all give the fallback.
    bool ok = false;
    const int position = field.asString().trimmed().toInt(&ok);
    return ok ? position : fallback;
}

QString flagText(bool on)
{
    return on ? QStringLiteral("1") : QStringLiteral("0");
}

} // namespace

const QList<DrugColumn> &DrugRecord::columns()
{
    // The order is the column order of the insert statement. The table is static, so pointers into
    // it returned by column() stay valid for the program's life.
    static const QList<DrugColumn> list = {
        {"DrugNo", K::Text, A},          {"PY_Code", K::Text, A},          {"SecondName", K::Text, A},
        {"DrugName", K::Text, A},        {"DrugSpec", K::Text, A},         {"DrugUnit", K::Text, A},
        {"Item_Code", K::Text, A},       {"DrugType", K::Text, B},         {"DrugType1", K::Text, B},
        {"DrugType2", K::Text, B},       {"DrugKind", K::Text, A},         {"PassNo", K::Text, A},
        {"MedicamentType", K::Text, A},  {"RegisterNO", K::Text, A},       {"AllowNo", K::Text, A},
        {"ValidTime", K::Number, A},     {"UpperLevel", K::Number, A},     {"LowLevel", K::Number, A},
        {"DrugNation", K::TextFlag, B},  {"IsSpecial", K::TextFlag, B},    {"Manufacturer", K::Text, A},
        {"DrugApply", K::Text, A},       {"isChecked", K::Approval, Hidden}, {"ybbh", K::Text, C},
        {"ybmc", K::Text, C},            {"ybflag", K::QuotedDigit, C},    {"zfbl", K::Number, C},
        {"yplb", K::Integer, C},         {"TypeID", K::Text, Hidden},      {"RetailMoney", K::Number, A},
        {"TradePrice", K::Number, A},    {"TradePrice2", K::Number, A},    {"DeDuctMoney", K::Number, A},
        {"ReturnMoney", K::Number, A},   {"Retail1", K::Number, A},        {"Retail2", K::Number, A},
        {"Retail3", K::Number, A},       {"Retail4", K::Number, A},        {"ShlV", K::Number, A},
        {"ShelfNumber", K::Text, A},     {"isSy", K::Bit, D},              {"sp_syrq", K::Date, D},
        {"Sp_xkzhm", K::Text, D},        {"Sp_xkzxq", K::Date, D},         {"Sp_yyzzhm", K::Text, D},
        {"Sp_yyzzxq", K::Date, D},       {"sp_gsphm", K::Text, D},         {"sp_gspxq", K::Date, D},
        {"sp_htksrq", K::Date, D},       {"sp_htjsrq", K::Date, D},        {"lrrq", K::Date, D},
        {"cflb", K::Integer, D},         {"id", K::Text, Hidden},          {"pid", K::Text, Hidden},
        {"Leve", K::Integer, Hidden},    {"DisUse", K::Bit, B},            {"NotZk", K::Bit, B},
        {"QuYu", K::Text, A},            {"yhfs", K::QuotedDigit, A},      {"gspys", K::QuotedDigit, A},
        {"isTj", K::Bit, B},
    };
    return list;
}

const DrugColumn *DrugRecord::column(const QString &name)
{
    for (const DrugColumn &column : columns()) {
        // The first case-insensitive match wins, so "drugno" finds DrugNo. An unknown name gives
        // nullptr.
        if (name.compare(QLatin1String(column.name), Qt::CaseInsensitive) == 0)
            return &column;
    }
    return nullptr;
}

const QStringList &DrugRecord::insuranceTypes()
{
    // ybflag stores the position in this list: 0 or 1.
    static const QStringList items = {QStringLiteral("非医保药品"), QStringLiteral("医保药品")};
    return items;
}

const QStringList &DrugRecord::drugClasses()
{
    static const QStringList items = {QStringLiteral("OTC"), QStringLiteral("处方药")};
    return items;
}

const QStringList &DrugRecord::prescriptionTypes()
{
    // The empty entry at position 0 stands for no prescription type, which is how cflb 0 is shown.
    static const QStringList items = {QString(), QStringLiteral("单轨制处方"), QStringLiteral("双轨制处方")};
    return items;
}

const QStringList &DrugRecord::maintenanceModes()
{
    static const QStringList items = {QStringLiteral("常规养护"), QStringLiteral("重点养护"), QStringLiteral("不需养护")};
    return items;
}

const QStringList &DrugRecord::acceptanceTypes()
{
    static const QStringList items = {QStringLiteral("普通药品"), QStringLiteral("医疗器械"), QStringLiteral("进口药品"),
                                      QStringLiteral("中 药 材")};
    return items;
}

DrugRecord DrugRecord::fromCurrentRow(ClientDataSet &list)
{
    DrugRecord record;
    for (const DrugColumn &column : columns()) {
        const QString name = QLatin1String(column.name);
        // Skipped columns are never set, so value() returns an empty string for them.
        if (list.fieldIndex(name) < 0 || column.kind == K::Approval)
            continue;
        const Field field = list.fieldByName(name);
        QString value;
        switch (column.kind) {
        case K::Text:
            value = isLicenceNumber(name) ? field.asString() : field.asString().trimmed();
            break;
        case K::Number:
            // An empty zfbl becomes "1" and an empty price becomes "0". Other empty numbers, such
            // as ValidTime or UpperLevel, stay empty.
            value = field.asBoxText().trimmed();
            if (value.isEmpty())
                value = name == QLatin1String("zfbl") ? QStringLiteral("1") : (isPrice(name) ? QStringLiteral("0") : value);
            break;
        case K::TextFlag:
            // Only a stored "1" after trimming is on: "", "Y" or "2" all give "0".
            value = flagText(field.asString().trimmed() == QLatin1String("1"));
            break;
        case K::Bit:
            // NULL reads as off.
            value = flagText(!field.isNull() && field.asBoolean());
            break;
        case K::QuotedDigit:
            if (name == QLatin1String("ybflag")) {
                const int position = positionOf(field, 0);
                // For example, "1" gives "医保药品" and an empty field gives position 0, "非医保药品". A
                // position outside the list, such as "5" or "-1", gives an empty text, because
                // QList::value returns a default value.
                value = insuranceTypes().value(position);
            } else {
                // This covers yhfs and gspys. An empty or non-numeric field gives "0"; a stored
                // "-1" stays "-1".
                value = QString::number(positionOf(field, 0));
            }
            break;
        case K::Integer:
            if (name == QLatin1String("yplb")) {
                const QString text = field.asString().trimmed();
                // For example, "2" or an empty field gives "-1", meaning no choice in the list.
                value = text == QLatin1String("0") || text == QLatin1String("1") ? text : QStringLiteral("-1");
            } else if (name == QLatin1String("cflb")) {
                // No type stored, or one the list does not hold: the empty entry, saved back as 0.
                const int position = positionOf(field, 0);
                // For example, "2" stays 2, while "3", "-1", NULL or empty all give 0.
                value = QString::number(position >= 0 && position < prescriptionTypes().size() ? position : 0);
            } else {
                // Leve, the only other Integer column, is taken as its trimmed text.
                value = field.asString().trimmed();
            }
            break;
        case K::Date:
            // Only the date part is kept. A NULL field gives an empty text.
            value = field.isNull() ? QString() : field.asDateTime().date().toString(QStringLiteral("yyyy-MM-dd"));
            break;
        case K::Approval:
            break;
        }
        // Every column read from the dataset is set, even to an empty text, so each one takes part
        // in the statements.
        record.setValue(name, value);
    }
    return record;
}

} // namespace qwn
