#pragma once

#include "data/Sql.h"

#include <QString>

namespace qwn {

// The search types of the pickers' search box, by their number (the number is what Ziva.Ini keeps).
enum PickerSearchType {
    SearchPinyin = 0,   // 拼音编码: a prefix of the pinyin code, upper case
    SearchBarCode = 1,  // 条形码: the bar code, exact
    SearchDrugNo = 2,   // 药品编号: a prefix of the drug number
    SearchDrugName = 3, // 通用名: a prefix of the generic name
};

// The caption of a type ("拼音编码" for a number outside 0 to 3).
QString pickerSearchCaption(int type);
// The type F3 moves to: the next one, after 通用名 拼音编码 again.
int nextPickerSearchType(int type);

// The type remembered for the drug and stock pickers together (searchF3/DrugInfoSearch): a value
// that is no number from 0 to 3 reads as 拼音编码.
int storedPickerSearchType();
void storePickerSearchType(int type);

// The condition of a type on a source with PY_Code, Item_Code, DrugNo and DrugName. Every typed
// text (and the workstation's pinyin prefix) is a quoted value, never SQL of its own, and matches
// as typed (a "%" or "_" in it is the character); a pinyin code is trimmed and upper-cased and
// follows the trimmed prefix.
Sql pickerSearchCondition(int type, const QString &text, const QString &likePrefix);

} // namespace qwn
