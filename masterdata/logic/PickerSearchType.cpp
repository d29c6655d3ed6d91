/*
 * Maps a picker search type number to its caption, its F3 successor, its stored
 * searchF3/DrugInfoSearch value and its SQL condition, with any number outside 0 to 3 handled as
 * pinyin.
 */
#include "masterdata/PickerSearchType.h"

#include "common/IniFile.h"

namespace qwn {

namespace {

const QString kSection = QStringLiteral("searchF3");
const QString kKey = QStringLiteral("DrugInfoSearch");

bool isType(int type)
{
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
    // Modulo wraps 3 back to 0; any number outside 0 to 3 also gives 0.
    return isType(type) ? (type + 1) % 4 : SearchPinyin;
}

int storedPickerSearchType()
{
    bool ok = false;
    // " 1 " reads as 1; text that is no number, or a number outside 0 to 3, gives 0.
    const int type = readIniItem(kSection, kKey).trimmed().toInt(&ok);
    return ok && isType(type) ? type : SearchPinyin;
}

void storePickerSearchType(int type)
{
    writeIniItem(kSection, kKey, QString::number(type));
}

Sql pickerSearchCondition(int type, const QString &text, const QString &likePrefix)
{
    switch (type) {
    case SearchBarCode:
        return Sql("Item_Code=") + Sql::text(text);
    case SearchDrugNo:
        return Sql("DrugNo like ") + Sql::likeTypedStart(text);
    case SearchDrugName:
        return Sql("DrugName like ") + Sql::likeTypedStart(text);
    default:
        // Only this case trims and upper-cases the typed text.
        return Sql("Upper(PY_Code) like ") + Sql::likeTypedStart(text.trimmed().toUpper(), likePrefix.trimmed());
    }
}

} // namespace qwn
